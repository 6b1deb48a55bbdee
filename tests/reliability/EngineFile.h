#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct SqliteEngine;

// A database file read straight through the engine, without the provider: the reference that the
// damaged-file tests hold the program's output against.
struct EngineValue {
    int type = 5;             // the engine's storage class: 1 integer, 2 real, 3 text, 4 blob, 5 null
    std::int64_t integer = 0; // for integers
    double real = 0;          // for reals
    std::string bytes;        // for text (UTF-8 as stored) and blobs
};

using EngineRow = std::vector<EngineValue>;

struct EngineColumn {
    std::string name;     // UTF-8
    std::string declared; // the declared type, UTF-8, possibly empty
};

// A table as a plain scan of its own b-tree reads it.
struct EngineTable {
    std::string name;
    bool prepared = false; // the engine could compile a query of the table
    bool hasRowid = false; // a rowid table (rowids below are filled)
    std::vector<EngineColumn> columns;
    std::vector<EngineRow> rows;      // in scan order, up to the end or the first error
    std::vector<std::int64_t> rowids; // per row, for a rowid table
    bool complete = false;            // the scan reached its end without an error
};

class EngineFile {
public:
    // Opens read-only; with recover, read-write, so that the engine rolls back a hot journal and
    // replays a log beside the file as it would for a writer (only ever on a copy).
    explicit EngineFile(const std::string& path, bool recover = false);
    ~EngineFile();
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    bool opened() const { return m_db != nullptr; }

    // Every row of the schema table could be read.
    bool ReadsSchema();
    // The engine's own check of every b-tree and index finds nothing wrong.
    bool PassesIntegrityCheck();
    // The names of the tables the program lists: type 'table', not named sqlite_...; in schema order.
    // Empty when the schema cannot be read.
    std::vector<std::string> UserTables();
    // The whole table, scanned without any index.
    EngineTable ScanTable(const std::string& name);
    // The row with that rowid, looked up through the table's b-tree; false when the engine does not
    // find it or cannot read it.
    bool RowByRowid(const std::string& name, std::int64_t rowid, EngineRow* row);

    // Runs a query and gives its first column as text, row by row, up to the end or the first error.
    std::vector<std::string> Texts(const std::string& sql, bool* complete = nullptr);

private:
    const SqliteEngine* m_engine = nullptr;
    sqlite3* m_db = nullptr;
};

// The name as a double-quoted SQL identifier.
std::string Quoted(const std::string& name);
