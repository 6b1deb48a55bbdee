/*
 * Pairs stored encrypted databases with their keys and the SQL that gives their expected content,
 * and copies a chosen one into a test's folder. The table is built from strings the cases share: a
 * case whose -wal is read appends the log's statements to the base ones, while the cases with an
 * emptied or absent -wal reuse the same files with the base statements alone. The copier looks at
 * a case's file name and sibling state; its key and statements are for the caller.
 */
#include "CipherFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// What every file holds.
const std::string kContents = R"sql(
CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, note TEXT, photo BLOB);
INSERT INTO people VALUES (1, 'Zoë', 'ünïcode ✓ 😀', x'00ff10'), (2, 'Bob', NULL, NULL),
  (3, 'Ann', replace(hex(zeroblob(3000)), '00', 'ab'), zeroblob(5000));
CREATE INDEX people_name ON people(name);
CREATE VIEW people_v AS SELECT id, name FROM people;
CREATE TABLE big(id INTEGER PRIMARY KEY, txt TEXT, num REAL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
  INSERT INTO big SELECT i, 'row ' || i, i * 0.5 FROM n;
)sql";

// What the WAL files hold only in their -wal.
const std::string kInTheLog = "INSERT INTO people VALUES (4, 'Wal', 'only in the -wal file', NULL);"
                              "UPDATE big SET txt = 'changed in wal' WHERE id = 1000;";

// Appended to the common statements, so its table comes on top of theirs. The generated column is
// computed from v: 'abc' gives 3 and 'de' gives 2.
const std::string kStrict = "CREATE TABLE s(id INTEGER PRIMARY KEY, v TEXT, n INT GENERATED ALWAYS AS (length(v)) "
                            "VIRTUAL) STRICT; INSERT INTO s(id, v) VALUES (1, 'abc'), (2, 'de');";

const std::string kPassword = "correct horse";
const std::string kRawKey = "x'2DD29CA851E7B56E4697B0E1F08507293D761A05CE4D1B628663F411A8086D99'";
const std::string kSalt = "000102030405060708090a0b0c0d0e0f";
// The key that the password and that salt give with SQLCipher 4's derivation.
const std::string kDerivedKey = "9118a024311c6a93d17484b07c24ec754e0559cc3b687954de6daa9ad9495042";

std::string Folder()
{
    // getenv gives null when the variable is unset, and a std::string must not be built from null;
    // the fallback is then relative to the working directory.
    const char* source = std::getenv("QUILLORY_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/support/cipher-files/";
}

} // namespace

const std::vector<CipherFileCase>& CipherFileCases()
{
    // Built on the first call from this file's namespace-scope strings, so that call must come
    // after they are initialised, not from another file's static initialiser. A file with a clear
    // header does not carry its salt, so the key must: 64 hex digits of key and 32 of salt inside
    // one x'...'. For the raw key, substr drops the closing quote before the salt is added.
    static const std::vector<CipherFileCase> cases = {
        {"Version4Defaults", "v4-default.db", kPassword, kContents},
        {"Version4NonAsciiPassword", "v4-utf8pw.db", "p\xC3\xA4ssw\xC3\xB6rd", kContents},
        {"Version4RawKey", "v4-rawkey.db", kRawKey, kContents},
        {"Version4ClearHeaderPasswordKeyAndSalt", "v4-plainheader.db", "x'" + kDerivedKey + kSalt + "'", kContents},
        {"Version4ClearHeaderRawKeyAndSalt", "v4-rawkeysalt-plainheader.db",
         kRawKey.substr(0, kRawKey.size() - 1) + kSalt + "'", kContents},
        {"Version3Settings", "v4-compat3.db", kPassword, kContents},
        {"Version2Settings", "v4-compat2.db", kPassword, kContents},
        {"Version1Settings", "v4-compat1.db", kPassword, kContents},
        {"Version4Pages1024", "v4-page1024.db", kPassword, kContents},
        {"Version4Pages8192HmacSha256", "v4-sha256-8k.db", kPassword, kContents},
        {"Version4StrictTableGeneratedColumn", "v4-strict.db", kPassword, kContents + kStrict},
        {"Version3ByDebian", "v3-debian.db", kPassword, kContents},
        {"Version4WalWithShm", "wal-shm/v4-wal.db", kPassword, kContents + kInTheLog},
        {"Version3WalWithShm", "wal-shm/v3-wal.db", kPassword, kContents + kInTheLog},
        {"Version4WalWithoutShm", "v4-wal.db", kPassword, kContents + kInTheLog},
        {"Version3WalWithoutShm", "v3-wal.db", kPassword, kContents + kInTheLog},
        // The database file alone holds what was there before the -wal's changes.
        {"Version4EmptyWal", "v4-wal.db", kPassword, kContents, CipherFileCase::Beside::EmptyLog},
        {"Version3EmptyWal", "v3-wal.db", kPassword, kContents, CipherFileCase::Beside::EmptyLog},
        {"Version4ShmAlone", "wal-shm/v4-wal.db", kPassword, kContents, CipherFileCase::Beside::IndexAlone},
        {"Version3ShmAlone", "wal-shm/v3-wal.db", kPassword, kContents, CipherFileCase::Beside::IndexAlone},
    };
    return cases;
}

std::string CopyCipherFile(const CipherFileCase& c, const std::string& folder)
{
    const std::filesystem::path from = Folder() + c.file;
    // Only the last path component is kept: wal-shm/v4-wal.db and v4-wal.db both become v4-wal.db
    // in folder. Nothing is removed from folder, so a -wal left there by an earlier copy would be
    // read with an IndexAlone copy.
    const std::filesystem::path to = std::filesystem::path(folder) / from.filename();
    using Beside = CipherFileCase::Beside;
    // The engine finds the siblings by appending these suffixes to the database's path, so the
    // copies must keep the same naming.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path source = from.string() + suffix;
        // The empty suffix is the database itself, wanted in every state. IndexAlone adds just the
        // -shm, and EmptyLog adds neither sibling here.
        const bool wanted = *suffix == '\0' || c.beside == Beside::AsCommitted ||
            (c.beside == Beside::IndexAlone && std::string(suffix) == "-shm");
        // Files without a -wal or -shm are normal, so an absent one is passed over; a copy that
        // fails throws.
        if (wanted && std::filesystem::exists(source))
            std::filesystem::copy_file(source, to.string() + suffix,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // Opening with trunc creates the file at zero length, and the temporary stream closes it at
    // the end of the statement.
    if (c.beside == Beside::EmptyLog)
        std::ofstream(to.string() + "-wal", std::ios::binary | std::ios::trunc);
    return to.string();
}
