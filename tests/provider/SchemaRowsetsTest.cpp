/*
 * Runs the schema readers straight against small database files and compares what they return with
 * expected text. The fixtures build a file from SQL in a temporary directory and open it; a test
 * then calls ReadTablesRows, ReadIndexesRows or LoadTableDefinition with a list of optional
 * restrictions and flattens the result into strings, so that one failed comparison shows whole
 * rows. Value-parameterised suites feed tables of restrictions through the same path. The later
 * tests build files of their own, for collations the engine lacks, names that are not UTF-8,
 * schema changes made while the database is open, and locks left behind by a read.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/FixtureDb.h"
#include "../support/TempDir.h"
#include "ProviderTesting.h"
#include "platform/kernel/WideString.h"
#include "provider/Database.h"
#include "provider/SchemaRowsets.h"
#include "provider/TableDefinition.h"
#include "provider/ValueConversion.h"

namespace {

// A value as text for comparing whole rows: NULL, an integer, or text in quotes.
std::string Show(const SqlValue& value)
{
    // The default gives "?", which no expected row contains, so a value of any other kind makes
    // the comparison fail instead of passing unnoticed.
    switch (value.kind) {
    case SqlValue::Kind::Null: return "NULL";
    case SqlValue::Kind::Integer: return std::to_string(value.integer);
    case SqlValue::Kind::Text: return "'" + value.bytes + "'";
    default: return "?";
    }
}

DatabasePtr OpenDatabase(const std::string& path)
{
    DatabasePtr db;
    // EXPECT and not ASSERT, because gtest's fatal assertions work only in functions returning
    // void. A failed open therefore still returns, and callers check the pointer before they use
    // it.
    EXPECT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(path), &db), S_OK) << path;
    return db;
}

// Builds a list of count optional entries with just one set: Restrict(4, 2, "beta") gives unset,
// unset, beta, unset. An unset entry restricts nothing. TABLES tests pass a count of 4 and INDEXES
// tests 5; index must be below count, since the subscript is not checked.
SchemaRestrictions Restrict(std::size_t count, std::size_t index, const std::string& value)
{
    SchemaRestrictions restrictions(count);
    restrictions[index] = Utf8ToUtf16(value);
    return restrictions;
}

// TABLE_NAME and TABLE_TYPE of each row.
std::vector<std::string> TableList(const Database& db, const SchemaRestrictions& restrictions = {})
{
    SchemaRows rows;
    EXPECT_EQ(ReadTablesRows(db, restrictions, &rows), S_OK);
    std::vector<std::string> names;
    // Positions in a row count from zero, and at() throws on a row that is too short, which gtest
    // reports as a failure instead of reading past the end.
    for (const auto& row : rows)
        names.push_back(row.at(2).bytes + " " + row.at(3).bytes);
    return names;
}

// A name of 140 characters, more than a 258-byte WSTR buffer holds (128 and the terminator), so a
// name cut at that length would not match. It must stay above kTableRestrictions, whose
// initialiser copies it: globals of one file are initialised in the order they are defined.
const std::string kLongName(140, 'n');

// Gives each test a fresh file and an open database. Members are destroyed in reverse order, so
// m_db lets go of the file before m_dir is destroyed; keep the directory declared first.
class SchemaRowsetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Two statements add tables of the engine's own: AUTOINCREMENT creates sqlite_sequence and
        // ANALYZE creates sqlite_stat1. Within a quoted identifier a doubled quote stands for one,
        // so the table written q""uote is stored and listed as q"uote.
        CreateDatabase(m_dir.File("s.db"),
                       "CREATE TABLE beta(a);"
                       "CREATE TABLE Alpha(a);"
                       "CREATE TABLE _under(a);"
                       "CREATE TABLE alpha2(a);"
                       "CREATE TABLE \"ärger\"(a);"
                       "CREATE TABLE \"Ärger\"(a);"
                       "CREATE TABLE Zeta(id INTEGER PRIMARY KEY AUTOINCREMENT, v);"
                       "CREATE VIEW v_beta AS SELECT a FROM beta;"
                       "CREATE VIEW \"A view\" AS SELECT 1;"
                       "CREATE TABLE \"q\"\"uote [x] ;--/* y */\"(a);"
                       "CREATE TABLE \"" +
                           kLongName +
                           "\"(a);"
                           "CREATE VIRTUAL TABLE docs USING fts5(body);"
                           "ANALYZE;");
        m_db = OpenDatabase(m_dir.File("s.db"));
        // A fatal failure in SetUp makes gtest skip the test body, which is why the tests can
        // dereference m_db without checking it.
        ASSERT_TRUE(m_db);
    }

    TempDir m_dir;
    DatabasePtr m_db;
};

