#include <algorithm>
#include <cstring>
#include <map>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/FixtureDb.h"
#include "../support/FixtureEngine.h"
#include "../support/TempDir.h"
#include "ProviderTesting.h"
#include "platform/com/ComPtr.h"
#include "platform/kernel/WideString.h"
#include "provider/Database.h"
#include "provider/RowsetCore.h"
#include "provider/TableRowset.h"

namespace {

// The seven rowset properties the table page asks for, all required and true.
struct TablePageProperties {
    DBPROP props[7];
    // Points into props of this same object, so a copied TablePageProperties would still refer to
    // the original's array. Pass it by address and keep the object alive for the whole open.
    DBPROPSET set;
    TablePageProperties()
    {
        const DBPROPID ids[7] = {DBPROP_BOOKMARKS,         DBPROP_OWNUPDATEDELETE, DBPROP_OWNINSERT,
                                 DBPROP_OTHERUPDATEDELETE, DBPROP_OTHERINSERT,     DBPROP_CANFETCHBACKWARDS,
                                 DBPROP_QUICKRESTART};
        for (int i = 0; i < 7; ++i) {
            // DBPROP is a plain C struct, so the members not set below, such as the column id,
            // would otherwise hold stack garbage.
            std::memset(&props[i], 0, sizeof props[i]);
            props[i].dwPropertyID = ids[i];
            props[i].dwOptions = DBPROPOPTIONS_REQUIRED;
            // DBPROPSTATUS_OK is 0, which the memset has just written. Starting from 99 instead
            // means that the OK found later by OpenTable was really stored by the provider.
            props[i].dwStatus = 99;
            props[i].vValue.vt = VT_BOOL;
            props[i].vValue.boolVal = VARIANT_TRUE;
        }
        set.rgProperties = props;
        set.cProperties = 7;
        set.guidPropertySet = DBPROPSET_ROWSET;
    }
};

// Longer text is cut to this many characters, and Cells accepts the truncated status, so a
// 3000-character value is expected as its first 300 characters.
constexpr DBLENGTH kTextChars = 300;
// Bytes for one text value in UTF-16 with its terminator: 2 * (300 + 1) = 602.
constexpr DBLENGTH kTextSlot = 2 * (kTextChars + 1);

// Reads a table through the real provider: every column bound as a string (the bookmark as UI4),
// rows fetched one handle at a time as the program fetches them.
class TableRowsetTest : public ::testing::Test {
protected:
    // Writes the file as a program that has the named collations would.
    void Create(const std::string& sql, const std::vector<std::string>& collations = {})
    {
        // An ASSERT in a helper leaves only the helper, not the test that called it. The later
        // helpers therefore have to cope with a setup that stopped half way.
        ASSERT_FALSE(m_dir.path().empty());
        m_path = m_dir.File("test.db");
        CreateDatabaseWithCollations(m_path, sql, collations);
    }

    void OpenDatabase()
    {
        // Keeps one connection for the whole test, so several tables opened in turn share it. A
        // test that wants the file closed resets m_db itself.
        if (m_db)
            return;
        const SqliteEngine* engine = PlainEngine();
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(Database::Open(*engine, Utf8ToUtf16(m_path), &m_db), S_OK);
    }

    HRESULT Open(const std::u16string& table, ULONG sets, DBPROPSET* properties)
    {
        OpenDatabase();
        CloseRowset();
        IUnknown* unknown = nullptr;
        const HRESULT hr = OpenTableRowset(m_db, table, sets, properties, IID_IRowset, &unknown);
        if (FAILED(hr)) {
            EXPECT_EQ(unknown, nullptr);
            return hr;
        }
        *m_rowset.Out() = static_cast<IRowset*>(static_cast<void*>(unknown));
        EXPECT_EQ(m_rowset->QueryInterface(IID_IAccessor, m_accessor.OutVoid()), S_OK);
        ComPtr<IColumnsInfo> info;
        EXPECT_EQ(m_rowset->QueryInterface(IID_IColumnsInfo, info.OutVoid()), S_OK);
        OwnedColumnInfo columns;
        EXPECT_EQ(info->GetColumnInfo(&columns.count, &columns.columns, &columns.names), S_OK);
        m_columnCount = columns.count;
        m_columns.assign(columns.columns, columns.columns + columns.count);
        m_names.clear();
        for (DBORDINAL i = 0; i < m_columnCount; ++i)
            m_names.push_back(columns.columns[i].pwszName ? std::u16string(columns.columns[i].pwszName)
                                                          : std::u16string());
        MakeTextAccessor();
        return hr;
    }

    // Opens with the table page's properties and demands plain S_OK, so the warning
    // DB_S_ERRORSOCCURRED counts as a failure here. If the open fails, the test goes on without a
    // rowset, which Next, AllRows and CountHandles check for.
    void OpenTable(const std::u16string& table)
    {
        TablePageProperties properties;
        ASSERT_EQ(Open(table, 1, &properties.set), S_OK);
        for (const DBPROP& p : properties.props)
            EXPECT_EQ(p.dwStatus, static_cast<DBPROPSTATUS>(DBPROPSTATUS_OK));
    }

    // The accessor handle is released through m_accessor, so that must happen before the interface
    // is let go. Clearing the handle makes a second call do nothing, which matters because Open,
    // the tests and TearDown may each call this.
    void CloseRowset()
    {
        if (m_textAccessor && m_accessor.Get())
            m_accessor->ReleaseAccessor(m_textAccessor, nullptr);
        m_textAccessor = 0;
        m_accessor.Reset();
        m_rowset.Reset();
    }

    // The destructors would release the two interfaces but not the text accessor, which is a bare
    // handle.
    void TearDown() override { CloseRowset(); }

    // Lays the columns out one after another, each as its value, a 4-byte length and a 4-byte
    // status. With a bookmark the first slot takes 4 + 8 = 12 bytes; the next column then has its
    // text at 12, its length at 614 and its status at 618, and the column after it starts at 622.
    // Cells walks the same layout on its own, so a change here must be made there too.
    void MakeTextAccessor()
    {
        std::vector<DBBINDING> bindings;
        DBBYTEOFFSET offset = 0;
        for (DBORDINAL i = 0; i < m_columnCount; ++i) {
            // Ordinal 0 is reserved for the bookmark; ordinary columns count from 1. A rowset
            // opened without bookmarks has no such entry and its first column starts at offset 0.
            const bool bookmark = m_columns[i].iOrdinal == 0;
            const DBLENGTH room = bookmark ? 4 : kTextSlot;
            bindings.push_back(Binding(m_columns[i].iOrdinal, bookmark ? DBTYPE_UI4 : DBTYPE_WSTR, room, offset,
                                       offset + room, offset + room + 4));
            offset += room + 8;
        }
        m_rowSize = offset;
        ASSERT_EQ(m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, bindings.size(), bindings.data(), m_rowSize,
                                             &m_textAccessor, nullptr),
                  S_OK);
    }

    // The next row after skipping `skip`; 0 at the end or on failure, with the result in *hr.
    HROW Next(DBROWOFFSET skip, HRESULT* hr = nullptr)
    {
        if (!m_rowset.Get()) {
            ADD_FAILURE() << "no rowset";
            if (hr)
                *hr = E_UNEXPECTED;
            return 0;
        }
        return NextRow(m_rowset.Get(), skip, hr);
    }

    void Release(HROW row) { ReleaseRow(m_rowset.Get(), row); }

    // The place of the named column among a row's cells (the bookmark first); 0 when there is none.
    std::size_t ColumnNamed(const std::u16string& name) const
    {
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return i;
        return 0;
    }

