/*
 * Runs CRowWalker against a recording OLE DB provider and checks which rows it fetches, which
 * provider calls it makes and what it still holds afterwards. NumberedRows builds the rowset,
 * attaches the walker and gives the accessor set one row buffer, so a test moves the walker and
 * reads the fetched number back from that buffer. The shared recording behind Rec() carries the
 * event log, the counts of held rows and live objects, and the failures a test injects. Building a
 * NumberedRows replaces that recording, so failures have to be set after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "db/AccessorSet.h"
#include "db/FillBinding.h"
#include "db/RowWalker.h"
#include "RecordingProvider.h"

namespace {

using rec::Rec;

// A walker over a recording rowset of rows 0..count-1, each holding its number in an I4 column;
// accessor 0 (auto-fetch) reads it into the buffer, accessor 1 (not auto-fetch) likewise.
class NumberedRows {
public:
    explicit NumberedRows(int count) : m_walker(m_accessors)
    {
        Rec() = rec::Recording();
        rec::RowsetFixture fixture{{{u"n", 1, DBTYPE_I4, 4}}, {}};
        for (int i = 0; i < count; ++i)
            fixture.rows.push_back({static_cast<long long>(i)});
        IRowset* rowset = rec::CreateRowset(fixture);
        m_walker.Attach(rowset);

        IAccessor* accessor = nullptr;
        rowset->QueryInterface(IID_IAccessor, reinterpret_cast<void**>(&accessor));
        DBBINDING binding;
        // The value lands at offset 0 of m_buffer, which is where Fetched reads it.
        FillBinding(binding, 1, DBTYPE_I4, 4, 0, 0, DBPARAMIO_NOTPARAM, 0, 4, 8, nullptr);
        m_accessors.AllocateAccessors(2);
        m_accessors.GetAccessor(0).bAutoFetch = 1;
        for (ULONG i = 0; i < 2; ++i)
            accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &binding, sizeof m_buffer,
                                     &m_accessors.GetAccessor(i).hAccessor, nullptr);
        // Only the interface reference goes here. The accessor handles made through it stay valid
        // until the destructor or a test calls ReleaseAccessors.
        accessor->Release();
        m_accessors.SetRowBuffer(m_buffer);
        // Drops the set-up calls, so that tests can compare whole event lists starting from their
        // first move.
        Rec().events.clear();
    }
    ~NumberedRows()
    {
        // Accessors are released through the rowset, so this must come before Close, after which
        // GetRowset returns null.
        m_accessors.ReleaseAccessors(m_walker.GetRowset());
        m_walker.Close();
    }

    CRowWalker& Walker() { return m_walker; }
    CAccessorSet& Accessors() { return m_accessors; }
    // The number of the row last fetched.
    LONG Fetched() const
    {
        LONG n;
        std::memcpy(&n, m_buffer, sizeof n);
        return n;
    }

private:
    // Must stay declared before m_walker, which is constructed from it: members are built in
    // declaration order.
    CAccessorSet m_accessors;
    CRowWalker m_walker;
    BYTE m_buffer[12] = {};
};

TEST(RowWalker, MoveNextSkipsFromTheNextFetchPosition)
{
    NumberedRows rows(10);
    ASSERT_EQ(rows.Walker().MoveFirst(), S_OK);
    EXPECT_EQ(rows.Fetched(), 0);
    // The next fetch position after row 0 is row 1, so skipping 3 passes rows 1, 2 and 3 and
    // fetches row 4.
    ASSERT_EQ(rows.Walker().MoveNext(3), S_OK);
    EXPECT_EQ(rows.Fetched(), 4);
    ASSERT_EQ(rows.Walker().MoveNext(0), S_OK);
    EXPECT_EQ(rows.Fetched(), 5);
    EXPECT_EQ(Rec().heldRows, 1);
}

TEST(RowWalker, FetchesOnlyAutoFetchAccessors)
{
    NumberedRows rows(3);
    ASSERT_EQ(rows.Walker().MoveFirst(), S_OK);
    EXPECT_EQ(rec::EventsStartingWith({"RestartPosition", "GetNextRows", "GetData"}),
              (std::vector<std::string>{"RestartPosition", "GetNextRows 0", "GetData"}));
}

TEST(RowWalker, EveryMoveReleasesTheRowBeforeFetchingAnother)
{
    NumberedRows rows(3);
    rows.Walker().MoveFirst();
    rows.Walker().MoveNext(0);
    EXPECT_EQ(Rec().heldRows, 1);
    // The release sits between the two fetches, so the walker does not hold two rows at once.
    EXPECT_EQ(rec::EventsStartingWith({"ReleaseRows", "GetNextRows"}),
              (std::vector<std::string>{"GetNextRows 0", "ReleaseRows", "GetNextRows 0"}));
}

TEST(RowWalker, RunningPastTheEndHoldsNoRowAndKeepsTheLastValues)
{
    NumberedRows rows(3);
    ASSERT_EQ(rows.Walker().MoveFirst(), S_OK);
    // Skips row 1 and lands on row 2, the last of the three, so that the next move finds nothing.
    ASSERT_EQ(rows.Walker().MoveNext(1), S_OK);
    EXPECT_EQ(rows.Walker().MoveNext(0), DB_S_ENDOFROWSET);
    EXPECT_EQ(rows.Walker().GetCurrentRow(), 0u);
    EXPECT_EQ(Rec().heldRows, 0);
    EXPECT_EQ(rows.Fetched(), 2);
}

TEST(RowWalker, AFailedFetchReleasesItsRow)
{
    NumberedRows rows(3);
    Rec().failures["GetData"] = E_FAIL;
    // GetData fails when the row handle has already been fetched, so the walker itself has to give
    // the handle back.
    EXPECT_EQ(rows.Walker().MoveFirst(), E_FAIL);
    EXPECT_EQ(rows.Walker().GetCurrentRow(), 0u);
    EXPECT_EQ(Rec().heldRows, 0);
}

TEST(RowWalker, AFailedRestartIsReturnedWithoutAFetch)
{
    NumberedRows rows(3);
    Rec().failures["RestartPosition"] = E_UNEXPECTED;
    EXPECT_EQ(rows.Walker().MoveFirst(), E_UNEXPECTED);
    EXPECT_TRUE(rec::EventsStartingWith({"GetNextRows"}).empty());
}

TEST(RowWalker, CloseReleasesTheRowAndTheRowsetAndAccessorsAreReleasedWithTheSet)
{
    {
        NumberedRows rows(3);
        rows.Walker().MoveFirst();
        rows.Accessors().ReleaseAccessors(rows.Walker().GetRowset());
        EXPECT_EQ(Rec().liveAccessors, 0);
        EXPECT_EQ(rows.Accessors().GetAccessorCount(), 0u);
        EXPECT_FALSE(rows.Accessors().HasAccessors());
        rows.Walker().Close();
        EXPECT_EQ(Rec().heldRows, 0);
        EXPECT_EQ(Rec().liveObjects, 0);
        EXPECT_EQ(rows.Walker().GetRowset(), nullptr);
    }
}

TEST(RowWalker, AClosedWalkerRefusesMovesWithoutCrashing)
{
    CAccessorSet accessors;
    CRowWalker walker(accessors);
    // Failing HRESULTs are negative, so these checks demand a failure without fixing its code.
    EXPECT_LT(walker.MoveFirst(), 0);
    EXPECT_LT(walker.MoveNext(2), 0);
    EXPECT_LT(walker.FetchData(), 0);
    walker.ReleaseRow();
    walker.Close();
}

} // namespace
