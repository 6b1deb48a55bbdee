#pragma once

#include <vector>

#include "platform/oledb/OleDb.h"
#include "provider/Database.h"
#include "provider/MemoryRowset.h"
#include "provider/SchemaRowsets.h"

// The rows of the provider's own COLUMNS schema rowset (DBSCHEMA_PROVIDER_COLUMNS): what the
// engine's schema says of each column in its own words, which the table definition's OLE DB types
// cannot carry.

constexpr ULONG kColumnFactsRestrictions = 2; // TABLE_NAME, COLUMN_NAME

// TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DECLARED_TYPE, COLUMN_DEFAULT, COLLATION_NAME:
// ordinals 1..6.
std::vector<MemoryColumn> ColumnFactsColumns();

// One row per column of each table and view of the main database, the columns of a table in
// declaration order (the hidden columns of a virtual table left out) and the tables in the schema
// table's order: ORDINAL_POSITION from 1; DECLARED_TYPE as written (empty when none); COLUMN_DEFAULT
// the DEFAULT clause's SQL text, NULL without one; COLLATION_NAME the collation the engine compares
// the column's values with ("BINARY" unless declared), NULL for a view's column and for a virtual
// table's. A virtual table whose module the engine lacks has no rows. *rows receives the rows;
// negative when the engine fails.
HRESULT ReadColumnFactsRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows);
