// Hostile names and values: table, column, index and constraint names made of quotes, brackets,
// comment markers, semicolons and control characters, names far longer than the fixed name fields,
// huge text values, a table of as many columns as the engine allows and a database of ten thousand
// tables. Each is shown exactly and whole (a name longer than a fixed field too) or fails cleanly,
// reads its own table and no other, and changes nothing in the file.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "db/TableDefinitionReader.h"
#include "db/TableListReader.h"
#include "schema/SchemaTreeItems.h"
#include "schema/TableNode.h"
#include "quillory-dump/TreeDump.h"
#include "DumpEscapes.h"
#include "FixtureDb.h"
#include "GridPage.h"
#include "SchemaFactsRows.h"
#include "TempDir.h"

namespace {

constexpr std::size_t kNameField = 128; // characters a table, column or index name field holds
constexpr std::size_t kCellChars = kCellTextCapacity - 1;

std::string Quoted(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A name as the program holds it: bytes that are not UTF-8 kept, one unit U+DC80 + (byte - 0x80) each.
std::u16string NameUnits(const std::string& name)
{
    return Utf8ToUtf16(name, Utf8Errors::KeepBytes);
}

// The first chars UTF-16 units of a UTF-8 text, as a cell keeps it.
std::string Cut(const std::string& name, std::size_t chars)
{
    return Utf16ToUtf8(Utf8ToUtf16(name).substr(0, chars));
}

// The order of the table list: A to Z folded to a to z, then UTF-16 code units.
bool ListedBefore(const std::string& a, const std::string& b)
{
    auto folded = [](const std::string& name) {
        std::u16string units = NameUnits(name);
        for (char16_t& c : units)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        return units;
    };
    const std::u16string fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : NameUnits(a) < NameUnits(b);
}

class Lines {
public:
    Lines& operator()(int level, const std::string& text)
    {
        m_text += std::string(static_cast<std::size_t>(level) * 2, ' ') + DumpEscaped(text) + "\n";
        return *this;
    }
    // Each of rows at level.
    Lines& rows(int level, const std::vector<std::string>& rows)
    {
        for (const std::string& row : rows)
            (*this)(level, row);
        return *this;
    }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// The CREATE statements of the table that every hostile name gets: the name is the table's, its text
// column's, and, with a prefix, its index's and its two constraints'.
std::string HostileCreateTable(const std::string& name)
{
    const std::string q = Quoted(name);
    return "CREATE TABLE " + q + "(" + q + " TEXT, id INTEGER, CONSTRAINT " + Quoted("pk" + name) +
        " PRIMARY KEY(id), CONSTRAINT " + Quoted("fk" + name) + " FOREIGN KEY(id) REFERENCES " + q + "(id))";
}

std::string HostileCreateIndex(const std::string& name)
{
    const std::string q = Quoted(name);
    return "CREATE INDEX " + Quoted("ix" + name) + " ON " + q + "(" + q + " DESC)";
}

// That table, with one row holding the name as its text and id.
std::string HostileTableSql(const std::string& name, int id)
{
    std::string literal = "'";
    for (char c : name)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    literal += "'";
    return HostileCreateTable(name) + ";" + HostileCreateIndex(name) + ";" + "INSERT INTO " + Quoted(name) +
        " VALUES (" + literal + ", " + std::to_string(id) + ");";
}

// What the tree shows of that table with every item expanded: every name whole.
void HostileTableItems(Lines& lines, const std::string& name)
{
    const std::string& table = name;
    const std::string& column = name;
    lines(1, table)(2, "- Name: " + table)(2, "- Kind: rowid")(2, "- Definition: " + HostileCreateTable(name));
    lines(2, "Columns");
    lines(3, column)(4, "- Name: " + column)(4, "- Primary key: No")(4, "- Identity: No");
    lines(4, "- OLE DB Type: DBTYPE_WSTR")(4, "- Size: 1024")(4, "- Nullable: Yes").rows(4, ColumnFactsRows("TEXT"));
    lines(3, "id")(4, "- Name: id")(4, "- Primary key: Yes")(4, "- Identity: Yes")(4, "- Seed: 1");
    lines(4, "- Increment: 1")(4, "- OLE DB Type: DBTYPE_I8")(4, "- Size: 8")(4, "- Nullable: No");
    lines.rows(4, ColumnFactsRows("INTEGER"));
    lines(2, "Indexes");
    lines(3, "pk" + name)(4, "- Name: pk" + name)(4, "- Primary key: Yes")(4, "- Unique: Yes")(4, "- Definition: ");
    lines(4, "id")(5, "- Name: id")(5, "- Collation: ASC");
    const std::string index = "ix" + name;
    lines(3, index)(4, "- Name: " + index)(4, "- Primary key: No")(4, "- Unique: No");
    lines(4, "- Definition: " + HostileCreateIndex(name));
    lines(4, column)(5, "- Name: " + column)(5, "- Collation: DESC");
    lines(2, "Foreign Keys");
    lines(3, "fk" + name)(4, "- Name: fk" + name)(4, "- Target table: " + name);
    lines(4, "- On update: NO ACTION")(4, "- On delete: NO ACTION");
    lines(4, "id")(5, "- Name: id")(5, "- Match column: id");
}

// A table beside the hostile one that a name spliced into SQL would reach.
const char kDecoyTable[] = "other";
const char kDecoySql[] = "CREATE TABLE other(a); INSERT INTO other VALUES ('other row');";

void DecoyItems(Lines& lines)
{
    lines(1, "other")(2, "- Name: other")(2, "- Kind: rowid")(2, "- Definition: CREATE TABLE other(a)")(2, "Columns");
    lines(3, "a")(4, "- Name: a")(4, "- Primary key: No")(4, "- Identity: No");
    lines(4, "- OLE DB Type: DBTYPE_WSTR")(4, "- Size: 1024")(4, "- Nullable: Yes").rows(4, ColumnFactsRows(""));
}

std::string Tree(const std::string& path, CDbConnection& connection)
{
    std::string tree;
    DumpTree(Utf8ToUtf16(path), connection.GetSession(), tree);
    return tree;
}

// Names or cell texts as the program holds them (a text that is valid UTF-8 reads the same either way).
std::vector<std::u16string> U16(const std::vector<std::string>& texts)
{
    std::vector<std::u16string> wide;
    for (const std::string& text : texts)
        wide.push_back(NameUnits(text));
    return wide;
}

struct NameCase {
    const char* label;
    std::vector<std::string> names; // NUL-free bytes: tables made side by side in one file
};

// Test names show the case's name rather than its bytes.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.label;
}

const char kPair[] = "\xf0\x9f\x98\x80"; // one character of two UTF-16 units

const NameCase kNames[] = {
    {"DoubleQuotes", {"say \"hi\" \"\""}},
    {"SingleQuotes", {"it's 'quoted'"}},
    {"Backquotes", {"back`tick`"}},
    {"Brackets", {"[bracketed] ]["}},
    {"LineComment", {"a -- comment"}},
    {"BlockComment", {"/* block */ name"}},
    {"UnclosedComment", {"open /* comment"}},
    {"Semicolons", {"a; b;"}},
    {"DropInjection", {"x\"; DROP TABLE other; --"}},
    {"AttachInjection", {"x\"); ATTACH 'evil.db' AS e; --"}},
    {"ParenthesisInjection", {"t) UNION SELECT a, 7 FROM other --"}},
    {"ControlCharacters",
     {"ctl\x01\x02\t\n\r\x0b\x0c\x1b\x1f\x7f"
      "end"}},
    {"Backslashes", {"a\\b\\\\"}},
    {"FormatDirectives", {"%s%n%d%%"}},
    {"Unicode",
     {"Stra\xc3\x9f"
      "e \xe5\x90\x8d\xe5\x89\x8d \xf0\x9f\x98\x80"}},
    {"WholeNameField", {std::string(kNameField, 'M')}},
    // A name field keeps 128 characters: the first name fills it, and the others begin with it.
    {"TwinsPastTheField",
     {std::string(kNameField, 'L'), std::string(kNameField, 'L') + "_LONGER", std::string(200, 'L')}},
    // A field cannot end inside the pair, so it keeps the 127 characters before it: the first name.
    {"APairAcrossTheFieldsEnd",
     {std::string(kNameField - 1, 'P'), std::string(kNameField - 1, 'P') + kPair,
      std::string(kNameField - 1, 'P') + kPair + "more"}},
    {"ALongNameWithoutATwin", {std::string(300, 'W')}},
    // Bytes that are not UTF-8 (a lone 0xFF, a cut sequence, an overlong form, a surrogate in UTF-8)
    // beside the name that really holds U+FFFD, which each of them would read as were they replaced.
    {"BytesThatAreNotUtf8", {"n\xEF\xBF\xBD", "n\xFF", "n\xE2\x82", "n\xC0\xAF", "n\xED\xB3\xBF"}},
};

class HostileNames : public testing::TestWithParam<NameCase> {};

TEST_P(HostileNames, AreShownExactlyAndReadTheirOwnTable)
{
    const std::vector<std::string>& names = GetParam().names;
    std::string sql = kDecoySql;
    // Each table's row has its own id, 7 on.
    for (std::size_t i = 0; i < names.size(); ++i)
        sql += HostileTableSql(names[i], 7 + static_cast<int>(i));
    TempDir dir;
    const std::string path = dir.File("hostile.db");
    CreateDatabase(path, sql);
    const auto before = SnapshotFolder(dir.path());
    {
        CDbConnection connection;
        ASSERT_TRUE(OpenDatabase(connection, path));

        std::vector<std::string> listed = names;
        listed.push_back(kDecoyTable);
        std::sort(listed.begin(), listed.end(), ListedBefore);
        Lines expected;
        expected(0, path).rows(1, DatabaseFactsRows(path));
        for (const std::string& table : listed) {
            if (table == kDecoyTable)
                DecoyItems(expected);
            else
                HostileTableItems(expected, table);
        }
        EXPECT_EQ(Tree(path, connection), expected.text());

        // Each page opens its table by the name the tree holds.
        // The name as a value is text, which shows bytes that are not UTF-8 as U+FFFD.
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            SCOPED_TRACE(i);
            GridPage page(connection.GetSession(), NameUnits(name));
            ASSERT_TRUE(page.opened());
            EXPECT_EQ(page.Headings(), U16({name, "id"}));
            ASSERT_EQ(page.rows(), 1);
            page.Hint(0, 0);
            EXPECT_EQ(page.Cells(0), U16({Cut(name, kCellChars), std::to_string(7 + i)}));
        }

        GridPage decoy(connection.GetSession(), u"other");
        ASSERT_EQ(decoy.rows(), 1);
        decoy.Hint(0, 0);
        EXPECT_EQ(decoy.Cells(0), U16({"other row"}));
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

TEST(HostileNames, NamesOfTenThousandCharactersAreShownWholeAndReachTheirObjects)
{
    const std::string huge(10000, 'T');
    const std::string column(10000, 'c'), index(10000, 'i'), primaryKey(10000, 'p'), foreignKey(10000, 'f'),
        target(10000, 'a');
    TempDir dir;
    const std::string path = dir.File("long.db");
    const std::string createHuge = "CREATE TABLE " + Quoted(huge) + "(" + Quoted(target) + " INTEGER PRIMARY KEY)";
    const std::string createT = "CREATE TABLE t(" + Quoted(column) + " TEXT, id INTEGER, CONSTRAINT " +
        Quoted(primaryKey) + " PRIMARY KEY(id), CONSTRAINT " + Quoted(foreignKey) + " FOREIGN KEY(id) REFERENCES " +
        Quoted(huge) + "(" + Quoted(target) + "))";
    const std::string createIndex = "CREATE INDEX " + Quoted(index) + " ON t(" + Quoted(column) + ")";
    // The empty name is a table the engine accepts but nothing can ask for by name.
    CreateDatabase(path,
                   createHuge + "; INSERT INTO " + Quoted(huge) + " VALUES (5);" + createT + ";" + createIndex +
                       "; INSERT INTO t VALUES ('" + std::string(10000, 'v') +
                       "', 1);"
                       "CREATE TABLE \"\"(a); INSERT INTO \"\" VALUES (1);");
    const auto before = SnapshotFolder(dir.path());
    {
        CDbConnection connection;
        ASSERT_TRUE(OpenDatabase(connection, path));
        Lines expected;
        expected(0, path).rows(1, DatabaseFactsRows(path));
        // The empty name is listed, but no definition is found under it.
        expected(1, "")(2, "- Name: ")(2, "- Kind: rowid")(2, "- Definition: CREATE TABLE \"\"(a)");
        expected(1, "t")(2, "- Name: t")(2, "- Kind: rowid")(2, "- Definition: " + createT)(2, "Columns");
        expected(3, column)(4, "- Name: " + column)(4, "- Primary key: No")(4, "- Identity: No");
        expected(4, "- OLE DB Type: DBTYPE_WSTR")(4, "- Size: 1024")(4, "- Nullable: Yes");
        expected.rows(4, ColumnFactsRows("TEXT"));
        expected(3, "id")(4, "- Name: id")(4, "- Primary key: Yes")(4, "- Identity: Yes")(4, "- Seed: 1");
        expected(4, "- Increment: 1")(4, "- OLE DB Type: DBTYPE_I8")(4, "- Size: 8")(4, "- Nullable: No");
        expected.rows(4, ColumnFactsRows("INTEGER"));
        expected(2, "Indexes");
        expected(3, primaryKey)(4, "- Name: " + primaryKey)(4, "- Primary key: Yes")(4, "- Unique: Yes");
        expected(4, "- Definition: ")(4, "id")(5, "- Name: id")(5, "- Collation: ASC");
        expected(3, index)(4, "- Name: " + index)(4, "- Primary key: No")(4, "- Unique: No");
        expected(4, "- Definition: " + createIndex);
        expected(4, column)(5, "- Name: " + column)(5, "- Collation: ASC");
        expected(2, "Foreign Keys");
        expected(3, foreignKey)(4, "- Name: " + foreignKey)(4, "- Target table: " + huge);
        expected(4, "- On update: NO ACTION")(4, "- On delete: NO ACTION");
        expected(4, "id")(5, "- Name: id")(5, "- Match column: " + target);
        expected(1, huge)(2, "- Name: " + huge)(2, "- Kind: rowid")(2, "- Definition: " + createHuge)(2, "Columns");
        expected(3, target)(4, "- Name: " + target)(4, "- Primary key: Yes")(4, "- Identity: Yes")(4, "- Seed: 1");
        expected(4, "- Increment: 1")(4, "- OLE DB Type: DBTYPE_I8")(4, "- Size: 8")(4, "- Nullable: No");
        expected.rows(4, ColumnFactsRows("INTEGER"));
        expected(2, "Indexes");
        expected(3, "PK_" + huge)(4, "- Name: PK_" + huge)(4, "- Primary key: Yes")(4, "- Unique: Yes");
        expected(4, "- Definition: ");
        expected(4, target)(5, "- Name: " + target)(5, "- Collation: ASC");
        EXPECT_EQ(Tree(path, connection), expected.text());

        // Headings are not held in a fixed field; cells are cut by the list's buffer.
        GridPage page(connection.GetSession(), u"t");
        ASSERT_TRUE(page.opened());
        EXPECT_EQ(page.Headings(), U16({column, "id"}));
        page.Hint(0, 0);
        EXPECT_EQ(page.Cells(0), U16({std::string(kCellChars, 'v'), "1"}));

        GridPage hugePage(connection.GetSession(), Utf8ToUtf16(huge));
        ASSERT_TRUE(hugePage.opened());
        EXPECT_EQ(hugePage.Headings(), U16({target}));
        ASSERT_EQ(hugePage.rows(), 1);
        hugePage.Hint(0, 0);
        EXPECT_EQ(hugePage.Cells(0), U16({"5"}));

        // Neither the empty name nor the huge one cut to a field's length reaches a table.
        for (const std::string& unreachable : {Cut(huge, kNameField), std::string()}) {
            GridPage refused(connection.GetSession(), Utf8ToUtf16(unreachable));
            EXPECT_FALSE(refused.opened()) << unreachable;
            EXPECT_EQ(refused.columns(), 0);
            EXPECT_EQ(refused.rows(), 0);
        }
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

TEST(HostileNames, IndexesWhoseNamesShareTheFieldStayApart)
{
    // Two indexes whose names differ only past the field (the first of two columns, so that the
    // second starts again at the first key position), and an index named as the unnamed key is
    // shown: each stays an index of its own, under its whole name, with its own columns and
    // uniqueness.
    const std::string prefix(kNameField, 'I');
    TempDir dir;
    const std::string path = dir.File("indexes.db");
    CreateDatabase(path,
                   "CREATE TABLE t(a INTEGER PRIMARY KEY, x, y);"
                   "CREATE INDEX \"PK_t\" ON t(x);"
                   "CREATE INDEX " +
                       Quoted(prefix + "a") +
                       " ON t(x, y);"
                       "CREATE UNIQUE INDEX " +
                       Quoted(prefix + "b") + " ON t(y DESC);");
    CDbConnection connection;
    ASSERT_TRUE(OpenDatabase(connection, path));
    Lines expected;
    expected(0, path).rows(1, DatabaseFactsRows(path))(1, "t")(2, "- Name: t")(2, "- Kind: rowid");
    expected(2, "- Definition: CREATE TABLE t(a INTEGER PRIMARY KEY, x, y)")(2, "Columns");
    expected(3, "a")(4, "- Name: a")(4, "- Primary key: Yes")(4, "- Identity: Yes")(4, "- Seed: 1");
    expected(4, "- Increment: 1")(4, "- OLE DB Type: DBTYPE_I8")(4, "- Size: 8")(4, "- Nullable: No");
    expected.rows(4, ColumnFactsRows("INTEGER"));
    for (const char* column : {"x", "y"}) {
        expected(3, column)(4, std::string("- Name: ") + column)(4, "- Primary key: No")(4, "- Identity: No");
        expected(4, "- OLE DB Type: DBTYPE_WSTR")(4, "- Size: 1024")(4, "- Nullable: Yes");
        expected.rows(4, ColumnFactsRows(""));
    }
    expected(2, "Indexes");
    // The key's node, named as the index is, shows nothing of the index.
    expected(3, "PK_t")(4, "- Name: PK_t")(4, "- Primary key: Yes")(4, "- Unique: Yes")(4, "- Definition: ");
    expected(4, "a")(5, "- Name: a")(5, "- Collation: ASC");
    expected(3, prefix + "a")(4, "- Name: " + prefix + "a")(4, "- Primary key: No")(4, "- Unique: No");
    expected(4, "- Definition: CREATE INDEX " + Quoted(prefix + "a") + " ON t(x, y)");
    expected(4, "x")(5, "- Name: x")(5, "- Collation: ASC");
    expected(4, "y")(5, "- Name: y")(5, "- Collation: ASC");
    expected(3, prefix + "b")(4, "- Name: " + prefix + "b")(4, "- Primary key: No")(4, "- Unique: Yes");
    expected(4, "- Definition: CREATE UNIQUE INDEX " + Quoted(prefix + "b") + " ON t(y DESC)");
    expected(4, "y")(5, "- Name: y")(5, "- Collation: DESC");
    expected(3, "PK_t")(4, "- Name: PK_t")(4, "- Primary key: No")(4, "- Unique: No");
    expected(4, "- Definition: CREATE INDEX \"PK_t\" ON t(x)");
    expected(4, "x")(5, "- Name: x")(5, "- Collation: ASC");
    EXPECT_EQ(Tree(path, connection), expected.text());
}

TEST(HostileNames, AKeyColumnWhoseNameIsLongerThanItsFieldIsShownAsTheKey)
{
    // Beside a twin that the field cannot tell from it and that is no key.
    const std::string key(200, 'K'), twin(kNameField, 'K');
    TempDir dir;
    const std::string path = dir.File("key.db");
    CreateDatabase(path, "CREATE TABLE k(" + Quoted(twin) + ", " + Quoted(key) + " INTEGER PRIMARY KEY, v);");
    CDbConnection connection;
    ASSERT_TRUE(OpenDatabase(connection, path));
    const std::string tree = Tree(path, connection);
    for (const auto& [name, inKey] : {std::pair{key, "Yes"}, std::pair{twin, "No"}})
        EXPECT_NE(tree.find("      " + name + "\n        - Name: " + name + "\n        - Primary key: " + inKey + "\n"),
                  std::string::npos)
            << tree;
}

// The resident size of this process, in kilobytes: the figure the note reports.
long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(HostileValues, TenMegabyteValuesAreCutInTheirCells)
{
    constexpr std::size_t kTenMegabytes = 10u << 20;
    TempDir dir;
    const std::string path = dir.File("huge.db");
    // Text in one byte per character and in three; a blob in a text column; a blob column; a long
    // text column; and a key of ten megabytes, which the reader keeps to find its row again.
    CreateDatabase(path,
                   "CREATE TABLE huge(id INTEGER PRIMARY KEY, ascii TEXT, wide TEXT, blobtext TEXT, bytes BLOB,"
                   " memo NTEXT);"
                   "INSERT INTO huge(ascii, wide, blobtext, bytes, memo) VALUES ("
                   " printf('%.*c', " +
                       std::to_string(kTenMegabytes) +
                       ", 'a'),"
                       " replace(printf('%.*c', " +
                       std::to_string(kTenMegabytes / 3) +
                       ", 'x'), 'x', '\xe5\x90\x8d'),"
                       " CAST(printf('%.*c', " +
                       std::to_string(kTenMegabytes) +
                       ", 'b') AS BLOB),"
                       " zeroblob(" +
                       std::to_string(kTenMegabytes) +
                       "),"
                       " printf('%.*c', " +
                       std::to_string(kTenMegabytes) +
                       ", 'm'));"
                       "INSERT INTO huge(ascii) VALUES ('short');"
                       "CREATE TABLE keyed(name TEXT PRIMARY KEY, n INTEGER) WITHOUT ROWID;"
                       "INSERT INTO keyed VALUES (printf('%.*c', " +
                       std::to_string(kTenMegabytes) +
                       ", 'k'), 1),"
                       " (printf('%.*c', " +
                       std::to_string(kTenMegabytes) + ", 'j'), 2), ('plain', 3);");
    const auto before = SnapshotFolder(dir.path());
    {
        CDbConnection connection;
        ASSERT_TRUE(OpenDatabase(connection, path));
        GridPage page(connection.GetSession(), u"huge");
        ASSERT_TRUE(page.opened());
        ASSERT_EQ(page.rows(), 2);
        page.Hint(0, 1);
        std::u16string wide;
        for (std::size_t i = 0; i < kCellChars; ++i)
            wide += u'\u540d';
        EXPECT_EQ(page.Cells(0),
                  (std::vector<std::u16string>{u"1", std::u16string(kCellChars, u'a'), wide,
                                               std::u16string(kCellChars, u'b'), u"(blob)", u"(blob)"}));
        EXPECT_EQ(page.Cells(1),
                  (std::vector<std::u16string>{u"2", u"short", u"(null)", u"(null)", u"(null)", u"(null)"}));

        GridPage keyed(connection.GetSession(), u"keyed");
        ASSERT_EQ(keyed.rows(), 3);
        // From the end back to the start, so that each row is found again through its key.
        for (int row = 2; row >= 0; --row)
            keyed.Hint(row, row);
        EXPECT_EQ(keyed.Cells(0), (std::vector<std::u16string>{std::u16string(kCellChars, u'j'), u"2"}));
        EXPECT_EQ(keyed.Cells(1), (std::vector<std::u16string>{std::u16string(kCellChars, u'k'), u"1"}));
        EXPECT_EQ(keyed.Cells(2), (std::vector<std::u16string>{u"plain", u"3"}));
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
    std::printf("[ figures  ] ten-megabyte values: peak resident size %ld kB\n", PeakResidentKb());
}

TEST(HostileValues, ATableOfTwoThousandColumnsIsShownWhole)
{
    // As many columns as the engine allows in a table; every twentieth one text. (Each text column
    // takes a 2,050-byte slot in every cached row, so a table of text columns only would make the
    // row cache hold some 800 MB, which the sanitizer build cannot afford.)
    constexpr int kColumns = 2000;
    constexpr int kRows = 300;
    std::string columns, values;
    for (int c = 0; c < kColumns; ++c) {
        columns += (c ? ", " : "") + std::string("c") + std::to_string(c) + (c % 20 == 3 ? " TEXT" : " INTEGER");
        values +=
            (c ? ", " : "") + (c % 20 == 3 ? "'t' || i || '.' || " + std::to_string(c) : "i * " + std::to_string(c));
    }
    TempDir dir;
    const std::string path = dir.File("wide.db");
    CreateDatabase(path,
                   "CREATE TABLE wide(" + columns +
                       ");"
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(kRows - 1) + ") INSERT INTO wide SELECT " + values + " FROM n;");
    const auto before = SnapshotFolder(dir.path());
    {
        CDbConnection connection;
        ASSERT_TRUE(OpenDatabase(connection, path));
        const std::string tree = Tree(path, connection);
        EXPECT_NE(tree.find("\n      c1999\n        - Name: c1999\n"), std::string::npos);
        // The root and its seven rows, the table, its Name, Kind and Definition rows, the group, then ten
        // lines a column.
        EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'), 13 + 10 * kColumns);

        GridPage page(connection.GetSession(), u"wide");
        ASSERT_TRUE(page.opened());
        ASSERT_EQ(page.columns(), kColumns);
        ASSERT_EQ(page.rows(), kRows);
        const std::vector<std::u16string> headings = page.Headings();
        EXPECT_EQ(headings.front(), u"c0");
        EXPECT_EQ(headings.back(), u"c1999");
        // Forward screen by screen, then back, every cell checked.
        std::vector<int> order;
        for (int from = 0; from < kRows; from += kScreenRows)
            order.push_back(from);
        for (int from = (kRows - 1) / kScreenRows * kScreenRows; from >= 0; from -= kScreenRows)
            order.push_back(from);
        int wrong = 0;
        for (int from : order) {
            const int to = std::min(from + kScreenRows, kRows) - 1;
            page.Hint(from, to);
            for (int row = from; row <= to; ++row) {
                const std::vector<std::u16string> cells = page.Cells(row);
                for (int c = 0; c < kColumns; ++c) {
                    const std::string value = c % 20 == 3 ? "t" + std::to_string(row) + "." + std::to_string(c)
                                                          : std::to_string(static_cast<long long>(row) * c);
                    if (cells[static_cast<std::size_t>(c)] != Utf8ToUtf16(value) && ++wrong <= 5)
                        ADD_FAILURE() << "row " << row << " column " << c << ": "
                                      << Utf16ToUtf8(cells[static_cast<std::size_t>(c)]);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
    std::printf("[ figures  ] 2,000 columns: peak resident size %ld kB\n", PeakResidentKb());
}

TEST(HostileValues, TenThousandTablesAreAllListedAndEachExpands)
{
    constexpr int kTables = 10000;
    std::string sql = "BEGIN;";
    for (int t = 0; t < kTables; ++t)
        sql += "CREATE TABLE \"t" + std::to_string(t) + "\"(id INTEGER PRIMARY KEY, v TEXT);";
    sql += "INSERT INTO t9999(v) VALUES ('last'); COMMIT;";
    TempDir dir;
    const std::string path = dir.File("many.db");
    CreateDatabase(path, sql);
    const auto before = SnapshotFolder(dir.path());
    {
        CDbConnection connection;
        ASSERT_TRUE(OpenDatabase(connection, path));
        // The tree lists every table, in the list's order.
        std::vector<std::string> names;
        for (int t = 0; t < kTables; ++t)
            names.push_back("t" + std::to_string(t));
        std::sort(names.begin(), names.end(), ListedBefore);
        std::vector<std::unique_ptr<CTableNode>> tables;
        CTableListReader list;
        ASSERT_EQ(list.Open(connection.GetSession(), nullptr, nullptr, nullptr, u"TABLE"), S_OK);
        while (list.MoveNext() == S_OK)
            tables.push_back(std::make_unique<CTableNode>(list.GetTableName()));
        list.Close();
        std::vector<std::string> listed;
        for (const auto& table : tables)
            listed.push_back(Utf16ToUtf8(table->GetName()));
        ASSERT_EQ(listed, names);

        // Any of them expands as the user opens it: every hundredth here, and the last.
        std::vector<std::size_t> opened;
        for (std::size_t i = 0; i < tables.size(); i += 100)
            opened.push_back(i);
        opened.push_back(tables.size() - 1);
        for (std::size_t i : opened) {
            CTableNode& table = *tables[i];
            ASSERT_EQ(ReadTableDefinition(table, connection.GetSession()), S_OK) << listed[i];
            const std::vector<TreeItem> groups = BuildTableItems(table);
            // Columns id and v; the key, unnamed, as PK_ and the table's name.
            ASSERT_EQ(groups.size(), 2u) << listed[i];
            ASSERT_EQ(groups[0].children.size(), 2u) << listed[i];
            EXPECT_EQ(groups[0].children[0].text, u"id");
            EXPECT_EQ(groups[0].children[1].text, u"v");
            ASSERT_EQ(groups[1].children.size(), 1u) << listed[i];
            EXPECT_EQ(groups[1].children[0].text, u"PK_" + table.GetName());
        }

        GridPage page(connection.GetSession(), u"t9999");
        ASSERT_EQ(page.rows(), 1);
        page.Hint(0, 0);
        EXPECT_EQ(page.Cells(0), (std::vector<std::u16string>{u"1", u"last"}));
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

} // namespace
