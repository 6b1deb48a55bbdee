#pragma once

#include <vector>

#include "platform/oledb/OleDb.h"
#include "provider/Database.h"
#include "provider/MemoryRowset.h"
#include "provider/SchemaRowsets.h"

// The rows of the provider's own OBJECTS schema rowset (DBSCHEMA_PROVIDER_OBJECTS): what the engine
// says of each table, view and index that the standard rowsets have no column for.

constexpr ULONG kObjectsRestrictions = 3; // OBJECT_TYPE, OBJECT_NAME, TABLE_NAME

// OBJECT_TYPE, OBJECT_NAME, TABLE_NAME, KIND, STRICT, MODULE_NAME, MODULE_AVAILABLE, DEFINITION:
// ordinals 1..8.
std::vector<MemoryColumn> ObjectsColumns();

// One row per table, view and index of the main database: OBJECT_TYPE "table", "view" or "index" (the
// schema table's words); TABLE_NAME the table an index belongs to, else the object itself; KIND
// "rowid", "WITHOUT ROWID" or "virtual" for a table, "view", "index"; STRICT for a STRICT table;
// MODULE_NAME a virtual table's module and MODULE_AVAILABLE whether this engine has it (NULL for other
// objects); DEFINITION the stored CREATE text, NULL for an index the engine made for a constraint.
// Sorted by type, then by name as TABLES sorts names. *rows receives the rows; negative when the
// engine fails.
HRESULT ReadObjectsRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows);
