/*
 * Checks how a table's definition is read from a SQLite file and then packed into the OLE DB
 * structures a caller receives. Most tests share one database built from kSchema and opened once
 * for the suite; two make files of their own. Load reads a definition, and Columns and Constraints
 * flatten it into strings that the table of cases compares whole, order included. The packing
 * tests pass a definition through Packed, which owns the returned arrays and their string buffer,
 * and read them back with Name, WideName and Properties.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/FixtureDb.h"
#include "../support/TempDir.h"
#include "ProviderTesting.h"
#include "platform/kernel/WideString.h"
#include "provider/Database.h"
#include "provider/TableDefinition.h"

namespace {

const std::string kLongTable(130, 'T');
// The ä takes two bytes in UTF-8 and one unit in UTF-16, so this name is 142 bytes but 141 units
// long, and a length counted in the wrong one shows.
const std::string kLongColumn = std::string(70, 'c') + "ä" + std::string(70, 'd');
const std::string kLongConstraint(150, 'k');

// SQLite accepts a foreign key whose target does not exist or has no primary key, which lets child
// refer to missing and nokey. The comment after `col 3` holds a made-up constraint and ends at the
// \n, so a reader that fails to skip comments would report a constraint too many.
const std::string kSchema =
    "CREATE TABLE keyed(a INT, b TEXT NOT NULL, c, CONSTRAINT \"my key\" PRIMARY KEY (b, a));"
    "CREATE TABLE alias(id INTEGER PRIMARY KEY, v NVARCHAR(40) NOT NULL, n NUMERIC(10, 2));"
    "CREATE TABLE alias_lower(id integer primary key, v);"
    "CREATE TABLE desc_column(id INTEGER PRIMARY KEY DESC, v);"
    "CREATE TABLE desc_table(id INTEGER, v, PRIMARY KEY (id DESC));"
    "CREATE TABLE int_key(id INT PRIMARY KEY, v);"
    "CREATE TABLE two_word_key(id INTEGER UNSIGNED PRIMARY KEY, v);"
    "CREATE TABLE no_key(a, b BLOB);"
    "CREATE TABLE pairs(x TEXT, y INT, z, PRIMARY KEY (y, x)) WITHOUT ROWID;"
    "CREATE TABLE integer_without_rowid(id INTEGER PRIMARY KEY, v) WITHOUT ROWID;"
    "CREATE TABLE parent(a, b, PRIMARY KEY (b, a));"
    "CREATE TABLE nokey(a);"
    "CREATE TABLE child("
    " q, r,"
    " s REFERENCES parent ON DELETE CASCADE,"
    " t CONSTRAINT \"fk t\" REFERENCES \"Alias\"(id) ON UPDATE SET DEFAULT ON DELETE SET NULL,"
    " CONSTRAINT f3 FOREIGN KEY (q, r) REFERENCES parent(a, b) ON UPDATE RESTRICT ON DELETE NO ACTION,"
    " FOREIGN KEY (r) REFERENCES missing,"
    " FOREIGN KEY (q) REFERENCES nokey ON UPDATE CASCADE);"
    "CREATE TABLE \"we\"\"ird; DROP--\"("
    " \"col \"\"1\"\"\" INTEGER CONSTRAINT \"k/*x*/ ;\" PRIMARY KEY,"
    " [col [2] REFERENCES \"we\"\"ird; DROP--\","
    " `col 3` -- CONSTRAINT fake REFERENCES nowhere\n,"
    " CONSTRAINT 'c''4' FOREIGN KEY (`col 3`) REFERENCES \"we\"\"ird; DROP--\"(\"col \"\"1\"\"\"));"
    "CREATE TABLE \"" +
    kLongTable + "\"(\"" + kLongColumn + "\" TEXT CONSTRAINT \"" + kLongConstraint +
    "\" PRIMARY KEY);"
    "CREATE TABLE Größe(ключ INTEGER CONSTRAINT 主键 PRIMARY KEY, wert CONSTRAINT Ωfk REFERENCES Größe);"
    "CREATE TABLE generated(a INT, b INT AS (a * 2), c INT AS (a + 1) STORED);"
    "CREATE VIEW people_view AS SELECT id, v FROM alias;";

