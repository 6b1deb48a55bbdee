#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/ListViewNotify.h"
#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDb.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "provider/Provider.h"
#include "tableview/GridReader.h"
#include "AllocationCounter.h"
#include "FixtureDb.h"
#include "GridCells.h"
#include "MixedTable.h"
#include "RecordingProvider.h"
#include "StoredValueCases.h"
#include "TempDir.h"

namespace {

using rec::Rec;

// ---- Positioning and reading, seen from the provider's side -------------------------------------

using rec::RowInBuffer;

// Keeps the two calls that position the cursor and drops the rest of the log, so the expected
// lists stay free of reads and accessor calls.
std::vector<std::string> Moves()
{
    return rec::EventsStartingWith({"RestartPosition", "GetNextRows"});
}

TEST(GridReader, SeekRowMovesTheCursorAsLittleAsItCan)
{
    struct SeekCase {
        const char* name;
        int from;
        int to;
        std::vector<std::string> moves;
        bool reached;
    };
    // The number after GetNextRows is the count of rows skipped before the one fetched. From 5 to
    // 9 that is 9 - 5 - 1 = 3. Going back, the restart fetches row 0 first, so row 10 is then 10 -
    // 0 - 1 = 9 rows further on. The seek to 150 is still attempted, with a skip of 99, and fails
    // at the provider.
    const std::vector<SeekCase> cases = {
        {"the row it stands on reads nothing", 5, 5, {}, true},
        {"the next row skips nothing", 50, 51, {"GetNextRows 0"}, true},
        {"a later row skips the rows between", 5, 9, {"GetNextRows 3"}, true},
        {"row 0 from row 50 restarts without a skip", 50, 0, {"RestartPosition", "GetNextRows 0"}, true},
        {"an earlier row restarts and skips", 50, 10, {"RestartPosition", "GetNextRows 0", "GetNextRows 9"}, true},
        {"a row past the end is not reached", 50, 150, {"GetNextRows 99"}, false},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().table = rec::NumberedTable(100, true);
        // The grid keeps a pointer to this cursor, as GetCursor shows further down. Declared
        // before the grid, the cursor is destroyed after it.
        CTableCursor cursor;
        CGridReader grid;
        ASSERT_EQ(grid.OpenTable(session.Session(), u"t", cursor), S_OK);
        ASSERT_TRUE(grid.SeekRow(c.from));
        // Drops the moves made by opening and by reaching the starting row, so the list compared
        // below holds the second seek alone.
        Rec().events.clear();

        EXPECT_EQ(grid.SeekRow(c.to), c.reached);
        EXPECT_EQ(Moves(), c.moves);
        if (c.reached) {
            // The row in the cursor's buffer and the row number the grid remembers are checked
            // separately, because later skips are computed from the remembered number and would
            // land wrong if the two drifted apart.
            EXPECT_EQ(RowInBuffer(cursor), c.to);
            EXPECT_EQ(grid.GetCurrentRow(), c.to);
        } else {
            // After a failed seek no row number may be kept: a relative skip counted from a stale
            // one would read the wrong row.
            EXPECT_EQ(grid.GetCurrentRow(), CGridReader::kUnknownRow);
        }
    }
}

// A failed move leaves the buffer holding the row read before; caching it would show that row's
// values under the failed row's number.
TEST(GridReader, RowsWhoseMoveFailsAreNotCachedAndTheNextSeekRestarts)
{
    rec::RecordingSession session;
    Rec().table = rec::NumberedTable(200, true);
    CTableCursor cursor;
    CGridReader grid;
    ASSERT_EQ(grid.OpenTable(session.Session(), u"t", cursor), S_OK);

    // Set only after the table is open, so the opening succeeds and the failure strikes the reads
    // made for the hint.
    Rec().failures["GetData"] = E_FAIL;
    HintRows(grid, 100, 115);
    for (int row = 100; row <= 115; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.GetCache().Lookup(row), nullptr);
        EXPECT_EQ(CellText(grid, row, 0), u"");
    }
    EXPECT_EQ(grid.GetCurrentRow(), CGridReader::kUnknownRow);

    Rec().failures.clear();
    Rec().events.clear();
    HintRows(grid, 100, 115);
    // With the position unknown, the seek to row 100 has to restart: row 0 is fetched, then 99
    // rows are skipped. The other 15 rows of the hint, 101 to 115, each follow the one before and
    // skip nothing.
    std::vector<std::string> expected = {"RestartPosition", "GetNextRows 0", "GetNextRows 99"};
    expected.insert(expected.end(), 15, "GetNextRows 0");
    EXPECT_EQ(Moves(), expected);
    for (int row = 100; row <= 115; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(CellText(grid, row, 0), Utf8ToUtf16(std::to_string(row)));
        EXPECT_EQ(CellText(grid, row, 1), u"row " + Utf8ToUtf16(std::to_string(row)));
    }
}

