/*
 * Checks a table cursor against a recording provider, and in one test against the registered
 * provider on a database file whose pages are damaged. The usual path is a RecordingSession, then
 * a table or a failure placed in the shared Rec(), then OpenTableForPage, which opens the rowset,
 * counts its rows and goes back to row 0. The tests compare the returned codes, the count and the
 * buffer with what Rec() saw: the order of calls, the rows still held, and the accessors and
 * objects still alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDb.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "provider/Provider.h"
#include "../support/FixtureDb.h"
#include "../support/TempDir.h"
#include "RecordingProvider.h"

namespace {

using rec::Rec;

using rec::NumberedTable;
using rec::RowInBuffer;

TEST(TableCursor, OpensTheTableWithSevenRequiredRowsetPropertiesAndNoIndex)
{
    rec::RecordingSession session;
    Rec().table = NumberedTable(1);
    CTableCursor cursor;
    DBCOUNTITEM count = 99;
    EXPECT_EQ(OpenTableForPage(session.Session(), u"Order Details", cursor, count), S_OK);

    EXPECT_EQ(Rec().openedTable, u"Order Details");
    EXPECT_FALSE(Rec().openedWithIndex);
    EXPECT_TRUE(Rec().openRiid == IID_IRowset);
    EXPECT_EQ(Rec().openSetCount, 1u);
    // ASSERT and not EXPECT, because the next line takes element 0, which an empty list does not
    // have.
    ASSERT_EQ(Rec().rowsetProperties.size(), 1u);
    const rec::RecordedSet& set = Rec().rowsetProperties[0];
    EXPECT_TRUE(set.guid == DBPROPSET_ROWSET);
    // The ids are compared by position, so putting the same seven properties into the set in
    // another order fails too.
    const std::vector<DBPROPID> ids = {DBPROP_BOOKMARKS,         DBPROP_OWNUPDATEDELETE, DBPROP_OWNINSERT,
                                       DBPROP_OTHERUPDATEDELETE, DBPROP_OTHERINSERT,     DBPROP_CANFETCHBACKWARDS,
                                       DBPROP_QUICKRESTART};
    ASSERT_EQ(set.props.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(set.props[i].id, ids[i]);
        EXPECT_EQ(set.props[i].options, DBPROPOPTIONS_REQUIRED);
        EXPECT_EQ(set.props[i].vt, VT_BOOL);
        EXPECT_EQ(set.props[i].boolVal, VARIANT_TRUE);
        // An all-zero column id is OLE DB's DB_NULLID: the property is asked of the rowset and not
        // of one column.
        EXPECT_TRUE(set.props[i].colid.uGuid.guid == GUID_NULL);
        EXPECT_EQ(set.props[i].colid.eKind, 0u);
        EXPECT_EQ(set.props[i].colid.uName.pwszName, nullptr);
    }
}

// result is what the whole open and count returns. DB_S_ENDOFROWSET for an empty table is a
// success code, so SUCCEEDED alone does not tell an empty table from a filled one.
struct CountCase {
    const char* name;
    int rows;
    HRESULT result;
};

TEST(TableCursor, CountRowsWalksHandlesOnlyAndStandsOnRowZero)
{
    const std::vector<CountCase> cases = {
        {"empty table", 0, DB_S_ENDOFROWSET},
        {"three rows", 3, S_OK},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().table = NumberedTable(c.rows);
        CTableCursor cursor;
        // 99 matches no case and E_FAIL is not the expected code, so an output the call forgets to
        // write shows up.
        DBCOUNTITEM count = 99;
        HRESULT opened = E_FAIL;
        EXPECT_EQ(OpenTableForPage(session.Session(), u"t", cursor, count, &opened), c.result);
        EXPECT_EQ(opened, S_OK);
        EXPECT_EQ(count, static_cast<DBCOUNTITEM>(c.rows));
        // Counting reads no data; only the final move to row 0 does.
        EXPECT_EQ(rec::EventsStartingWith({"GetData"}).size(), c.rows > 0 ? 1u : 0u);
        // The handles walked while counting must be given back: after three rows only the one for
        // row 0 is still held.
        EXPECT_EQ(Rec().heldRows, c.rows > 0 ? 1 : 0);
        if (c.rows > 0) {
            EXPECT_EQ(RowInBuffer(cursor), 0);
        }
    }
}

// A table whose pages further in are overwritten: the count stops at the damage and says so, with
// the rows it counted before, instead of passing them off as the whole table; those rows can still
// be reached from a restart. The same table unharmed counts whole.
TEST(TableCursor, ACountThatFailsOnTheWayReturnsTheFailureAndTheRowsBefore)
{
    RegisterProvider();
    struct DamageCase {
        const char* name;
        bool overwritten;
        bool counts;
        DBCOUNTITEM rows;
    };
    const std::vector<DamageCase> cases = {
        {"sound", false, true, kPagedTableRows},
        {"pages 4 to 6 overwritten", true, false, kPagedTableRowsBeforePageFour},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("paged.sdf");
        CreatePagedTable(path);
        // The pages are overwritten before the connection opens the file, so none of them can have
        // been read whole earlier.
        if (c.overwritten)
            OverwritePages(path, 4, 6);
        CDbConnection connection;
        ASSERT_EQ(connection.Open(Utf8ToUtf16(path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(connection.OpenSession(), S_OK);
        CTableCursor cursor;
        DBCOUNTITEM count = 99;
        HRESULT opened = E_FAIL;
        const HRESULT hr = OpenTableForPage(connection.GetSession(), u"t", cursor, count, &opened);
        EXPECT_EQ(opened, S_OK);
        // Only success or failure is compared, as no particular code is demanded; the code is
        // printed in hex when the check fails.
        EXPECT_EQ(SUCCEEDED(hr), c.counts) << std::hex << hr;
        EXPECT_EQ(count, c.rows);
        EXPECT_EQ(cursor.MoveFirst(), S_OK);
        // MoveNext takes the rows to skip. From row 0, skipping rows - 2 lands on the last row
        // counted: of 10 rows it skips 1 to 8 and reads row 9.
        EXPECT_EQ(cursor.MoveNext(static_cast<DBROWOFFSET>(c.rows) - 2), S_OK);
    }
}

// calls lists the restarts and fetches expected on the way from row 5 to target, in order. The
// number after GetNextRows is how many rows are skipped before the one fetched.
struct MoveCase {
    const char* name;
    DBCOUNTITEM target;
    std::vector<std::string> calls;
};

TEST(TableCursor, ReachesAnyRowFromRowFiveByTheGridRule)
{
    // Forward, the skip is target - current - 1: from 5 to 9 it is 3. Backward, the restart is
    // followed by a fetch of row 0, and from there the skip is target - 1: 1 for row 2.
    const std::vector<MoveCase> cases = {
        {"later row: one skip", 9, {"GetNextRows 3"}},
        {"next row: no skip", 6, {"GetNextRows 0"}},
        {"earlier row: restart and skip", 2, {"RestartPosition", "GetNextRows 0", "GetNextRows 1"}},
        {"row 0: restart alone", 0, {"RestartPosition", "GetNextRows 0"}},
        {"same row: no call", 5, {}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().table = NumberedTable(12);
        CTableCursor cursor;
        DBCOUNTITEM count = 0;
        ASSERT_EQ(OpenTableForPage(session.Session(), u"t", cursor, count), S_OK);
        ASSERT_EQ(cursor.MoveToRow(0, 5), S_OK);
        ASSERT_EQ(RowInBuffer(cursor), 5);
        // Opening and the move to row 5 recorded restarts and fetches of their own, which would
        // spoil the comparison below.
        Rec().events.clear();

        EXPECT_EQ(cursor.MoveToRow(5, c.target), S_OK);
        EXPECT_EQ(rec::EventsStartingWith({"RestartPosition", "GetNextRows"}), c.calls);
        EXPECT_EQ(RowInBuffer(cursor), static_cast<LONG>(c.target));
        EXPECT_EQ(Rec().heldRows, 1);
    }
}

TEST(TableCursor, AMovePastTheEndHoldsNoRowAndKeepsTheBuffer)
{
    rec::RecordingSession session;
    Rec().table = NumberedTable(3);
    CTableCursor cursor;
    DBCOUNTITEM count = 0;
    ASSERT_EQ(OpenTableForPage(session.Session(), u"t", cursor, count), S_OK);
    // Row 7 of a table of three runs off the end. The old row is let go but no data is read, so
    // the buffer still shows row 0 while the cursor holds no row.
    EXPECT_EQ(cursor.MoveToRow(0, 7), DB_S_ENDOFROWSET);
    EXPECT_EQ(Rec().heldRows, 0);
    EXPECT_EQ(RowInBuffer(cursor), 0);
    // A restart recovers.
    EXPECT_EQ(cursor.MoveToRow(7, 2), S_OK);
    EXPECT_EQ(RowInBuffer(cursor), 2);
}

// An open that fails counts nothing; Close then releases the rowset when one was opened, and calls
// the provider not at all when none was.
TEST(TableCursor, AFailedOpenCountsNothingAndCloseReleasesWhatWasOpened)
{
    // failing names the provider call that is made to fail; rowsetOpened says whether a rowset
    // exists by then for Close to release.
    struct Case {
        const char* name;
        std::string failing;
        HRESULT result;
        const char16_t* table;
        bool rowsetOpened;
    };
    const std::vector<Case> cases = {
        {"open rowset", "OpenRowset", DB_E_NOTABLE, u"gone", false},
        {"bind", "GetColumnInfo", E_FAIL, u"t", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec::RecordingSession session;
        Rec().table = NumberedTable(3);
        Rec().failures[c.failing] = c.result;
        CTableCursor cursor;
        DBCOUNTITEM count = 99;
        // This starts as S_OK, the opposite of the other tests, so the failure has to be written
        // by the call.
        HRESULT opened = S_OK;
        EXPECT_EQ(OpenTableForPage(session.Session(), c.table, cursor, count, &opened), c.result);
        EXPECT_EQ(opened, c.result);
        EXPECT_EQ(count, 0u);
        // After a failed bind the rowset stays until Close, as the events checked below show, so
        // IsOpen is tested only where no rowset was made.
        if (!c.rowsetOpened) {
            EXPECT_FALSE(cursor.IsOpen());
        }
        Rec().events.clear();
        cursor.Close();
        EXPECT_EQ(Rec().events.empty(), !c.rowsetOpened);
        // The two left are the recording provider's data source and session; a third would be a
        // reference the cursor kept.
        EXPECT_EQ(Rec().liveObjects, 2);
    }
}

TEST(TableCursor, CloseAndDestructionReleaseEveryRowAndAccessor)
{
    rec::RecordingSession session;
    // Column 0 is the bookmark. With the 100000-byte column the open makes two accessors, while
    // the table of 4-byte columns in the next test gets one.
    Rec().table = {{{u"", 0, DBTYPE_UI4, 4}, {u"n", 1, DBTYPE_I4, 4}, {u"blob", 2, DBTYPE_BYTES, 100000}},
                   {{1LL, 0LL, rec::Cell()}, {2LL, 1LL, rec::Cell()}}};
    {
        CTableCursor cursor;
        DBCOUNTITEM count = 0;
        ASSERT_EQ(OpenTableForPage(session.Session(), u"t", cursor, count), S_OK);
        EXPECT_EQ(Rec().liveAccessors, 2);
        EXPECT_EQ(Rec().heldRows, 1);
        cursor.Close();
        EXPECT_EQ(Rec().liveAccessors, 0);
        EXPECT_EQ(Rec().heldRows, 0);
        EXPECT_EQ(Rec().liveObjects, 2);
        EXPECT_EQ(cursor.GetBinder().GetColumnCount(), 0u);

        // The same cursor must open again after Close. It is left open here, so the end of the
        // block tests the destructor.
        ASSERT_EQ(OpenTableForPage(session.Session(), u"t", cursor, count), S_OK);
        EXPECT_EQ(count, 2u);
    }
    EXPECT_EQ(Rec().liveAccessors, 0);
    EXPECT_EQ(Rec().heldRows, 0);
    EXPECT_EQ(Rec().liveObjects, 2);
}

// A stored value is read through an accessor of its own column, bound as a VARIANT with its length
// and status, made once for that column and released with the others.
TEST(TableCursor, StoredValuesAreReadThroughOneVariantAccessorPerColumn)
{
    rec::RecordingSession session;
    Rec().table = {{{u"", 0, DBTYPE_UI4, 4}, {u"n", 1, DBTYPE_I4, 4}, {u"m", 2, DBTYPE_I4, 4}},
                   {{1LL, 0LL, 5LL}, {2LL, 1LL, 6LL}}};
    CTableCursor cursor;
    DBCOUNTITEM count = 0;
    ASSERT_EQ(OpenTableForPage(session.Session(), u"t", cursor, count), S_OK);
    // Column 2 is read twice in a row; the second read must find the accessor made by the first.
    for (DBORDINAL index : {2, 2, 1}) {
        VARIANT value;
        DBSTATUS status = DBSTATUS_S_OK;
        EXPECT_EQ(cursor.GetStoredValue(index, value, status), S_OK);
        // The stand-in has no VARIANT of an integer; the status says so.
        EXPECT_EQ(status, DBSTATUS_E_CANTCONVERTVALUE);
        EXPECT_EQ(value.vt, VT_EMPTY);
    }
    // Three in all: the one made by the open, then those of column 2 and column 1 in the order of
    // their first use.
    ASSERT_EQ(Rec().accessors.size(), 3u);
    for (std::size_t a = 1; a < 3; ++a) {
        SCOPED_TRACE(a);
        const rec::RecordedAccessor& accessor = Rec().accessors[a];
        ASSERT_EQ(accessor.bindings.size(), 1u);
        const DBBINDING& b = accessor.bindings[0];
        EXPECT_EQ(b.iOrdinal, a == 1 ? 2u : 1u);
        EXPECT_EQ(b.wType, DBTYPE_VARIANT);
        EXPECT_EQ(b.dwPart, DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS);
        EXPECT_EQ(b.obValue, 0u);
        // Value, length and status must follow one another, with at least 4 bytes from length to
        // status and from status to the row's end. Padding between them is allowed.
        EXPECT_GE(b.obLength, sizeof(VARIANT));
        EXPECT_GE(b.obStatus, b.obLength + 4);
        EXPECT_GE(accessor.rowSize, b.obStatus + 4);
    }

    VARIANT value;
    DBSTATUS status = DBSTATUS_S_OK;
    // The columns run from 0 to 2, so 3 is the first ordinal out of range.
    EXPECT_EQ(cursor.GetStoredValue(3, value, status), E_INVALIDARG);
    EXPECT_EQ(value.vt, VT_EMPTY);
    cursor.Close();
    EXPECT_EQ(Rec().liveAccessors, 0);
    EXPECT_LT(cursor.GetStoredValue(1, value, status), 0);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(TableCursor, AClosedCursorRefusesToCountOrMove)
{
    CTableCursor cursor;
    DBCOUNTITEM count = 99;
    // Failure codes are negative, so any failure passes here; the count must still be set to 0.
    EXPECT_LT(cursor.CountRows(count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_LT(cursor.MoveToRow(0, 3), 0);
    EXPECT_LT(cursor.MoveFirst(), 0);
}

TEST(TableCursor, OpenReadsTheSessionAtTheCall)
{
    // The session is passed as the address of a pointer, so a good address can lead to a null
    // session. That must come back as a failure.
    IOpenRowset* none = nullptr;
    CTableCursor cursor;
    DBCOUNTITEM count = 99;
    EXPECT_LT(OpenTableForPage(&none, u"t", cursor, count), 0);
    EXPECT_EQ(count, 0u);
}

} // namespace