    // The row's cells: "NULL" for a null, "!" and the status for an error, else the UTF-8 text. The
    // bookmark comes first when the rowset has one.
    std::vector<std::string> Cells(HROW row, HRESULT* hr = nullptr)
    {
        std::vector<BYTE> buffer(m_rowSize, 0);
        const HRESULT result = m_rowset->GetData(row, m_textAccessor, buffer.data());
        // The result is passed out before the failure check, so a caller that gets no cells can
        // still learn why, for example DB_E_DELETEDROW. A success code goes on to the columns even
        // when some of them failed; those show up through their own status.
        if (hr)
            *hr = result;
        std::vector<std::string> cells;
        if (FAILED(result))
            return cells;
        DBBYTEOFFSET offset = 0;
        for (DBORDINAL i = 0; i < m_columnCount; ++i) {
            const bool bookmark = m_columns[i].iOrdinal == 0;
            const DBLENGTH room = bookmark ? 4 : kTextSlot;
            // Slots follow each other without padding, so a status can sit at an offset such as
            // 618 that is no multiple of 4. It is copied out rather than read through a cast
            // pointer.
            DBSTATUS status;
            std::memcpy(&status, buffer.data() + offset + room + 4, 4);
            if (status == DBSTATUS_S_ISNULL) {
                // A text value that spells NULL gives the same string, so test data has to avoid
                // that word where the difference matters.
                cells.push_back("NULL");
            } else if (status != DBSTATUS_S_OK && status != DBSTATUS_S_TRUNCATED) {
                cells.push_back("!" + std::to_string(status));
            } else if (bookmark) {
                std::uint32_t mark;
                std::memcpy(&mark, buffer.data() + offset, 4);
                cells.push_back(std::to_string(mark));
            } else {
                // Reads up to the terminator, which the provider has to write even when it cuts
                // the text.
                cells.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(buffer.data() + offset)));
            }
            offset += room + 8;
        }
        return cells;
    }

    // Every row from a restart, one handle at a time.
    std::vector<std::vector<std::string>> AllRows()
    {
        std::vector<std::vector<std::string>> rows;
        if (!m_rowset.Get())
            return rows;
        EXPECT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
        HRESULT hr = S_OK;
        for (HROW row = Next(0, &hr); row != 0; row = Next(0, &hr)) {
            rows.push_back(Cells(row));
            Release(row);
        }
        // Next returns 0 both at the end and on failure, so only this check tells a complete walk
        // from one that broke off.
        EXPECT_EQ(hr, DB_S_ENDOFROWSET);
        return rows;
    }

    // The row at position n reached as the grid reaches it from row `current`: forward with a skip,
    // backward through a restart.
    std::vector<std::string> RowAt(std::uint64_t n, std::int64_t& current)
    {
        // Positions count from 0, and current is the position last fetched, or -1 straight after a
        // restart. The caller must keep it in step with the rowset, because the skip is worked out
        // from it.
        HROW row;
        // The comparison is made on signed values. Compared as unsigned, the -1 after a restart
        // would become the largest number and the forward branch would not be taken. Asking for
        // the current row again takes the other branch, since the rowset has already moved past
        // it.
        if (static_cast<std::int64_t>(n) > current) {
            // From row 10 to row 15 the skip is 15 - 10 - 1 = 4, which passes rows 11 to 14. With
            // current at -1 the unsigned arithmetic wraps round to n itself, so row 15 is reached
            // with a skip of 15.
            row = Next(static_cast<DBROWOFFSET>(n - current - 1));
        } else {
            EXPECT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
            row = Next(static_cast<DBROWOFFSET>(n));
        }
        current = static_cast<std::int64_t>(n);
        if (row == 0) {
            ADD_FAILURE() << "no row at " << n;
            return {};
        }
        std::vector<std::string> cells = Cells(row);
        Release(row);
        return cells;
    }

    // Fetches and releases handles without asking for data. It therefore checks the number of rows
    // apart from their content, and lets the cost test measure counting alone.
    std::uint64_t CountHandles()
    {
        if (!m_rowset.Get())
            return 0;
        EXPECT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
        std::uint64_t count = 0;
        HRESULT hr;
        for (HROW row = Next(0, &hr); row != 0; row = Next(0, &hr)) {
            Release(row);
            ++count;
        }
        return count;
    }

    // Checks that the rowset gives exactly the expected rows in order, walked in full and reached at
    // scattered positions in any order.
    void ExpectRows(const std::vector<std::vector<std::string>>& expected)
    {
        const auto walked = AllRows();
        // The sizes must agree before the loop, because both vectors are indexed with the same i.
        // The ASSERT stops here if they differ.
        ASSERT_EQ(walked.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(walked[i], expected[i]) << "walking, row " << i;
        EXPECT_EQ(CountHandles(), expected.size());
        if (expected.empty())
            return;
        // The fixed seed makes the generator give the same numbers on every run, so a failing
        // position can be reached again.
        std::mt19937 random(42);
        std::uniform_int_distribution<std::size_t> pick(0, expected.size() - 1);
        // Starts with the jumps likeliest to go wrong. For 500 rows these are 499 straight from
        // the restart, back to 0, forward to 250, forward to 499 and back to 1. Position 1 is in
        // the list, so a non-empty expectation needs at least two rows.
        std::vector<std::size_t> positions = {expected.size() - 1, 0, expected.size() / 2, expected.size() - 1, 1};
        for (int i = 0; i < 150; ++i)
            positions.push_back(pick(random));
        // Must match the restart on the next line: -1 says that no row has been fetched yet.
        std::int64_t current = -1;
        ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
        for (std::size_t p : positions)
            ASSERT_EQ(RowAt(p, current), expected[p]) << "reaching row " << p;
    }

    // Members are destroyed in reverse order, so the accessor and rowset go before the connection,
    // and the connection before the folder that holds its file. Keep this order when adding
    // members.
    TempDir m_dir;
    std::string m_path;
    DatabasePtr m_db;
    ComPtr<IRowset> m_rowset;
    ComPtr<IAccessor> m_accessor;
    // Includes the bookmark when the rowset has one, so a table with nine columns usually gives 10
    // here.
    DBORDINAL m_columnCount = 0;
    std::vector<DBCOLUMNINFO> m_columns;
    std::vector<std::u16string> m_names;
    HACCESSOR m_textAccessor = 0;
    // Bytes that one GetData call through m_textAccessor may fill; Cells sizes its buffer from it.
    DBLENGTH m_rowSize = 0;
};

// Rows as the expected cells: the bookmark (position from 1), then the given cells.
std::vector<std::vector<std::string>> Numbered(const std::vector<std::vector<std::string>>& rows)
{
    // For example {{"a"}, {"b"}} becomes {{"1", "a"}, {"2", "b"}}, which is the shape Cells gives
    // for a rowset with a bookmark.
    std::vector<std::vector<std::string>> numbered;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> row = {std::to_string(i + 1)};
        row.insert(row.end(), rows[i].begin(), rows[i].end());
        numbered.push_back(row);
    }
    return numbered;
}

// Checks how declared SQL types turn into OLE DB types, sizes and flags. Sizes are in characters
// for text, such as 40 for NVARCHAR(40), and in bytes for the fixed numeric types. The flags are
// compared as a whole, so an extra bit fails as surely as a missing one. The id column is not
// nullable although it has no NOT NULL, because it is the rowid itself.
TEST_F(TableRowsetTest, ColumnInfoStartsWithTheBookmark)
{
    Create("CREATE TABLE t (id INTEGER PRIMARY KEY, name NVARCHAR(40) NOT NULL, amount FLOAT, "
           "quantity INT, picture BLOB, note NTEXT, code NCHAR(5), price NUMERIC(10,2), untyped);");
    OpenTable(u"t");
    ASSERT_EQ(m_columnCount, 10u);
    const DBCOLUMNINFO& bookmark = m_columns[0];
    EXPECT_EQ(bookmark.pwszName, nullptr);
    EXPECT_EQ(bookmark.iOrdinal, 0u);
    EXPECT_EQ(bookmark.wType, DBTYPE_UI4);
    EXPECT_EQ(bookmark.ulColumnSize, 4u);
    EXPECT_TRUE(bookmark.dwFlags & DBCOLUMNFLAGS_ISBOOKMARK);

    struct Expected {
        const char16_t* name;
        DBTYPE type;
        DBLENGTH size;
        DBCOLUMNFLAGS flags;
    };
    const DBCOLUMNFLAGS nullable = DBCOLUMNFLAGS_ISNULLABLE | DBCOLUMNFLAGS_MAYBENULL;
    const Expected expected[] = {
        {u"id", DBTYPE_I8, 8, DBCOLUMNFLAGS_ISFIXEDLENGTH},
        {u"name", DBTYPE_WSTR, 40, 0},
        {u"amount", DBTYPE_R8, 8, DBCOLUMNFLAGS_ISFIXEDLENGTH | nullable},
        {u"quantity", DBTYPE_I4, 4, DBCOLUMNFLAGS_ISFIXEDLENGTH | nullable},
        {u"picture", DBTYPE_BYTES, 2147483647, DBCOLUMNFLAGS_ISLONG | nullable},
        {u"note", DBTYPE_WSTR, 536870911, DBCOLUMNFLAGS_ISLONG | nullable},
        {u"code", DBTYPE_WSTR, 5, DBCOLUMNFLAGS_ISFIXEDLENGTH | nullable},
        {u"price", DBTYPE_NUMERIC, 19, DBCOLUMNFLAGS_ISFIXEDLENGTH | nullable},
        {u"untyped", DBTYPE_WSTR, 1024, nullable},
    };
    // The bookmark takes index 0, so declared column i is found at i + 1 in both m_columns and
    // m_names, and its ordinal is that same number.
    for (std::size_t i = 0; i < 9; ++i) {
        const DBCOLUMNINFO& c = m_columns[i + 1];
        SCOPED_TRACE(Utf16ToUtf8(expected[i].name));
        EXPECT_EQ(m_names[i + 1], expected[i].name);
        EXPECT_EQ(c.iOrdinal, i + 1);
        EXPECT_EQ(c.wType, expected[i].type);
        EXPECT_EQ(c.ulColumnSize, expected[i].size);
        EXPECT_EQ(c.dwFlags, expected[i].flags);
    }
    // Index 8 is price, the eighth declared column; 10 and 2 come from NUMERIC(10,2).
    EXPECT_EQ(m_columns[8].bPrecision, 10);
    EXPECT_EQ(m_columns[8].bScale, 2);
}

// SQLite refuses NULL in the key columns of a WITHOUT ROWID table even without NOT NULL. Ordinals
// follow the declaration, not the key: 1 is a and 2 is b although the key lists b first, and c at
// 3 lies outside the key.
TEST_F(TableRowsetTest, KeyColumnsOfWithoutRowidTablesAreNotNullable)
{
    Create("CREATE TABLE w (a TEXT, b INT, c, PRIMARY KEY (b, a)) WITHOUT ROWID;"
           "CREATE TABLE d (x INTEGER PRIMARY KEY DESC, y);");
    OpenTable(u"w");
    EXPECT_FALSE(m_columns[1].dwFlags & DBCOLUMNFLAGS_ISNULLABLE);
    EXPECT_FALSE(m_columns[2].dwFlags & DBCOLUMNFLAGS_ISNULLABLE);
    EXPECT_TRUE(m_columns[3].dwFlags & DBCOLUMNFLAGS_ISNULLABLE);
    OpenTable(u"d");
    // With DESC the column is an ordinary one beside a separate rowid, so it can hold NULL.
    EXPECT_TRUE(m_columns[1].dwFlags & DBCOLUMNFLAGS_ISNULLABLE) << "INTEGER PRIMARY KEY DESC is no rowid alias";
}

TEST_F(TableRowsetTest, ReadsRowsWithSkipsRestartsAndTheEnd)
{
    Create("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL);"
           "INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
           "SELECT i, 'name ' || i, CASE WHEN i % 7 = 0 THEN NULL ELSE i / 4.0 END FROM n;");
    OpenTable(u"t");
    std::vector<std::vector<std::string>> expected;
    // Spells out the text expected for i / 4.0 without formatting a double. For i = 5 it is "1"
    // and ".25"; for 8 it is "2" and ".0", since a whole REAL keeps its decimal; 7 gives NULL.
    for (int i = 1; i <= 500; ++i)
        expected.push_back({std::to_string(i), "name " + std::to_string(i),
                            i % 7 == 0 ? "NULL"
                                       : std::to_string(i / 4) +
                                    (i % 4 == 0       ? ".0"
                                         : i % 4 == 1 ? ".25"
                                         : i % 4 == 2 ? ".5"
                                                      : ".75")});
    ExpectRows(Numbered(expected));

    // Past the end: nothing, and the end stays the end until a restart.
    ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
    HRESULT hr;
    // Skipping 500 passes all the rows, ids 1 to 500, so nothing is left to fetch. Further down, a
    // skip of 499 lands on the last row, id 500.
    EXPECT_EQ(Next(500, &hr), 0u);
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
    EXPECT_EQ(Next(0, &hr), 0u);
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
    ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
    const HROW last = Next(499);
    ASSERT_NE(last, 0u);
    EXPECT_EQ(Cells(last)[1], "500");
    Release(last);
}