// The types sort as SYSTEM TABLE, TABLE, VIEW. Within a type, _under coming first shows that names
// fold to lower case: the underscore is 0x5F, below a (0x61) but above Z (0x5A), so folding to
// upper case would put it after Zeta. Alpha precedes alpha2 because its folded form is a prefix.
// The two umlaut names lie beyond ASCII and come last, Ä (U+00C4) before ä (U+00E4).
TEST_F(SchemaRowsetsTest, TablesComeSortedByTypeThenFoldedNameThenCodeUnits)
{
    // fts5 keeps its data in shadow tables, which are ordinary tables of the file.
    const std::vector<std::string> expected = {
        "sqlite_sequence SYSTEM TABLE",
        "sqlite_stat1 SYSTEM TABLE",
        "_under TABLE",
        "Alpha TABLE",
        "alpha2 TABLE",
        "beta TABLE",
        "docs TABLE",
        "docs_config TABLE",
        "docs_content TABLE",
        "docs_data TABLE",
        "docs_docsize TABLE",
        "docs_idx TABLE",
        kLongName + " TABLE",
        "q\"uote [x] ;--/* y */ TABLE",
        "Zeta TABLE",
        "Ärger TABLE",
        "ärger TABLE",
        "A view VIEW",
        "v_beta VIEW",
    };
    EXPECT_EQ(TableList(*m_db), expected);
}

TEST_F(SchemaRowsetsTest, TablesRowHoldsTheNineStandardColumns)
{
    const auto columns = TablesColumns();
    const std::vector<std::u16string> names = {u"TABLE_CATALOG", u"TABLE_SCHEMA", u"TABLE_NAME",
                                               u"TABLE_TYPE",    u"TABLE_GUID",   u"DESCRIPTION",
                                               u"TABLE_PROPID",  u"DATE_CREATED", u"DATE_MODIFIED"};
    const std::vector<DBTYPE> types = {DBTYPE_WSTR, DBTYPE_WSTR, DBTYPE_WSTR, DBTYPE_WSTR, DBTYPE_GUID,
                                       DBTYPE_WSTR, DBTYPE_UI4,  DBTYPE_DATE, DBTYPE_DATE};
    // Fatal, because the loop below uses positions in columns to index names and types, which
    // would be overrun if the reader returned more columns.
    ASSERT_EQ(columns.size(), names.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].name, names[i]);
        EXPECT_EQ(columns[i].type, types[i]) << i;
    }
    SchemaRows rows;
    ASSERT_EQ(ReadTablesRows(*m_db, Restrict(4, 2, "beta"), &rows), S_OK);
    ASSERT_EQ(rows.size(), 1u);
    std::vector<std::string> shown;
    for (const auto& value : rows[0])
        shown.push_back(Show(value));
    // Just the name and the type carry a value. The other seven columns are present but NULL, so a
    // consumer that binds by ordinal still finds the nine columns in their places.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"NULL", "NULL", "'beta'", "'TABLE'", "NULL", "NULL", "NULL", "NULL", "NULL"}));
}

// One restriction on TABLES and the rows it should leave. The index counts from zero: 0 is the
// catalog, 1 the schema, 2 the table name and 3 the table type. The expected rows are in the form
// TableList gives, in listing order.
struct TableRestrictionCase {
    // Becomes part of the gtest name, so it must be unique within its array and made of letters
    // and digits.
    const char* name;
    std::size_t index;
    std::string value;
    std::vector<std::string> expected;
};

// SchemaRowsetsTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class TableRestrictions : public SchemaRowsetsTest, public testing::WithParamInterface<TableRestrictionCase> {};

