#pragma once

#include <cstddef>
#include <iterator>

#include "platform/oledb/OleDb.h"
#include "db/SchemaReader.h"

class CDatabaseNode;

// The one row of the provider's DATABASE schema rowset. Each string field holds up to 32 UTF-16
// characters and the terminating zero.
struct DatabaseFactsRecord {
    WCHAR SCHEMA_NAME[33];  // "main"
    LONGLONG FILE_SIZE;     // bytes
    LONGLONG PAGE_SIZE;     // bytes
    LONGLONG PAGE_COUNT;    // pages, the -wal's included
    WCHAR ENCODING[33];     // "UTF-8", "UTF-16le", "UTF-16be"
    WCHAR JOURNAL_MODE[33]; // "wal", "delete"...
    LONG USER_VERSION;      //
    LONG APPLICATION_ID;    //
};

inline constexpr SchemaColumn kDatabaseFactsColumns[] = {
    {1, DBTYPE_WSTR, 66, offsetof(DatabaseFactsRecord, SCHEMA_NAME)},
    {2, DBTYPE_I8, 8, offsetof(DatabaseFactsRecord, FILE_SIZE)},
    {3, DBTYPE_I8, 8, offsetof(DatabaseFactsRecord, PAGE_SIZE)},
    {4, DBTYPE_I8, 8, offsetof(DatabaseFactsRecord, PAGE_COUNT)},
    {5, DBTYPE_WSTR, 66, offsetof(DatabaseFactsRecord, ENCODING)},
    {6, DBTYPE_WSTR, 66, offsetof(DatabaseFactsRecord, JOURNAL_MODE)},
    {7, DBTYPE_I4, 4, offsetof(DatabaseFactsRecord, USER_VERSION)},
    {8, DBTYPE_I4, 4, offsetof(DatabaseFactsRecord, APPLICATION_ID)},
};

// Reads the DATABASE schema rowset into a DatabaseFactsRecord.
class CDatabaseFactsReader : public CSchemaReader<DatabaseFactsRecord, kDatabaseFactsColumns,
                                                  std::size(kDatabaseFactsColumns), 1, &DBSCHEMA_PROVIDER_DATABASE> {
public:
    // Opens the main database's row. session: the address of the connection's session member, read
    // now.
    HRESULT Open(IOpenRowset** session) { return OpenRestricted(session, {u"main"}); }
};

// Hands the provider's facts of the open database to the root's node. session: the address of the
// connection's session member, read now. A provider without the facts, or a reading that fails, adds
// no rows.
void ReadDatabaseFacts(CDatabaseNode& database, IOpenRowset** session);