// The first rows of a pass are handed out after a look at no more than the first 64 rows, and the
// whole pass is counted only for a row beyond them: the end is where it is on either side of that.
TEST_F(TableRowsetTest, TheEndIsRightOnEitherSideOfTheFirstRowsReadUncounted)
{
    // One below, exactly at and one above the limit of 64, with the smallest tables and one of
    // more than twice the limit around them.
    const int sizes[] = {1, 2, 63, 64, 65, 130};
    std::string sql;
    for (int size : sizes)
        sql += "CREATE TABLE t" + std::to_string(size) + " (id INTEGER PRIMARY KEY);" + "INSERT INTO t" +
            std::to_string(size) + " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(size) + ") SELECT i FROM n;";
    Create(sql);
    for (int size : sizes) {
        OpenTable(u"t" + Utf8ToUtf16(std::to_string(size)));
        EXPECT_EQ(CountHandles(), static_cast<std::uint64_t>(size)) << size;
        // Straight to the last row, from a restart and from the first row, then past it.
        for (bool fromFirst : {false, true}) {
            ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
            if (fromFirst && size > 1)
                Release(Next(0));
            // After the first row has been fetched, the last one is size - 2 rows further on: for
            // 65 rows, skipping 63 passes positions 1 to 63 and lands on 64. From a restart the
            // skip is 64. A table of one row has nothing after its first, so it uses the restart
            // form both times.
            const HROW last = Next(fromFirst && size > 1 ? size - 2 : size - 1);
            ASSERT_NE(last, 0u) << size;
            EXPECT_EQ(Cells(last)[1], std::to_string(size)) << size;
            Release(last);
            HRESULT hr;
            EXPECT_EQ(Next(0, &hr), 0u) << size;
            EXPECT_EQ(hr, DB_S_ENDOFROWSET) << size;
        }
        ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
        HRESULT hr;
        EXPECT_EQ(Next(size, &hr), 0u) << size;
        EXPECT_EQ(hr, DB_S_ENDOFROWSET) << size;
    }
}

// The open itself must succeed with S_OK; that there are no rows shows only at the first fetch, as
// the end and not as an error.
TEST_F(TableRowsetTest, AnEmptyTableEndsAtOnce)
{
    Create("CREATE TABLE t (a INT);");
    OpenTable(u"t");
    HRESULT hr;
    EXPECT_EQ(Next(0, &hr), 0u);
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
    EXPECT_EQ(CountHandles(), 0u);
}

// Builds each kind of table from the same rows and expects them in the table's own order. The
// expected position of each row is worked out by the engine with row_number() over the order the
// table should have, and stored in the row.
struct OrderCase {
    OrderCase(const char* name, const char* sql, std::vector<std::string> collations = {},
              const char* encoding = "UTF-8")
        : name(name), sql(sql), collations(std::move(collations)), encoding(encoding)
    {
    }
    // Also becomes the suffix of the generated test name, so it must be unique within its suite
    // and hold only letters, digits and underscores. The pointer is kept as given, so pass a
    // literal.
    const char* name;
    const char* sql;                     // creates table t (with a column pos) from the rows of src(k, v)
    std::vector<std::string> collations; // the writer's own collations, which the engine lacks
    const char* encoding;                // the file's text encoding
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

class TableOrder : public TableRowsetTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TableOrder, GivesEveryRowOnceInOrderAtItsPosition)
{
    const OrderCase& c = GetParam();
    // 3000 rows: long skips, remembered keys and widening all come into play.
    Create("PRAGMA encoding = '" + std::string(c.encoding) +
               "';"
               "CREATE TABLE src (k, v);"
               "INSERT INTO src WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "SELECT i, 'value ' || i FROM n;" +
               c.sql,
           c.collations);
    OpenTable(u"t");
    // Which cell holds pos: its column's place after the bookmark.
    const std::size_t posColumn = ColumnNamed(u"pos");
    ASSERT_NE(posColumn, 0u);

    const auto rows = AllRows();
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i][0], std::to_string(i + 1)) << "bookmark of row " << i;
        ASSERT_EQ(rows[i][posColumn], std::to_string(i)) << "row " << i << " out of order";
    }
    EXPECT_EQ(CountHandles(), rows.size());
    ExpectRows(rows);
}