TEST_P(TableRestrictions, AreHonoured)
{
    const auto& c = GetParam();
    EXPECT_EQ(TableList(*m_db, Restrict(4, c.index, c.value)), c.expected);
}

// Name matching is exact: "alpha" does not find Alpha, though SQLite itself would resolve it in a
// statement. Catalog and schema are NULL in the rows, so a value given for either matches nothing,
// even "main", SQLite's own name for the database. A restriction that matches nothing yields S_OK
// and an empty list, not an error.
const TableRestrictionCase kTableRestrictions[] = {
    {"NameExact", 2, "Alpha", {"Alpha TABLE"}},
    {"NameIsCaseSensitive", 2, "alpha", {}},
    {"HostileName", 2, "q\"uote [x] ;--/* y */", {"q\"uote [x] ;--/* y */ TABLE"}},
    {"LongName", 2, kLongName, {kLongName + " TABLE"}},
    {"TypeView", 3, "VIEW", {"A view VIEW", "v_beta VIEW"}},
    {"TypeSystemTable", 3, "SYSTEM TABLE", {"sqlite_sequence SYSTEM TABLE", "sqlite_stat1 SYSTEM TABLE"}},
    {"UnknownType", 3, "SYNONYM", {}},
    {"CatalogMatchesNoRow", 0, "main", {}},
    {"SchemaMatchesNoRow", 1, "main", {}},
};

// The generator names a test after its case, as in Tables/TableRestrictions.AreHonoured/TypeView,
// where gtest would otherwise append the case's number.
INSTANTIATE_TEST_SUITE_P(Tables, TableRestrictions, testing::ValuesIn(kTableRestrictions),
                         [](const testing::TestParamInfo<TableRestrictionCase>& info) {
                             return std::string(info.param.name);
                         });

// Restrictions are joined by AND. The name v_beta alone would find the view, so the empty first
// result shows that the type is checked as well; changing just the type then brings the row back.
TEST_F(SchemaRowsetsTest, TableNameAndTypeRestrictionsCombine)
{
    SchemaRestrictions restrictions(4);
    restrictions[2] = u"v_beta";
    restrictions[3] = u"TABLE";
    EXPECT_EQ(TableList(*m_db, restrictions), std::vector<std::string>{});
    restrictions[3] = u"VIEW";
    EXPECT_EQ(TableList(*m_db, restrictions), std::vector<std::string>{"v_beta VIEW"});
}

// One INDEXES row as "index table position column pk unique collation".
std::vector<std::string> IndexList(const Database& db, const SchemaRestrictions& restrictions = {})
{
    // The positions used below are those of the INDEXES columns counted from zero: 2 table name, 5
    // index name, 6 primary key, 7 unique, 16 position in the key, 17 column name, 20 sort
    // direction, where 1 is ascending and 2 descending. The column name is taken from bytes and
    // not through Show, so the missing name of an expression appears as ''.
    SchemaRows rows;
    EXPECT_EQ(ReadIndexesRows(db, restrictions, &rows), S_OK);
    std::vector<std::string> shown;
    for (const auto& row : rows) {
        EXPECT_EQ(row.size(), 25u);
        shown.push_back(row.at(5).bytes + " " + row.at(2).bytes + " " + Show(row.at(16)) + " '" + row.at(17).bytes +
                        "' pk=" + Show(row.at(6)) + " unique=" + Show(row.at(7)) + " coll=" + Show(row.at(20)));
    }
    return shown;
}

class IndexesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The id of people is an INTEGER PRIMARY KEY and so an alias of the rowid, for which
        // SQLite makes no index; no row of people has pk=1. The TEXT key of codes does get an
        // index, and its UNIQUE constraint a second one. The table pairs has no rowid, so its
        // primary key index is the table's own storage.
        CreateDatabase(m_dir.File("i.db"),
                       "CREATE TABLE people(id INTEGER PRIMARY KEY, last TEXT, first TEXT, email TEXT UNIQUE,"
                       " born INT);"
                       "CREATE INDEX by_name ON people(last, first DESC);"
                       "CREATE UNIQUE INDEX Born ON people(born DESC);"
                       "CREATE INDEX lower_email ON people(lower(email), id);"
                       "CREATE TABLE codes(code TEXT PRIMARY KEY, label, UNIQUE(label, code));"
                       "CREATE TABLE pairs(b TEXT, a INT, v, PRIMARY KEY (b, a)) WITHOUT ROWID;"
                       "CREATE TABLE \"odd \"\"t\"\" ;--\"(x);"
                       "CREATE INDEX \"idx [1]; /*\" ON \"odd \"\"t\"\" ;--\"(x);"
                       "CREATE TABLE plain(x);");
        m_db = OpenDatabase(m_dir.File("i.db"));
        ASSERT_TRUE(m_db);
    }

    TempDir m_dir;
    DatabasePtr m_db;
};

