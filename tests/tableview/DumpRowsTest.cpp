#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/WideString.h"
#include "provider/Provider.h"
#include "quillory-dump/DumpRows.h"
#include "DumpEscapes.h"
#include "FixtureDb.h"
#include "MixedTable.h"
#include "TempDir.h"

namespace {

constexpr int kRows = 300;

// Cells are escaped before the tabs go in, so a tab inside a value cannot be taken for a
// separator. There is no tab after the last cell.
std::string Line(const std::vector<std::u16string>& cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i ? "\t" : "") + DumpEscaped(Utf16ToUtf8(cells[i]));
    return line + "\n";
}

struct Result {
    int exit;
    std::string out;
    std::string err;
};

Result Dump(const std::string& file, const std::string& table, long long first = 0, long long count = -1,
            bool stored = false)
{
    std::ostringstream out, err;
    const int exit = RunRowsMode(file, u"", false, table, first, count, stored, out, err);
    return {exit, out.str(), err.str()};
}

class DumpRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterProvider();
        m_table = BuildMixedTable(kRows);
        m_path = m_dir.File("mixed.sdf");
        CreateDatabase(
            m_path,
            m_table.sql +
                "CREATE TABLE empty (a INT, b TEXT);"
                "CREATE TABLE long (t TEXT); INSERT INTO long VALUES (replace(hex(zeroblob(300)), '00', 'x'));"
                "CREATE TABLE odd (\"a\tb\" INT, \"c\\d\" INT); INSERT INTO odd VALUES (1, 2);"
                "CREATE TABLE kinds (t TEXT, n NTEXT, s SMALLINT);"
                "INSERT INTO kinds VALUES ('ab' || char(0) || 'cd', x'00ff', 70000), (char(0) || 'x', 'long text', 1),"
                "  (x'ff00fe', x'6869', 2), (x'6869', NULL, NULL);"
                "CREATE TABLE keyed (k TEXT PRIMARY KEY, v INT) WITHOUT ROWID;"
                "INSERT INTO keyed WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                std::to_string(kRows - 1) +
                ") SELECT printf('k%03d', i), i FROM c;"
                "CREATE VIEW squares AS WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                std::to_string(kRows - 1) + ") SELECT i, i * i AS sq FROM c;");
    }

    // The heading line and rows first to first + count - 1 of the mixed table.
    std::string Expected(int first, int count) const
    {
        // Indexes the stored texts directly, so first + count must not exceed kRows. A count of 0
        // gives the heading line alone.
        std::string out = Line(m_table.headings);
        for (int row = first; row < first + count; ++row)
            out += Line(m_table.texts[row]);
        return out;
    }

    TempDir m_dir;
    std::string m_path;
    MixedTable m_table;
};

