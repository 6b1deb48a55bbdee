#pragma once

#include <cstddef>
#include <iterator>

#include "platform/oledb/OleDb.h"
#include "db/SchemaReader.h"

class CTableNode;

// One row of the provider's COLUMNS schema rowset: one column of a table or view. Each string field
// holds up to 128 UTF-16 characters and the terminating zero; the reader has longer strings whole.
struct ColumnFactsRecord {
    WCHAR TABLE_NAME[129];     //
    WCHAR COLUMN_NAME[129];    //
    ULONG ORDINAL_POSITION;    // from 1, in declaration order
    WCHAR DECLARED_TYPE[129];  // as written; empty when none
    WCHAR COLUMN_DEFAULT[129]; // the DEFAULT clause's SQL text; empty when none
    WCHAR COLLATION_NAME[129]; // "BINARY" unless declared; empty when the engine does not say
};

inline constexpr SchemaColumn kColumnFactsColumns[] = {
    {1, DBTYPE_WSTR, 258, offsetof(ColumnFactsRecord, TABLE_NAME)},
    {2, DBTYPE_WSTR, 258, offsetof(ColumnFactsRecord, COLUMN_NAME)},
    {3, DBTYPE_UI4, 4, offsetof(ColumnFactsRecord, ORDINAL_POSITION)},
    {4, DBTYPE_WSTR, 258, offsetof(ColumnFactsRecord, DECLARED_TYPE)},
    {5, DBTYPE_WSTR, 258, offsetof(ColumnFactsRecord, COLUMN_DEFAULT)},
    {6, DBTYPE_WSTR, 258, offsetof(ColumnFactsRecord, COLLATION_NAME)},
};

// Reads the COLUMNS schema rowset into a ColumnFactsRecord, row by row.
class CColumnFactsReader : public CSchemaReader<ColumnFactsRecord, kColumnFactsColumns, std::size(kColumnFactsColumns),
                                                2, &DBSCHEMA_PROVIDER_COLUMNS> {
public:
    // session: the address of the connection's session member, read now. Each restriction is null
    // for none.
    HRESULT Open(IOpenRowset** session, const OLECHAR* tableName, const OLECHAR* columnName)
    {
        return OpenRestricted(session, {tableName, columnName});
    }
};

// Hands the provider's facts of a table's columns to its column nodes, the node at each position
// taking the row of that position when the names agree. session: the address of the connection's
// session member, read now. A provider without the facts, or a reading that fails, adds no rows.
void ReadColumnFacts(CTableNode& table, IOpenRowset** session);
