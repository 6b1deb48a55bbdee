#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"
#include "provider/Engine.h"
#include "provider/EngineLimits.h"
#include "provider/FileStamp.h"
#include "provider/SchemaCatalog.h"
#include "provider/StandInCollations.h"

class CipherKeys;
class Database;
using DatabasePtr = std::shared_ptr<Database>;

// One read-only connection to an opened database file, shared by the data source, its sessions and
// their rowsets (the last owner closes it). Every statement is stepped and reset within one provider
// call, so no read transaction stays open between calls.
//
// A database in WAL mode whose last writer has closed it (no -wal or -shm beside it, an empty -wal, or
// a stale -shm alone) is read through an immutable connection, which takes no locks and creates
// nothing, and so cannot see a writer; one whose -wal has frames but no -shm beside it is read through
// a wal-index in the connection's own memory, without locks too (PrivateWalIndex.h). Read then checks
// the file and its -wal before and after each call and replaces the connection when either changed;
// generation() tells the holders of statements and of what they learnt about the file.
//
// When a writer appears beside such a connection: one in the usual locking mode makes its -shm before
// it writes anything, and one in exclusive locking mode writes the -wal or the file, so either shows
// in the stamp at the next check, and what was read meanwhile is thrown away. The new connection
// reads through the writer's -shm with the engine's locks, or, when a writer holds the file in
// exclusive locking mode, fails at once as one in use (STG_E_LOCKVIOLATION). Taking no locks, such a
// connection never keeps a writer out.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file read-only and reads its schema once, so that a file that is missing, not a
    // regular file, empty, not a database or damaged fails here, and so does one with a journal, -wal
    // or -shm beside it that is not a regular file (a FIFO, a folder, a device, a link to one), one a
    // writer holds, or one with a hot journal. fileName is only ever a file name (relative to the
    // current folder or absolute), never a URI. No file beside the database is created, changed or
    // deleted. *db receives the new connection, or null with a negative result that names the cause
    // (OpenRefusal.h).
    static HRESULT Open(const SqliteEngine& engine, std::u16string_view fileName, DatabasePtr* db);

    // Opens an encrypted file read-only and reads its schema once, as Open does. password is
    // passwordBytes bytes, as typed (UTF-8): a password, or a raw key in the x'...' forms; it is not
    // kept, so the caller may wipe it as soon as this returns. The file's settings and keys are found
    // first (CipherKeys.h): DB_SEC_E_WRONGKEY when none fit. The keys stay with the connection, so that
    // a new connection (after the file changed) needs no second derivation, and are wiped when it goes.
    // *db receives the new connection, or null with a negative result.
    static HRESULT OpenEncrypted(const SqliteEngine& engine, std::u16string_view fileName,
                                 const unsigned char* password, std::size_t passwordBytes, DatabasePtr* db);

    // Whether the file starts as every plain database file starts, with "SQLite format 3" and a NUL;
    // an encrypted file starts with random bytes instead. False for a name that Open refuses, a file
    // that cannot be read or one shorter than that.
    static bool IsPlainFile(const SqliteEngine& engine, std::u16string_view fileName);
    // Whether the file could be an encrypted database: a readable regular file of at least two of the
    // smallest pages that does not start as a plain one and whose first bytes look random (not all
    // 7-bit), or one that keeps a plain header in clear and reserves room at the end of its pages for
    // an IV. Without a password it must also hold whole pages: a file of another size is taken for an
    // encrypted one only when a password comes, since a file cut short or with bytes after its end
    // opens with its password as its plain twin would (a page that is not all there is damaged). Random
    // bytes cannot be told from an encrypted file, so only the password can settle it.
    static bool MayBeEncrypted(const SqliteEngine& engine, std::u16string_view fileName, bool passwordGiven);

    const SqliteEngine& engine() const { return m_engine; }
    // The database file's absolute name, as the engine opened it.
    const std::string& path() const { return m_path; }
    // The current connection; replaced only inside Read, outside the work it runs.
    sqlite3* handle() const { return m_handle; }

    // Whether the connection takes no locks, and so sees a writer only through Read's checks.
    bool guarded() const { return m_guarded; }

    // The budget of the call in progress on this connection (EngineLimits.h).
    CallBudget& budget() const { return m_budget; }

    // Runs read, the whole of one provider call's work on the file, and gives its result. Over an
    // immutable connection it first makes sure the file is as it was when the connection was opened
    // (reconnecting when not), and afterwards that it still is; when the file changed meanwhile, the
    // result is thrown away and read runs again on a new connection (so read must start afresh each
    // time and leave nothing behind when it is run again). Called from inside read, it just runs.
    HRESULT Read(const std::function<HRESULT()>& read);

    // Changes whenever the connection is replaced: statements prepared before are on the old one
    // (closed once they are finalized), and what was learnt about the file may no longer hold.
    std::uint64_t generation() const { return m_generation; }

    // The collations the file names that the engine lacks, each with a stand-in that fails the
    // statement it is asked to compare for (StandInCollations.h).
    StandInCollations& standIns() const { return m_standIns; }

    // The tables and views of the file's schema, found by name without a scan (SchemaCatalog.h),
    // brought up to date first. *catalog stays valid until the next call; negative when the engine
    // fails.
    HRESULT Catalog(const SchemaCatalog** catalog) const;