TEST(GridReader, CellsAreWrittenFromTheCacheAlone)
{
    rec::RecordingSession session;
    Rec().table = rec::NumberedTable(100, true);
    CTableCursor cursor;
    CGridReader grid;
    ASSERT_EQ(grid.OpenTable(session.Session(), u"t", cursor), S_OK);
    // Caches rows 0 to 15, which makes row 16 the nearest row that exists in the table but not in
    // the cache.
    HintRows(grid, 0, 15);
    Rec().events.clear();

    struct CellCase {
        const char* name;
        int row;
        int column;
        UINT mask;
        std::u16string expected;
    };
    const std::vector<CellCase> cases = {
        {"a number", 7, 0, LVIF_TEXT, u"7"},
        {"a text", 15, 1, LVIF_TEXT, u"row 15"},
        {"a row the cache does not hold keeps the list's text", 16, 0, LVIF_TEXT, u"before"},
        {"no text asked for", 3, 0, 0, u"before"},
        {"a column the table does not have", 3, 2, LVIF_TEXT, u"before"},
        {"the bookmark is never shown", 3, -1, LVIF_TEXT, u"before"},
        {"a row before the first", -1, 0, LVIF_TEXT, u"before"},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled afresh for each case with a text no cell holds, so a call that leaves the buffer
        // alone can be told from one that writes an empty text.
        WCHAR buffer[kCellTextCapacity] = u"before";
        int allocations = -1;
        {
            // The counter's scope holds nothing but the cell request, since the strings built for
            // the comparison may allocate too.
            AllocationCounter counter;
            AskCell(grid, c.row, c.column, c.mask, buffer);
            allocations = counter.Count();
        }
        const std::u16string text = buffer;
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(allocations, 0);
    }
    // No call reached the provider during any of the cases, not even for the row missing from the
    // cache.
    EXPECT_TRUE(Rec().events.empty());
}

// Reading the stored value of a value its type could not hold costs an accessor of its own, made
// only when the first such value is read: a table whose values all fit gets the binder's alone.
TEST(GridReader, ValuesThatFitNeedNoAccessorBeyondTheBinders)
{
    rec::RecordingSession session;
    Rec().table = rec::NumberedTable(100, true);
    CTableCursor cursor;
    CGridReader grid;
    ASSERT_EQ(grid.OpenTable(session.Session(), u"t", cursor), S_OK);
    // The last hint runs from 96 to 111, past the final row 99, so every row of the table is read
    // and the end is crossed as well.
    for (int from = 0; from < 100; from += 16)
        HintRows(grid, from, from + 15);
    EXPECT_EQ(Rec().accessors.size(), 1u);
    // Shows that the reading did get to the last row; otherwise a count of one accessor could
    // simply mean that little was read.
    EXPECT_EQ(CellText(grid, 99, 0), u"99");
}

// "(error)" keeps its meaning: a value its type could not hold whose stored value cannot be read
// either, in its own cell only.
TEST(GridReader, AStoredValueThatCannotBeReadShowsErrorInItsCellOnly)
{
    rec::RecordingSession session;
    // A GUID column holding integers, which the stand-in cannot give as GUIDs.
    rec::RowsetFixture table = {{{u"", 0, DBTYPE_UI4, 4}, {u"n", 1, DBTYPE_I4, 4}, {u"g", 2, DBTYPE_GUID, 16}}, {}};
    for (int i = 0; i < 20; ++i)
        table.rows.push_back({static_cast<long long>(i + 1), static_cast<long long>(i), 7LL});
    Rec().table = table;
    // The first accessor is the binder's, which opening the table needs. Failing the second hits
    // the one made for reading stored values, so the open still succeeds.
    Rec().failures["CreateAccessor 2"] = E_FAIL;
    CTableCursor cursor;
    CGridReader grid;
    ASSERT_EQ(grid.OpenTable(session.Session(), u"t", cursor), S_OK);
    HintRows(grid, 0, 15);
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // The integer column beside the failing one must keep its value: the error belongs to one
        // cell, not to the row.
        EXPECT_EQ(CellText(grid, row, 0), Utf8ToUtf16(std::to_string(row)));
        EXPECT_EQ(CellText(grid, row, 1), u"(error)");
    }
}

