#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "provider/Database.h"
#include "provider/MemoryRowset.h"
#include "provider/SqlValue.h"

// The rows of the TABLES and INDEXES schema rowsets, read from the engine's schema when asked.

// One value per restriction column, in the rowset's standard order; empty for no restriction.
// A restriction matches a value that is equal to it code unit by code unit; it never matches NULL.
using SchemaRestrictions = std::vector<std::optional<std::u16string>>;

using SchemaRows = std::vector<std::vector<SqlValue>>;

// Whether value (null for a NULL) passes the restriction at index; no restriction passes everything.
bool MatchesRestriction(const SchemaRestrictions& restrictions, std::size_t index, const std::u16string* value);

// The order of names in the schema rowsets: A-Z folded to a-z, then code units, so that names that
// differ only in case still have a fixed order.
bool NameBefore(const std::u16string& a, const std::u16string& b);

constexpr ULONG kTablesRestrictions = 4;  // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
constexpr ULONG kIndexesRestrictions = 5; // TABLE_CATALOG, TABLE_SCHEMA, INDEX_NAME, TYPE, TABLE_NAME

// The nine standard columns of TABLES, ordinals 1..9.
std::vector<MemoryColumn> TablesColumns();

// One row per table and view: user tables "TABLE" (virtual tables among them), tables whose names
// start with "sqlite_" "SYSTEM TABLE", views "VIEW". Sorted by type, then by name with A-Z folded to
// a-z, then by UTF-16 code units. *rows receives the rows; negative when the engine fails.
HRESULT ReadTablesRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows);

// The twenty-five standard columns of INDEXES, ordinals 1..25.
std::vector<MemoryColumn> IndexesColumns();

// One row per key column of each index of each table, the indexes the engine makes for PRIMARY KEY
// and UNIQUE constraints included under the engine's names. Sorted by index name as table names are
// sorted, then by ORDINAL_POSITION. *rows receives the rows; negative when the engine fails.
HRESULT ReadIndexesRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows);
