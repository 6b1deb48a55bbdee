#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <string_view>

#include "platform/oledb/OleDb.h"
#include "db/SchemaReader.h"

// One row of the TABLES schema rowset. Each string field holds up to 128 UTF-16 characters and the
// terminating zero; the provider writes the value only (no length, no status), cut to the field.
struct TableListRecord {
    WCHAR TABLE_CATALOG[129]; // offset 0
    WCHAR TABLE_SCHEMA[129];  // offset 258
    WCHAR TABLE_NAME[129];    // offset 516
    WCHAR TABLE_TYPE[129];    // offset 774: "TABLE", "VIEW", "SYSTEM TABLE"
    GUID TABLE_GUID;          // offset 1032
    WCHAR DESCRIPTION[129];   // offset 1048
};

static_assert(offsetof(TableListRecord, TABLE_SCHEMA) == 258);
static_assert(offsetof(TableListRecord, TABLE_NAME) == 516);
static_assert(offsetof(TableListRecord, TABLE_TYPE) == 774);
static_assert(offsetof(TableListRecord, TABLE_GUID) == 1032);
static_assert(offsetof(TableListRecord, DESCRIPTION) == 1048);
static_assert(sizeof(TableListRecord) == 1308);

inline constexpr SchemaColumn kTableListColumns[] = {
    {1, DBTYPE_WSTR, 258, offsetof(TableListRecord, TABLE_CATALOG)},
    {2, DBTYPE_WSTR, 258, offsetof(TableListRecord, TABLE_SCHEMA)},
    {3, DBTYPE_WSTR, 258, offsetof(TableListRecord, TABLE_NAME)},
    {4, DBTYPE_WSTR, 258, offsetof(TableListRecord, TABLE_TYPE)},
    {5, DBTYPE_GUID, 16, offsetof(TableListRecord, TABLE_GUID)},
    {6, DBTYPE_WSTR, 258, offsetof(TableListRecord, DESCRIPTION)},
};

// Reads the TABLES schema rowset into a TableListRecord, row by row.
class CTableListReader
    : public CSchemaReader<TableListRecord, kTableListColumns, std::size(kTableListColumns), 4, &DBSCHEMA_TABLES> {
public:
    // session: the address of the connection's session member, read now. Each restriction is null
    // for none; the schema tree passes only tableType "TABLE".
    HRESULT Open(IOpenRowset** session, const OLECHAR* catalog, const OLECHAR* schema, const OLECHAR* tableName,
                 const OLECHAR* tableType)
    {
        return OpenRestricted(session, {catalog, schema, tableName, tableType});
    }

    // The current row's table name, whole, even where TABLE_NAME holds only its start; valid until
    // the next move.
    std::u16string_view GetTableName() const { return GetText(3); }
};

// Reads the names of the rows of tableType ("TABLE" or "VIEW") from the TABLES schema rowset and
// hands each to take, in the provider's order. Views are only taken from rows that say "VIEW", so a
// provider that ignores the restriction never turns a table into a view. session: the address of the
// connection's session member, read now. Failures end the reading quietly, as the tree shows less.
void ReadTableNames(IOpenRowset** session, const OLECHAR* tableType,
                    const std::function<void(std::u16string_view name)>& take);
