#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"
#include "provider/Engine.h"
#include "provider/EngineLimits.h"

class Database;
using DatabasePtr = std::shared_ptr<Database>;

// One read-only connection to an opened database file, shared by the data source, its sessions and
// their rowsets (the last owner closes it). Every statement is stepped and reset within one provider
// call, so no read transaction stays open between calls.
class Database {
public:
    // Takes over the open connection handle and keeps the work of every call on it bounded (WorkBudget).
    Database(const SqliteEngine& engine, sqlite3* handle);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file read-only and reads its schema once, so that a file that is missing, not a
    // regular file, empty, not a database or damaged fails here, and so does one with a journal, -wal
    // or -shm beside it that is not a regular file (a FIFO, a folder, a device, a link to one). fileName is only ever a file name
    // (relative to the current folder or absolute), never a URI. No file beside the database is
    // created, changed or deleted. *db receives the new connection, or null with a negative result.
    static HRESULT Open(const SqliteEngine& engine, std::u16string_view fileName, DatabasePtr* db);

    // Opens an encrypted file read-only with the keyed engine and reads its schema once, as Open does.
    // The key is keyBytes bytes at key (the password as UTF-8), handed to the engine with sqlite3_key
    // before anything is read, never as SQL text; the engine copies it, so the caller may wipe its
    // bytes as soon as this returns. A wrong key, like a file that is no database, fails when the
    // schema is read. *db receives the new connection, or null with a negative result.
    static HRESULT OpenEncrypted(const SqliteEngine& keyedEngine, std::u16string_view fileName, const void* key,
                                 std::size_t keyBytes, DatabasePtr* db);

    // Whether the file starts as every plain database file starts, with "SQLite format 3" and a NUL;
    // an encrypted file starts with random bytes instead. False for a name that Open refuses, a file
    // that cannot be read or one shorter than that.
    static bool IsPlainFile(std::u16string_view fileName);
    // Whether the file could be an encrypted database: a readable regular file that does not start
    // as a plain one and holds whole pages of at least the keyed engine's smallest size. Random bytes
    // cannot be told from an encrypted file, so only the password can settle it.
    static bool MayBeEncrypted(std::u16string_view fileName);

    const SqliteEngine& engine() const { return m_engine; }
    sqlite3* handle() const { return m_handle; }

    // The budget of the call in progress on this connection (EngineLimits.h).
    CallBudget& budget() const { return m_budget; }

private:
    const SqliteEngine& m_engine;
    sqlite3* m_handle;
    mutable CallBudget m_budget; // changed by const readers too: a connection is used by one thread at a time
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
// the main database's object name, which reaches it only quoted. The statement form works on every
// engine the provider loads; the table-valued pragma functions are missing from older ones
// (SQLCipher's engine among them).
std::string PragmaOn(std::string_view pragma, const std::string& name);