class TableDefinitionTest : public testing::Test {
protected:
    // TableKeys inherits this pair, so googletest runs it once for TableDefinitionTest and once
    // for TableKeys, and both statics are assigned afresh each time.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        CreateDatabase(s_dir->File("d.db"), kSchema);
        ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(s_dir->File("d.db")), &s_db), S_OK);
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the folder object, so that it no longer holds the file open
        // when the folder's turn comes.
        s_db.reset();
        delete s_dir;
    }

    // Uses EXPECT because an ASSERT can't stand in a function that returns a value. After a failed
    // load the test goes on with whatever the definition holds, and the table's name is in the
    // message.
    static TableDefinition Load(const std::string& table)
    {
        TableDefinition definition;
        EXPECT_EQ(LoadTableDefinition(*s_db, Utf8ToUtf16(table), &definition), S_OK) << table;
        return definition;
    }

    // A pointer, so that the folder lives from set-up to tear-down of a suite and not for the
    // whole process.
    static TempDir* s_dir;
    static DatabasePtr s_db;
};

TempDir* TableDefinitionTest::s_dir = nullptr;
DatabasePtr TableDefinitionTest::s_db;

// A column as "name type size nullable identity".
std::string Describe(const TableDefinition::Column& column)
{
    return column.name + " " + std::to_string(column.type.type) + " " + std::to_string(column.type.size) +
        (column.nullable ? " null" : " notnull") + (column.identity ? " identity" : "");
}

std::vector<std::string> Columns(const TableDefinition& definition)
{
    std::vector<std::string> shown;
    for (const auto& column : definition.columns)
        shown.push_back(Describe(column));
    return shown;
}

// A constraint as "PK name: a, b" or "FK name: a>x, b>y -> table u<update> d<delete>".
std::vector<std::string> Constraints(const TableDefinition& definition)
{
    std::vector<std::string> shown;
    for (const auto& c : definition.constraints) {
        std::string text = (c.type == DBCONSTRAINTTYPE_PRIMARYKEY ? "PK " : "FK ") + c.name + ":";
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            // A separator for every column but the first: f3 of child gives "FK f3: q>a, r>b".
            text += (i ? ", " : " ") + c.columns[i];
            // A "?" marks a list of referenced columns that is too short. An unresolved target is
            // different: its entry is there but empty, so the key to missing reads "r> ->
            // missing".
            if (c.type == DBCONSTRAINTTYPE_FOREIGNKEY)
                text += ">" + (i < c.referencedColumns.size() ? c.referencedColumns[i] : std::string("?"));
        }
        // The rules appear as their numbers: 0 for NO ACTION and for RESTRICT, 1 for CASCADE, 2
        // for SET NULL, 3 for SET DEFAULT. Column t of child therefore ends in "u3 d2".
        if (c.type == DBCONSTRAINTTYPE_FOREIGNKEY)
            text +=
                " -> " + c.referencedTable + " u" + std::to_string(c.updateRule) + " d" + std::to_string(c.deleteRule);
        shown.push_back(text);
    }
    return shown;
}

// One table of kSchema with the strings expected from Columns and Constraints. An empty
// constraints list means that the table must report none.
struct KeyCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::string table;
    std::vector<std::string> columns;
    std::vector<std::string> constraints;
};

class TableKeys : public TableDefinitionTest, public testing::WithParamInterface<KeyCase> {};

// An unnamed constraint gets a name made from its table. Foreign keys are numbered in declaration
// order with the named ones counted too: in child, t and f3 take places 2 and 3, so the next
// unnamed one is FK_child_4. A reference without a column list takes the target's primary key in
// key order: parent's key is (b, a), so s refers to b.
TEST_P(TableKeys, ColumnsAndConstraintsAreAsDeclared)
{
    const KeyCase& c = GetParam();
    const TableDefinition definition = Load(c.table);
    EXPECT_EQ(Columns(definition), c.columns);
    EXPECT_EQ(Constraints(definition), c.constraints);
}