TEST_F(DumpRows, PrintsTheHeadingsThenTheRowsAsTheGridWritesThem)
{
    struct RangeCase {
        const char* name;
        long long first;
        long long count;
        int expectedFirst;
        int expectedCount;
    };
    // The expected range is given separately because the request may reach past the table: 50 rows
    // from 290 yield the 10 rows 290 to 299. Starting at or beyond the end is no error and prints
    // just the headings.
    const std::vector<RangeCase> cases = {
        {"every row", 0, -1, 0, kRows},
        {"a range that starts inside a screen", 100, 20, 100, 20},
        {"one row", 17, 1, 17, 1},
        {"a count past the end stops at the last row", 290, 50, 290, 10},
        {"the last row", kRows - 1, -1, kRows - 1, 1},
        {"no rows asked for", 5, 0, 0, 0},
        {"a first row at the end", kRows, -1, 0, 0},
        {"a first row far past the end", 1000000, 5, 0, 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = Dump(m_path, "t", c.first, c.count);
        EXPECT_EQ(result.exit, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, Expected(c.expectedFirst, c.expectedCount));
    }
}

// A window of rows is read from its first row on and ends after its count, in a table with a key
// other than the rowid and in a view as in a rowid table, as the grid's texts and as stored values
// alike; at the edges it prints the heading alone.
TEST_F(DumpRows, AWindowOfRowsStartsAtItsFirstRowAndStopsAtItsCount)
{
    struct WindowCase {
        const char* name;
        long long first;
        long long count;
        int expectedFirst;
        int expectedCount;
    };
    const std::vector<WindowCase> cases = {
        {"every row", 0, -1, 0, kRows},
        {"one screen", 0, 16, 0, 16},
        {"a window far from the first row", 200, 10, 200, 10},
        {"a window reaching past the end", kRows - 5, 10, kRows - 5, 5},
        {"a first row past the end", kRows + 500, 5, 0, 0},
        {"a count of zero", 10, 0, 0, 0},
    };
    struct TableCase {
        const char* table;
        const char* heading;
        std::string (*row)(int);
    };
    const std::vector<TableCase> tables = {
        {"keyed", "k\tv\n",
         [](int row) {
             char key[16];
             std::snprintf(key, sizeof key, "k%03d", row);
             return key + ("\t" + std::to_string(row)) + "\n";
         }},
        {"squares", "i\tsq\n", [](int row) { return std::to_string(row) + "\t" + std::to_string(row * row) + "\n"; }},
    };
    for (const TableCase& t : tables) {
        for (const bool stored : {false, true}) {
            for (const WindowCase& c : cases) {
                SCOPED_TRACE(std::string(t.table) + (stored ? ", stored: " : ": ") + c.name);
                std::string expected = t.heading;
                for (int row = c.expectedFirst; row < c.expectedFirst + c.expectedCount; ++row)
                    expected += t.row(row);
                const Result result = Dump(m_path, t.table, c.first, c.count, stored);
                EXPECT_EQ(result.exit, 0);
                EXPECT_EQ(result.err, "");
                EXPECT_EQ(result.out, expected);
            }
        }
    }
}

// Text holding NUL characters shows each of them as a space; a blob in a text column shows as the
// blob it is ("(binary)", "(blob)" in a long column) unless its bytes are text; a value that does
// not fit its column's type shows as it is stored.
TEST_F(DumpRows, EveryStoredValueShowsWhatItIs)
{
    const Result result = Dump(m_path, "kinds");
    EXPECT_EQ(result.exit, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "t\tn\ts\n"
              "ab cd\t(blob)\t70000\n"
              " x\t(blob)\t1\n"
              "(binary)\t(blob)\t2\n"
              "hi\t(null)\t(null)\n");
}

TEST_F(DumpRows, TellsWhatCouldNotBeOpened)
{
    const std::string notADatabase = m_dir.File("notes.txt");
    WriteFileBytes(notADatabase, "these are not the bytes of a database file, not even close to one\n");
    struct OutcomeCase {
        const char* name;
        std::string file;
        std::string table;
        long long first;
        int exit;
        std::string out;
        std::string err;
    };
    const std::vector<OutcomeCase> cases = {
        {"an empty table prints its headings", m_path, "empty", 0, 0, "a\tb\n", ""},
        {"a text longer than the cell shows its first 259 characters", m_path, "long", 0, 0,
         "t\n" + std::string(259, 'x') + "\n", ""},
        {"headings are escaped as cells are", m_path, "odd", 0, 0, "a\\tb\tc\\\\d\n1\t2\n", ""},
        {"a table that is not there", m_path, "missing", 0, 1, "", "Cannot open table: missing\n"},
        {"a file that is not there", m_dir.File("none.sdf"), "t", 0, 1, "",
         "Cannot open database file: " + m_dir.File("none.sdf") + "\nThe file does not exist.\n"},
        {"a file that is no database", notADatabase, "t", 0, 1, "",
         "Cannot open database file: " + notADatabase + "\nThe file is not a database file.\n"},
        {"a negative first row", m_path, "t", -1, 2, "", ""},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = Dump(c.file, c.table, c.first);
        EXPECT_EQ(result.exit, c.exit);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// A table whose pages 4 to 6 are overwritten: the rows before the damage print as they read, and
// when rows past them were asked for, the dump says it does not know how many more there are and
// exits 3, so a script never takes the rows printed for the whole table. Rows asked for that all
// lie before the damage print as from a sound table.
TEST(DumpRowsOfADamagedTable, PrintsTheRowsBeforeTheDamageAndSaysTheRestIsUnknown)
{
    RegisterProvider();
    TempDir dir;
    const std::string path = dir.File("paged.sdf");
    CreatePagedTable(path);
    OverwritePages(path, 4, 6);
    const std::string unknownRest = "Some rows could not be read: an unknown number from row " +
        std::to_string(kPagedTableRowsBeforePageFour) + " on\n";
    struct DamageCase {
        const char* name;
        long long first;
        long long count;
        int printedFirst; // the rows printed, from 0
        int printedCount;
        int exit;
        std::string err;
    };
    constexpr int before = kPagedTableRowsBeforePageFour;
    const std::vector<DamageCase> cases = {
        {"every row", 0, -1, 0, before, 3, unknownRest},
        {"rows reaching past the damage", before - 4, 10, before - 4, 4, 3, unknownRest},
        {"rows ending where the damage starts", before - 4, 4, before - 4, 4, 0, ""},
        {"a few first rows", 0, 20, 0, 20, 0, ""},
        {"a first row past the damage", before + 100, -1, 0, 0, 3, unknownRest},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "id\tv\n";
        for (int row = c.printedFirst; row < c.printedFirst + c.printedCount; ++row)
            out += std::to_string(row + 1) + "\t" + PagedTableValue(row + 1) + "\n";
        const Result result = Dump(path, "t", c.first, c.count);
        EXPECT_EQ(result.exit, c.exit);
        EXPECT_EQ(result.out, out);
        EXPECT_EQ(result.err, c.err);
    }
}

} // namespace