TEST_F(IndexesTest, OneRowPerKeyColumnSortedByIndexNameThenPosition)
{
    const std::vector<std::string> expected = {
        "Born people 1 'born' pk=0 unique=1 coll=2",
        "by_name people 1 'last' pk=0 unique=0 coll=1",
        "by_name people 2 'first' pk=0 unique=0 coll=2",
        "idx [1]; /* odd \"t\" ;-- 1 'x' pk=0 unique=0 coll=1",
        // An expression has no column name.
        "lower_email people 1 '' pk=0 unique=0 coll=1",
        "lower_email people 2 'id' pk=0 unique=0 coll=1",
        // The engine's own indexes for PRIMARY KEY and UNIQUE constraints, under the engine's names.
        "sqlite_autoindex_codes_1 codes 1 'code' pk=1 unique=1 coll=1",
        "sqlite_autoindex_codes_2 codes 1 'label' pk=0 unique=1 coll=1",
        "sqlite_autoindex_codes_2 codes 2 'code' pk=0 unique=1 coll=1",
        "sqlite_autoindex_pairs_1 pairs 1 'b' pk=1 unique=1 coll=1",
        "sqlite_autoindex_pairs_1 pairs 2 'a' pk=1 unique=1 coll=1",
        "sqlite_autoindex_people_1 people 1 'email' pk=0 unique=1 coll=1",
    };
    EXPECT_EQ(IndexList(*m_db), expected);
}

TEST_F(IndexesTest, KeyOfAWithoutRowidTableIsClusteredAndIntegrated)
{
    SchemaRows rows;
    ASSERT_EQ(ReadIndexesRows(*m_db, Restrict(5, 4, "pairs"), &rows), S_OK);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(Show(rows[0].at(8)), "1");  // CLUSTERED
    EXPECT_EQ(Show(rows[0].at(24)), "1"); // INTEGRATED
    // The same vector is passed again, so the reader has to replace its contents: if it appended,
    // rows[0] would still be the one for pairs and show 1.
    ASSERT_EQ(ReadIndexesRows(*m_db, Restrict(5, 4, "codes"), &rows), S_OK);
    ASSERT_FALSE(rows.empty());
    // An ordinary table is stored by rowid, and its primary key index is a separate structure that
    // points into it, hence not clustered.
    EXPECT_EQ(Show(rows[0].at(8)), "0");
}

// One restriction on INDEXES, where the index into the list means 0 catalog, 1 schema, 2 index
// name, 3 index type and 4 table name. These are not the positions of the same columns in a row,
// where the table name is at 2 and the index name at 5.
struct IndexRestrictionCase {
    const char* name;
    std::size_t index;
    std::string value;
    std::vector<std::string> expected;
};

class IndexRestrictions : public IndexesTest, public testing::WithParamInterface<IndexRestrictionCase> {};

TEST_P(IndexRestrictions, AreHonoured)
{
    const auto& c = GetParam();
    EXPECT_EQ(IndexList(*m_db, Restrict(5, c.index, c.value)), c.expected);
}