// Type numbers: I4 3, I8 20, WSTR 130, NUMERIC 131, BYTES 128.
const KeyCase kKeyCases[] = {
    {"KeyInDeclaredOrder", "keyed", {"a 3 4 null", "b 130 1024 notnull", "c 130 1024 null"}, {"PK my key: b, a"}},
    {"RowidAlias", "alias", {"id 20 8 notnull identity", "v 130 40 notnull", "n 131 19 null"}, {"PK PK_alias: id"}},
    {"RowidAliasInAnyCase", "alias_lower", {"id 20 8 notnull identity", "v 130 1024 null"}, {"PK PK_alias_lower: id"}},
    // DESC inside the column definition keeps the column from being the rowid, and the engine then
    // lets it hold NULL.
    {"DescInsideColumnIsNoAlias", "desc_column", {"id 20 8 null", "v 130 1024 null"}, {"PK PK_desc_column: id"}},
    {"DescInTableKeyIsAnAlias",
     "desc_table",
     {"id 20 8 notnull identity", "v 130 1024 null"},
     {"PK PK_desc_table: id"}},
    {"IntIsNoAlias", "int_key", {"id 3 4 null", "v 130 1024 null"}, {"PK PK_int_key: id"}},
    {"TypeMustBeExactlyInteger", "two_word_key", {"id 20 8 null", "v 130 1024 null"}, {"PK PK_two_word_key: id"}},
    {"NoKey", "no_key", {"a 130 1024 null", "b 128 2147483647 null"}, {}},
    {"WithoutRowidKeyIsNotNullable",
     "pairs",
     {"x 130 1024 notnull", "y 3 4 notnull", "z 130 1024 null"},
     {"PK PK_pairs: y, x"}},
    {"WithoutRowidHasNoIdentity",
     "integer_without_rowid",
     {"id 20 8 notnull", "v 130 1024 null"},
     {"PK PK_integer_without_rowid: id"}},
    {"ForeignKeysInDeclarationOrder",
     "child",
     {"q 130 1024 null", "r 130 1024 null", "s 130 1024 null", "t 130 1024 null"},
     {"FK FK_child_1: s>b -> parent u0 d1", "FK fk t: t>id -> Alias u3 d2", "FK f3: q>a, r>b -> parent u0 d0",
      "FK FK_child_4: r> -> missing u0 d0", "FK FK_child_5: q> -> nokey u1 d0"}},
    {"HostileNames",
     "we\"ird; DROP--",
     {"col \"1\" 20 8 notnull identity", "col [2 130 1024 null", "col 3 130 1024 null"},
     {"PK k/*x*/ ;: col \"1\"", "FK FK_we\"ird; DROP--_1: col [2>col \"1\" -> we\"ird; DROP-- u0 d0",
      "FK c'4: col 3>col \"1\" -> we\"ird; DROP-- u0 d0"}},
    {"LongNames", kLongTable, {kLongColumn + " 130 1024 null"}, {"PK " + kLongConstraint + ": " + kLongColumn}},
    {"NonAsciiNames",
     "Größe",
     {"ключ 20 8 notnull identity", "wert 130 1024 null"},
     {"PK 主键: ключ", "FK Ωfk: wert>ключ -> Größe u0 d0"}},
    {"GeneratedColumnsAreColumns", "generated", {"a 3 4 null", "b 3 4 null", "c 3 4 null"}, {}},
    {"ViewHasColumnsOnly", "people_view", {"id 20 8 null", "v 130 40 null"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Tables, TableKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(TableDefinitionTest, MissingTableIsNoTable)
{
    TableDefinition definition;
    EXPECT_EQ(LoadTableDefinition(*s_db, u"absent", &definition), DB_E_NOTABLE);
    EXPECT_EQ(LoadTableDefinition(*s_db, u"", &definition), DB_E_NOTABLE);
    // The same object went through both failed loads, so this shows that neither left columns
    // behind.
    EXPECT_TRUE(definition.columns.empty());
}

TEST(TableDefinition, ReadingLeavesNoReadTransactionOpen)
{
    TempDir dir;
    const std::string path = dir.File("r.db");
    // The journal mode matters: with a rollback journal a reader's shared lock keeps an exclusive
    // writer out, while in WAL mode the writer would get through and the test would prove nothing.
    // Table c names no column of p, so loading it also has to find p's key.
    CreateDatabase(path, "PRAGMA journal_mode=DELETE; CREATE TABLE p(a PRIMARY KEY); CREATE TABLE c(x REFERENCES p);");
    DatabasePtr db;
    ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(path), &db), S_OK);
    TableDefinition definition;
    ASSERT_EQ(LoadTableDefinition(*db, u"c", &definition), S_OK);
    // The path that finds no table must end its read as well. The connection stays open while the
    // writer below runs, so closing it can't be what releases the lock.
    ASSERT_EQ(LoadTableDefinition(*db, u"missing", &definition), DB_E_NOTABLE);
    // A writer needs the exclusive lock, which any read still in progress would keep from it.
    ExecSql(path, "PRAGMA busy_timeout=0; BEGIN EXCLUSIVE; INSERT INTO p VALUES (1); COMMIT;");
}

TEST_F(TableDefinitionTest, NameIsFoundAsTheEngineFindsIt)
{
    // SQLite matches table names without regard to ASCII case, so both spellings must give the
    // same columns.
    EXPECT_EQ(Columns(Load("KEYED")), Columns(Load("keyed")));
}

// Everything Pack hands out, freed as the caller would free it when the object goes.
struct Packed : OwnedTableDefinition {
    // Fills the base's members directly. The pointers are overwritten, so use a new object for
    // each definition.
    HRESULT From(const TableDefinition& definition)
    {
        return PackTableDefinition(definition, &columnCount, &columns, &setCount, &sets, &constraintCount, &constraints,
                                   &strings);
    }
};

std::string Name(const DBID& id)
{
    // The name is a member of a union and means something only for this kind of DBID.
    EXPECT_EQ(id.eKind, DBKIND_NAME);
    return id.uName.pwszName ? Utf16ToUtf8(id.uName.pwszName) : std::string("<null>");
}

// The column's DBPROPSET_COLUMN properties as "id=value" in their order.
std::vector<std::string> Properties(const DBCOLUMNDESC& column)
{
    std::vector<std::string> shown;
    EXPECT_EQ(column.cPropertySets, 1u);
    const DBPROPSET& set = column.rgPropertySets[0];
    EXPECT_EQ(set.guidPropertySet, DBPROPSET_COLUMN);
    for (ULONG p = 0; p < set.cProperties; ++p) {
        const DBPROP& prop = set.rgProperties[p];
        // The raw value is shown, so true reads as -1 (VARIANT_TRUE) and false as 0. Integers get
        // an "i" to make a wrong variant type visible: a seed of 1 is "282=i1", and a value of
        // another type is "=?".
        if (prop.vValue.vt == VT_BOOL)
            shown.push_back(std::to_string(prop.dwPropertyID) + "=" + std::to_string(prop.vValue.boolVal));
        else if (prop.vValue.vt == VT_I4)
            shown.push_back(std::to_string(prop.dwPropertyID) + "=i" + std::to_string(prop.vValue.lVal));
        else
            shown.push_back(std::to_string(prop.dwPropertyID) + "=?");
    }
    return shown;
}

TEST_F(TableDefinitionTest, PackedColumnsCarryTheirTypesAndProperties)
{
    Packed packed;
    ASSERT_EQ(packed.From(Load("alias")), S_OK);
    ASSERT_EQ(packed.columnCount, 3u);
    // The table itself gets no property sets; properties hang on the columns.
    EXPECT_EQ(packed.setCount, 0u);
    EXPECT_EQ(packed.sets, nullptr);
    EXPECT_EQ(Name(packed.columns[0].dbcid), "id");
    EXPECT_EQ(packed.columns[0].wType, DBTYPE_I8);
    EXPECT_EQ(Utf16ToUtf8(packed.columns[0].pwszTypeName), "INTEGER");
    // Nullable 29, fixed length 167, long 281, autoincrement 26, seed 282, increment 283.
    EXPECT_EQ(Properties(packed.columns[0]),
              (std::vector<std::string>{"29=0", "167=-1", "281=0", "26=-1", "282=i1", "283=i1"}));
    EXPECT_EQ(Name(packed.columns[1].dbcid), "v");
    EXPECT_EQ(packed.columns[1].wType, DBTYPE_WSTR);
    // The size counts characters, as declared in NVARCHAR(40), not bytes.
    EXPECT_EQ(packed.columns[1].ulColumnSize, 40u);
    EXPECT_EQ(Properties(packed.columns[1]),
              (std::vector<std::string>{"29=0", "167=0", "281=0", "26=0", "282=i0", "283=i0"}));
    EXPECT_EQ(packed.columns[2].wType, DBTYPE_NUMERIC);
    EXPECT_EQ(packed.columns[2].bPrecision, 10);
    EXPECT_EQ(packed.columns[2].bScale, 2);
    // Nullability comes first in the property order, and n has no NOT NULL.
    EXPECT_EQ(Properties(packed.columns[2])[0], "29=-1");
}

TEST_F(TableDefinitionTest, LongColumnIsMarkedLong)
{
    Packed packed;
    ASSERT_EQ(packed.From(Load("no_key")), S_OK);
    ASSERT_EQ(packed.columnCount, 2u);
    EXPECT_EQ(packed.columns[0].pwszTypeName, nullptr); // no declared type
    // Index 2 is the property for long columns, the third in the order listed in the test above.
    EXPECT_EQ(Properties(packed.columns[1])[2], "281=-1");
}

TEST_F(TableDefinitionTest, PackedConstraintsKeepEveryNameInTheStringBuffer)
{
    Packed packed;
    ASSERT_EQ(packed.From(Load("child")), S_OK);
    ASSERT_EQ(packed.constraintCount, 5u);
    // The third constraint declared in child, and the one with two columns, so the order within
    // its lists can be checked.
    const DBCONSTRAINTDESC& f3 = packed.constraints[2];
    EXPECT_EQ(f3.ConstraintType, DBCONSTRAINTTYPE_FOREIGNKEY);
    EXPECT_EQ(Name(*f3.pConstraintID), "f3");
    EXPECT_EQ(Name(*f3.pReferencedTableID), "parent");
    ASSERT_EQ(f3.cColumns, 2u);
    EXPECT_EQ(f3.cForeignKeyColumns, 2u);
    EXPECT_EQ(Name(f3.rgColumnList[0]), "q");
    EXPECT_EQ(Name(f3.rgColumnList[1]), "r");
    EXPECT_EQ(Name(f3.rgForeignKeyColumnList[0]), "a");
    EXPECT_EQ(Name(f3.rgForeignKeyColumnList[1]), "b");
    // It was declared ON UPDATE RESTRICT, which is reported as no action.
    EXPECT_EQ(f3.UpdateRule, DBUPDELRULE_NOACTION);

    // Every name lies inside the one buffer, so freeing it frees them all. The buffer holds each
    // column's name and type, then each constraint's name, columns, target and match columns.
    std::size_t strings = 2 * packed.columnCount;
    // For child this comes to 30: 8 for its four columns, then 4 for each of the four
    // single-column keys and 6 for f3.
    for (ULONG i = 0; i < packed.constraintCount; ++i)
        strings += 2 + 2 * packed.constraints[i].cColumns;
    const OLECHAR* end = packed.strings;
    // No length is returned, so the end is found by stepping over that many terminated strings.
    // This relies on empty entries, such as the type of an untyped column or an unresolved
    // referenced column, still taking up a terminator.
    for (std::size_t i = 0; i < strings; ++i)
        end += WideLength(end) + 1;
    // The range is half open: end lies just past the last terminator, so even an empty name, which
    // points at its own terminator, falls inside.
    const auto inside = [&](const DBID& id) {
        EXPECT_GE(id.uName.pwszName, packed.strings);
        EXPECT_LT(id.uName.pwszName, end);
    };
    for (DBORDINAL i = 0; i < packed.columnCount; ++i)
        inside(packed.columns[i].dbcid);
    for (ULONG i = 0; i < packed.constraintCount; ++i) {
        const DBCONSTRAINTDESC& c = packed.constraints[i];
        inside(*c.pConstraintID);
        // Can be followed without a check because child has foreign keys only; for a primary key
        // this pointer is null.
        inside(*c.pReferencedTableID);
        for (DBORDINAL j = 0; j < c.cColumns; ++j) {
            inside(c.rgColumnList[j]);
            inside(c.rgForeignKeyColumnList[j]);
        }
    }
}

// Returns the UTF-16 units unconverted, since a trip through UTF-8, as Name makes, could alter the
// very names this is used for.
std::u16string WideName(const DBID& id)
{
    EXPECT_EQ(id.eKind, DBKIND_NAME);
    return id.uName.pwszName ? std::u16string(id.uName.pwszName) : u"<null>";
}

// A name whose bytes are not UTF-8 reaches its own table, not its U+FFFD twin, and every name of the
// definition comes out with its bytes kept; a name no stored name reads as is no table.
TEST(TableDefinition, NamesThatAreNotUtf8KeepTheirBytes)
{
    TempDir dir;
    CreateDatabase(dir.File("n.db"), NameBytesSchema());
    DatabasePtr db;
    ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(dir.File("n.db")), &db), S_OK);
    std::vector<std::u16string> everyColumns;
    for (const NameBytesCase& c : NameBytesCases()) {
        SCOPED_TRACE(c.what);
        // Collected in case order, which is also the expected column order of the table "every"
        // checked after the loop.
        everyColumns.push_back(c.shown);
        TableDefinition definition;
        ASSERT_EQ(LoadTableDefinition(*db, c.shown, &definition), S_OK);
        Packed packed;
        ASSERT_EQ(packed.From(definition), S_OK);
        ASSERT_EQ(packed.columnCount, 2u);
        EXPECT_EQ(WideName(packed.columns[0].dbcid), c.shown);
        ASSERT_EQ(packed.constraintCount, 2u);
        // The primary key precedes the foreign key here, and the foreign key points back at its
        // own table, so one name is checked in several roles.
        const DBCONSTRAINTDESC& key = packed.constraints[0];
        EXPECT_EQ(WideName(*key.pConstraintID), u"pk" + c.shown);
        const DBCONSTRAINTDESC& foreign = packed.constraints[1];
        EXPECT_EQ(WideName(*foreign.pConstraintID), u"fk" + c.shown);
        EXPECT_EQ(WideName(*foreign.pReferencedTableID), c.shown);
    }
    TableDefinition every;
    ASSERT_EQ(LoadTableDefinition(*db, u"every", &every), S_OK);
    Packed packed;
    ASSERT_EQ(packed.From(every), S_OK);
    std::vector<std::u16string> columns;
    for (DBORDINAL i = 0; i < packed.columnCount; ++i)
        columns.push_back(WideName(packed.columns[i].dbcid));
    EXPECT_EQ(columns, everyColumns);
    for (const std::u16string& name : NamesOfNothing()) {
        TableDefinition definition;
        EXPECT_EQ(LoadTableDefinition(*db, name, &definition), DB_E_NOTABLE);
    }
}