// Each pos is the row's expected place counted from 0. In the case with huge rowids, src gives 0
// to 2999, 'max' gets 3000 and 'min' gets -1; adding 1 to all makes 0 to 3001. Several cases lay a
// false trail: the index on pos DESC covers the table but runs backwards, and a text column named
// rowid falls from r3000 to r1 while the real rowid rises. The view's own ORDER BY k DESC must
// hold, so k = 3000 has pos 0.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableOrder,
    ::testing::Values(
        OrderCase{"dense_rowids", "CREATE TABLE t AS SELECT k, v, k - 1 AS pos FROM src;"},
        OrderCase{
            "rowid_gaps",
            "CREATE TABLE t (id INTEGER PRIMARY KEY, v, pos);"
            "INSERT INTO t SELECT k, v, NULL FROM src; DELETE FROM t WHERE id % 3 = 0 OR id BETWEEN 1000 AND 1500;"
            "UPDATE t SET pos = (SELECT count(*) FROM t AS u WHERE u.id < t.id);"},
        OrderCase{"sparse_negative_and_huge_rowids",
                  "CREATE TABLE t (v, pos);"
                  "INSERT INTO t (rowid, v, pos) SELECT (k - 1500) * 6700417 + (k % 5), v, "
                  "row_number() OVER (ORDER BY (k - 1500) * 6700417 + (k % 5)) - 1 FROM src;"
                  "INSERT INTO t (rowid, v, pos) VALUES (9223372036854775807, 'max', 3000),"
                  " (-9223372036854775807 - 1, 'min', -1); UPDATE t SET pos = pos + 1;"},
        OrderCase{"rowid_names_taken_by_columns",
                  "CREATE TABLE t (rowid TEXT, oid TEXT, _rowid_ TEXT, id INTEGER PRIMARY KEY, pos);"
                  "INSERT INTO t SELECT 'r' || (3001 - k), 'o', '_', k * 3, k - 1 FROM src;"},
        OrderCase{"rowid_names_taken_and_no_alias",
                  "CREATE TABLE t (rowid TEXT, oid TEXT, _rowid_ TEXT, pos);"
                  "INSERT INTO t SELECT 'r' || (3001 - k), 'o', '_', k - 1 FROM src;"},
        OrderCase{"covering_index_in_another_order",
                  "CREATE TABLE t (v, pos); CREATE INDEX t_backwards ON t (pos DESC, v);"
                  "INSERT INTO t SELECT v, k - 1 FROM src;"},
        OrderCase{"integer_primary_key_desc",
                  "CREATE TABLE t (x INTEGER PRIMARY KEY DESC, pos);"
                  "INSERT INTO t SELECT 3001 - k, NULL FROM src; UPDATE t SET pos = rowid - 1;"},
        OrderCase{"without_rowid_text_key",
                  "CREATE TABLE t (name TEXT PRIMARY KEY, v, pos) WITHOUT ROWID;"
                  "INSERT INTO t SELECT 'n' || k, v, row_number() OVER (ORDER BY 'n' || k) - 1 FROM src;"},
        OrderCase{
            "without_rowid_descending_nocase_composite_key",
            "CREATE TABLE t (a TEXT COLLATE NOCASE, b, pos, PRIMARY KEY (a DESC, b)) WITHOUT ROWID;"
            "INSERT INTO t SELECT CASE k % 3 WHEN 0 THEN 'Apple' WHEN 1 THEN 'banana' ELSE 'CHERRY' END || (k % 40),"
            " CASE WHEN k % 2 THEN k ELSE 'b' || k END, row_number() OVER (ORDER BY"
            " (CASE k % 3 WHEN 0 THEN 'Apple' WHEN 1 THEN 'banana' ELSE 'CHERRY' END || (k % 40)) COLLATE NOCASE DESC,"
            " CASE WHEN k % 2 THEN k ELSE 'b' || k END) - 1 FROM src;"},
        OrderCase{"without_rowid_mixed_type_key",
                  "CREATE TABLE t (k PRIMARY KEY, pos) WITHOUT ROWID;"
                  "INSERT INTO t SELECT CASE k % 4 WHEN 0 THEN k WHEN 1 THEN k + 0.5 WHEN 2 THEN 't' || k"
                  " ELSE CAST('b' || k AS BLOB) END, NULL FROM src;"
                  "CREATE TABLE o AS SELECT k, row_number() OVER (ORDER BY k) - 1 AS p FROM t;"
                  "UPDATE t SET pos = (SELECT p FROM o WHERE o.k = t.k); DROP TABLE o;"},
        OrderCase{"virtual_table",
                  "CREATE VIRTUAL TABLE t USING fts5(v, pos UNINDEXED);"
                  "INSERT INTO t SELECT v, k - 1 FROM src;"},
        OrderCase{"view_with_its_own_order",
                  "CREATE TABLE base (k, v); INSERT INTO base SELECT k, v FROM src;"
                  "CREATE VIEW t AS SELECT v, 3000 - k AS pos FROM base ORDER BY k DESC;"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// Files written by programs with collations of their own (Android's LOCALIZED and UNICODE): every
// row shows, in the order the command line shows them (rowid order; it refuses a WITHOUT ROWID table
// whose key needs such a collation, which shows in the order its rows are stored).
INSTANTIATE_TEST_SUITE_P(
    UnknownCollations, TableOrder,
    ::testing::Values(
        // The count would come from the index, the narrowest b-tree of the table.
        OrderCase{"index",
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, v, pad, name TEXT, pos);"
                  "CREATE INDEX t_name ON t (name COLLATE LOCALIZED);"
                  "INSERT INTO t SELECT k, v, 'padding that makes the table wider than its index', 'n' || (k % 97),"
                  " k - 1 FROM src;",
                  {"LOCALIZED"}},
        OrderCase{"column_and_its_index",
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, v, name TEXT COLLATE UNICODE, pos);"
                  "CREATE INDEX t_name ON t (name);"
                  "INSERT INTO t SELECT k * 2, v, 'n' || (k % 97), k - 1 FROM src;",
                  {"UNICODE"}},
        OrderCase{"key_of_a_rowid_table",
                  "CREATE TABLE t (id INTEGER, name TEXT COLLATE LOCALIZED PRIMARY KEY, pos);"
                  "INSERT INTO t SELECT k, 'n' || k, k - 1 FROM src;",
                  {"LOCALIZED"}},
        OrderCase{"without_rowid_key",
                  "CREATE TABLE t (name TEXT COLLATE LOCALIZED PRIMARY KEY, v, pos) WITHOUT ROWID;"
                  "INSERT INTO t SELECT 'n' || k, v, row_number() OVER (ORDER BY 'n' || k COLLATE LOCALIZED) - 1"
                  " FROM src;",
                  {"LOCALIZED"}},
        OrderCase{"without_rowid_composite_key",
                  "CREATE TABLE t (a TEXT COLLATE UNICODE, b INT, pos, PRIMARY KEY (b DESC, a)) WITHOUT ROWID;"
                  "INSERT INTO t SELECT 'a' || k, k % 7, row_number() OVER (ORDER BY k % 7 DESC,"
                  " 'a' || k COLLATE UNICODE) - 1 FROM src;",
                  {"UNICODE"}},
        OrderCase{"without_rowid_index",
                  "CREATE TABLE t (k INTEGER PRIMARY KEY, name TEXT, pos) WITHOUT ROWID;"
                  "CREATE INDEX t_name ON t (name COLLATE LOCALIZED);"
                  "INSERT INTO t SELECT k, 'n' || (k % 97), k - 1 FROM src;",
                  {"LOCALIZED"}},
        // The engine's own collations stay its own, in a file whose text it keeps in UTF-16 too.
        OrderCase{"utf16_nocase_key_beside_one",
                  "CREATE TABLE t (name TEXT COLLATE NOCASE PRIMARY KEY, other TEXT COLLATE LOCALIZED, pos)"
                  " WITHOUT ROWID;"
                  "CREATE INDEX t_other ON t (other);"
                  "INSERT INTO t SELECT CASE k % 2 WHEN 0 THEN 'N' ELSE 'n' END || k, 'o' || k,"
                  " row_number() OVER (ORDER BY CASE k % 2 WHEN 0 THEN 'N' ELSE 'n' END || k COLLATE NOCASE) - 1"
                  " FROM src;",
                  {"LOCALIZED"},
                  "UTF-16le"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// An order or a lookup that only the missing collation knows is never guessed: the rows fail to read.
TEST_F(TableRowsetTest, WhatOnlyAMissingCollationCanOrderFailsToRead)
{
    Create("CREATE TABLE base (name TEXT, pos);"
           "INSERT INTO base VALUES ('b', 1), ('a', 0), ('c', 2);"
           "CREATE VIEW t AS SELECT name, pos FROM base ORDER BY name COLLATE LOCALIZED;",
           {"LOCALIZED"});
    OpenDatabase();
    TablePageProperties properties;
    const HRESULT opened = Open(u"t", 1, &properties.set);
    // The refusal may come from the open or from the first fetch, and both are accepted. What must
    // not happen is that a row comes back in some other order.
    if (SUCCEEDED(opened)) {
        HRESULT hr = S_OK;
        EXPECT_EQ(Next(0, &hr), 0u);
        // Failure codes are negative. DB_S_ENDOFROWSET is positive and would pass the three rows
        // off as an empty table, so it does not satisfy this.
        EXPECT_LT(hr, 0);
    }
}

// A closed WAL file that another program has changed is read through a new connection, which makes
// its own stand-ins for the collations the engine lacks: the table still opens and shows every row.
TEST_F(TableRowsetTest, AConnectionMadeAgainAfterAChangeStandsInForMissingCollationsToo)
{
    // The count comes from the index, the narrower b-tree, which needs the collation to be read.
    Create("PRAGMA journal_mode=WAL;"
           "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT COLLATE LOCALIZED, pad);"
           "CREATE INDEX t_name ON t (name);"
           "INSERT INTO t VALUES (1, 'b', printf('%.*c', 3000, 'p')), (2, 'a', printf('%.*c', 3000, 'q'));"
           "CREATE TABLE other (a);",
           {"LOCALIZED"});
    // SQLite removes the -wal file when the last connection closes cleanly, so its absence shows
    // that the database really is closed.
    ASSERT_FALSE(std::filesystem::exists(m_path + "-wal"));
    // The rows are expected in id order, which puts name 'b' before 'a'. The pads hold 3000
    // characters in the file and arrive cut to kTextChars.
    const std::vector<std::vector<std::string>> rows = {{"1", "1", "b", std::string(kTextChars, 'p')},
                                                        {"2", "2", "a", std::string(kTextChars, 'q')}};
    OpenTable(u"t");
    EXPECT_EQ(AllRows(), rows);
    // Only the rowset is closed. m_db stays, so the second OpenTable goes through the same
    // Database object after the file has changed.
    CloseRowset();
    // Another program, lacking the collation too, writes where it needs none and closes the file.
    ExecSql(m_path, "INSERT INTO other VALUES (1);");
    ASSERT_FALSE(std::filesystem::exists(m_path + "-wal"));
    OpenTable(u"t");
    EXPECT_EQ(AllRows(), rows);
}

// The rowid alias is the rowid itself, so it is not read twice: its cells must still be its own,
// and the columns around it must keep theirs.
TEST_F(TableRowsetTest, TheRowidAliasShowsItsValueWhereverItStands)
{
    // The tables hold the same three ids, inserted as 40, -7, 3 and expected as -7, 3, 40. What
    // differs is where the alias stands: first, in the middle, after a BLOB, and beside columns
    // that have taken the names rowid, oid and _rowid_.
    struct AliasCase {
        const char16_t* table;
        std::vector<std::vector<std::string>> rows;
    };
    Create("CREATE TABLE first (id INTEGER PRIMARY KEY, s TEXT, r REAL);"
           "INSERT INTO first VALUES (40, 'c', 2.0), (-7, 'a', 1.5), (3, NULL, NULL);"
           "CREATE TABLE middle (s TEXT, id INTEGER PRIMARY KEY, r REAL);"
           "INSERT INTO middle VALUES ('c', 40, 2.0), ('a', -7, 1.5), (NULL, 3, NULL);"
           "CREATE TABLE afterLong (s TEXT, b BLOB, r REAL, id INTEGER PRIMARY KEY);"
           "INSERT INTO afterLong VALUES ('c', x'71', 2.0, 40), ('a', NULL, 1.5, -7), (NULL, x'72', NULL, 3);"
           "CREATE TABLE namesTaken (rowid TEXT, s TEXT, id INTEGER PRIMARY KEY, oid TEXT, _rowid_ REAL);"
           "INSERT INTO namesTaken VALUES ('x', 'c', 40, 'o', 2.0), ('y', 'a', -7, 'p', 1.5),"
           " (NULL, NULL, 3, NULL, NULL);");
    // The one-byte blobs x'71' and x'72' are bound as text like the other columns and show as "q"
    // and "r".
    const std::vector<AliasCase> cases = {
        {u"first", {{"-7", "a", "1.5"}, {"3", "NULL", "NULL"}, {"40", "c", "2.0"}}},
        {u"middle", {{"a", "-7", "1.5"}, {"NULL", "3", "NULL"}, {"c", "40", "2.0"}}},
        {u"afterLong", {{"a", "NULL", "1.5", "-7"}, {"NULL", "r", "NULL", "3"}, {"c", "q", "2.0", "40"}}},
        {u"namesTaken",
         {{"y", "a", "-7", "p", "1.5"}, {"NULL", "NULL", "3", "NULL", "NULL"}, {"x", "c", "40", "o", "2.0"}}},
    };
    for (const AliasCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.table));
        OpenTable(c.table);
        ExpectRows(Numbered(c.rows));
    }
}

// An empty name is answered like a name that no table has, and Open also checks that no interface
// pointer comes back.
TEST_F(TableRowsetTest, NoTableIsNoTable)
{
    Create("CREATE TABLE t (a);");
    OpenDatabase();
    TablePageProperties properties;
    EXPECT_EQ(Open(u"missing", 1, &properties.set), DB_E_NOTABLE);
    EXPECT_EQ(Open(u"", 1, &properties.set), DB_E_NOTABLE);
}

TEST_F(TableRowsetTest, OpensWithTheInterfaceAskedFor)
{
    Create("CREATE TABLE t (a); INSERT INTO t VALUES (1);");
    OpenDatabase();
    IUnknown* unknown = nullptr;
    ASSERT_EQ(OpenTableRowset(m_db, u"t", 0, nullptr, IID_IColumnsInfo, &unknown), S_OK);
    auto* info = static_cast<IColumnsInfo*>(static_cast<void*>(unknown));
    {
        OwnedColumnInfo columns;
        EXPECT_EQ(info->GetColumnInfo(&columns.count, &columns.columns, &columns.names), S_OK);
        EXPECT_EQ(columns.count, 2u);
    }
    info->Release();
    unknown = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(OpenTableRowset(m_db, u"t", 0, nullptr, IID_IDBInitialize, &unknown), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
}

TEST_F(TableRowsetTest, TheSchemaTableCanBeRead)
{
    Create("CREATE TABLE t (a); CREATE INDEX t_a ON t (a);");
    OpenTable(u"sqlite_master");
    const auto rows = AllRows();
    ASSERT_EQ(rows.size(), 2u);
    // Cell 0 is the bookmark and cell 1 the schema table's type column, so cell 2 is the name. The
    // rows come in the order the objects were created.
    EXPECT_EQ(rows[0][2], "t");
    EXPECT_EQ(rows[1][2], "t_a");
}

TEST_F(TableRowsetTest, PropertiesAreCheckedAndTheirStatusWritten)
{
    Create("CREATE TABLE t (a); INSERT INTO t VALUES (1);");
    OpenDatabase();
    DBPROP props[3];
    std::memset(props, 0, sizeof props);
    DBPROPSET set{props, 3, DBPROPSET_ROWSET};
    // Sets one entry afresh, including the 99 that shows whether the provider wrote a status. The
    // value is stored as a boolean whatever vt says, so passing VT_I4 makes a property of the
    // wrong type.
    auto prop = [&](int i, DBPROPID id, DBPROPOPTIONS options, VARTYPE vt) {
        props[i].dwPropertyID = id;
        props[i].dwOptions = options;
        props[i].dwStatus = 99;
        props[i].vValue.vt = vt;
        props[i].vValue.boolVal = VARIANT_TRUE;
    };
    // An unknown property that is required fails the open.
    prop(0, DBPROP_BOOKMARKS, DBPROPOPTIONS_REQUIRED, VT_BOOL);
    prop(1, 0x7777, DBPROPOPTIONS_REQUIRED, VT_BOOL);
    prop(2, DBPROP_QUICKRESTART, DBPROPOPTIONS_REQUIRED, VT_I4);
    // Each property gets its own status even though the open as a whole fails: the good one still
    // reads OK beside the unsupported one and the one with a bad value.
    EXPECT_EQ(Open(u"t", 1, &set), DB_E_ERRORSOCCURRED);
    EXPECT_EQ(props[0].dwStatus, static_cast<DBPROPSTATUS>(DBPROPSTATUS_OK));
    EXPECT_EQ(props[1].dwStatus, static_cast<DBPROPSTATUS>(DBPROPSTATUS_NOTSUPPORTED));
    EXPECT_EQ(props[2].dwStatus, static_cast<DBPROPSTATUS>(DBPROPSTATUS_BADVALUE));

    // The same as optional ones open the rowset with a warning.
    prop(1, 0x7777, DBPROPOPTIONS_OPTIONAL, VT_BOOL);
    prop(2, DBPROP_QUICKRESTART, DBPROPOPTIONS_OPTIONAL, VT_I4);
    // This is a success code, so Open goes on to build the accessor and the rows can be read
    // below.
    EXPECT_EQ(Open(u"t", 1, &set), DB_S_ERRORSOCCURRED);
    EXPECT_EQ(props[1].dwStatus, static_cast<DBPROPSTATUS>(DBPROPSTATUS_NOTSUPPORTED));
    EXPECT_EQ(AllRows().size(), 1u);

    // A property of another set is not ours.
    DBPROPSET other{props, 1, DBPROPSET_DBINIT};
    // The id is the one accepted as DBPROP_BOOKMARKS a moment ago. Under another property set it
    // means something else, so it must be refused.
    EXPECT_EQ(Open(u"t", 1, &other), DB_E_ERRORSOCCURRED);
    EXPECT_EQ(props[0].dwStatus, static_cast<DBPROPSTATUS>(DBPROPSTATUS_NOTSUPPORTED));

    // Without properties the rowset still has its bookmark; asked for none, it has none.
    EXPECT_EQ(Open(u"t", 0, nullptr), S_OK);
    EXPECT_EQ(m_columns[0].iOrdinal, 0u);
    props[0].vValue.boolVal = VARIANT_FALSE;
    DBPROPSET noBookmarks{props, 1, DBPROPSET_ROWSET};
    EXPECT_EQ(Open(u"t", 1, &noBookmarks), S_OK);
    // Without the bookmark, column a moves to index 0 but keeps ordinal 1. The single cell "1"
    // below is therefore its value and not a row number.
    ASSERT_EQ(m_columnCount, 1u);
    EXPECT_EQ(m_columns[0].iOrdinal, 1u);
    EXPECT_EQ(AllRows(), (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_F(TableRowsetTest, HostileNamesAreOnlyEverNames)
{
    const std::string longName(140, 'L');
    const std::string tableName = "t\"; DROP TABLE victim; --[x] /* ' */";
    const std::string columnName = "c\"); DELETE FROM victim; -- ]";
    // Makes an SQL identifier by doubling the quotes inside it, so a"b becomes "a""b". The test's
    // own script needs this to create the names as written.
    auto quote = [](const std::string& s) {
        std::string q = "\"";
        for (char c : s)
            q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    Create("CREATE TABLE victim (a); INSERT INTO victim VALUES (1);"
           "CREATE TABLE " +
           quote(tableName) + " (" + quote(columnName) + " TEXT, " + quote(longName) +
           " INT, [rowid] TEXT, \"sp ace\" BLOB);"
           "INSERT INTO " +
           quote(tableName) +
           " VALUES ('x', 1, 'r', x'00'), ('y', 2, 'r', NULL);"
           "CREATE TABLE " +
           quote(longName) + " (\"" + longName +
           "\" TEXT PRIMARY KEY) WITHOUT ROWID;"
           "INSERT INTO " +
           quote(longName) + " VALUES ('b'), ('a');");
    // Taken once Create has written the file and before anything is opened, so it covers the whole
    // life of the connection.
    const auto before = SnapshotFolder(m_dir.path());
    OpenTable(Utf8ToUtf16(tableName));
    // The bookmark and the four declared columns; one of them is called rowid and must not be
    // confused with the real one.
    ASSERT_EQ(m_columnCount, 5u);
    EXPECT_EQ(m_names[1], Utf8ToUtf16(columnName));
    EXPECT_EQ(m_names[2], Utf8ToUtf16(longName));
    const auto rows = AllRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "x");
    EXPECT_EQ(rows[1][2], "2");
    EXPECT_EQ(rows[1][4], "NULL");
    OpenTable(Utf8ToUtf16(longName));
    EXPECT_EQ(AllRows(), (std::vector<std::vector<std::string>>{{"1", "a"}, {"2", "b"}}));
    OpenTable(u"victim");
    EXPECT_EQ(AllRows(), (std::vector<std::vector<std::string>>{{"1", "1"}}));
    CloseRowset();
    // The connection is closed before the comparison, so whatever closing it might write or leave
    // in the folder counts too.
    m_db.reset();
    EXPECT_EQ(SnapshotFolder(m_dir.path()), before);
}

// A table or column whose name's bytes are not UTF-8 shows its own rows and values, not those of its
// U+FFFD twin, and its columns are named with the bytes kept; a name no stored name reads as opens
// nothing.
TEST_F(TableRowsetTest, NamesThatAreNotUtf8ReachTheirOwnTableAndColumns)
{
    Create(NameBytesSchema());
    // Starts with the bookmark's empty name, and everyRow with its number 1, so both line up with
    // m_names and Cells for the table "every".
    std::vector<std::u16string> everyColumns = {u""};
    std::vector<std::string> everyRow = {"1"};
    for (std::size_t i = 0; i < NameBytesCases().size(); ++i) {
        const NameBytesCase& c = NameBytesCases()[i];
        SCOPED_TRACE(c.what);
        OpenTable(c.shown);
        ASSERT_EQ(m_columnCount, 3u);
        EXPECT_EQ(m_names[1], c.shown);
        // The second and third cells depend on i, so a table mistaken for another shows up in the
        // values and not just in the name.
        EXPECT_EQ(AllRows(),
                  (std::vector<std::vector<std::string>>{{"1", "row " + std::to_string(i), std::to_string(i)}}));
        everyColumns.push_back(c.shown);
        everyRow.push_back(std::to_string(i));
    }
    OpenTable(u"every");
    EXPECT_EQ(m_names, everyColumns);
    EXPECT_EQ(AllRows(), std::vector<std::vector<std::string>>{everyRow});
    for (const std::u16string& name : NamesOfNothing()) {
        TablePageProperties properties;
        EXPECT_EQ(Open(name, 1, &properties.set), DB_E_NOTABLE);
    }
}

TEST_F(TableRowsetTest, ReadingLeavesEveryFileAsItWas)
{
    // (Write-ahead-log databases are the connection's business: it refuses those it cannot read unchanged.)
    Create("CREATE TABLE t (a, b BLOB); INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
           "SELECT i + 1 FROM n WHERE i < 1000) SELECT i, randomblob(300) FROM n;"
           "CREATE TABLE w (k PRIMARY KEY, v) WITHOUT ROWID; INSERT INTO w SELECT a, b FROM t;"
           "CREATE VIEW v AS SELECT * FROM t WHERE a % 2;");
    const auto before = SnapshotFolder(m_dir.path());
    for (const char16_t* table : {u"t", u"w", u"v"}) {
        OpenTable(table);
        // The rowset's own walk serves as the expectation, because the random blobs cannot be
        // known beforehand. The aim here is to go through walking, skipping and restarting before
        // the files are compared.
        ExpectRows(AllRows());
    }
    CloseRowset();
    m_db.reset();
    EXPECT_EQ(SnapshotFolder(m_dir.path()), before);
}

TEST_F(TableRowsetTest, AWriterIsNeverBlockedBetweenCalls)
{
    Create("CREATE TABLE t (id INTEGER PRIMARY KEY, v); INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
           "SELECT i + 1 FROM n WHERE i < 300) SELECT i, 'v' || i FROM n;");
    OpenTable(u"t");
    // Skips positions 0 to 9 and holds position 10, which is id 11. The handle stays out while the
    // other program writes.
    HROW row = Next(10);
    ASSERT_NE(row, 0u);
    EXPECT_EQ(Cells(row)[1], "11");
    // Another program writes while the rowset is open and a row is held: no lock is left to stop it.
    ExecSql(m_path, "UPDATE t SET v = 'changed' WHERE id = 200; INSERT INTO t VALUES (301, 'new');");
    Release(row);
    // From position 10, a skip of 188 leads to 10 + 188 + 1 = 199.
    row = Next(188); // row 199 holds id 200
    ASSERT_NE(row, 0u);
    EXPECT_EQ(Cells(row)[2], "changed");
    Release(row);
    // Of the 300 rows and the one added, the 100 with ids up to 100 go, which leaves 201.
    ExecSql(m_path, "DELETE FROM t WHERE id <= 100;");
    EXPECT_EQ(CountHandles(), 201u) << "a restart counts the rows as they are now";
}

// The data version of the row read last, as IRowsetInfo gives it; 0 when it could not be read.
ULONGLONG DataVersion(IRowset* rowset)
{
    ComPtr<IRowsetInfo> info;
    if (FAILED(rowset->QueryInterface(IID_IRowsetInfo, info.OutVoid())))
        return 0;
    DBPROPID id = DBPROP_PROVIDER_DATAVERSION;
    DBPROPIDSET ids = {&id, 1, DBPROPSET_PROVIDERROWSET};
    ULONG count = 0;
    DBPROPSET* sets = nullptr;
    const HRESULT hr = info->GetProperties(1, &ids, &count, &sets);
    ULONGLONG version = 0;
    if (hr == S_OK && count == 1 && sets[0].cProperties == 1 && sets[0].rgProperties[0].vValue.vt == VT_UI8)
        version = sets[0].rgProperties[0].vValue.ullVal;
    FreePropertySets(count, sets);
    return version;
}

// A row's data version says which state of the file it was read from: it stays while nobody writes,
// and rows read after another program wrote have a later one.
TEST_F(TableRowsetTest, ARowsDataVersionChangesWhenTheFileDoes)
{
    Create("CREATE TABLE t (id INTEGER PRIMARY KEY, v); INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
           "SELECT i + 1 FROM n WHERE i < 300) SELECT i, 'v' || i FROM n;");
    OpenTable(u"t");
    HROW row = Next(0);
    ASSERT_NE(row, 0u);
    EXPECT_EQ(Cells(row)[2], "v1");
    Release(row);
    const ULONGLONG first = DataVersion(m_rowset.Get());
    EXPECT_NE(first, 0u);
    row = Next(150);
    ASSERT_NE(row, 0u);
    EXPECT_EQ(Cells(row)[2], "v152");
    Release(row);
    EXPECT_EQ(DataVersion(m_rowset.Get()), first) << "nobody wrote";

    ExecSql(m_path, "UPDATE t SET v = 'changed' WHERE id = 2;");
    ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
    row = Next(1);
    ASSERT_NE(row, 0u);
    EXPECT_EQ(Cells(row)[2], "changed");
    Release(row);
    EXPECT_GT(DataVersion(m_rowset.Get()), first);
}

// IRowsetInfo gives the rowset's one property of its own when asked for everything, and says which
// properties asked for it does not have.
TEST_F(TableRowsetTest, RowsetInfoGivesTheDataVersionAndNothingElse)
{
    Create("CREATE TABLE t (id INTEGER PRIMARY KEY); INSERT INTO t VALUES (1);");
    OpenTable(u"t");
    ComPtr<IRowsetInfo> info;
    ASSERT_EQ(m_rowset->QueryInterface(IID_IRowsetInfo, info.OutVoid()), S_OK);
    struct Case {
        const char* name;
        ULONG idSets;
        GUID set;
        std::vector<DBPROPID> ids;
        HRESULT result;
        std::vector<DBPROPSTATUS> statuses;
    };
    const Case cases[] = {
        {"everything", 0, GUID{}, {}, S_OK, {DBPROPSTATUS_OK}},
        {"the data version", 1, DBPROPSET_PROVIDERROWSET, {DBPROP_PROVIDER_DATAVERSION}, S_OK, {DBPROPSTATUS_OK}},
        {"it and another", 1, DBPROPSET_PROVIDERROWSET, {DBPROP_PROVIDER_DATAVERSION, 0x76}, DB_S_ERRORSOCCURRED,
         {DBPROPSTATUS_OK, DBPROPSTATUS_NOTSUPPORTED}},
        {"a standard property", 1, DBPROPSET_ROWSET, {DBPROP_BOOKMARKS}, DB_E_ERRORSOCCURRED,
         {DBPROPSTATUS_NOTSUPPORTED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DBPROPID> ids = c.ids;
        DBPROPIDSET idSet = {ids.data(), static_cast<ULONG>(ids.size()), c.set};
        ULONG count = 99;
        DBPROPSET* sets = nullptr;
        EXPECT_EQ(info->GetProperties(c.idSets, c.idSets ? &idSet : nullptr, &count, &sets), c.result);
        ASSERT_EQ(count, 1u);
        ASSERT_EQ(sets[0].cProperties, c.statuses.size());
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            EXPECT_EQ(sets[0].rgProperties[i].dwStatus, c.statuses[i]) << i;
            EXPECT_EQ(sets[0].rgProperties[i].vValue.vt, c.statuses[i] == DBPROPSTATUS_OK ? VT_UI8 : VT_EMPTY) << i;
        }
        FreePropertySets(count, sets);
    }
    ULONG count = 0;
    DBPROPSET* sets = nullptr;
    EXPECT_EQ(info->GetProperties(0, nullptr, nullptr, &sets), E_INVALIDARG);
    EXPECT_EQ(info->GetProperties(1, nullptr, &count, &sets), E_INVALIDARG);
}

TEST_F(TableRowsetTest, RowsDeletedByAnotherProgramAreGoneNotReplaced)
{
    Create("CREATE TABLE t (id INTEGER PRIMARY KEY, v); INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
           "SELECT i + 1 FROM n WHERE i < 200) SELECT i, 'v' || i FROM n;");
    OpenTable(u"t");
    // Handles for rows 150 and 199, counted before the rows go.
    HROW rows[2];
    // Position 150 is id 151. The next fetch skips 48 more and reaches 150 + 48 + 1 = 199, which
    // is id 200.
    rows[0] = Next(150);
    rows[1] = Next(48);
    ASSERT_NE(rows[0], 0u);
    ASSERT_NE(rows[1], 0u);
    // The limit lies between the two handles: id 151 stays and id 200 goes.
    ExecSql(m_path, "DELETE FROM t WHERE id > 160;");
    HRESULT hr;
    EXPECT_TRUE(Cells(rows[1], &hr).empty());
    EXPECT_EQ(hr, DB_E_DELETEDROW) << "the last row is gone";
    const auto cells = Cells(rows[0], &hr);
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1], "151") << "row 150 is still there";
    EXPECT_EQ(cells[2], "v151");
    // Both handles must be released, the one whose row is gone included, and that must still
    // succeed.
    EXPECT_EQ(m_rowset->ReleaseRows(2, rows, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(TableRowsetTest, LongColumnsStreamAndReportTheirStatusAlone)
{
    Create("CREATE TABLE t (id INTEGER PRIMARY KEY, picture BLOB, note NTEXT);"
           "INSERT INTO t VALUES (1, x'000102', 'h' || char(233)), (2, NULL, NULL),"
           " (3, zeroblob(300000), replace(hex(zeroblob(100000)), '0', 'n'));");
    OpenTable(u"t");
    DBOBJECT object{STGM_READ, IID_ISequentialStream};
    // The grid's main accessor binds only the status of a long column.
    DBBINDING statusOnly[2] = {Binding(2, DBTYPE_IUNKNOWN, 8, 0, 0, 12, DBPART_STATUS),
                               Binding(3, DBTYPE_IUNKNOWN, 8, 16, 0, 28, DBPART_STATUS)};
    // Both bindings share the one object, which asks for the value as an ISequentialStream opened
    // for reading.
    statusOnly[0].pObject = &object;
    statusOnly[1].pObject = &object;
    HACCESSOR main = 0;
    ASSERT_EQ(m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, 2, statusOnly, 32, &main, nullptr), S_OK);
    // Each column has a 16-byte slot: the stream pointer in the first 8, the length at 8 and the
    // status at 12. The second slot repeats this from 16, which makes 32 bytes. The accessor for
    // the status alone uses the same places, so both can fill one buffer.
    DBBINDING streams[2] = {Binding(2, DBTYPE_IUNKNOWN, 8, 0, 8, 12), Binding(3, DBTYPE_IUNKNOWN, 8, 16, 24, 28)};
    streams[0].pObject = &object;
    streams[1].pObject = &object;
    HACCESSOR streaming = 0;
    ASSERT_EQ(m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, 2, streams, 32, &streaming, nullptr), S_OK);

    auto readAll = [](ISequentialStream* stream) {
        std::string bytes;
        char chunk[4096];
        ULONG read = 0;
        // A last, shorter piece may come with a result other than S_OK, so bytes that were read
        // are kept whatever the result is. The loop ends when a call neither returns S_OK nor
        // gives bytes. The lambda also releases the stream, so the caller must not use it again.
        while (stream->Read(chunk, sizeof chunk, &read) == S_OK || read > 0)
            bytes.append(chunk, read);
        stream->Release();
        return bytes;
    };
    const DBSTATUS expectedStatus[3] = {DBSTATUS_S_OK, DBSTATUS_S_ISNULL, DBSTATUS_S_OK};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const HROW row = Next(0);
        ASSERT_NE(row, 0u);
        BYTE buffer[32];
        // A known filler, so the check of buffer[0] below can tell that the value's place was not
        // written.
        std::memset(buffer, 0x5A, sizeof buffer);
        ASSERT_EQ(m_rowset->GetData(row, main, buffer), S_OK);
        DBSTATUS status[2];
        std::memcpy(&status[0], buffer + 12, 4);
        std::memcpy(&status[1], buffer + 28, 4);
        EXPECT_EQ(status[0], expectedStatus[i]);
        EXPECT_EQ(status[1], expectedStatus[i]);
        EXPECT_EQ(buffer[0], 0x5A) << "no stream was made";

        // Clears the filler, so a column that gets no stream reads back as a null pointer and not
        // as 0x5A bytes.
        std::memset(buffer, 0, sizeof buffer);
        ASSERT_EQ(m_rowset->GetData(row, streaming, buffer), S_OK);
        ISequentialStream* picture = nullptr;
        ISequentialStream* note = nullptr;
        std::memcpy(&picture, buffer, sizeof picture);
        std::memcpy(&note, buffer + 16, sizeof note);
        if (i == 1) {
            EXPECT_EQ(picture, nullptr);
            EXPECT_EQ(note, nullptr);
        } else {
            ASSERT_NE(picture, nullptr);
            ASSERT_NE(note, nullptr);
            const std::string pictureBytes = readAll(picture);
            const std::string noteBytes = readAll(note);
            if (i == 0) {
                // The length is given because the bytes contain zeros, which would end a plain
                // literal early.
                EXPECT_EQ(pictureBytes, std::string("\x00\x01\x02", 3));
                EXPECT_EQ(noteBytes, std::string("h\0\xE9\0", 4)) << "NTEXT streams as UTF-16";
            } else {
                EXPECT_EQ(pictureBytes, std::string(300000, '\0'));
                // hex of 100000 zero bytes is 200000 characters, each two bytes in UTF-16.
                EXPECT_EQ(noteBytes.size(), 400000u);
            }
            ULONG length;
            std::memcpy(&length, buffer + 8, 4);
            // The length beside the picture's stream is the full size of the value in bytes: 3 for
            // the first row and 300000 for the third.
            EXPECT_EQ(length, pictureBytes.size());
        }
        Release(row);
    }
}

TEST_F(TableRowsetTest, LongValuesArriveWholeOrCutWithTheirFullLength)
{
    // A text far longer than its column's size is left in the file by the batch and read when asked for.
    Create("CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT, data BLOB);"
           "INSERT INTO t VALUES (1, replace(hex(zeroblob(150000)), '0', 'b'), x'DEADBEEF'), (2, 'short', NULL);");
    OpenTable(u"t");
    // body: 11 characters at 0, length 24, status 28; data: 4 bytes at 32, length 36, status 40.
    const DBBINDING bindings[2] = {Binding(2, DBTYPE_WSTR, 22, 0, 24, 28), Binding(3, DBTYPE_BYTES, 4, 32, 36, 40)};
    HACCESSOR h = 0;
    ASSERT_EQ(m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, 2, bindings, 44, &h, nullptr), S_OK);
    auto word = [](const BYTE* at) {
        std::uint32_t w;
        std::memcpy(&w, at, 4);
        return w;
    };
    BYTE buffer[44] = {};
    HROW row = Next(0);
    ASSERT_EQ(m_rowset->GetData(row, h, buffer), S_OK);
    EXPECT_EQ(word(buffer + 28), static_cast<DBSTATUS>(DBSTATUS_S_TRUNCATED));
    // The length is that of the whole value, not of the part that fitted: 150000 zero bytes make
    // 300000 hex digits, or 600000 bytes in UTF-16, terminator not counted.
    EXPECT_EQ(word(buffer + 24), 600000u);
    // The 22 bytes hold 11 characters, one of them the terminator, so 10 letters are left.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"bbbbbbbbbb");
    EXPECT_EQ(word(buffer + 40), static_cast<DBSTATUS>(DBSTATUS_S_OK));
    EXPECT_EQ(word(buffer + 36), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 32), 4), "\xDE\xAD\xBE\xEF");
    Release(row);
    row = Next(0);
    ASSERT_EQ(m_rowset->GetData(row, h, buffer), S_OK);
    // The buffer still holds the letters of the first row, so this also shows that the shorter
    // text was written with its own terminator.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"short");
    EXPECT_EQ(word(buffer + 40), static_cast<DBSTATUS>(DBSTATUS_S_ISNULL));
    Release(row);
}

TEST_F(TableRowsetTest, RealsShownAsTextAreTheEnginesText)
{
    // The same number goes into columns with REAL, TEXT and no affinity. SQLite turns it into text
    // on insertion for the TEXT column, while the others keep a real that becomes text only when
    // read. The three cells agree only if both ways give the same digits.
    Create("CREATE TABLE t (r FLOAT, s TEXT, u);"
           "INSERT INTO t VALUES (426109541669321.5, 426109541669321.5, 426109541669321.5),"
           " (9.1920240172882451e+174, 9.1920240172882451e+174, 9.1920240172882451e+174), (0.1, 0.1, 0.1);");
    OpenTable(u"t");
    const auto rows = AllRows();
    ASSERT_EQ(rows.size(), 3u);
    // The engine's own CAST(... AS TEXT) of these values, which a printf of 15 digits would not give.
    const char* expected[3] = {"426109541669321.0", "9.19202401728824e+174", "0.1"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i], (std::vector<std::string>{std::to_string(i + 1), expected[i], expected[i], expected[i]}));
}