// A table without indexes gives S_OK and no rows, as a name in the wrong case does. The index type
// is passed as decimal text; "2" finds nothing because the indexes here are of type 1.
const IndexRestrictionCase kIndexRestrictions[] = {
    {"TableName",
     4,
     "codes",
     {"sqlite_autoindex_codes_1 codes 1 'code' pk=1 unique=1 coll=1",
      "sqlite_autoindex_codes_2 codes 1 'label' pk=0 unique=1 coll=1",
      "sqlite_autoindex_codes_2 codes 2 'code' pk=0 unique=1 coll=1"}},
    {"HostileTableName", 4, "odd \"t\" ;--", {"idx [1]; /* odd \"t\" ;-- 1 'x' pk=0 unique=0 coll=1"}},
    {"TableNameIsCaseSensitive", 4, "CODES", {}},
    {"TableWithoutIndexes", 4, "plain", {}},
    {"IndexName",
     2,
     "by_name",
     {"by_name people 1 'last' pk=0 unique=0 coll=1", "by_name people 2 'first' pk=0 unique=0 coll=2"}},
    {"OtherType", 3, "2", {}},
    {"Catalog", 0, "main", {}},
};

INSTANTIATE_TEST_SUITE_P(Indexes, IndexRestrictions, testing::ValuesIn(kIndexRestrictions),
                         [](const testing::TestParamInfo<IndexRestrictionCase>& info) {
                             return std::string(info.param.name);
                         });

// Born is an index of people, so pairing it with codes must give no rows, although each of the two
// names exists.
TEST_F(IndexesTest, IndexAndTableRestrictionsCombine)
{
    SchemaRestrictions restrictions(5);
    restrictions[2] = u"Born";
    restrictions[4] = u"people";
    EXPECT_EQ(IndexList(*m_db, restrictions), std::vector<std::string>{"Born people 1 'born' pk=0 unique=1 coll=2"});
    restrictions[4] = u"codes";
    EXPECT_EQ(IndexList(*m_db, restrictions), std::vector<std::string>{});
}

TEST_F(IndexesTest, EveryIndexIsABtree)
{
    // Restricting to type 1 must leave the full list unchanged; an index listed with another type
    // would be missing on the left.
    EXPECT_EQ(IndexList(*m_db, Restrict(5, 3, "1")), IndexList(*m_db));
}

// A table whose key, column and indexes name collations the engine lacks (a program with collations of
// its own wrote it) reads as its twin with the engine's own collations does: columns, key, indexes.
TEST(SchemaRowsets, CollationsTheEngineLacksChangeNothingOfTheSchema)
{
    TempDir dir;
    const std::string path = dir.File("c.db");
    // The two tables differ just in names: LOCALIZED becomes NOCASE and UNICODE becomes RTRIM, one
    // for one. The list at the end names the collations the SQL needs beyond the engine's own,
    // while the database is reopened below through PlainEngine.
    CreateDatabaseWithCollations(
        path,
        "CREATE TABLE lacking(k TEXT COLLATE LOCALIZED, n INT NOT NULL, name TEXT UNIQUE COLLATE UNICODE,"
        " PRIMARY KEY (k DESC, n)) WITHOUT ROWID;"
        "CREATE INDEX lacking_name ON lacking(name COLLATE LOCALIZED, n DESC);"
        "CREATE TABLE twin(k TEXT COLLATE NOCASE, n INT NOT NULL, name TEXT UNIQUE COLLATE RTRIM,"
        " PRIMARY KEY (k DESC, n)) WITHOUT ROWID;"
        "CREATE INDEX twin_name ON twin(name COLLATE NOCASE, n DESC);",
        {"LOCALIZED", "UNICODE"});
    DatabasePtr db = OpenDatabase(path);
    ASSERT_TRUE(db);

    // Flattens a definition to text: first the columns in order, such as "n INT not null", then
    // one entry for each constraint column, made of the constraint's type number and the column
    // name. The table's name is left out, so the two definitions can be compared directly.
    auto definition = [&](const char16_t* name) {
        TableDefinition read;
        EXPECT_EQ(LoadTableDefinition(*db, name, &read), S_OK);
        std::vector<std::string> shown;
        for (const auto& column : read.columns)
            shown.push_back(column.name + " " + column.declaredType + (column.nullable ? " null" : " not null"));
        for (const auto& constraint : read.constraints)
            for (const auto& column : constraint.columns)
                shown.push_back(std::to_string(constraint.type) + " " + column);
        return shown;
    };
    // Each index key column as IndexList shows it, with CLUSTERED, the table's name written T.
    auto indexes = [&](const std::string& name) {
        std::vector<std::string> shown = IndexList(*db, Restrict(5, 4, name));
        SchemaRows rows;
        // Reads the same rows a second time for the one column IndexList leaves out. Entry i of
        // both results must describe the same row, so the sort has to wait until the two are
        // joined.
        EXPECT_EQ(ReadIndexesRows(*db, Restrict(5, 4, name), &rows), S_OK);
        for (std::size_t i = 0; i < shown.size() && i < rows.size(); ++i) {
            shown[i] += " clustered=" + Show(rows[i].at(8));
            // Searches from the start until the name is gone: "lacking_name lacking 1" becomes
            // "T_name T 1". The loop ends because the replacement T contains neither table name.
            for (std::size_t at; (at = shown[i].find(name)) != std::string::npos;)
                shown[i].replace(at, name.size(), "T");
        }
        // For example, lacking_name is listed before sqlite_autoindex_lacking_1, but twin_name
        // after sqlite_autoindex_twin_1. Without the sort the two lists would differ in order
        // alone.
        std::sort(shown.begin(), shown.end()); // index names sort by their table's name
        return shown;
    };
    EXPECT_EQ(definition(u"lacking"), definition(u"twin"));
    EXPECT_EQ(indexes("lacking"), indexes("twin"));
    // Spelled out as well, since two equally wrong lists would pass the comparison above. The
    // UNIQUE on name stands before the table's PRIMARY KEY clause, so it gets automatic index 1
    // and the key gets 2.
    const std::vector<std::string> expected = {
        "T_name T 1 'name' pk=0 unique=0 coll=1 clustered=0",
        "T_name T 2 'n' pk=0 unique=0 coll=2 clustered=0",
        "sqlite_autoindex_T_1 T 1 'name' pk=0 unique=1 coll=1 clustered=0",
        "sqlite_autoindex_T_2 T 1 'k' pk=1 unique=1 coll=2 clustered=1",
        "sqlite_autoindex_T_2 T 2 'n' pk=1 unique=1 coll=1 clustered=1",
    };
    EXPECT_EQ(indexes("lacking"), expected);
}

