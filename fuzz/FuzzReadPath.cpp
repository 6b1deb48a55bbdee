// libFuzzer target: the bytes of a database file, read through the whole read path of quillory-dump
// (the tree with every table expanded, then every listed table's rows, forward and backward). A
// crash, a hang or a sanitizer report is a finding; so is an outcome the program must never give,
// which the checks below turn into a trap.
//
// Bytes in the form of an encrypted file's pages once decrypted (pages of 1024 bytes with 48 bytes
// kept back at the end of each, the keyed engine's own format) take the encrypted path: they are
// encrypted page for page with a fixed key and read with that password, so the fuzzer explores what
// the keyed engine makes of page content, not the cipher.

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/com/Com.h"
#include "provider/Provider.h"
#include "FixtureEngine.h"
#include "ReadEverything.h"
#include "TempDir.h"

namespace {

std::string g_folder;
std::string g_path;
std::string g_plainPath; // in a folder of its own: the decrypted pages, before they are encrypted

constexpr char kKey[] = "fuzzing key";
constexpr std::size_t kKeyedPageBytes = 1024;
constexpr unsigned char kKeyedReserve = 48; // the IV and the HMAC of each page

// The keyed engine for encrypting: the same library the provider loads, as dlopen hands out one
// instance of a library per process.
const FixtureEngine* g_keyed = nullptr;

// Loads the keyed engine and makes its key derivation cheap for every connection of the process, the
// provider's included: the fuzzer is after the page content, and the derivation would take most of
// each run.
void LoadKeyedEngine()
{
    g_keyed = &LoadFixtureEngine("libsqlcipher.so.0");
    if (!g_keyed->Ready() || !g_keyed->key || !g_keyed->backupInit || !g_keyed->backupStep || !g_keyed->backupFinish)
        abort();
    sqlite3* settings = nullptr;
    if (g_keyed->open(":memory:", &settings, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        g_keyed->exec(settings, "PRAGMA cipher_default_kdf_iter = 2", nullptr, nullptr, nullptr) != SQLITE_OK)
        abort();
    g_keyed->close(settings);
}

bool InKeyedPageForm(const std::string& bytes)
{
    return bytes.size() >= kKeyedPageBytes && static_cast<unsigned char>(bytes[16]) == (kKeyedPageBytes >> 8) &&
        bytes[17] == 0 && static_cast<unsigned char>(bytes[20]) == kKeyedReserve;
}

// Writes the pages to path encrypted with kKey, page for page (the engine's backup copies pages as
// they are, and the keyed destination encrypts each as it writes it). False when the engine does not
// take the bytes for a database at all, or when their header claims more pages than they hold: the
// backup would write every claimed page (gigabytes for a large claim), and such a claim is read on
// the plain path.
bool WriteEncrypted(const std::string& pages, const std::string& path)
{
    const int held = static_cast<int>((pages.size() + kKeyedPageBytes - 1) / kKeyedPageBytes);
    WriteFileBytes(g_plainPath, pages);
    std::filesystem::remove(path);
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    bool copied = false;
    if (g_keyed->open(g_plainPath.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        g_keyed->open(path.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        g_keyed->key(target, kKey, sizeof kKey - 1) == SQLITE_OK) {
        if (sqlite3_backup* backup = g_keyed->backupInit(target, "main", source, "main")) {
            const int stepped = g_keyed->backupStep(backup, held);
            copied = g_keyed->backupFinish(backup) == SQLITE_OK && stepped == SQLITE_DONE;
        }
    }
    g_keyed->close(source);
    g_keyed->close(target);
    std::filesystem::remove(g_plainPath);
    return copied;
}

// A finding that is not a crash of its own.
void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

std::size_t Count(const std::string& text, char c)
{
    std::size_t n = 0;
    for (char ch : text)
        n += ch == c;
    return n;
}

void CheckTable(const TableReading& table)
{
    // Exit 3: the rows came out, those that could not be read drawn empty, and their count was said.
    const bool someUnread = table.rowsExit == 3;
    if (table.rowsExit != 0 && !someUnread) {
        Require(table.rowsExit == 1 && table.rowsOut.empty() &&
                table.rowsErr == "Cannot open table: " + table.name + "\n");
        return;
    }
    Require((someUnread ? table.rowsErr.rfind("Some rows could not be read: ", 0) == 0 : table.rowsErr.empty()) &&
            !table.rowsOut.empty() && table.rowsOut.back() == '\n');
    // One cell per heading on every line: the tabs of a line are the separators, never a value's.
    const std::size_t heading = table.rowsOut.find('\n');
    const std::size_t tabs = Count(table.rowsOut.substr(0, heading), '\t');
    std::size_t rows = 0;
    for (std::size_t at = heading + 1; at < table.rowsOut.size(); ++rows) {
        const std::size_t end = table.rowsOut.find('\n', at);
        Require(Count(table.rowsOut.substr(at, end - at), '\t') == tabs);
        at = end + 1;
    }
    if (table.backwardOpened) {
        Require(table.backward.size() == rows);
        for (const std::string& line : table.backward)
            Require(Count(line, '\t') == tabs && line.find('\n') == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("LC_ALL", "C", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "quillory-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        abort();
    g_folder = pattern;
    g_path = g_folder + "/input.sdf";
    std::string plainPattern = (std::filesystem::temp_directory_path() / "quillory-fuzz-plain-XXXXXX").string();
    if (!mkdtemp(plainPattern.data()))
        abort();
    g_plainPath = plainPattern + "/pages.sdf";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
        std::filesystem::remove_all(std::filesystem::path(g_plainPath).parent_path(), ignored);
    });
    LoadKeyedEngine();
    RegisterProvider();
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool encrypted = InKeyedPageForm(bytes);
    if (!encrypted)
        WriteFileBytes(g_path, bytes);
    else if (!WriteEncrypted(bytes, g_path))
        return 0;
    const auto before = SnapshotFolder(g_folder);

    const Reading reading = ReadEverything(g_path, {}, encrypted ? u"fuzzing key" : u"");

    // Nothing read changes the file or leaves anything beside it.
    Require(SnapshotFolder(g_folder) == before);
    if (reading.treeExit != 0) {
        Require(reading.treeExit == 1 && reading.treeOut.empty() &&
                (reading.treeErr == "Cannot open database file: " + g_path + "\n" ||
                 reading.treeErr == "Failed to open session.\n"));
        return 0;
    }
    Require(reading.treeErr.empty() && reading.treeOut.rfind(g_path + "\n", 0) == 0 && reading.treeOut.back() == '\n');
    for (const TableReading& table : reading.tables)
        CheckTable(table);
    return 0;
}