private:
    Database(const SqliteEngine& engine, std::string path, std::shared_ptr<const CipherKeys> keys);
    static HRESULT OpenPath(const SqliteEngine& engine, const std::string& path,
                            std::shared_ptr<const CipherKeys> keys, DatabasePtr* db);
    HRESULT Connect();
    // Makes the new connection load the whole schema (ReadSchema).
    HRESULT LoadSchema();
    // The open's result for a failed engine call (OpenRefusal.h).
    HRESULT Refusal(int rc) const;
    bool StillAsOpened() const;
    // Takes over handle as the connection, keeping the work of every call on it bounded (WorkBudget);
    // guarded: it takes no locks, and stamp is what the file was when it opened.
    void Adopt(sqlite3* handle, bool guarded, const FileStamp& stamp);

    const SqliteEngine& m_engine;
    const std::string m_path;    // absolute, as the engine opens it
    const std::shared_ptr<const CipherKeys> m_keys; // an encrypted file's; null for a plain one
    sqlite3* m_handle = nullptr; // owned
    mutable CallBudget m_budget; // changed by const readers too: a connection is used by one thread at a time
    bool m_guarded = false;      // m_handle takes no locks; m_stamp is what the file was when it opened
    FileStamp m_stamp;
    bool m_reading = false; // inside Read
    std::uint64_t m_generation = 0;
    mutable StandInCollations m_standIns; // likewise
    mutable SchemaCatalog m_catalog;      // likewise
};

// A prepared statement, finalized when the guard goes. Reset() ends any step in progress, so the
// statement holds no read transaction afterwards.
class Statement {
public:
    // sql is UTF-8 text built by the provider itself; identifiers reach it only quoted (QuoteIdentifier)
    // or as bound parameters.
    Statement(const Database& db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    int prepareResult() const { return m_prepareResult; }
    sqlite3_stmt* get() const { return m_stmt; }
    const SqliteEngine& engine() const { return m_db.engine(); }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    void Reset();

    // Binds UTF-8 text (copied by the engine) to parameter index (from 1); false on failure.
    bool BindText(int index, std::string_view text);
    // The current row's column (from 0): its UTF-8 bytes ("" for NULL), whether it is NULL, its
    // integer value. Valid only after Step() returned SQLITE_ROW.
    std::string ColumnText(int column) const;
    bool ColumnIsNull(int column) const;
    std::int64_t ColumnInt(int column) const;

private:
    const Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_prepareResult = 0;
};

// The result a provider call gives for a failed engine call: out of memory, or a failure of the file.
HRESULT EngineFailure(int rc);

// Identifiers match as the engine matches them: ASCII letters without regard to case.
bool SameName(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The identifier as a double-quoted SQL identifier: inner quotes doubled. NUL-free UTF-8 in and out.
std::string QuoteIdentifier(const std::string& name);

// The statement that runs the named pragma (fixed text of the provider's, such as "table_info") on
// the main database's object name, which reaches it only quoted.
std::string PragmaOn(std::string_view pragma, const std::string& name);