// ---- A real table through the real provider ---------------------------------------------------

class GridOnRealTable : public ::testing::Test {
protected:
    // Some hint lists below write the last screen as the literals 284 to 299, so they must change
    // along with this number.
    static constexpr int kRows = 300;

    // The provider is registered and the file created before the connection opens it. A failed
    // ASSERT here makes the framework skip the test body, so tests can rely on an open session.
    void SetUp() override
    {
        RegisterProvider();
        m_table = BuildMixedTable(kRows);
        m_path = m_dir.File("mixed.sdf");
        CreateDatabase(m_path, m_table.sql);
        ASSERT_EQ(m_connection.Open(Utf8ToUtf16(m_path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(m_connection.OpenSession(), S_OK);
    }

    // Every row the cache holds shows the texts of that row and no other.
    void ExpectCachedRowsMatch(CGridReader& grid)
    {
        // Rows not in the cache are passed over, so an empty cache passes. Tests that need certain
        // rows cached must check that themselves.
        for (int row = 0; row < kRows; ++row) {
            if (grid.GetCache().Lookup(row) == nullptr)
                continue;
            for (std::size_t column = 0; column < m_table.headings.size(); ++column) {
                SCOPED_TRACE("row " + std::to_string(row) + ", column " + Utf16ToUtf8(m_table.headings[column]));
                EXPECT_EQ(Utf16ToUtf8(CellText(grid, row, static_cast<int>(column))),
                          Utf16ToUtf8(m_table.texts[row][column]));
            }
        }
    }

    // Declared before the connection and therefore destroyed after it, so the directory object
    // outlives the connection to the file inside it.
    TempDir m_dir;
    std::string m_path;
    MixedTable m_table;
    CDbConnection m_connection;
};

// Splits first to last into inclusive ranges of step rows, going backward when step is negative,
// and clips the final range. For 0 to 299, a step of 16 ends with 288 to 299, while -16 starts
// with 284 to 299 and ends with 0 to 11. A step of zero would never advance.
std::vector<std::pair<int, int>> Screens(int first, int last, int step)
{
    std::vector<std::pair<int, int>> hints;
    if (step > 0)
        for (int from = first; from <= last; from += step)
            hints.push_back({from, std::min(from + step - 1, last)});
    else
        for (int to = last; to >= first; to += step)
            hints.push_back({std::max(to + step + 1, first), to});
    return hints;
}

TEST_F(GridOnRealTable, HintsInAnyOrderCacheEachRowWithItsOwnValues)
{
    struct HintCase {
        const char* name;
        std::vector<std::pair<int, int>> hints;
    };
    // Neighbouring hints share 15 of their 16 rows, so each step down or up brings in a single new
    // row.
    std::vector<std::pair<int, int>> scrolling;
    for (int row = 120; row <= 140; ++row)
        scrolling.push_back({row, row + 15});
    for (int row = 140; row >= 100; --row)
        scrolling.push_back({row, row + 15});
    const std::vector<HintCase> cases = {
        {"forward, a screen at a time", Screens(0, kRows - 1, 16)},
        {"backward, a screen at a time", Screens(0, kRows - 1, -16)},
        {"jumps", {{150, 165}, {3, 18}, {284, 299}, {100, 115}, {64, 79}, {200, 215}, {120, 135}, {0, 15}, {236, 251}}},
        {"the last screen first", {{284, 299}, {0, 15}, {284, 299}}},
        {"hints longer than 64 rows", {{0, 99}, {100, 199}, {50, 249}, {200, 299}, {10, 209}}},
        {"scrolling a row at a time, down then up", scrolling},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTableCursor cursor;
        CGridReader grid;
        ASSERT_EQ(grid.OpenTable(m_connection.GetSession(), u"t", cursor), S_OK);
        ASSERT_EQ(grid.GetRowCount(), kRows);
        for (const auto& [from, to] : c.hints) {
            SCOPED_TRACE("hint " + std::to_string(from) + " to " + std::to_string(to));
            HintRows(grid, from, to);
            // The whole hint must be cached at the same time, which for 50 to 249 means 200 rows.
            for (int row = from; row <= to; ++row)
                EXPECT_NE(grid.GetCache().Lookup(row), nullptr) << "row " << row;
            // Covers rows left over from earlier hints too, so a row overwritten or filed under a
            // wrong number shows up even outside the current hint.
            ExpectCachedRowsMatch(grid);
            // One misplaced row would otherwise fail again for its columns after each later hint
            // and bury the first report.
            if (HasFailure())
                return;
        }
    }
}

TEST_F(GridOnRealTable, OpenTableGivesTheCacheTheRowCountOrLeavesTheGridEmpty)
{
    ExecSql(m_path, "CREATE TABLE empty (a INT); CREATE TABLE three (a INT); INSERT INTO three VALUES (1), (2), (3);");
    struct OpenCase {
        const char* name;
        const char16_t* table;
        HRESULT result;
        bool opened;
        int rows;
    };
    const std::vector<OpenCase> cases = {
        {"three rows", u"three", S_OK, true, 3},
        {"an empty table", u"empty", DB_S_ENDOFROWSET, true, 0},
        {"a table that is not there", u"missing", DB_E_NOTABLE, false, 0},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTableCursor cursor;
        CGridReader grid;
        // Starts as a failure so that S_OK below can only have been written by OpenTable.
        HRESULT opened = E_FAIL;
        const HRESULT hr = grid.OpenTable(m_connection.GetSession(), c.table, cursor, &opened);
        // An empty table counts as opened: DB_S_ENDOFROWSET is a success code, and the separate
        // result tells the opening apart from the first read.
        if (c.opened) {
            EXPECT_EQ(hr, c.result);
            EXPECT_EQ(opened, S_OK);
            EXPECT_EQ(grid.GetCursor(), &cursor);
        } else {
            EXPECT_TRUE(FAILED(hr));
            EXPECT_EQ(opened, hr);
            EXPECT_EQ(grid.GetCursor(), nullptr);
        }
        EXPECT_EQ(grid.GetRowCount(), c.rows);
        HintRows(grid, 0, 15);
        // The hint asks for 16 rows, but just the existing ones are copied, each once: 3 for the
        // table of three, none for the others.
        EXPECT_EQ(grid.GetCache().GetCopyCount(), c.rows);
    }
}

// Values as other programs store them: each cell shows through its column's type when the value
// fits, else as the engine itself reads the stored value.
TEST_F(GridOnRealTable, EveryStoredValueShowsThroughItsTypeOrAsStored)
{
    const std::string path = m_dir.File("stored.sdf");
    CreateStoredValueTable(path);
    CDbConnection connection;
    ASSERT_EQ(connection.Open(Utf8ToUtf16(path).c_str(), nullptr, FALSE), S_OK);
    ASSERT_EQ(connection.OpenSession(), S_OK);
    CTableCursor cursor;
    CGridReader grid;
    // A grid that showed another table first reads this one's columns afresh.
    ASSERT_EQ(grid.OpenTable(m_connection.GetSession(), u"t", cursor), S_OK);
    HintRows(grid, 0, 15);
    // Its one row holds values that do not fit: the provider says so, and the row is read.
    ASSERT_EQ(grid.OpenTable(connection.GetSession(), u"stored", cursor), DB_S_ERRORSOCCURRED);
    HintRows(grid, 0, 0);
    const std::vector<StoredValueCase>& cases = StoredValueCases();
    const std::vector<std::u16string> engine = EngineCells(path);
    // Must hold before the loop, which uses one index for both lists and for the grid's columns.
    ASSERT_EQ(engine.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::u16string cell = CellText(grid, 0, static_cast<int>(i));
        EXPECT_EQ(Utf16ToUtf8(cell), Utf16ToUtf8(cases[i].cell));
        EXPECT_EQ(Utf16ToUtf8(cell), Utf16ToUtf8(engine[i]));
    }
}

// Another program empties the table while the grid shows it: the rows it can no longer reach stay
// uncached and drawn empty, never filled with the last row the cursor read.
TEST_F(GridOnRealTable, RowsOfATableEmptiedMeanwhileStayEmpty)
{
    CTableCursor cursor;
    CGridReader grid;
    ASSERT_EQ(grid.OpenTable(m_connection.GetSession(), u"t", cursor), S_OK);
    HintRows(grid, 0, 15);
    // Rows 0 to 15 are cached by now, while the cursor still stands in a table that no longer has
    // rows.
    ExecSql(m_path, "DELETE FROM t;");

    HintRows(grid, 150, 165);
    for (int row = 150; row <= 165; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.GetCache().Lookup(row), nullptr);
        EXPECT_EQ(CellText(grid, row, 0), u"");
    }
    EXPECT_EQ(grid.GetCurrentRow(), CGridReader::kUnknownRow);
    // The rows cached before the delete may still be held; if so, they must show their own former
    // texts.
    ExpectCachedRowsMatch(grid);
}

} // namespace
