#pragma once

#include <memory>
#include <string>

#include "provider/Engine.h"

// One read-only connection to an opened database file, shared by the data source, its sessions and
// their rowsets (the last owner closes it). Every statement is stepped and reset within one provider
// call, so no read transaction stays open between calls.
class Database {
public:
    Database(const SqliteEngine& engine, sqlite3* handle) : m_engine(engine), m_handle(handle) {}
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const SqliteEngine& engine() const { return m_engine; }
    sqlite3* handle() const { return m_handle; }

private:
    const SqliteEngine& m_engine;
    sqlite3* m_handle;
};

using DatabasePtr = std::shared_ptr<Database>;

// A prepared statement, finalized when the guard goes. Reset() ends any step in progress, so the
// statement holds no read transaction afterwards.
class Statement {
public:
    // sql is UTF-8 text built by the provider itself; identifiers reach it only quoted (QuoteIdentifier).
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

private:
    const Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_prepareResult = 0;
};

// The identifier as a double-quoted SQL identifier: inner quotes doubled. NUL-free UTF-8 in and out.
std::string QuoteIdentifier(const std::string& name);
