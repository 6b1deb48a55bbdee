/*
 * Builds SQLite files from SQL text, opens them through CDbConnection and reads them back with the
 * table list reader, the table cursor and the definition reader. Most tests call OpenDatabase
 * first and pass Session() to the reader under test; the one on opening files makes its own
 * connections. The expected values pin down what the layer relies on from the provider: result
 * codes, row order, buffer layout and the contents of the schema rowsets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDb.h"
#include "db/DbConnection.h"
#include "db/IndexReader.h"
#include "db/TableCursor.h"
#include "db/TableDefinitionReader.h"
#include "db/TableListReader.h"
#include "provider/Provider.h"
#include "schema/TableNode.h"
#include "../support/FixtureDb.h"
#include "../support/TempDir.h"

// The database access layer against the real provider, on SQLite files the tests build.
namespace {

class RealProvider : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the provider is registered by the time a
    // connection opens.
    static void SetUpTestSuite() { RegisterProvider(); }

    // Creates the database and opens it with a session; fails the test when either fails.
    void OpenDatabase(const std::string& sql)
    {
        m_path = m_dir.File("test.sdf");
        // The file has to exist before Open, which refuses a missing path and does not create it.
        CreateDatabase(m_path, sql);
        ASSERT_EQ(m_connection.Open(Utf8ToUtf16(m_path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(m_connection.OpenSession(), S_OK);
    }

    // Gives the connection's own pointer without adding a reference, so it must not be used after
    // the connection is gone.
    IOpenRowset** Session() { return m_connection.GetSession(); }

    // Members are destroyed in reverse order, so the connection goes before the directory object
    // that holds its file. Keep m_connection last.
    TempDir m_dir;
    std::string m_path;
    CDbConnection m_connection;
};

// The path is made by a function so that a case can first write its file into the fresh directory
// it is given.
struct FileCase {
    const char* name;
    std::function<std::string(const TempDir&)> make; // returns the path to open
    bool opens;
};

// Opens a good database first and then tries the case's path on the same connection, so a refusal
// can be told from the loss of the session already open.
TEST_F(RealProvider, OpensDatabasesAndRefusesEverythingElseKeepingTheSession)
{
    const std::string good = m_dir.File("good.sdf");
    CreateDatabase(good, "CREATE TABLE t(a INTEGER); INSERT INTO t VALUES (1);");
    const std::string goodBytes = ReadFileBytes(good);
    // Compared at the end of the test, to show that opening the good database again and again
    // leaves no extra file beside it and does not change it.
    const auto folderBefore = SnapshotFolder(m_dir.path());

    // The first case reopens the file that the connection already has open; the others are paths
    // that must be refused.
    const std::vector<FileCase> cases = {
        {"database", [&](const TempDir&) { return good; }, true},
        {"empty name", [](const TempDir&) { return std::string(); }, false},
        {"missing file", [](const TempDir& d) { return d.File("missing.sdf"); }, false},
        {"directory",
         [](const TempDir& d) {
             std::filesystem::create_directory(d.File("folder.sdf"));
             return d.File("folder.sdf");
         },
         false},
        {"zero-length file",
         [](const TempDir& d) {
             WriteFileBytes(d.File("empty.sdf"), "");
             return d.File("empty.sdf");
         },
         false},
        {"random bytes",
         [](const TempDir& d) {
             std::string bytes;
             // A fixed formula gives the same bytes on each run: i = 0 gives 13 and i = 1 gives
             // 7932 % 251 = 151. The largest product, 4095 * 7919, still fits an int.
             for (int i = 0; i < 4096; ++i)
                 bytes.push_back(static_cast<char>((i * 7919 + 13) % 251));
             WriteFileBytes(d.File("random.sdf"), bytes);
             return d.File("random.sdf");
         },
         false},
        {"truncated database",
         [&](const TempDir& d) {
             // An SQLite header is 100 bytes long, so 60 bytes cut the file off inside it.
             WriteFileBytes(d.File("cut.sdf"), goodBytes.substr(0, 60));
             return d.File("cut.sdf");
         },
         false},
        {"text file",
         [](const TempDir& d) {
             WriteFileBytes(d.File("notes.sdf"), "These are not the tables you are looking for.\n");
             return d.File("notes.sdf");
         },
         false},
    };

    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir scratch;
        const std::string path = c.make(scratch);
        // Taken after the case has made its file and before the open, so a difference later can
        // only come from the connection. For the missing file it shows that none was created.
        const auto scratchBefore = SnapshotFolder(scratch.path());
        CDbConnection connection;
        ASSERT_EQ(connection.Open(Utf8ToUtf16(good).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(connection.OpenSession(), S_OK);
        // Kept only to compare addresses; it is not used to make calls, as the session may be
        // replaced below.
        IOpenRowset* first = *connection.GetSession();

        const HRESULT hr = connection.Open(Utf8ToUtf16(path).c_str(), nullptr, FALSE);
        // After a successful open a session has to be opened again, and it must be a new one.
        // After a refusal the first session must still be in place, without another OpenSession.
        if (c.opens) {
            EXPECT_GE(hr, 0);
            EXPECT_GE(connection.OpenSession(), 0);
            EXPECT_NE(*connection.GetSession(), first);
        } else {
            EXPECT_LT(hr, 0);
            EXPECT_EQ(*connection.GetSession(), first);
        }
        EXPECT_EQ(SnapshotFolder(scratch.path()), scratchBefore);
    }
    EXPECT_EQ(SnapshotFolder(m_dir.path()), folderBefore);
}

TEST_F(RealProvider, TheTableListHoldsTheUserTablesInTheProvidersOrder)
{
    // A name that fills the name field, and its longer twin, which the field alone would cut to it.
    const std::string longName(128, 'n'), longerName = longName + "_LONGER";
    // The tables are created out of name order, and the longer twin before the shorter, so the
    // expected list cannot come from the order of creation. The view must be missing from it
    // because the reader asks for the type TABLE.
    OpenDatabase("CREATE TABLE b(x); CREATE TABLE \"A\"(x); CREATE TABLE c(x); CREATE VIEW v AS SELECT 1;"
                 "CREATE TABLE \"" +
                 longerName + "\"(x); CREATE TABLE \"" + longName + "\"(x);");
    std::vector<std::u16string> names;
    CTableListReader reader;
    ASSERT_EQ(reader.Open(Session(), nullptr, nullptr, nullptr, u"TABLE"), S_OK);
    // The loop compares with S_OK because the end of the rowset, DB_S_ENDOFROWSET, is itself a
    // success code and would pass a test for mere success.
    for (HRESULT hr = reader.MoveFirst(); hr == S_OK; hr = reader.MoveNext()) {
        names.push_back(std::u16string(reader.GetTableName()));
        EXPECT_EQ(std::u16string(reader.GetRecord().TABLE_TYPE), u"TABLE");
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"b", u"c", Utf8ToUtf16(longName), Utf8ToUtf16(longerName)}));
}

TEST_F(RealProvider, ADatabaseWithoutTablesListsNone)
{
    OpenDatabase("CREATE VIEW v AS SELECT 1;");
    CTableListReader reader;
    ASSERT_EQ(reader.Open(Session(), nullptr, nullptr, nullptr, u"TABLE"), S_OK);
    // Opening succeeds even with nothing to list; the lack of tables shows only at the first move.
    EXPECT_EQ(reader.MoveFirst(), DB_S_ENDOFROWSET);
}

// One row of the real table as the cell formatting would read it.
struct CellExpect {
    DBSTATUS status;
    ULONG length;      // checked when the status is S_OK
    std::string value; // bytes of the value, checked when non-empty
};

// The length is passed explicitly so that zero bytes inside the value are kept, which building a
// string from a char pointer alone would not do.
std::string Bytes(const void* p, std::size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// Two bytes for each code unit, without a terminator; a caller that wants it compared adds two
// zero bytes.
std::string Utf16Bytes(const std::u16string& s)
{
    return Bytes(s.data(), s.size() * 2);
}

std::string Int32Bytes(LONG v)
{
    return Bytes(&v, sizeof v);
}

// Checks first where the binder puts each column, then what the provider writes there for two real
// rows.
TEST_F(RealProvider, TheRowBufferOfARealTableHoldsEachColumnAtItsSlot)
{
    OpenDatabase("CREATE TABLE t(i INT, s NVARCHAR(50), l NTEXT, b BLOB);"
                 "INSERT INTO t VALUES (7, 'abc', NULL, NULL);"
                 "INSERT INTO t VALUES (NULL, NULL, 'long text', x'0102');");
    CTableCursor cursor;
    DBCOUNTITEM count = 0;
    ASSERT_EQ(OpenTableForPage(Session(), u"t", cursor, count), S_OK);
    ASSERT_EQ(count, 2u);
    const CColumnBinder& binder = cursor.GetBinder();

    // Bookmark, INT, NVARCHAR(50) inline; NTEXT and BLOB are long, bound as streams after them.
    struct Layout {
        DBTYPE type;
        DBLENGTH size;
        DBBYTEOFFSET value;
        DBBYTEOFFSET length;
    };
    // A slot is the value, then a 4-byte length, then a 4-byte status. NVARCHAR(50) needs 51 * 2 =
    // 102 bytes: from 24 it ends at 126, so its length is aligned to 128, its status is at 132 and
    // the next slot starts at 136. The last status, at 164, ends the buffer at 168. The streams
    // take 8 bytes, the size of a pointer.
    const std::vector<Layout> layout = {
        {DBTYPE_UI4, 4, 0, 4},          {DBTYPE_I4, 4, 12, 16},         {DBTYPE_WSTR, 102, 24, 128},
        {DBTYPE_IUNKNOWN, 8, 136, 144}, {DBTYPE_IUNKNOWN, 8, 152, 160},
    };
    ASSERT_EQ(binder.GetColumnCount(), layout.size());
    EXPECT_EQ(binder.GetRowBufferSize(), 168u);
    std::vector<BYTE> words(binder.GetRowBufferSize());
    // Writes into each 4-byte word its own offset, so a length or status read from this buffer is
    // the place it was read from. For the string column GetLength must give 128 and GetStatus 132.
    for (ULONG at = 0; at + 4 <= words.size(); at += 4)
        std::memcpy(&words[at], &at, 4);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(binder.GetColumn(i).iOrdinal, i);
        EXPECT_EQ(binder.GetColumn(i).wType, layout[i].type);
        EXPECT_EQ(binder.GetColumn(i).ulColumnSize, layout[i].size);
        EXPECT_EQ(binder.GetValueOffset(i), layout[i].value);
        EXPECT_EQ(binder.GetLength(words.data(), i), layout[i].length);
        EXPECT_EQ(binder.GetStatus(words.data(), i), layout[i].length + 4);
    }

    // The first cell of a row is the bookmark, 1 and then 2. The length of 'abc' is 6 bytes
    // without the terminator, while the value is compared with its two closing zero bytes. The
    // stream columns report S_OK for data that is not null, with eight zero bytes in place of a
    // pointer.
    const std::vector<std::vector<CellExpect>> rows = {
        {{DBSTATUS_S_OK, 4, Int32Bytes(1)},
         {DBSTATUS_S_OK, 4, Int32Bytes(7)},
         {DBSTATUS_S_OK, 6, Utf16Bytes(u"abc") + std::string(2, '\0')},
         {DBSTATUS_S_ISNULL, 0, ""},
         {DBSTATUS_S_ISNULL, 0, ""}},
        {{DBSTATUS_S_OK, 4, Int32Bytes(2)},
         {DBSTATUS_S_ISNULL, 0, ""},
         {DBSTATUS_S_ISNULL, 0, ""},
         {DBSTATUS_S_OK, 0, std::string(8, '\0')},
         {DBSTATUS_S_OK, 0, std::string(8, '\0')}},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        // OpenTableForPage has already fetched the first row, so moving before r = 0 would skip
        // it.
        if (r > 0) {
            ASSERT_EQ(cursor.MoveNext(0), S_OK);
        }
        const BYTE* row = binder.GetRowBufferData();
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            SCOPED_TRACE(i);
            const CellExpect& want = rows[r][i];
            EXPECT_EQ(binder.GetStatus(row, i), want.status);
            // A length is compared only for a value held in the row itself; for a null cell or a
            // stream the expected 0 is just a filler.
            if (want.status == DBSTATUS_S_OK && binder.GetColumn(i).wType != DBTYPE_IUNKNOWN) {
                EXPECT_EQ(binder.GetLength(row, i), want.length);
            }
            if (!want.value.empty()) {
                EXPECT_EQ(Bytes(binder.GetValue(row, i), want.value.size()), want.value);
            }
        }
    }
}

TEST_F(RealProvider, CountsRowsAndReachesEachRowByTheGridRule)
{
    std::string sql = "CREATE TABLE t(n INTEGER, sq INT); CREATE TABLE empty(x INT);";
    // Row i holds i and i * i, so the value read tells which row the cursor really stands on.
    for (int i = 0; i < 40; ++i)
        sql += "INSERT INTO t VALUES (" + std::to_string(i) + ", " + std::to_string(i * i) + ");";
    OpenDatabase(sql);

    {
        CTableCursor cursor;
        // Starts at 99 so that the 0 expected below must have been written by the call.
        DBCOUNTITEM count = 99;
        HRESULT opened = E_FAIL;
        // An empty table gives two results: the return value says that there is no first row,
        // while opened says that the table itself did open.
        EXPECT_EQ(OpenTableForPage(Session(), u"empty", cursor, count, &opened), DB_S_ENDOFROWSET);
        EXPECT_EQ(opened, S_OK);
        EXPECT_EQ(count, 0u);
    }

    CTableCursor cursor;
    DBCOUNTITEM count = 0;
    ASSERT_EQ(OpenTableForPage(Session(), u"t", cursor, count), S_OK);
    ASSERT_EQ(count, 40u);
    const CColumnBinder& binder = cursor.GetBinder();
    // Column 2 is sq, since the bookmark is column 0 and n is column 1. The bytes are copied out
    // because the buffer is only a run of bytes.
    auto square = [&] {
        LONG v;
        std::memcpy(&v, binder.GetValue(binder.GetRowBufferData(), 2), sizeof v);
        return v;
    };
    EXPECT_EQ(square(), 0);
    DBCOUNTITEM current = 0;
    // Covers a jump ahead, a single step, the last row, jumps back, the first row, staying in
    // place (17 to 17) and one step back (17 to 16).
    for (DBCOUNTITEM target : {5u, 6u, 39u, 2u, 0u, 17u, 17u, 16u, 30u}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(cursor.MoveToRow(current, target), S_OK);
        EXPECT_EQ(square(), static_cast<LONG>(target * target));
        // MoveToRow works from the position the caller passes in, so current has to follow each
        // move.
        current = target;
    }
    // The rows run from 0 to 39, so 40 is one past the last. The next call starts from that
    // position and must still find row 3, whose square is 9.
    EXPECT_EQ(cursor.MoveToRow(current, 40), DB_S_ENDOFROWSET);
    EXPECT_EQ(cursor.MoveToRow(40, 3), S_OK);
    EXPECT_EQ(square(), 9);
}

TEST_F(RealProvider, ATableThatIsNotThereDoesNotOpen)
{
    OpenDatabase("CREATE TABLE t(x);");
    CTableCursor cursor;
    // Starts at 99 to show that a failed open also resets the count.
    DBCOUNTITEM count = 99;
    EXPECT_LT(OpenTableForPage(Session(), u"missing", cursor, count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(cursor.IsOpen());
}

TEST_F(RealProvider, ReadsTheDefinitionKeysAndIndexesOfATable)
{
    // Two characters more than a 128-character name field holds, so the name must come whole by
    // another way than the field.
    const std::string longColumn(130, 'k');
    // The key lists B before A, against the order of the columns, to tell key order from table
    // order. The plain index shares the name fk_parent with the foreign key, so it must be left
    // out as that key's supporting index.
    OpenDatabase("CREATE TABLE parent(pa INTEGER, pb TEXT, PRIMARY KEY (pa, pb));"
                 "CREATE TABLE child("
                 "  A INTEGER NOT NULL, B TEXT NOT NULL, c REAL, d NVARCHAR(20), \"" +
                 longColumn +
                 "\" INT,"
                 "  CONSTRAINT pk_child PRIMARY KEY (B, A),"
                 "  CONSTRAINT fk_parent FOREIGN KEY (c, d) REFERENCES parent(pa, pb)"
                 "    ON UPDATE CASCADE ON DELETE SET NULL);"
                 "CREATE UNIQUE INDEX ux_cd ON child(c, d DESC);"
                 "CREATE INDEX fk_parent ON child(c, d);");

    CTableNode table(u"child");
    ASSERT_EQ(ReadTableDefinition(table, Session()), S_OK);

    const CNodeArray<CColumnNode>& columns = table.GetColumns();
    ASSERT_EQ(columns.GetCount(), 5u);
    const std::u16string names[] = {u"A", u"B", u"c", u"d", Utf8ToUtf16(longColumn)};
    const bool primary[] = {true, true, false, false, false};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns.GetAt(i)->GetName(), names[i]);
        EXPECT_EQ(columns.GetAt(i)->IsPrimaryKey(), primary[i]);
    }
    EXPECT_FALSE(columns.GetAt(0)->IsNullable());
    EXPECT_TRUE(columns.GetAt(2)->IsNullable());
    EXPECT_EQ(columns.GetAt(3)->GetType(), DBTYPE_WSTR);
    // The size is in characters, as declared, not in bytes.
    EXPECT_EQ(columns.GetAt(3)->GetSize(), 20);

    const CNodeArray<CIndexNode>& indexes = table.GetIndexes();
    // Two and not three, as the index fk_parent is dropped. The primary key comes first, under its
    // constraint name.
    ASSERT_EQ(indexes.GetCount(), 2u);
    const CIndexNode& key = *indexes.GetAt(0);
    EXPECT_EQ(key.GetName(), u"pk_child");
    EXPECT_TRUE(key.IsPrimaryKey());
    EXPECT_TRUE(key.IsUnique());
    ASSERT_EQ(key.GetColumns().GetCount(), 2u);
    EXPECT_EQ(key.GetColumns().GetAt(0)->GetName(), u"B");
    EXPECT_EQ(key.GetColumns().GetAt(1)->GetName(), u"A");
    EXPECT_EQ(key.GetColumns().GetAt(0)->GetCollation(), 1);
    const CIndexNode& unique = *indexes.GetAt(1);
    EXPECT_EQ(unique.GetName(), u"ux_cd");
    EXPECT_FALSE(unique.IsPrimaryKey());
    EXPECT_TRUE(unique.IsUnique());
    ASSERT_EQ(unique.GetColumns().GetCount(), 2u);
    EXPECT_EQ(unique.GetColumns().GetAt(0)->GetName(), u"c");
    EXPECT_EQ(unique.GetColumns().GetAt(0)->GetCollation(), 1);
    EXPECT_EQ(unique.GetColumns().GetAt(1)->GetName(), u"d");
    // d is declared DESC in ux_cd and so reads 2, while c reads 1.
    EXPECT_EQ(unique.GetColumns().GetAt(1)->GetCollation(), 2);

    const CNodeArray<CForeignKeyNode>& keys = table.GetForeignKeys();
    ASSERT_EQ(keys.GetCount(), 1u);
    const CForeignKeyNode& foreign = *keys.GetAt(0);
    EXPECT_EQ(foreign.GetName(), u"fk_parent");
    EXPECT_EQ(foreign.GetTargetTable(), u"parent");
    // CASCADE reads as 1, and SET NULL, in the next check, as 2.
    EXPECT_EQ(foreign.GetUpdateRule(), 1);
    EXPECT_EQ(foreign.GetDeleteRule(), 2);
    ASSERT_EQ(foreign.GetColumns().GetCount(), 2u);
    EXPECT_EQ(foreign.GetColumns().GetAt(0)->GetName(), u"c");
    // Columns pair up by position: c with pa, then d with pb.
    EXPECT_EQ(foreign.GetColumns().GetAt(0)->GetMatchColumn(), u"pa");
    EXPECT_EQ(foreign.GetColumns().GetAt(1)->GetName(), u"d");
    EXPECT_EQ(foreign.GetColumns().GetAt(1)->GetMatchColumn(), u"pb");
}

// A descending column of a primary key shows as descending, in a rowid table (whose key has an index
// of its own) and in a WITHOUT ROWID table (whose key is the table).
TEST_F(RealProvider, ThePrimaryKeyKeepsTheOrderOfItsColumns)
{
    OpenDatabase("CREATE TABLE opt_out(host_name TEXT, time INT, kind INT, PRIMARY KEY(host_name, time DESC, kind));"
                 "CREATE TABLE clustered(host_name TEXT, time INT, kind INT,"
                 "  PRIMARY KEY(host_name, time DESC, kind)) WITHOUT ROWID;");
    // The same result is expected of both tables, so a caller need not know how a table stores its
    // key.
    for (const char16_t* name : {u"opt_out", u"clustered"}) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        CTableNode table(name);
        ASSERT_EQ(ReadTableDefinition(table, Session()), S_OK);
        // The index behind the key must not show up as a second node.
        ASSERT_EQ(table.GetIndexes().GetCount(), 1u);
        const CIndexNode& key = *table.GetIndexes().GetAt(0);
        ASSERT_TRUE(key.IsPrimaryKey());
        ASSERT_EQ(key.GetColumns().GetCount(), 3u);
        // Only time is declared DESC, so only the middle column reads 2.
        const SHORT collations[] = {1, 2, 1};
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(key.GetColumns().GetAt(i)->GetCollation(), collations[i]) << i;
    }
}

TEST_F(RealProvider, ATableWithoutADefinitionStaysEmpty)
{
    OpenDatabase("CREATE TABLE t(x);");
    CTableNode table(u"missing");
    // The read must report a failure and leave the node without columns or indexes, so a missing
    // table cannot pass for one that was read.
    EXPECT_LT(ReadTableDefinition(table, Session()), 0);
    EXPECT_TRUE(table.GetColumns().IsEmpty());
    EXPECT_TRUE(table.GetIndexes().IsEmpty());
}

} // namespace