// Counts the engine's work on a connection (its virtual machine steps, in tens) while installed.
class EngineWork {
public:
    // SQLite keeps one progress handler per connection, so only one EngineWork can count on a
    // database at a time. Only work done on this connection is counted.
    explicit EngineWork(const Database& db) : m_db(db) { db.engine().progress_handler(db.handle(), 10, &Tick, this); }
    // The handler holds a pointer to this object, so it must be taken off before the object goes.
    // For the same reason the class cannot be copied.
    ~EngineWork() { m_db.engine().progress_handler(m_db.handle(), 0, nullptr, nullptr); }
    EngineWork(const EngineWork&) = delete;
    EngineWork& operator=(const EngineWork&) = delete;

    // The work done since the last call.
    std::uint64_t Take()
    {
        const std::uint64_t ticks = m_ticks;
        m_ticks = 0;
        return ticks;
    }

private:
    static int Tick(void* self)
    {
        ++static_cast<EngineWork*>(self)->m_ticks;
        // A nonzero result would make SQLite interrupt the statement that is running.
        return 0;
    }

    // Only a reference, so the database must outlive this object; the destructor uses it once
    // more.
    const Database& m_db;
    std::uint64_t m_ticks = 0;
};

TEST_F(TableRowsetTest, CountingAndReachingFarRowsCostAboutAScreenful)
{
    Create("CREATE TABLE dense (id INTEGER PRIMARY KEY, v TEXT, w REAL);"
           "INSERT INTO dense WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
           "SELECT i, 'value ' || i, i / 3.0 FROM n;"
           "CREATE TABLE sparse (id INTEGER PRIMARY KEY, v TEXT, w REAL);"
           "INSERT INTO sparse SELECT id * 3, v, w FROM dense;"
           "CREATE TABLE keyed (k TEXT PRIMARY KEY, v TEXT, w REAL) WITHOUT ROWID;"
           "INSERT INTO keyed SELECT printf('k%08d', id), v, w FROM dense;");
    OpenDatabase();
    EngineWork work(*m_db);
    {
        // The yardstick for the limits below: one plain read of all the columns of 20000 rows on
        // the same connection.
        Statement all(*m_db, "SELECT * FROM sparse");
        while (all.Step() == SQLITE_ROW) {}
    }
    const std::uint64_t fullScan = work.Take();
    // Keeps the limits meaningful, since fullScan / 20 is then at least 50 ticks. It would also
    // catch a handler that never fires.
    ASSERT_GT(fullScan, 1000u);

    std::mt19937 random(3);
    std::uniform_int_distribution<std::uint64_t> pick(0, 19999);
    for (const char16_t* table : {u"dense", u"sparse", u"keyed"}) {
        SCOPED_TRACE(Utf16ToUtf8(table));
        OpenTable(table);
        // Throws away the work of opening the table, so the next figure is for counting alone.
        work.Take();
        EXPECT_EQ(CountHandles(), 20000u);
        EXPECT_LT(work.Take(), fullScan / 10) << "counting takes the engine's own count";

        // The first long skip of a table without dense rowids scans its keys once.
        ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
        std::int64_t current = -1;
        // Cells are the bookmark, the key and v, so v is at 2. Using at() makes the empty result
        // of a failed RowAt throw instead of reading past the end.
        EXPECT_EQ(RowAt(19999, current).at(2), "value 20000");
        work.Take();
        for (int i = 0; i < 20; ++i) {
            const std::uint64_t p = pick(random);
            EXPECT_EQ(RowAt(p, current).at(2), "value " + std::to_string(p + 1));
            // A twentieth of a scan is the work of about 1000 of the 20000 rows. Targets behind
            // the current row go through a restart, so a restart must not cost a new scan of the
            // keys either.
            EXPECT_LT(work.Take(), fullScan / 20) << "reaching row " << p;
        }

        // Reading every row in order costs about one scan (the batches also select the key and
        // count their rows), never a scan from the start per batch.
        const auto rows = AllRows();
        EXPECT_EQ(rows.size(), 20000u);
        EXPECT_LT(work.Take(), 3 * fullScan);
    }
}

