/*
 * Drives a provider session through its COM interfaces and checks what a consumer gets from schema
 * rowsets, opened tables and table definitions. A fixture builds a small database per test, opens
 * a session on it and keeps two of that session's interfaces. Restrictions are built as VARIANTs
 * by small helpers and passed on by GetRowset; two readers then fetch the resulting rowset row by
 * row through an accessor and flatten each row to one string, so expectations are plain lists of
 * text. Refusals run from case tables and also check that outputs come back null.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/FixtureDb.h"
#include "../support/TempDir.h"
#include "ProviderTesting.h"

namespace {

// The expected rows below depend on these details. UNIQUE makes SQLite add the index
// sqlite_autoindex_people_1, while an INTEGER PRIMARY KEY is the rowid itself and gets no index.
// DESC on name gives by_name one descending and one ascending column. The doubled quote makes a
// table whose name is x"y.
const char kSchema[] = "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT, email TEXT UNIQUE);"
                       "CREATE INDEX by_name ON people(name DESC, id);"
                       "CREATE TABLE \"x\"\"y\"(a);"
                       "CREATE VIEW named AS SELECT name FROM people;"
                       "INSERT INTO people(name, email) VALUES ('Ann', 'ann@example.org');";

// GoogleTest builds a new fixture object for each test, so a test may release the session or its
// interfaces without affecting the next one.
class SessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDatabase(m_dir.File("s.db"), kSchema);
        // A failed ASSERT in SetUp keeps the test body from running, so the bodies can use both
        // pointers without checking them.
        ASSERT_EQ(OpenSession(m_dir.File("s.db"), m_session), S_OK);
        ASSERT_EQ(m_session->QueryInterface(IID_IDBSchemaRowset, m_schema.OutVoid()), S_OK);
    }

    // Declared first and therefore destroyed last: both interface pointers are gone before the
    // directory object that holds the database file.
    TempDir m_dir;
    ComPtr<IOpenRowset> m_session;
    // A second interface of the object behind m_session, not another session; letting go of the
    // session means resetting both pointers.
    ComPtr<IDBSchemaRowset> m_schema;
};

TEST_F(SessionTest, InterfacesShareOneIdentity)
{
    ComPtr<ITableCreation> creation;
    ASSERT_EQ(m_schema->QueryInterface(IID_ITableCreation, creation.OutVoid()), S_OK);
    ComPtr<IOpenRowset> back;
    ASSERT_EQ(creation->QueryInterface(IID_IOpenRowset, back.OutVoid()), S_OK);
    // COM promises one fixed pointer per object only for IUnknown. Equal IOpenRowset pointers,
    // reached by way of two other interfaces, ask for more than that rule does.
    EXPECT_EQ(back.Get(), m_session.Get());
    ComPtr<IUnknown> a, b;
    ASSERT_EQ(m_session->QueryInterface(IID_IUnknown, a.OutVoid()), S_OK);
    ASSERT_EQ(creation->QueryInterface(IID_IUnknown, b.OutVoid()), S_OK);
    EXPECT_EQ(a.Get(), b.Get());
    // Starts as a non-null dummy, so the null check below proves that the refused QueryInterface
    // wrote the output.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_session->QueryInterface(IID_IDBInitialize, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

// Reads every row of a rowset through one accessor of WSTR bindings of 258 bytes at the given
// ordinals (value only, as the program's schema records bind them) and gives the strings joined by
// "|" per row.
std::vector<std::string> ReadStrings(IUnknown* rowsetUnknown, const std::vector<DBORDINAL>& ordinals)
{
    std::vector<std::string> rows;
    ComPtr<IRowset> rowset;
    ComPtr<IAccessor> accessor;
    EXPECT_EQ(rowsetUnknown->QueryInterface(IID_IRowset, rowset.OutVoid()), S_OK);
    EXPECT_EQ(rowsetUnknown->QueryInterface(IID_IAccessor, accessor.OutVoid()), S_OK);
    // ASSERT macros cannot be used in a function that returns a value, and EXPECT carries on after
    // a failure, so the null pointers have to be stopped here.
    if (!rowset || !accessor)
        return rows;
    // 258 bytes are 129 two-byte units: 128 characters and the terminator. Slots lie end to end,
    // so ordinals {3, 6, 18} are written at offsets 0, 258 and 516 of a 774-byte row.
    constexpr DBLENGTH kSlot = 258;
    // The vector zeroes each binding, so the fields not set below stay zero, which for dwMemOwner
    // means client-owned memory and for eParamIO means not a parameter.
    std::vector<DBBINDING> bindings(ordinals.size());
    for (std::size_t i = 0; i < ordinals.size(); ++i) {
        DBBINDING& b = bindings[i];
        b.iOrdinal = ordinals[i];
        b.obValue = i * kSlot;
        b.dwPart = DBPART_VALUE;
        b.cbMaxLen = kSlot;
        b.wType = DBTYPE_WSTR;
    }
    HACCESSOR handle = 0;
    EXPECT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, bindings.size(), bindings.data(), kSlot * ordinals.size(),
                                       &handle, nullptr),
              S_OK);
    std::vector<char> buffer(kSlot * ordinals.size());
    for (;;) {
        HROW row = 0;
        // Passing the address of a non-null pointer makes GetNextRows put the handle in this
        // variable; with a null pointer the provider would allocate an array that the caller must
        // free.
        HROW* rowArray = &row;
        DBCOUNTITEM obtained = 0;
        // The end of the rowset and a failed fetch both end the loop. A failure therefore shows up
        // as rows missing from the caller's comparison.
        if (rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, &obtained, &rowArray) != S_OK)
            break;
        // No status or length is bound, so a slot that GetData left unwritten could not be
        // recognised. Clearing the buffer keeps the previous row's text from passing as this
        // row's.
        std::memset(buffer.data(), 0, buffer.size());
        EXPECT_EQ(rowset->GetData(row, handle, buffer.data()), S_OK);
        std::string text;
        for (std::size_t i = 0; i < ordinals.size(); ++i) {
            const auto* value = reinterpret_cast<const OLECHAR*>(buffer.data() + i * kSlot);
            // Names keep bytes that are not UTF-8 as byte units: back to those bytes here.
            text += (i ? "|" : "") + Utf16ToUtf8(value, Utf8Errors::KeepBytes);
        }
        rows.push_back(text);
        rowset->ReleaseRows(1, &row, nullptr, nullptr, nullptr);
    }
    accessor->ReleaseAccessor(handle, nullptr);
    return rows;
}

// Restrictions go by position, in the order the schema defines for its columns. The vector is
// taken by value because the COM method wants a non-const array; an empty one passes a count of 0,
// which restricts nothing.
HRESULT GetRowset(IDBSchemaRowset* schema, const GUID& which, std::vector<VARIANT> restrictions,
                  ComPtr<IUnknown>& rowset)
{
    return schema->GetRowset(nullptr, which, static_cast<ULONG>(restrictions.size()), restrictions.data(), IID_IRowset,
                             0, nullptr, rowset.Out());
}

// VT_EMPTY leaves its position unrestricted, so it serves as the filler before a restriction
// further along.
VARIANT Empty()
{
    VARIANT v;
    VariantInit(&v);
    return v;
}

// The VARIANT only borrows the string: text must outlive its use, and VariantClear must not be
// called on it, or the BSTR would be freed twice.
VARIANT Text(const Bstr& text)
{
    VARIANT v = Empty();
    v.vt = VT_BSTR;
    v.bstrVal = text.get();
    return v;
}

TEST_F(SessionTest, TablesRowsetGivesNamesAndTypes)
{
    ComPtr<IUnknown> rowset;
    Bstr table(u"TABLE");
    // The fourth restriction of TABLES is the table type, so the view drops out here.
    ASSERT_EQ(GetRowset(m_schema.Get(), DBSCHEMA_TABLES, {Empty(), Empty(), Empty(), Text(table)}, rowset), S_OK);
    EXPECT_EQ(ReadStrings(rowset.Get(), {3, 4}), (std::vector<std::string>{"people|TABLE", "x\"y|TABLE"}));
    // Without restrictions the view comes last although "named" sorts before "people": rows are
    // ordered by type first, then by name.
    ASSERT_EQ(GetRowset(m_schema.Get(), DBSCHEMA_TABLES, {}, rowset), S_OK);
    EXPECT_EQ(ReadStrings(rowset.Get(), {3, 4}),
              (std::vector<std::string>{"people|TABLE", "x\"y|TABLE", "named|VIEW"}));
}

TEST_F(SessionTest, TablesRowsetHasTheStandardColumns)
{
    ComPtr<IUnknown> rowset;
    ASSERT_EQ(GetRowset(m_schema.Get(), DBSCHEMA_TABLES, {}, rowset), S_OK);
    ComPtr<IColumnsInfo> info;
    ASSERT_EQ(rowset->QueryInterface(IID_IColumnsInfo, info.OutVoid()), S_OK);
    // GetColumnInfo hands both the column array and the string buffer to the caller, and each
    // pwszName points into that buffer, so owned has to live until the last check.
    OwnedColumnInfo owned;
    ASSERT_EQ(info->GetColumnInfo(&owned.count, &owned.columns, &owned.names), S_OK);
    const DBORDINAL count = owned.count;
    const DBCOLUMNINFO* columns = owned.columns;
    // Fatal on purpose, since the checks below index up to columns[8]. Entry i describes ordinal i
    // + 1, so there is no bookmark entry at the front.
    ASSERT_EQ(count, 9u);
    EXPECT_EQ(Utf16ToUtf8(columns[2].pwszName), "TABLE_NAME");
    EXPECT_EQ(columns[2].iOrdinal, 3u);
    EXPECT_EQ(columns[2].wType, DBTYPE_WSTR);
    EXPECT_EQ(columns[4].wType, DBTYPE_GUID);
    EXPECT_EQ(columns[8].wType, DBTYPE_DATE);
}

// The fields of the program's index record that it reads, bound at their record offsets.
struct IndexFields {
    // 129 units including the terminator, 258 bytes, as in ReadStrings.
    OLECHAR indexName[129];
    VARIANT_BOOL primaryKey;
    VARIANT_BOOL unique;
    // Aligned to four bytes: the name and the two booleans end at 262, so this field starts at
    // 264. The bindings use offsetof and follow such padding by themselves.
    ULONG ordinal;
    OLECHAR columnName[129];
    SHORT collation;
};

std::vector<std::string> ReadIndexes(IUnknown* rowsetUnknown)
{
    std::vector<std::string> rows;
    ComPtr<IRowset> rowset;
    ComPtr<IAccessor> accessor;
    EXPECT_EQ(rowsetUnknown->QueryInterface(IID_IRowset, rowset.OutVoid()), S_OK);
    EXPECT_EQ(rowsetUnknown->QueryInterface(IID_IAccessor, accessor.OutVoid()), S_OK);
    if (!rowset || !accessor)
        return rows;
    // Pairs each INDEXES ordinal with its place in IndexFields. A type and its size must match the
    // field, because GetData writes straight into the struct.
    const struct {
        DBORDINAL ordinal;
        DBTYPE type;
        std::size_t offset;
        DBLENGTH size;
    } fields[] = {
        {6, DBTYPE_WSTR, offsetof(IndexFields, indexName), sizeof(IndexFields::indexName)},
        {7, DBTYPE_BOOL, offsetof(IndexFields, primaryKey), 2},
        {8, DBTYPE_BOOL, offsetof(IndexFields, unique), 2},
        {17, DBTYPE_UI4, offsetof(IndexFields, ordinal), 4},
        {18, DBTYPE_WSTR, offsetof(IndexFields, columnName), sizeof(IndexFields::columnName)},
        {21, DBTYPE_I2, offsetof(IndexFields, collation), 2},
    };
    // Only the value part is bound, so the zero length and status offsets passed to Binding are
    // not used and cannot overwrite the start of the record.
    std::vector<DBBINDING> bindings;
    for (const auto& f : fields)
        bindings.push_back(Binding(f.ordinal, f.type, f.size, f.offset, 0, 0, DBPART_VALUE));
    HACCESSOR handle = 0;
    EXPECT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, bindings.size(), bindings.data(), sizeof(IndexFields),
                                       &handle, nullptr),
              S_OK);
    for (;;) {
        HROW row = 0;
        HROW* rowArray = &row;
        DBCOUNTITEM obtained = 0;
        if (rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, &obtained, &rowArray) != S_OK)
            break;
        IndexFields record{};
        EXPECT_EQ(rowset->GetData(row, handle, &record), S_OK);
        // The booleans are printed as numbers to show their exact value: a true VARIANT_BOOL is
        // -1, so a provider that wrote 1 would fail the comparison. For the collation, 1 is
        // ascending and 2 descending.
        rows.push_back(Utf16ToUtf8(record.indexName) + " " + std::to_string(record.ordinal) + " '" +
                       Utf16ToUtf8(record.columnName) + "' pk=" + std::to_string(record.primaryKey) +
                       " unique=" + std::to_string(record.unique) + " coll=" + std::to_string(record.collation));
        rowset->ReleaseRows(1, &row, nullptr, nullptr, nullptr);
    }
    accessor->ReleaseAccessor(handle, nullptr);
    return rows;
}

TEST_F(SessionTest, IndexesRowsetGivesBooleansAsVariantBools)
{
    ComPtr<IUnknown> rowset;
    Bstr table(u"people");
    // TABLE_NAME is the fifth restriction of INDEXES, whereas in TABLES it is the third.
    ASSERT_EQ(GetRowset(m_schema.Get(), DBSCHEMA_INDEXES, {Empty(), Empty(), Empty(), Empty(), Text(table)}, rowset),
              S_OK);
    EXPECT_EQ(ReadIndexes(rowset.Get()),
              (std::vector<std::string>{
                  "by_name 1 'name' pk=0 unique=0 coll=2",
                  "by_name 2 'id' pk=0 unique=0 coll=1",
                  "sqlite_autoindex_people_1 1 'email' pk=0 unique=-1 coll=1",
              }));
}

// One refused GetRowset call. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct BadRowsetCase {
    const char* name;
    GUID schema;
    std::vector<VARTYPE> restrictions; // VT_BSTR gets a string, others a zero value
    HRESULT result;
};

class GetRowsetRefuses : public SessionTest, public testing::WithParamInterface<BadRowsetCase> {};

TEST_P(GetRowsetRefuses, BadArguments)
{
    const BadRowsetCase& c = GetParam();
    // Shared by every VT_BSTR restriction of the case, and kept alive until GetRowset has
    // returned.
    Bstr text(u"people");
    std::vector<VARIANT> restrictions;
    for (VARTYPE vt : c.restrictions) {
        VARIANT v = Empty();
        v.vt = vt;
        if (vt == VT_BSTR)
            v.bstrVal = text.get();
        restrictions.push_back(v);
    }
    ComPtr<IUnknown> rowset;
    EXPECT_EQ(GetRowset(m_schema.Get(), c.schema, restrictions, rowset), c.result);
    EXPECT_FALSE(rowset);
}

// A schema other than TABLES and INDEXES; asking for it is expected to give E_INVALIDARG.
const GUID kColumnsSchema = {0xc8b52214, 0x5cf3, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};

// TABLES takes four restrictions and INDEXES five, so the "TooMany" cases pass one more, all of
// them empty, and only the count can be at fault. The last three have a valid count but a wrong
// type in one position; VT_NULL is refused where VT_EMPTY is accepted.
const BadRowsetCase kBadRowsets[] = {
    {"OtherSchema", kColumnsSchema, {}, E_INVALIDARG},
    {"TooManyTablesRestrictions", DBSCHEMA_TABLES, {VT_EMPTY, VT_EMPTY, VT_EMPTY, VT_EMPTY, VT_EMPTY}, E_INVALIDARG},
    {"TooManyIndexesRestrictions",
     DBSCHEMA_INDEXES,
     {VT_EMPTY, VT_EMPTY, VT_EMPTY, VT_EMPTY, VT_EMPTY, VT_EMPTY},
     E_INVALIDARG},
    {"NumberForTableName", DBSCHEMA_TABLES, {VT_EMPTY, VT_EMPTY, VT_I4}, E_INVALIDARG},
    {"NullRestriction", DBSCHEMA_TABLES, {VT_NULL}, E_INVALIDARG},
    {"BoolForIndexName", DBSCHEMA_INDEXES, {VT_EMPTY, VT_EMPTY, VT_BOOL}, E_INVALIDARG},
};

INSTANTIATE_TEST_SUITE_P(Schema, GetRowsetRefuses, testing::ValuesIn(kBadRowsets),
                         [](const testing::TestParamInfo<BadRowsetCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SessionTest, NumericIndexTypeRestrictionIsAccepted)
{
    ComPtr<IUnknown> rowset;
    VARIANT type = Empty();
    // The fourth restriction of INDEXES is the index type, a number and not a string. All three
    // index rows must still come back, so this value filters none of them out.
    type.vt = VT_UI2;
    type.uiVal = 1;
    ASSERT_EQ(GetRowset(m_schema.Get(), DBSCHEMA_INDEXES, {Empty(), Empty(), Empty(), type}, rowset), S_OK);
    EXPECT_EQ(ReadIndexes(rowset.Get()).size(), 3u);
}

TEST_F(SessionTest, SchemaRowsetPropertiesAreNotSupported)
{
    // Zeroed options mean DBPROPOPTIONS_REQUIRED, so the first call must fail as a whole and give
    // no rowset.
    DBPROP prop{};
    prop.dwPropertyID = DBPROP_BOOKMARKS;
    prop.vValue.vt = VT_BOOL;
    prop.vValue.boolVal = VARIANT_TRUE;
    DBPROPSET set{&prop, 1, DBPROPSET_ROWSET};
    ComPtr<IUnknown> rowset;
    EXPECT_EQ(m_schema->GetRowset(nullptr, DBSCHEMA_TABLES, 0, nullptr, IID_IRowset, 1, &set, rowset.Out()),
              DB_E_ERRORSOCCURRED);
    EXPECT_EQ(prop.dwStatus, DBPROPSTATUS_NOTSUPPORTED);
    EXPECT_FALSE(rowset);
    // The set points at prop, so this change reaches the second call and both calls write their
    // status back here. Once optional, the same property only turns the result into a warning, and
    // the rowset is delivered.
    prop.dwOptions = DBPROPOPTIONS_OPTIONAL;
    EXPECT_EQ(m_schema->GetRowset(nullptr, DBSCHEMA_TABLES, 0, nullptr, IID_IRowset, 1, &set, rowset.Out()),
              DB_S_ERRORSOCCURRED);
    EXPECT_EQ(prop.dwStatus, DBPROPSTATUS_NOTSET);
    EXPECT_TRUE(rowset);
}

struct BadTableIdCase {
    const char* name;
    DBKIND kind;
    const char16_t* tableName; // null: no name
    HRESULT result;
};

class TableIdRefused : public SessionTest, public testing::WithParamInterface<BadTableIdCase> {};

// Both ways of naming a table must refuse the same id with the same result, so a consumer can
// handle them alike.
TEST_P(TableIdRefused, ByOpenRowsetAndGetTableDefinition)
{
    const BadTableIdCase& c = GetParam();
    // A writable copy, because pwszName is not const. It stays unused when the case has no name,
    // as the id then holds a null pointer.
    std::u16string name = c.tableName ? c.tableName : u"";
    DBID id{};
    id.eKind = c.kind;
    id.uName.pwszName = c.tableName ? name.data() : nullptr;
    ComPtr<IUnknown> rowset;
    EXPECT_EQ(m_session->OpenRowset(nullptr, &id, nullptr, IID_IRowset, 0, nullptr, rowset.Out()), c.result);
    EXPECT_FALSE(rowset);

    ComPtr<ITableCreation> creation;
    ASSERT_EQ(m_session->QueryInterface(IID_ITableCreation, creation.OutVoid()), S_OK);
    // The outputs start with junk, so the zero and null checks below prove that a refused call
    // clears them and leaves a caller nothing to free by mistake.
    DBORDINAL count = 5;
    DBCOLUMNDESC* columns = reinterpret_cast<DBCOLUMNDESC*>(1);
    OLECHAR* strings = reinterpret_cast<OLECHAR*>(1);
    EXPECT_EQ(creation->GetTableDefinition(&id, &count, &columns, nullptr, nullptr, nullptr, nullptr, &strings),
              c.result);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(columns, nullptr);
    EXPECT_EQ(strings, nullptr);
}

// An id of another kind gives the same result as a name that is missing, empty or null: to this
// provider it is a table that does not exist.
const BadTableIdCase kBadTableIds[] = {
    {"NoSuchTable", DBKIND_NAME, u"absent", DB_E_NOTABLE}, {"EmptyName", DBKIND_NAME, u"", DB_E_NOTABLE},
    {"NullName", DBKIND_NAME, nullptr, DB_E_NOTABLE},      {"GuidKind", DBKIND_GUID, nullptr, DB_E_NOTABLE},
    {"PropidKind", DBKIND_PROPID, nullptr, DB_E_NOTABLE},
};

INSTANTIATE_TEST_SUITE_P(Ids, TableIdRefused, testing::ValuesIn(kBadTableIds),
                         [](const testing::TestParamInfo<BadTableIdCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SessionTest, OpenRowsetRefusesBadArguments)
{
    std::u16string name = u"people";
    DBID table = NameId(name);
    ComPtr<IUnknown> rowset;
    // Each call breaks one rule: an index id is given, the table id is missing, the output pointer
    // is missing, one property set is announced with a null array, or an outer object asks for
    // aggregation.
    EXPECT_EQ(m_session->OpenRowset(nullptr, &table, &table, IID_IRowset, 0, nullptr, rowset.Out()), DB_E_NOINDEX);
    EXPECT_EQ(m_session->OpenRowset(nullptr, nullptr, nullptr, IID_IRowset, 0, nullptr, rowset.Out()), E_INVALIDARG);
    EXPECT_EQ(m_session->OpenRowset(nullptr, &table, nullptr, IID_IRowset, 0, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_session->OpenRowset(nullptr, &table, nullptr, IID_IRowset, 1, nullptr, rowset.Out()), E_INVALIDARG);
    EXPECT_EQ(m_session->OpenRowset(m_session.Get(), &table, nullptr, IID_IRowset, 0, nullptr, rowset.Out()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(rowset);
}

TEST_F(SessionTest, TableRowsetOutlivesTheSession)
{
    std::u16string name = u"people";
    DBID table = NameId(name);
    ComPtr<IUnknown> rowset;
    ASSERT_EQ(m_session->OpenRowset(nullptr, &table, nullptr, IID_IRowset, 0, nullptr, rowset.Out()), S_OK);
    // Both pointers hold the same session, so both must go. OpenSession kept its data source only
    // in a local pointer, which leaves this test holding nothing but the rowset.
    m_schema.Reset();
    m_session.Reset();
    // The rowset keeps the connection: its one row is still read, name at ordinal 2.
    EXPECT_EQ(ReadStrings(rowset.Get(), {2}), std::vector<std::string>{"Ann"});
}

// Through the session's interfaces, a name whose bytes are not UTF-8 is listed, restricts, opens and
// is defined as itself and not as its U+FFFD twin; a name no stored name reads as opens nothing.
TEST(SessionNames, NamesThatAreNotUtf8KeepTheirBytes)
{
    TempDir dir;
    CreateDatabase(dir.File("n.db"), NameBytesSchema());
    ComPtr<IOpenRowset> session;
    ASSERT_EQ(OpenSession(dir.File("n.db"), session), S_OK);
    ComPtr<IDBSchemaRowset> schema;
    ASSERT_EQ(session->QueryInterface(IID_IDBSchemaRowset, schema.OutVoid()), S_OK);
    for (std::size_t i = 0; i < NameBytesCases().size(); ++i) {
        const NameBytesCase& c = NameBytesCases()[i];
        SCOPED_TRACE(c.what);
        Bstr name(c.shown);
        ComPtr<IUnknown> rowset;
        // Exactly one row must come back. For "lone 0xFF" the restriction is n followed by U+DCFF
        // and the name read back is n followed by byte FF; if such bytes were folded into U+FFFD,
        // the twin tables would match too.
        ASSERT_EQ(GetRowset(schema.Get(), DBSCHEMA_TABLES, {Empty(), Empty(), Text(name)}, rowset), S_OK);
        EXPECT_EQ(ReadStrings(rowset.Get(), {3}), std::vector<std::string>{c.stored});
        // INDEXES by TABLE_NAME: the table's, index's and column's names.
        ASSERT_EQ(GetRowset(schema.Get(), DBSCHEMA_INDEXES, {Empty(), Empty(), Empty(), Empty(), Text(name)}, rowset),
                  S_OK);
        // One row per table: its id column is an INTEGER PRIMARY KEY and has no index, which
        // leaves only the "ix" one.
        EXPECT_EQ(ReadStrings(rowset.Get(), {3, 6, 18}),
                  std::vector<std::string>{c.stored + "|ix" + c.stored + "|" + c.stored});
        // NameId stores a pointer into this string, so it needs a variable that lives as long as
        // the id.
        std::u16string table = c.shown;
        DBID id = NameId(table);
        ASSERT_EQ(session->OpenRowset(nullptr, &id, nullptr, IID_IRowset, 0, nullptr, rowset.Out()), S_OK);
        // Each table holds its own place in the case list, so case 1 must read "row 1|1"; opening
        // a twin by mistake would show another number.
        EXPECT_EQ(ReadStrings(rowset.Get(), {1, 2}),
                  std::vector<std::string>{"row " + std::to_string(i) + "|" + std::to_string(i)});
        EXPECT_EQ(TryTableDefinition(session.Get(), c.shown), S_OK);
    }
    // The second of these names would reach the existing table "né" if its units C3 and A9 were
    // taken as plain bytes, so DB_E_NOTABLE shows that the lookup does not do that.
    for (const std::u16string& name : NamesOfNothing()) {
        std::u16string table = name;
        DBID id = NameId(table);
        ComPtr<IUnknown> rowset;
        EXPECT_EQ(session->OpenRowset(nullptr, &id, nullptr, IID_IRowset, 0, nullptr, rowset.Out()), DB_E_NOTABLE);
        EXPECT_EQ(TryTableDefinition(session.Get(), name), DB_E_NOTABLE);
    }
}

} // namespace
