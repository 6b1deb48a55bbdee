#pragma once

#include <vector>

#include "platform/oledb/OleDb.h"
#include "provider/Database.h"
#include "provider/MemoryRowset.h"
#include "provider/SchemaRowsets.h"

// The one row of the provider's own DATABASE schema rowset (DBSCHEMA_PROVIDER_DATABASE): what the
// file's header and the engine say of the database as a whole.

constexpr ULONG kDatabaseFactsRestrictions = 1; // SCHEMA_NAME

// SCHEMA_NAME, FILE_SIZE, PAGE_SIZE, PAGE_COUNT, ENCODING, JOURNAL_MODE, USER_VERSION,
// APPLICATION_ID: ordinals 1..8.
std::vector<MemoryColumn> DatabaseFactsColumns();

// One row, of the main database: SCHEMA_NAME "main"; FILE_SIZE the main file's size in bytes (without a -wal beside it); PAGE_SIZE in bytes and
// PAGE_COUNT as the engine reads the database (its -wal included); ENCODING "UTF-8", "UTF-16le" or
// "UTF-16be"; JOURNAL_MODE "wal" for a file in WAL mode, else the engine's word for how it would
// journal this file ("delete"); USER_VERSION and APPLICATION_ID the header's 32-bit signed
// integers. *rows receives the row; negative when the engine fails.
HRESULT ReadDatabaseFactsRows(const Database& db, const SchemaRestrictions& restrictions, SchemaRows* rows);
