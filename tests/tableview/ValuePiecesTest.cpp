/*
 * Reads stored values through the grid reader in two ways, whole and in pieces, and checks that
 * they agree. A piece is asked for with a shape read earlier, which carries the value's kind and
 * size and stops matching once the value changes, so the shape has to be read first and again
 * after a change. The tests cover offsets around and past the end, tables with and without a
 * rowid, a view, UTF-16 files, rows and columns that do not exist, and the memory that reading
 * takes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDb.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "db/ValuePieces.h"
#include "db/WholeValue.h"
#include "provider/Engine.h"
#include "provider/Provider.h"
#include "tableview/GridReader.h"
#include "AllocationCounter.h"
#include "FixtureDb.h"
#include "TempDir.h"

// A stored value read in pieces through the grid reader, as the cell viewer reads it, against the
// whole value the stored-value path reads.
namespace {

// Text whose every piece is told apart by its place: "0000001,0000002,..." of `count` numbers.
std::string NumberedText(int count)
{
    // Each number takes eight bytes, seven digits and a comma, so number k starts at byte (k - 1)
    // * 8. The 45000 used below make 360000 bytes of UTF-8, over the 256 KiB (262144) that the
    // long rows have to pass.
    return "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") SELECT group_concat(printf('%07d,', i), '') FROM n)";
}

// Rows 0 to 8 of every table: short text, text and a blob too long to be read with their rows (over
// 256 KiB), a null, an integer, a real, text of several-byte characters, an empty text and an empty
// blob.
const char* const kValues[] = {
    "'short text'", nullptr, nullptr, "NULL", "42", "2.5", "'h\xc3\xa9llo w\xc3\xb6rld \xf0\x9f\x99\x82'", "''",
    "x''",
};

std::string Fixture(const char* encoding)
{
    std::string sql = std::string("PRAGMA encoding = '") + encoding +
        "'; CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT, b BLOB);"
        "CREATE TABLE w(id INTEGER PRIMARY KEY, v TEXT, b BLOB) WITHOUT ROWID;";
    // The id is the row's number, and a nullptr in kValues stands for the long text, cast to a
    // blob in row 2. Both columns get the same value, but TEXT affinity stores 42 and 2.5 as text
    // in v, while b keeps them an integer and a real.
    for (int i = 0; i < 9; ++i) {
        std::string value = kValues[i] ? kValues[i] : NumberedText(45000);
        if (i == 2)
            value = "CAST(" + value + " AS BLOB)";
        sql += "INSERT INTO t VALUES (" + std::to_string(i) + ", " + value + ", " + value + ");";
    }
    // The copy gives w the same rows as t. The view leaves id out, so its column 0 is v, and
    // orders by it to keep the rows in the same places.
    return sql + "INSERT INTO w SELECT * FROM t; CREATE VIEW vt AS SELECT v, b FROM t ORDER BY id;";
}

class ValuePieces : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterProvider(); }

    // Returns void because the ASSERT macros leave the function with a plain return.
    void Open(const std::string& sql, const char16_t* table)
    {
        m_path = m_dir.File("pieces.sdf");
        CreateDatabase(m_path, sql);
        ASSERT_EQ(m_connection.Open(Utf8ToUtf16(m_path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(m_connection.OpenSession(), S_OK);
        ASSERT_EQ(m_grid.OpenTable(m_connection.GetSession(), table, m_cursor), S_OK);
    }

    // Declared first and so destroyed last, after the grid, the cursor and the connection that use
    // the file in it.
    TempDir m_dir;
    // Kept so that a test can change the file by its path while the grid has it open.
    std::string m_path;
    CDbConnection m_connection;
    CTableCursor m_cursor;
    CGridReader m_grid;
};

TEST_F(ValuePieces, EveryPieceIsThoseBytesOfTheStoredValue)
{
    struct Piece {
        const char* name;
        // From the value's size: offset = size * sizeShare + add (never below 0), length as given.
        bool fromEnd;
        // Added to 0 or to the value's size. For 'short text', 10 bytes, -3 from the end is offset
        // 7, and the 10 bytes asked for there come back as the three of "ext".
        std::int64_t add;
        std::size_t length;
    };
    const std::vector<Piece> pieces = {
        {"the first bytes", false, 0, 10},
        {"none at the start", false, 0, 0},
        {"from the middle", false, 123457, 1000},
        {"the last byte", true, -1, 1},
        {"a piece that runs past the end", true, -3, 10},
        {"the whole value and more", false, 0, 400000},
        {"at the end", true, 0, 10},
        {"far past the end", true, 1000, 10},
    };
    struct Source {
        const char* name;
        const char* encoding;
        const char16_t* table;
        int columns; // list columns: the view has no id
    };
    const std::vector<Source> sources = {
        {"a rowid table", "UTF-8", u"t", 3},
        {"a WITHOUT ROWID table", "UTF-8", u"w", 3},
        {"a view", "UTF-8", u"vt", 2},
        {"a rowid table of a UTF-16 file", "UTF-16le", u"t", 3},
        {"a WITHOUT ROWID table of a UTF-16 file", "UTF-16le", u"w", 3},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        TempDir dir;
        CDbConnection connection;
        CTableCursor cursor;
        CGridReader grid;
        const std::string path = dir.File("pieces.sdf");
        CreateDatabase(path, Fixture(source.encoding));
        ASSERT_EQ(connection.Open(Utf8ToUtf16(path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(connection.OpenSession(), S_OK);
        ASSERT_EQ(grid.OpenTable(connection.GetSession(), source.table, cursor), S_OK);
        for (int row = 0; row < 9; ++row) {
            for (int column = 0; column < source.columns; ++column) {
                SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
                CWholeValue whole;
                ASSERT_EQ(grid.ReadWholeValue(row, column, true, whole), S_OK);
                CValueShape shape;
                ASSERT_EQ(grid.ReadValueShape(row, column, shape), S_OK);
                EXPECT_EQ(shape.kind, whole.kind);
                EXPECT_EQ(shape.size, whole.bytes.size());
                for (const Piece& p : pieces) {
                    SCOPED_TRACE(p.name);
                    // Worked out signed, as an empty value with -1 from the end gives -1, which is
                    // then raised to 0.
                    const std::int64_t from = (p.fromEnd ? static_cast<std::int64_t>(whole.bytes.size()) : 0) + p.add;
                    const std::uint64_t offset = from < 0 ? 0 : static_cast<std::uint64_t>(from);
                    // Filled beforehand, so that a read at or past the end must really empty it:
                    // such a read succeeds with no bytes and is not an error.
                    std::string piece = "left over";
                    ASSERT_EQ(grid.ReadValuePiece(row, column, shape, offset, p.length, piece), S_OK);
                    // The test on the offset is needed because substr throws when it starts past
                    // the end.
                    const std::string expected =
                        offset < whole.bytes.size() ? whole.bytes.substr(static_cast<std::size_t>(offset), p.length) : "";
                    EXPECT_EQ(piece, expected);
                }
            }
        }
    }
}

TEST_F(ValuePieces, APieceOfAValueThatChangedIsRefusedUntilTheShapeIsReadAgain)
{
    Open(Fixture("UTF-8"), u"t");
    CValueShape shape;
    ASSERT_EQ(m_grid.ReadValueShape(1, 1, shape), S_OK);
    std::string piece;
    ASSERT_EQ(m_grid.ReadValuePiece(1, 1, shape, 0, 16, piece), S_OK);
    EXPECT_EQ(piece, "0000001,0000002,");

    // Puts eight bytes in front, so the size grows by 8 and every byte after them moves: a piece
    // read with the old shape would mix two values.
    ExecSql(m_path, "UPDATE t SET v = 'changed ' || v WHERE id = 1");
    EXPECT_EQ(m_grid.ReadValuePiece(1, 1, shape, 0, 16, piece), DB_E_ROWSCHANGED);
    EXPECT_EQ(piece, "");
    // The refusal does not bring the shape up to date. Only ReadValueShape does, so a caller
    // cannot go on with the new value without noticing the change.
    EXPECT_EQ(m_grid.ReadValuePiece(1, 1, shape, 0, 16, piece), DB_E_ROWSCHANGED) << "refused again, not read anew";

    const std::uint64_t oldSize = shape.size;
    ASSERT_EQ(m_grid.ReadValueShape(1, 1, shape), S_OK);
    EXPECT_EQ(shape.size, oldSize + 8);
    ASSERT_EQ(m_grid.ReadValuePiece(1, 1, shape, 0, 16, piece), S_OK);
    EXPECT_EQ(piece, "changed 0000001,");
}

TEST_F(ValuePieces, ColumnsAndRowsThatAreNotThereReadNothing)
{
    Open(Fixture("UTF-8"), u"t");
    CValueShape shape;
    // The table has columns 0 to 2 and rows 0 to 8, so 3 and 9 are the first that are not there. A
    // wrong column is an invalid argument, a missing row a plain failure, for a piece as for a
    // shape.
    EXPECT_EQ(m_grid.ReadValueShape(0, 3, shape), E_INVALIDARG);
    EXPECT_EQ(m_grid.ReadValueShape(0, -1, shape), E_INVALIDARG);
    EXPECT_EQ(m_grid.ReadValueShape(9, 1, shape), E_FAIL);
    std::string piece;
    EXPECT_EQ(m_grid.ReadValuePiece(9, 1, shape, 0, 10, piece), E_FAIL);
}

// What the code keeps: no single allocation of the program near the value's size, and an engine heap
// that holds no more than pages of its cache beside the piece, where the engine reads in parts.
TEST_F(ValuePieces, AHugeValueIsReadAPieceAtATime)
{
    // (Made by the engine the provider has loaded, so within its heap bound.)
    constexpr std::size_t kHugeBytes = 32u << 20;
    // The program may allocate at most just under two of these, 128 KiB, in one block, against a
    // value of 32 MiB.
    constexpr std::size_t kPieceBytes = 64u << 10;
    const std::string value = "zeroblob(" + std::to_string(kHugeBytes) + ")";
    struct Case {
        const char* name;
        const char16_t* table;
        bool engineReadsInParts;
    };
    const std::vector<Case> cases = {
        {"a rowid table", u"t", true},
        {"a WITHOUT ROWID table", u"w", false},
    };
    Open("CREATE TABLE t(id INTEGER PRIMARY KEY, v BLOB); CREATE TABLE w(id INTEGER PRIMARY KEY, v BLOB) WITHOUT ROWID;"
         "INSERT INTO t VALUES (1, 'small'), (2, " + value + "), (3, 'after');"
         "INSERT INTO w SELECT * FROM t;",
         u"t");
    const SqliteEngine& engine = *PlainEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableCursor cursor;
        CGridReader grid;
        ASSERT_EQ(grid.OpenTable(m_connection.GetSession(), c.table, cursor), S_OK);
        // Goes to the row before the measuring starts, so that finding it does not count, only
        // reading the value.
        ASSERT_TRUE(grid.SeekRow(1));
        const long long before = engine.memory_used();
        engine.memory_highwater(1);
        CValueShape shape;
        std::string first, last;
        {
            AllocationCounter counter;
            ASSERT_EQ(grid.ReadValueShape(1, 1, shape), S_OK);
            ASSERT_EQ(grid.ReadValuePiece(1, 1, shape, 0, kPieceBytes, first), S_OK);
            // Starts ten bytes before the end but asks for a full piece, so the read must stop at
            // the value's end and give ten bytes.
            ASSERT_EQ(grid.ReadValuePiece(1, 1, shape, kHugeBytes - 10, kPieceBytes, last), S_OK);
            EXPECT_LT(counter.Largest(), 2 * kPieceBytes);
        }
        if (c.engineReadsInParts) {
            // The mark was reset just before the reads, so this is the engine's peak over them.
            // The 8 MiB allowed is a quarter of the value.
            EXPECT_LT(engine.memory_highwater(0) - before, 8LL << 20);
        }
        EXPECT_EQ(shape.size, kHugeBytes);
        EXPECT_EQ(shape.kind, CWholeValue::Kind::Blob);
        EXPECT_EQ(first, std::string(kPieceBytes, '\0'));
        EXPECT_EQ(last, std::string(10, '\0'));
    }
}

} // namespace