// A name column as a consumer binds it: WSTR.
std::u16string Wide(const SqlValue& value)
{
    // Room for 299 code units and a terminator. The size is passed in bytes, and a name that did
    // not fit would not come back with DBSTATUS_S_OK. The returned string ends at the first zero
    // unit.
    char16_t text[300] = {};
    EXPECT_EQ(ConvertValue(value, DBTYPE_WSTR, sizeof text, 0, 0, text).status, DBSTATUS_S_OK);
    return text;
}

// Each name whose bytes are not UTF-8 is listed once, with its bytes, apart from its U+FFFD twin, and
// as a restriction it finds its own table and indexes; a name no stored name reads as finds nothing.
TEST(SchemaRowsets, NamesThatAreNotUtf8KeepTheirBytes)
{
    TempDir dir;
    CreateDatabase(dir.File("n.db"), NameBytesSchema());
    DatabasePtr db = OpenDatabase(dir.File("n.db"));
    ASSERT_TRUE(db);
    SchemaRows rows;
    ASSERT_EQ(ReadTablesRows(*db, {}, &rows), S_OK);
    std::vector<std::u16string> listed;
    for (const auto& row : rows)
        listed.push_back(Wide(row.at(2)));
    // By code unit: U+00E9, then the byte units, then U+FFFD.
    const std::vector<std::u16string> expected = {
        u"every", u"n\u00E9", u"n\xDCC0\xDCAF", u"n\xDCE2\xDC82", u"n\xDCED\xDCB3\xDCBF", u"n\xDCFF", u"n\uFFFD"};
    // A byte that is not part of valid UTF-8 appears as 0xDC00 plus its value: C0 AF becomes DCC0
    // DCAF, and FF becomes DCFF. The bytes ED B3 BF would decode to the lone surrogate DCFF, which
    // UTF-8 forbids, so they too are kept as three units and stay distinct from the single byte
    // FF.
    EXPECT_EQ(listed, expected);

    for (const NameBytesCase& c : NameBytesCases()) {
        SCOPED_TRACE(c.what);
        SchemaRestrictions byTable(5);
        byTable[2] = c.shown;
        ASSERT_EQ(ReadTablesRows(*db, byTable, &rows), S_OK);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(Wide(rows[0].at(2)), c.shown);
        // INDEXES: TABLE_NAME is restriction 4, INDEX_NAME 2; the row holds them at 2 and 5, the
        // column's name at 17.
        SchemaRestrictions byIndexTable(5), byIndex(5);
        byIndexTable[4] = c.shown;
        byIndex[2] = u"ix" + c.shown;
        // Both restrictions must lead to the same single row, once by way of the table and once by
        // way of its index, named ix followed by the table's name.
        for (const SchemaRestrictions& restrictions : {byIndexTable, byIndex}) {
            ASSERT_EQ(ReadIndexesRows(*db, restrictions, &rows), S_OK);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(Wide(rows[0].at(2)), c.shown);
            EXPECT_EQ(Wide(rows[0].at(5)), u"ix" + c.shown);
            EXPECT_EQ(Wide(rows[0].at(17)), c.shown);
        }
    }
    for (const std::u16string& name : NamesOfNothing()) {
        SchemaRestrictions byTable(5);
        byTable[2] = name;
        ASSERT_EQ(ReadTablesRows(*db, byTable, &rows), S_OK);
        EXPECT_TRUE(rows.empty());
        // One list serves both reads. Entry 2 is the table name for TABLES but the index name for
        // INDEXES, so it must be cleared before the name moves to entry 4.
        byTable[2].reset();
        byTable[4] = name;
        ASSERT_EQ(ReadIndexesRows(*db, byTable, &rows), S_OK);
        EXPECT_TRUE(rows.empty());
    }
}