// Reading in order reads further ahead each time, but a batch of a wide table is bounded by its
// values: no single step of a window scrolling through 64 columns reads a thousand rows at once,
// while a narrow table still reads far ahead; and a screen after a jump reads little past itself.
// Steps are measured against the batch a jump reads.
TEST_F(TableRowsetTest, ReadingInOrderReadsAheadByValuesNotOnlyRows)
{
    struct Case {
        const char* table;
        int columns;
        double mostAgainstJump;  // the longest step of the pass against a jump's, at most
        double leastAgainstJump; // ... at least
    };
    const Case cases[] = {{"wide", 64, 3, 1.5}, {"narrow", 4, 20, 10}};
    std::string sql;
    for (const Case& c : cases) {
        std::string columns = "id INTEGER PRIMARY KEY";
        std::string values = "i";
        for (int i = 1; i < c.columns; ++i) {
            columns += ", c" + std::to_string(i) + " INTEGER";
            values += ", i + " + std::to_string(i);
        }
        sql += std::string("CREATE TABLE ") + c.table + " (" + columns + ");INSERT INTO " + c.table +
            " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) SELECT " + values +
            " FROM n;";
    }
    Create(sql);
    OpenDatabase();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        OpenTable(Utf8ToUtf16(c.table));
        EngineWork work(*m_db);
        ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
        std::uint64_t longestStep = 0;
        HRESULT hr = S_OK;
        int rows = 0;
        for (HROW row = Next(0, &hr); row != 0; row = Next(0, &hr)) {
            const std::vector<std::string> cells = Cells(row);
            Release(row);
            ++rows;
            ASSERT_FALSE(cells.empty());
            ASSERT_EQ(cells.back(), std::to_string(rows + c.columns - 1));
            longestStep = std::max(longestStep, work.Take());
        }
        EXPECT_EQ(hr, DB_S_ENDOFROWSET);
        EXPECT_EQ(rows, 6000);

        ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
        work.Take();
        std::int64_t current = -1;
        EXPECT_EQ(RowAt(3000, current).back(), std::to_string(3001 + c.columns - 1));
        const double jump = static_cast<double>(work.Take());
        ASSERT_GT(jump, 0);
        EXPECT_LE(static_cast<double>(longestStep) / jump, c.mostAgainstJump);
        EXPECT_GE(static_cast<double>(longestStep) / jump, c.leastAgainstJump);

        // The rest of a maximised window's screen after the jump (77 rows) reads one more batch of
        // the jump's size, not one twice as large.
        for (std::uint64_t n = 3001; n < 3077; ++n)
            ASSERT_EQ(RowAt(n, current).back(), std::to_string(n + 1 + c.columns - 1));
        EXPECT_LE(static_cast<double>(work.Take()) / jump, 1.5);
    }
}

} // namespace

