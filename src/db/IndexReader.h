#pragma once

#include <cstddef>
#include <iterator>

#include "platform/oledb/OleDb.h"
#include "db/SchemaReader.h"

class CTableNode;

// One row of the INDEXES schema rowset: one key column of one index. Each string field holds up to
// 128 UTF-16 characters and the terminating zero; the provider writes the value only, cut to the
// field.
struct IndexRecord {
    WCHAR TABLE_CATALOG[129];    // offset 0
    WCHAR TABLE_SCHEMA[129];     // offset 258
    WCHAR TABLE_NAME[129];       // offset 516
    WCHAR INDEX_CATALOG[129];    // offset 774
    WCHAR INDEX_SCHEMA[129];     // offset 1032
    WCHAR INDEX_NAME[129];       // offset 1290
    VARIANT_BOOL PRIMARY_KEY;    // offset 1548: VARIANT_TRUE for the primary key's index
    VARIANT_BOOL UNIQUE;         // offset 1550: VARIANT_TRUE for a unique index
    VARIANT_BOOL CLUSTERED;      // offset 1552
    USHORT TYPE;                 // offset 1554
    LONG FILL_FACTOR;            // offset 1556
    LONG INITIAL_SIZE;           // offset 1560
    LONG NULLS;                  // offset 1564
    VARIANT_BOOL SORT_BOOKMARKS; // offset 1568
    VARIANT_BOOL AUTO_UPDATE;    // offset 1570
    LONG NULL_COLLATION;         // offset 1572
    ULONG ORDINAL_POSITION;      // offset 1576: the column's place in the key, from 1
    WCHAR COLUMN_NAME[129];      // offset 1580
    GUID COLUMN_GUID;            // offset 1840, after a 2-byte gap
    ULONG COLUMN_PROPID;         // offset 1856
    SHORT COLLATION;             // offset 1860: 1 ascending, 2 descending
    ULONGLONG CARDINALITY;       // offset 1864
    LONG PAGES;                  // offset 1872
    WCHAR FILTER_CONDITION[129]; // offset 1876
};

static_assert(offsetof(IndexRecord, INDEX_NAME) == 1290);
static_assert(offsetof(IndexRecord, PRIMARY_KEY) == 1548);
static_assert(offsetof(IndexRecord, UNIQUE) == 1550);
static_assert(offsetof(IndexRecord, CLUSTERED) == 1552);
static_assert(offsetof(IndexRecord, TYPE) == 1554);
static_assert(offsetof(IndexRecord, FILL_FACTOR) == 1556);
static_assert(offsetof(IndexRecord, INITIAL_SIZE) == 1560);
static_assert(offsetof(IndexRecord, NULLS) == 1564);
static_assert(offsetof(IndexRecord, SORT_BOOKMARKS) == 1568);
static_assert(offsetof(IndexRecord, AUTO_UPDATE) == 1570);
static_assert(offsetof(IndexRecord, NULL_COLLATION) == 1572);
static_assert(offsetof(IndexRecord, ORDINAL_POSITION) == 1576);
static_assert(offsetof(IndexRecord, COLUMN_NAME) == 1580);
static_assert(offsetof(IndexRecord, COLUMN_GUID) == 1840);
static_assert(offsetof(IndexRecord, COLUMN_PROPID) == 1856);
static_assert(offsetof(IndexRecord, COLLATION) == 1860);
static_assert(offsetof(IndexRecord, CARDINALITY) == 1864);
static_assert(offsetof(IndexRecord, PAGES) == 1872);
static_assert(offsetof(IndexRecord, FILTER_CONDITION) == 1876);
static_assert(sizeof(IndexRecord) == 2136);

inline constexpr SchemaColumn kIndexColumns[] = {
    {1, DBTYPE_WSTR, 258, offsetof(IndexRecord, TABLE_CATALOG)},
    {2, DBTYPE_WSTR, 258, offsetof(IndexRecord, TABLE_SCHEMA)},
    {3, DBTYPE_WSTR, 258, offsetof(IndexRecord, TABLE_NAME)},
    {4, DBTYPE_WSTR, 258, offsetof(IndexRecord, INDEX_CATALOG)},
    {5, DBTYPE_WSTR, 258, offsetof(IndexRecord, INDEX_SCHEMA)},
    {6, DBTYPE_WSTR, 258, offsetof(IndexRecord, INDEX_NAME)},
    {7, DBTYPE_BOOL, 2, offsetof(IndexRecord, PRIMARY_KEY)},
    {8, DBTYPE_BOOL, 2, offsetof(IndexRecord, UNIQUE)},
    {9, DBTYPE_BOOL, 2, offsetof(IndexRecord, CLUSTERED)},
    {10, DBTYPE_UI2, 2, offsetof(IndexRecord, TYPE)},
    {11, DBTYPE_I4, 4, offsetof(IndexRecord, FILL_FACTOR)},
    {12, DBTYPE_I4, 4, offsetof(IndexRecord, INITIAL_SIZE)},
    {13, DBTYPE_I4, 4, offsetof(IndexRecord, NULLS)},
    {14, DBTYPE_BOOL, 2, offsetof(IndexRecord, SORT_BOOKMARKS)},
    {15, DBTYPE_BOOL, 2, offsetof(IndexRecord, AUTO_UPDATE)},
    {16, DBTYPE_I4, 4, offsetof(IndexRecord, NULL_COLLATION)},
    {17, DBTYPE_UI4, 4, offsetof(IndexRecord, ORDINAL_POSITION)},
    {18, DBTYPE_WSTR, 258, offsetof(IndexRecord, COLUMN_NAME)},
    {19, DBTYPE_GUID, 16, offsetof(IndexRecord, COLUMN_GUID)},
    {20, DBTYPE_UI4, 4, offsetof(IndexRecord, COLUMN_PROPID)},
    {21, DBTYPE_I2, 2, offsetof(IndexRecord, COLLATION)},
    {22, DBTYPE_UI8, 8, offsetof(IndexRecord, CARDINALITY)},
    {23, DBTYPE_I4, 4, offsetof(IndexRecord, PAGES)},
    {24, DBTYPE_WSTR, 258, offsetof(IndexRecord, FILTER_CONDITION)},
};

// Reads the INDEXES schema rowset into an IndexRecord, row by row.
class CIndexReader : public CSchemaReader<IndexRecord, kIndexColumns, std::size(kIndexColumns), 5, &DBSCHEMA_INDEXES> {
public:
    // session: the address of the connection's session member, read now. Each restriction is null
    // for none.
    HRESULT Open(IOpenRowset** session, const OLECHAR* catalog, const OLECHAR* schema, const OLECHAR* indexName,
                 const OLECHAR* type, const OLECHAR* tableName)
    {
        return OpenRestricted(session, {catalog, schema, indexName, type, tableName});
    }

    // The current row's index name and key column name, whole, even where INDEX_NAME and COLUMN_NAME
    // hold only their start; valid until the next move.
    std::u16string_view GetIndexName() const { return GetText(6); }
    std::u16string_view GetColumnName() const { return GetText(18); }
};

// Adds the table's indexes other than its primary key to tableNode, with their key columns in key
// order. An index that carries the name of one of the table's foreign keys is that key's support and
// is left out. session: the address of the connection's session member, read now. Failures add
// nothing and are not reported.
void ReadIndexes(CTableNode& tableNode, IOpenRowset** session);