// A writer that changes the schema while the file is open: the lookups by name after the change find
// what the file now holds, though the same names were looked up before it.
struct SchemaChangeCase {
    const char* name;
    std::string change;               // run by another connection after the first lookups
    std::string table;                // the name looked up before and after
    HRESULT found;                    // the table definition's result after the change
    std::string definition;           // its columns, then its constraints' names
    std::vector<std::string> indexes; // the indexes restricted to the table
};

// Needs no shared fixture: each case creates, opens and changes a file of its own, so no change
// reaches another case.
class SchemaChanges : public testing::TestWithParam<SchemaChangeCase> {};

std::string ShowDefinition(const TableDefinition& definition)
{
    // Columns x and y with a constraint named first give "x y | first". An empty definition gives
    // just "|".
    std::string shown;
    for (const auto& column : definition.columns)
        shown += column.name + " ";
    shown += "|";
    for (const auto& constraint : definition.constraints)
        shown += " " + constraint.name;
    return shown;
}

TEST_P(SchemaChanges, AreSeenByTheNextLookup)
{
    const auto& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("c.db");
    CreateDatabase(path,
                   "PRAGMA journal_mode=DELETE;"
                   "CREATE TABLE a(x CONSTRAINT first PRIMARY KEY, y); CREATE INDEX a_y ON a(y);"
                   "CREATE TABLE other(v);");
    DatabasePtr db = OpenDatabase(path);
    ASSERT_TRUE(db);
    const std::u16string table = Utf8ToUtf16(c.table);
    TableDefinition definition;
    // The results are ignored, because in some cases the table does not exist until the change
    // creates or renames it. The lookups must still run: an answer kept from before the change
    // could not show up otherwise. The last one leaves definition holding the column of other.
    LoadTableDefinition(*db, table, &definition);
    LoadTableDefinition(*db, u"other", &definition);
    IndexList(*db, Restrict(5, 4, c.table));

    ExecSql(path, c.change);
    ASSERT_EQ(LoadTableDefinition(*db, table, &definition), c.found);
    // For the dropped table this expects "|", so a load that fails must also empty the definition,
    // which until then held column v.
    EXPECT_EQ(ShowDefinition(definition), c.definition);
    EXPECT_EQ(IndexList(*db, Restrict(5, 4, c.table)), c.indexes);
    EXPECT_EQ(TableList(*db, Restrict(4, 2, c.table)).size(), c.found == S_OK ? 1u : 0u);
}