namespace {

// The rows a query gives, read by the engine itself: "NULL" for a null, else the engine's text.
std::vector<std::vector<std::string>> EngineRows(const std::string& path, const std::string& sql)
{
    const FixtureEngine& engine = LoadFixtureEngine("libsqlite3.so.0");
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    // Read-write, so that a WAL database is left without its -wal and -shm, as it was.
    EXPECT_EQ(engine.open(path.c_str(), &db, kFixtureOpenFlags, nullptr), 0);
    using Callback = int (*)(void*, int, char**, char**);
    const Callback collect = [](void* out, int columns, char** values, char**) {
        std::vector<std::string> row;
        for (int i = 0; i < columns; ++i)
            row.push_back(values[i] ? values[i] : "NULL");
        static_cast<std::vector<std::vector<std::string>>*>(out)->push_back(row);
        return 0;
    };
    char* error = nullptr;
    EXPECT_EQ(engine.exec(db, sql.c_str(), reinterpret_cast<void*>(collect), &rows, &error), 0) << (error ? error : "");
    engine.free(error);
    engine.close(db);
    return rows;
}

// A connection that keeps a WAL database's -wal and -shm there while it is open, as a running program's.
class OpenWriter {
public:
    explicit OpenWriter(const std::string& path) : m_engine(LoadFixtureEngine("libsqlite3.so.0"))
    {
        EXPECT_EQ(m_engine.open(path.c_str(), &m_db, kFixtureOpenFlags, nullptr), 0);
        std::string message;
        EXPECT_EQ(m_engine.Exec(m_db, "PRAGMA journal_mode = WAL; SELECT count(*) FROM sqlite_master;", &message), 0)
            << message;
    }
    ~OpenWriter() { m_engine.close(m_db); }
    OpenWriter(const OpenWriter&) = delete;
    OpenWriter& operator=(const OpenWriter&) = delete;

private:
    const FixtureEngine& m_engine;
    sqlite3* m_db = nullptr;
};

// How the file is journaled while it is read: the engine's locks of a rollback journal, a WAL database
// whose writer closed it (read immutable), one a writer holds open (read through its -wal and -shm).
enum class Journal { Rollback, WalClosed, WalOpen };

struct JournalCase {
    const char* name;
    Journal journal;
};

// A file in that journal of a table nums (i) of the numbers 1 to 3000, then what sql makes of it.
std::string NumbersFile(Journal journal, const std::string& sql)
{
    return std::string(journal == Journal::Rollback ? "" : "PRAGMA journal_mode = WAL;") +
        "CREATE TABLE nums (i); INSERT INTO nums WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c"
        " WHERE i < 3000) SELECT i FROM c;" +
        sql;
}

const JournalCase kJournals[] = {{"rollback", Journal::Rollback},
                                 {"wal_closed", Journal::WalClosed},
                                 {"wal_open", Journal::WalOpen}};

// A table whose rows are read on in order while another program changes it between two batches.
struct ResumeCase {
    const char* name;
    const char* create; // table t with a column s numbering its rows 1 to 3000, in key order
    const char* front;  // inserts rows (s from 10001) before every row of t in key order
};

const ResumeCase kResumeTables[] = {
    {"rowid", "CREATE TABLE t (id INTEGER PRIMARY KEY, s, v); INSERT INTO t SELECT i * 10, i, 'v' || i FROM nums;",
     "INSERT INTO t SELECT -i, 10000 + i, 'front' FROM nums WHERE i <= 40;"},
    {"without_rowid_text_key",
     "CREATE TABLE t (name TEXT PRIMARY KEY, s, v) WITHOUT ROWID;"
     "INSERT INTO t SELECT printf('n%05d', i), i, 'v' || i FROM nums;",
     "INSERT INTO t SELECT printf('a%05d', i), 10000 + i, 'front' FROM nums WHERE i <= 40;"},
    {"without_rowid_descending_composite_key",
     "CREATE TABLE t (g, n, s, v, PRIMARY KEY (g DESC, n)) WITHOUT ROWID;"
     "INSERT INTO t SELECT 1, i, i, 'v' || i FROM nums;",
     "INSERT INTO t SELECT 2, i, 10000 + i, 'front' FROM nums WHERE i <= 40;"},
};

struct ResumeChange {
    const char* name;
    const char* sql;   // FRONT stands for the table's insert in front
    std::size_t after; // rows handed out when the change comes
};

const ResumeChange kResumeChanges[] = {
    {"rows_read_deleted", "DELETE FROM t WHERE s <= 500;", 700},
    {"rows_inserted_in_front", "FRONT", 700},
    {"last_row_read_and_next_deleted", "DELETE FROM t WHERE s IN (700, 701);", 700},
    {"rows_ahead_deleted_and_inserted_in_front", "DELETE FROM t WHERE s BETWEEN 900 AND 1200; FRONT", 700},
    // The pass counts its rows past the first 64: that count sees the change before the next batch.
    {"rows_inserted_in_front_before_the_count", "FRONT", 64},
};

void PrintTo(const JournalCase& c, std::ostream* out)
{
    *out << c.name;
}
void PrintTo(const ResumeCase& c, std::ostream* out)
{
    *out << c.name;
}
void PrintTo(const ResumeChange& c, std::ostream* out)
{
    *out << c.name;
}

class ReadingOnInOrder : public TableRowsetTest,
                         public ::testing::WithParamInterface<std::tuple<JournalCase, ResumeCase, ResumeChange>> {
protected:
    std::string Change() const
    {
        std::string sql = std::get<2>(GetParam()).sql;
        const std::string::size_type at = sql.find("FRONT");
        if (at != std::string::npos)
            sql.replace(at, 5, std::get<1>(GetParam()).front);
        return sql;
    }
};

} // namespace

