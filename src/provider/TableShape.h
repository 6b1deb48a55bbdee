#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/oledb/OleDb.h"
#include "provider/Database.h"

// What the engine's schema says of a table's shape, worked out in one place so that the rowsets, the
// table definition and the schema rowsets agree on it: what kind of table it is, its columns, its
// key and the rowid alias. Names are UTF-8 as the engine stores them.

enum class TableKind {
    Table,        // rows kept by rowid
    WithoutRowid, // rows kept in the primary key's index
    View,
    Virtual, // rows come from a module; no index of the engine's
};

// One index of a table, as pragmas index_list and index_xinfo describe it.
struct IndexShape {
    struct KeyColumn {
        std::int64_t position = 0; // from 1
        int column = -1;           // the column it holds (its place in the table); -1 the rowid, -2 an expression
        std::string name;          // empty for an expression
        bool descending = false;
        std::string collation; // the collation name the engine reports ("BINARY" unless declared)
    };
    std::string name;
    bool unique = false;
    bool primaryKey = false;    // the index the engine made for the PRIMARY KEY
    std::vector<KeyColumn> key; // its key columns in order (ReadIndexKey fills it)
    bool holdsRowid = false;    // its entries carry the rowid (ReadIndexKey fills it)
};

// A column of a table or view.
struct ColumnShape {
    std::string name;
    std::string declaredType; // as written in CREATE TABLE; empty when none
    bool notNull = false;     // the engine's NOT NULL, and always for the rowid alias and a WITHOUT ROWID key
    std::optional<std::string> defaultText; // the DEFAULT clause's SQL text as written; none without one
    int keyPosition = 0;      // place in the primary key, from 1; 0 when not in it
    bool computed = false;    // a VIRTUAL generated column: worked out whenever it is read
};

struct TableShape {
    static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

    std::string name; // as the schema stores it
    std::string sql;  // the stored CREATE text; empty for the schema table itself
    TableKind kind = TableKind::Table;
    std::vector<ColumnShape> columns; // in declaration order; the hidden columns of a virtual table left out
    // The primary key in key order, with each column's direction and collation; empty when there is none
    // (always for views and virtual tables).
    std::vector<IndexShape::KeyColumn> key;
    std::size_t rowidAlias = kNoColumn; // the column that is the rowid itself, or kNoColumn

    bool HasRows() const { return kind == TableKind::Table || kind == TableKind::WithoutRowid; }
};

// The kind of a schema table entry from its type ("table" or "view") and root page: a virtual table
// is the only table without pages of its own.
TableKind KindOfEntry(const std::string& type, std::int64_t rootPage);

// The indexes of a table, without their key columns; negative when the engine fails.
HRESULT ReadIndexList(const Database& db, const std::string& table, std::vector<IndexShape>* indexes);

// Fills index->key and index->holdsRowid from the engine's description of the index.
HRESULT ReadIndexKey(const Database& db, IndexShape* index);

// Whether a table whose primary key is the index keeps its rows there: a WITHOUT ROWID table, whose key
// index carries no rowid.
bool HoldsTableRows(const IndexShape& index);

// Reads the shape of the table or view named wanted, found as the engine finds names (A-Z folded, an
// exact match first); the schema table itself is found as "sqlite_master" or "sqlite_schema".
// DB_E_NOTABLE when there is none; another negative result when the engine fails (a damaged file, a
// virtual table whose module is missing).
HRESULT ReadTableShape(const Database& db, const std::string& wanted, TableShape* shape);