TEST_F(TableDefinitionTest, PrimaryKeyConstraintHasNoTarget)
{
    Packed packed;
    ASSERT_EQ(packed.From(Load("keyed")), S_OK);
    ASSERT_EQ(packed.constraintCount, 1u);
    const DBCONSTRAINTDESC& key = packed.constraints[0];
    EXPECT_EQ(key.ConstraintType, DBCONSTRAINTTYPE_PRIMARYKEY);
    EXPECT_EQ(Name(*key.pConstraintID), "my key");
    // Code that walks constraints must look at the type first: a primary key has neither a target
    // table nor a list of referenced columns.
    EXPECT_EQ(key.pReferencedTableID, nullptr);
    EXPECT_EQ(key.rgForeignKeyColumnList, nullptr);
    EXPECT_EQ(key.cForeignKeyColumns, 0u);
    ASSERT_EQ(key.cColumns, 2u);
    // The columns come in key order (b, a), although the table declares a before b.
    EXPECT_EQ(Name(key.rgColumnList[0]), "b");
    EXPECT_EQ(Name(key.rgColumnList[1]), "a");
}

TEST_F(TableDefinitionTest, OutputsMayBeLeftOutInPairs)
{
    const TableDefinition definition = Load("child");
    OwnedTableDefinition columnsOnly;
    // A value that can't be right, so that a count left unwritten would show; child has 4 columns.
    columnsOnly.columnCount = 7;
    ASSERT_EQ(PackTableDefinition(definition, &columnsOnly.columnCount, &columnsOnly.columns, nullptr, nullptr, nullptr,
                                  nullptr, &columnsOnly.strings),
              S_OK);
    EXPECT_EQ(columnsOnly.columnCount, 4u);

    DBORDINAL count = 0;
    OLECHAR* strings = nullptr;
    // A count without its array is refused.
    EXPECT_EQ(PackTableDefinition(definition, &count, nullptr, nullptr, nullptr, nullptr, nullptr, &strings),
              E_INVALIDARG);
    ULONG constraints = 0;
    DBCONSTRAINTDESC* constraintArray = nullptr;
    // The pair is complete here, but there is nowhere to return the string buffer, and without it
    // the caller could not free the names.
    EXPECT_EQ(
        PackTableDefinition(definition, nullptr, nullptr, nullptr, nullptr, &constraints, &constraintArray, nullptr),
        E_INVALIDARG);
}

} // namespace