TEST_P(ReadingOnInOrder, GivesEveryRowThatStayedOnceWhateverAWriterDidMeanwhile)
{
    const auto& [journal, table, change] = GetParam();
    Create(NumbersFile(journal.journal, table.create));
    std::unique_ptr<OpenWriter> writer;
    if (journal.journal == Journal::WalOpen)
        writer = std::make_unique<OpenWriter>(m_path);
    OpenTable(u"t");
    const std::size_t sColumn = ColumnNamed(u"s");
    ASSERT_NE(sColumn, 0u);

    std::vector<std::string> seen;
    ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
    HRESULT hr = S_OK;
    for (HROW row = Next(0, &hr); row != 0; row = Next(0, &hr)) {
        const auto cells = Cells(row, &hr);
        Release(row);
        if (FAILED(hr))
            break;
        seen.push_back(cells[sColumn]);
        if (seen.size() == change.after)
            ExecSql(m_path, Change());
    }
    EXPECT_TRUE(hr == DB_S_ENDOFROWSET || hr == DB_E_DELETEDROW) << std::hex << hr;

    // Every row there before and after, once; none twice.
    std::map<std::string, int> times;
    for (const std::string& s : seen)
        ++times[s];
    for (const auto& [s, n] : times)
        EXPECT_EQ(n, 1) << "row s = " << s << " given " << n << " times";
    const auto after = EngineRows(m_path, "SELECT s FROM t WHERE s <= 3000");
    ASSERT_FALSE(after.empty());
    for (const auto& row : after)
        EXPECT_EQ(times.count(row[0]), 1u) << "row s = " << row[0] << " was there throughout but not given";
}

INSTANTIATE_TEST_SUITE_P(Changes, ReadingOnInOrder,
                         ::testing::Combine(::testing::ValuesIn(kJournals), ::testing::ValuesIn(kResumeTables),
                                            ::testing::ValuesIn(kResumeChanges)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
                                 "_" + std::get<2>(info.param).name;
                         });

namespace {

// Views, each of more rows than the largest batch.
struct ViewCase {
    const char* name;
    const char* create; // view v, over the table nums (i) of the numbers 1 to 3000 where it reads a table
};

const ViewCase kViews[] = {
    {"recursive_rows", "CREATE VIEW v AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 5000)"
                       " SELECT x, x * 2 AS y FROM c;"},
    {"table_in_its_own_order", "CREATE VIEW v AS SELECT i, 'n' || i AS name FROM nums ORDER BY i % 7, i DESC;"},
    {"join_and_compound", "CREATE VIEW v AS SELECT a.i, b.i AS j FROM nums AS a JOIN nums AS b ON b.i = 3001 - a.i"
                          " UNION ALL SELECT i, NULL FROM nums WHERE i % 3 = 0;"},
};

void PrintTo(const ViewCase& c, std::ostream* out)
{
    *out << c.name;
}

class ViewInOrder : public TableRowsetTest, public ::testing::WithParamInterface<std::tuple<JournalCase, ViewCase>> {
protected:
    void SetUp() override
    {
        const auto& [journal, view] = GetParam();
        Create(NumbersFile(journal.journal, view.create));
        if (journal.journal == Journal::WalOpen)
            m_writer = std::make_unique<OpenWriter>(m_path);
        m_expected = EngineRows(m_path, "SELECT * FROM v");
        OpenTable(u"v");
    }

    // The rows read in order from a restart, without the bookmark, up to the end or a failure (*hr).
    // change runs once the first `before` rows are read.
    std::vector<std::vector<std::string>> ReadInOrder(HRESULT* hr, std::size_t before = 0,
                                                      const std::function<void()>& change = {})
    {
        std::vector<std::vector<std::string>> rows;
        EXPECT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
        for (HROW row = Next(0, hr); row != 0; row = Next(0, hr)) {
            auto cells = Cells(row, hr);
            Release(row);
            if (FAILED(*hr))
                break;
            cells.erase(cells.begin());
            rows.push_back(cells);
            if (change && rows.size() == before)
                change();
        }
        return rows;
    }

    std::unique_ptr<OpenWriter> m_writer;
    std::vector<std::vector<std::string>> m_expected;
};

} // namespace

TEST_P(ViewInOrder, ReadsAsTheEngineReadsIt)
{
    HRESULT hr;
    EXPECT_EQ(ReadInOrder(&hr), m_expected);
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
    // And again from a place in the middle, reached by a skip.
    ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
    HROW row = Next(1234, &hr);
    ASSERT_NE(row, 0u);
    std::vector<std::vector<std::string>> rest;
    while (row != 0) {
        auto cells = Cells(row, &hr);
        Release(row);
        if (FAILED(hr))
            break;
        cells.erase(cells.begin());
        rest.push_back(cells);
        row = Next(0, &hr);
    }
    EXPECT_EQ(rest, std::vector<std::vector<std::string>>(m_expected.begin() + 1234, m_expected.end()));
}

TEST_P(ViewInOrder, AWriterCommitsWhileItIsReadAndReadingOnSaysWhenItCannotFollow)
{
    // Another program commits after 1500 rows, at once (no lock of the reader's in its way). Read on in
    // order, the rows are those of one version of the file: where the view kept its place (a WAL
    // database, read through the writer's files), the rest of the old one; elsewhere the reader says
    // that it cannot tell which row follows, rather than going on by position.
    HRESULT hr;
    const auto rows =
        ReadInOrder(&hr, 1500, [&] { ExecSql(m_path, "DELETE FROM nums WHERE i % 2 = 0; INSERT INTO nums VALUES (0);"); });
    if (std::get<0>(GetParam()).journal == Journal::WalOpen) {
        EXPECT_EQ(hr, DB_S_ENDOFROWSET);
        EXPECT_EQ(rows, m_expected);
        return;
    }
    ASSERT_EQ(hr, DB_E_ROWSCHANGED);
    ASSERT_GE(rows.size(), 1500u);
    ASSERT_LT(rows.size(), m_expected.size());
    EXPECT_EQ(rows, std::vector<std::vector<std::string>>(m_expected.begin(), m_expected.begin() + rows.size()));
}

INSTANTIATE_TEST_SUITE_P(Views, ViewInOrder, ::testing::Combine(::testing::ValuesIn(kJournals), ::testing::ValuesIn(kViews)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });
