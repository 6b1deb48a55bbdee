/*
 * Builds SQLite files whose values or keys run to a mebibyte or more, opens them through the
 * provider, a connection, a table cursor and a grid reader, and compares the cells' text with what
 * the whole values would give. The provider is registered before a connection opens, and the grid
 * is hinted the rows about to be read before their cells are asked for. Two of the tests also read
 * under an AllocationCounter, so a right text still fails if the program held the whole value to
 * get it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "db/ValuePieces.h"
#include "provider/Engine.h"
#include "provider/Provider.h"
#include "tableview/GridReader.h"
#include "AllocationCounter.h"
#include "FixtureDb.h"
#include "GridCells.h"
#include "TempDir.h"

// Cells of values far longer than a cell shows: each shows what the whole value would, while the
// program and the engine hold no more than a cell's worth of it.
namespace {

// (Made by the engine the provider has loaded, so within its heap bound.)
constexpr int kLongBytes = 16 << 20;
// The longest text a cell shows, one under the capacity. It counts UTF-16 units, not characters or
// bytes, and the expected texts are filled up to it.
constexpr std::size_t kCellChars = kCellTextCapacity - 1;

// Gives an SQL expression, not the text itself: SQLite's printf repeats the character as often as
// the precision says, so the statement stays short and the test builds no 16 MiB string of its
// own. The start goes between quotes as it is, so it must hold no single quote.
std::string Long(const char* start)
{
    return std::string("'") + start + "' || printf('%.*c', " + std::to_string(kLongBytes) + ", 'x')";
}

TEST(LongValueCells, ShowWhatTheWholeValueWouldAndHoldLittleOfIt)
{
    RegisterProvider();
    const std::u16string texts = u"start " + std::u16string(kCellChars - 6, u'x');
    struct Case {
        const char* name;
        const char* table;
        std::string value;
        std::u16string cell;
        bool engineReadsInParts; // a rowid table: the engine reads the value in pieces too
    };
    // In the second case the leading characters take 2, 3, 4 and 1 bytes but 1, 1, 2 and 1 UTF-16
    // units, hence the 5 taken off kCellChars. In the fourth, the byte that is no UTF-8 follows 16
    // MiB of good text, so a look at the start alone would show the text and not (binary).
    const std::vector<Case> cases = {
        {"text", "t", Long("start "), texts, true},
        {"text of several-byte characters", "t", Long("\xc3\xa9\xe5\x90\x8d\xf0\x9f\x99\x82 "),
         u"\u00e9\u540d\U0001F642 " + std::u16string(kCellChars - 5, u'x'), true},
        {"a blob of text in a text column", "t", "CAST(" + Long("start ") + " AS BLOB)", texts, true},
        {"a blob in a text column that is no text at its end", "t", "CAST(" + Long("start ") + " || x'ff' AS BLOB)",
         u"(binary)", true},
        {"text in a WITHOUT ROWID table", "w", Long("start "), texts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("long.sdf");
        // The long value is made once, in v, and the UPDATE copies it to memo, so the row with id
        // 2 carries it in both a TEXT and an NTEXT column.
        CreateDatabase(path, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT, memo NTEXT);"
                             "CREATE TABLE w(id INTEGER PRIMARY KEY, v TEXT, memo NTEXT) WITHOUT ROWID;"
                             "INSERT INTO " + std::string(c.table) + " VALUES (1, 'before', NULL), (2, " + c.value +
                                 ", NULL), (3, 'after', 'm');"
                                 "UPDATE " + c.table + " SET memo = v WHERE id = 2;");
        CDbConnection connection;
        ASSERT_EQ(connection.Open(Utf8ToUtf16(path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(connection.OpenSession(), S_OK);
        const SqliteEngine& engine = *PlainEngine();
        // Read just before the mark is reset. Passing 1 sets SQLite's high-water mark back to the
        // present use, so the difference taken later is the peak that the reading added, not what
        // came earlier.
        const long long before = engine.memory_used();
        engine.memory_highwater(1);
        CTableCursor cursor;
        CGridReader grid;
        std::vector<std::u16string> cells;
        {
            // Lives only while the table is opened and its cells are read. A long value in one
            // block would take over 16 MiB, against the 1 MiB allowed.
            AllocationCounter counter;
            ASSERT_EQ(grid.OpenTable(connection.GetSession(), Utf8ToUtf16(c.table).c_str(), cursor), S_OK);
            HintRows(grid, 0, 2);
            for (int row = 0; row < 3; ++row)
                for (int column = 1; column < 3; ++column)
                    cells.push_back(CellText(grid, row, column));
            EXPECT_LT(counter.Largest(), 1u << 20) << "the program held a long value";
        }
        if (c.engineReadsInParts) {
            EXPECT_LT(engine.memory_highwater(0) - before, 6LL << 20) << "the engine held a long value";
        }
        EXPECT_EQ(cells, (std::vector<std::u16string>{u"before", u"(null)", c.cell, u"(blob)", u"after", u"(blob)"}));
    }
}

// A computed column works its value out as it is read, through strings longer than a row's reading
// ahead takes: it shows what it works out, beside a long stored value.
TEST(LongValueCells, ComputedColumnsShowWhatTheyWorkOut)
{
    RegisterProvider();
    TempDir dir;
    const std::string path = dir.File("computed.sdf");
    // The column n is not STORED, so SQLite works it out at each read: a string of 1000000 + id
    // characters is made only to be measured, which gives 1000001 for id 1 and 1000002 for id 2.
    CreateDatabase(path, "CREATE TABLE c(id INTEGER PRIMARY KEY, v TEXT,"
                         " n AS (length(printf('%.*c', 1000000 + id, 'a'))));"
                         "INSERT INTO c(id, v) VALUES (1, 'short'), (2, " + Long("start ") + ");");
    CDbConnection connection;
    ASSERT_EQ(connection.Open(Utf8ToUtf16(path).c_str(), nullptr, FALSE), S_OK);
    ASSERT_EQ(connection.OpenSession(), S_OK);
    CTableCursor cursor;
    CGridReader grid;
    ASSERT_EQ(grid.OpenTable(connection.GetSession(), u"c", cursor), S_OK);
    HintRows(grid, 0, 1);
    EXPECT_EQ((std::vector<std::u16string>{CellText(grid, 0, 1), CellText(grid, 0, 2), CellText(grid, 1, 2)}),
              (std::vector<std::u16string>{u"short", u"1000001", u"1000002"}));
    EXPECT_EQ(CellText(grid, 1, 1), u"start " + std::u16string(kCellChars - 6, u'x'));
}

// Keys too long to keep: their rows are found by their places, whichever way the grid goes, and each
// shows its own values; no key is held whole by the program.
TEST(LongValueCells, RowsOfLongKeysAreFoundByTheirPlaces)
{
    RegisterProvider();
    // Equal to the allocation limit checked at the end: with the six bytes of "key 1 " in front, a
    // whole key is 1048582 bytes, and one block holding it breaks the limit of 1048576.
    constexpr int kKeyBytes = 1 << 20;
    TempDir dir;
    const std::string path = dir.File("keys.sdf");
    // A WITHOUT ROWID table is kept in the order of its key, so 'a short one' is row 0, the long
    // keys 1 to 5 are the rows of those numbers, and 'zz short' is row 6.
    std::string sql = "CREATE TABLE k(name TEXT PRIMARY KEY, n INTEGER) WITHOUT ROWID;"
                      "INSERT INTO k VALUES ('a short one', 0), ('zz short', 9);";
    for (int i = 1; i <= 5; ++i)
        sql += "INSERT INTO k VALUES ('key " + std::to_string(i) + " ' || printf('%.*c', " +
            std::to_string(kKeyBytes) + ", 'k'), " + std::to_string(i) + ");";
    CreateDatabase(path, sql);
    CDbConnection connection;
    ASSERT_EQ(connection.Open(Utf8ToUtf16(path).c_str(), nullptr, FALSE), S_OK);
    ASSERT_EQ(connection.OpenSession(), S_OK);
    const auto expected = [](int row) {
        if (row == 0)
            return std::vector<std::u16string>{u"a short one", u"0"};
        if (row == 6)
            return std::vector<std::u16string>{u"zz short", u"9"};
        const std::u16string start = u"key " + Utf8ToUtf16(std::to_string(row)) + u" ";
        return std::vector<std::u16string>{start + std::u16string(kCellChars - start.size(), u'k'),
                                           Utf8ToUtf16(std::to_string(row))};
    };
    struct Order {
        const char* name;
        std::vector<int> rows;
    };
    const std::vector<Order> orders = {
        {"in order", {0, 1, 2, 3, 4, 5, 6}},
        {"from the end back", {6, 5, 4, 3, 2, 1, 0}},
        {"by jumps", {3, 0, 5, 1, 6, 2, 4}},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        // A new cursor and grid for each order, so that no place learnt in one order helps the
        // next.
        CTableCursor cursor;
        CGridReader grid;
        ASSERT_EQ(grid.OpenTable(connection.GetSession(), u"k", cursor), S_OK);
        ASSERT_EQ(grid.GetRowCount(), 7);
        AllocationCounter counter;
        for (int row : order.rows) {
            HintRows(grid, row, row);
            EXPECT_EQ((std::vector<std::u16string>{CellText(grid, row, 0), CellText(grid, row, 1)}), expected(row))
                << "row " << row;
        }
        // The viewer's pieces of a long key, read by the row's place.
        CValueShape shape;
        ASSERT_EQ(grid.ReadValueShape(2, 0, shape), S_OK);
        EXPECT_EQ(shape.kind, CWholeValue::Kind::Text);
        EXPECT_EQ(shape.size, static_cast<std::uint64_t>(kKeyBytes + 6));
        std::string piece;
        ASSERT_EQ(grid.ReadValuePiece(2, 0, shape, 0, 8, piece), S_OK);
        // The six bytes of "key 2 " and the first two of the repeated letter.
        EXPECT_EQ(piece, "key 2 kk");
        EXPECT_LT(counter.Largest(), 1u << 20) << "the program held a key whole";
    }
}

} // namespace