// A rename leaves the index a_y under its name but moves it to table c, while SQLite renames the
// automatic index along with the table. In the last case the table's name stays the same and just
// its contents tell old from new.
const SchemaChangeCase kSchemaChanges[] = {
    {"TableCreated",
     "CREATE TABLE b(p CONSTRAINT bk PRIMARY KEY); CREATE INDEX b_p ON b(p DESC);",
     "b",
     S_OK,
     "p | bk",
     {"b_p b 1 'p' pk=0 unique=0 coll=2", "sqlite_autoindex_b_1 b 1 'p' pk=1 unique=1 coll=1"}},
    {"TableDropped", "DROP TABLE a;", "a", DB_E_NOTABLE, "|", {}},
    {"TableRenamed",
     "ALTER TABLE a RENAME TO c;",
     "c",
     S_OK,
     "x y | first",
     {"a_y c 1 'y' pk=0 unique=0 coll=1", "sqlite_autoindex_c_1 c 1 'x' pk=1 unique=1 coll=1"}},
    {"TableReplacedUnderItsName",
     "DROP TABLE a; CREATE TABLE a(z CONSTRAINT second PRIMARY KEY);",
     "a",
     S_OK,
     "z | second",
     {"sqlite_autoindex_a_1 a 1 'z' pk=1 unique=1 coll=1"}},
};

INSTANTIATE_TEST_SUITE_P(Schema, SchemaChanges, testing::ValuesIn(kSchemaChanges),
                         [](const testing::TestParamInfo<SchemaChangeCase>& info) {
                             return std::string(info.param.name);
                         });

// A WAL database that its last writer closed is read without locks, and the file's schema version alone
// cannot tell one such file from another put in its place: both below are at version 1.
TEST(SchemaRowsets, AFileReplacedUnderAClosedWalDatabaseIsLookedUpAnew)
{
    TempDir dir;
    const std::string path = dir.File("w.db");
    const std::string replacement = dir.File("new.db");
    CreateDatabase(path, "PRAGMA journal_mode=WAL; CREATE TABLE a(x CONSTRAINT ka PRIMARY KEY);");
    CreateDatabase(replacement, "PRAGMA journal_mode=WAL; CREATE TABLE b(y CONSTRAINT kb PRIMARY KEY);");
    DatabasePtr db = OpenDatabase(path);
    ASSERT_TRUE(db);
    TableDefinition definition;
    ASSERT_EQ(db->Read([&] { return LoadTableDefinition(*db, u"a", &definition); }), S_OK);

    // The rename puts the second file in place of the first while db stays open on the path. The
    // next lookup has to find b, and the last one must no longer find a, which was read
    // successfully before.
    std::filesystem::rename(replacement, path);
    ASSERT_EQ(db->Read([&] { return LoadTableDefinition(*db, u"b", &definition); }), S_OK);
    EXPECT_EQ(ShowDefinition(definition), "y | kb");
    EXPECT_EQ(db->Read([&] { return LoadTableDefinition(*db, u"a", &definition); }), DB_E_NOTABLE);
}

TEST(SchemaRowsets, ReadingLeavesNoReadTransactionOpen)
{
    TempDir dir;
    const std::string path = dir.File("r.db");
    // The rollback journal matters here: in WAL mode readers do not block a writer, and the
    // exclusive transaction at the end would succeed even with a read still open.
    CreateDatabase(path, "PRAGMA journal_mode=DELETE; CREATE TABLE t(a PRIMARY KEY, b); CREATE INDEX tb ON t(b);");
    DatabasePtr db = OpenDatabase(path);
    ASSERT_TRUE(db);
    SchemaRows rows;
    ASSERT_EQ(ReadTablesRows(*db, {}, &rows), S_OK);
    ASSERT_EQ(ReadIndexesRows(*db, {}, &rows), S_OK);
    // A writer needs the exclusive lock, which any read still in progress would keep from it.
    EXPECT_NE(db->engine().get_autocommit(db->handle()), 0);
    // With a busy timeout of 0 a lock conflict fails at once instead of being waited out.
    ExecSql(path, "PRAGMA busy_timeout=0; BEGIN EXCLUSIVE; INSERT INTO t VALUES (1, 2); COMMIT;");
}

} // namespace
