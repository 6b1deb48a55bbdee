#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/oledb/OleDb.h"
#include "db/ColumnBinder.h"
#include "RecordingProvider.h"

namespace {

using rec::Rec;

// A binder bound to a recording rowset, released in the order the cursor releases it.
class BoundRowset {
public:
    explicit BoundRowset(const rec::RowsetFixture& fixture)
    {
        // The reset comes first so that the recording holds the accessors of this binding alone;
        // the layout test counts them and indexes them from 0.
        Rec() = rec::Recording();
        m_rowset = rec::CreateRowset(fixture);
        m_result = m_binder.Bind(m_rowset);
    }
    ~BoundRowset()
    {
        // Accessors are released while the rowset that made them is still referenced. The binder
        // member is destroyed only after this body, when the rowset reference is already gone, so
        // it must be emptied here.
        m_binder.ReleaseAccessors(m_rowset);
        m_binder.FreeColumns();
        m_rowset->Release();
    }
    CColumnBinder& Binder() { return m_binder; }
    IRowset* Rowset() { return m_rowset; }
    HRESULT Result() const { return m_result; }

private:
    IRowset* m_rowset = nullptr;
    CColumnBinder m_binder;
    HRESULT m_result = E_FAIL;
};

// Where one column should lie in the row buffer. The length word follows the value at the next
// multiple of 4, the status word 4 bytes later, and the next slot 4 bytes after that. A
// 50-character text at 12 takes (50 + 1) * 2 = 102 bytes and ends at 114, so its length is at 116,
// its status at 120 and the next slot at 124.
struct Slot {
    DBTYPE type;         // the entry's type after binding
    DBLENGTH size;       // the entry's size after binding: the value slot's bytes
    DBBYTEOFFSET value;  // V
    DBBYTEOFFSET length; // the length word
    DBBYTEOFFSET status; // the status word
    bool stream;
};

// One table to bind and its expected layout. slots[i] belongs to columns[i], in column order, even
// where a stream column's offsets lie behind those of later columns.
struct LayoutCase {
    const char* name;
    std::vector<rec::FixtureColumn> columns;
    std::vector<Slot> slots;
    DBLENGTH bufferSize;
};

// A buffer whose every 4-byte word holds its own offset, so a word read from it tells where it was.
std::vector<BYTE> OffsetBuffer(DBLENGTH size)
{
    // The spare word keeps a 4-byte read at offset size inside the vector, so a slot placed one
    // word too far shows up as a wrong number.
    std::vector<BYTE> buffer(size + 4);
    for (ULONG at = 0; at + 4 <= buffer.size(); at += 4)
        std::memcpy(&buffer[at], &at, 4);
    return buffer;
}

TEST(ColumnBinder, LaysOutInlineSlotsThenStreamSlotsAndBindsThem)
{
    const std::vector<LayoutCase> cases = {
        {"int, short text, long text",
         {{u"i", 1, DBTYPE_I4, 4}, {u"s", 2, DBTYPE_WSTR, 50}, {u"l", 3, DBTYPE_WSTR, 1000000}},
         {{DBTYPE_I4, 4, 0, 4, 8, false},
          {DBTYPE_WSTR, 102, 12, 116, 120, false},
          {DBTYPE_IUNKNOWN, 8, 124, 132, 136, true}},
         140},
        {"a long column first still goes after the inline ones",
         {{u"l", 1, DBTYPE_BYTES, 2147483647}, {u"i", 2, DBTYPE_I2, 2}},
         {{DBTYPE_IUNKNOWN, 8, 12, 20, 24, true}, {DBTYPE_I2, 2, 0, 4, 8, false}},
         28},
        {"narrow string: one byte more for the terminator, length word on the next boundary",
         {{u"a", 1, DBTYPE_STR, 10}},
         {{DBTYPE_STR, 11, 0, 12, 16, false}},
         20},
        {"bytes of 1024 are inline, 1025 a stream",
         {{u"a", 1, DBTYPE_BYTES, 1024}, {u"b", 2, DBTYPE_BYTES, 1025}},
         {{DBTYPE_BYTES, 1024, 0, 1024, 1028, false}, {DBTYPE_IUNKNOWN, 8, 1032, 1040, 1044, true}},
         1048},
        {"text of 1024 characters is inline in 2050 bytes, 1025 a stream",
         {{u"a", 1, DBTYPE_WSTR, 1024}, {u"b", 2, DBTYPE_WSTR, 1025}},
         {{DBTYPE_WSTR, 2050, 0, 2052, 2056, false}, {DBTYPE_IUNKNOWN, 8, 2060, 2068, 2072, true}},
         2076},
        {"an object column of size 4 is a stream",
         {{u"o", 1, DBTYPE_IUNKNOWN, 4}},
         {{DBTYPE_IUNKNOWN, 8, 0, 8, 12, true}},
         16},
        {"bookmark and fixed columns, no stream",
         {{u"", 0, DBTYPE_UI4, 4},
          {u"d", 1, DBTYPE_DBTIMESTAMP, 16},
          {u"n", 2, DBTYPE_NUMERIC, 19},
          {u"b", 3, DBTYPE_BOOL, 2}},
         {{DBTYPE_UI4, 4, 0, 4, 8, false},
          {DBTYPE_DBTIMESTAMP, 16, 12, 28, 32, false},
          {DBTYPE_NUMERIC, 19, 36, 56, 60, false},
          {DBTYPE_BOOL, 2, 64, 68, 72, false}},
         76},
    };

    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has no rows: the layout comes from the column information alone.
        BoundRowset bound({c.columns, {}});
        ASSERT_EQ(bound.Result(), S_OK);
        const CColumnBinder& binder = bound.Binder();
        // Fatal on a mismatch, because the loops below index the binder's entries by the expected
        // slots.
        ASSERT_EQ(binder.GetColumnCount(), c.slots.size());
        EXPECT_EQ(binder.GetRowBufferSize(), c.bufferSize);
        ASSERT_NE(binder.GetRowBufferData(), nullptr);

        const std::vector<BYTE> words = OffsetBuffer(c.bufferSize);
        int streams = 0;
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            SCOPED_TRACE(i);
            const Slot& slot = c.slots[i];
            const DBCOLUMNINFO& entry = binder.GetColumn(i);
            EXPECT_EQ(entry.wType, slot.type);
            EXPECT_EQ(entry.ulColumnSize, slot.size);
            EXPECT_EQ(entry.iOrdinal, c.columns[i].ordinal);
            EXPECT_EQ(binder.GetValueOffset(i), slot.value);
            // GetValue gives an address inside the buffer passed in, so the difference is the
            // offset. GetLength and GetStatus give the word stored there, which in this buffer is
            // its own offset.
            EXPECT_EQ(binder.GetValue(words.data(), i) - words.data(), static_cast<std::ptrdiff_t>(slot.value));
            EXPECT_EQ(binder.GetLength(words.data(), i), slot.length);
            EXPECT_EQ(binder.GetStatus(words.data(), i), slot.status);
            if (slot.stream) {
                // For a stream column, bPrecision carries its 1-based number among the stream
                // columns. That is also the index of its accessor, since accessor 0 is the main
                // one.
                EXPECT_EQ(entry.bPrecision, ++streams);
            }
        }

        // The main accessor: inline columns in full, stream columns by status alone, over the whole
        // buffer; then one accessor per stream column over its slot.
        ASSERT_EQ(Rec().accessors.size(), static_cast<std::size_t>(1 + streams));
        const rec::RecordedAccessor& main = Rec().accessors[0];
        EXPECT_EQ(main.rowSize, c.bufferSize);
        ASSERT_EQ(main.bindings.size(), c.slots.size());
        std::size_t b = 0;
        // Bindings follow buffer order, not column order: pass 0 walks the inline columns, pass 1
        // the streams, and b runs on through both. With a long column first and an integer second,
        // bindings[0] has ordinal 2 and bindings[1] ordinal 1.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < c.slots.size(); ++i) {
                const Slot& slot = c.slots[i];
                if (slot.stream != (pass == 1))
                    continue;
                SCOPED_TRACE(i);
                const DBBINDING& binding = main.bindings[b];
                EXPECT_EQ(binding.iOrdinal, c.columns[i].ordinal);
                EXPECT_EQ(binding.wType, slot.type);
                EXPECT_EQ(binding.obStatus, slot.status);
                EXPECT_EQ(binding.eParamIO, DBPARAMIO_NOTPARAM);
                if (slot.stream) {
                    EXPECT_EQ(binding.dwPart, DBPART_STATUS);
                    EXPECT_TRUE(main.objectIids[b] == IID_ISequentialStream);
                } else {
                    EXPECT_EQ(binding.dwPart, DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS);
                    EXPECT_EQ(binding.obValue, slot.value);
                    EXPECT_EQ(binding.obLength, slot.length);
                    EXPECT_EQ(binding.cbMaxLen, slot.size);
                    EXPECT_EQ(binding.pObject, nullptr);
                }
                ++b;
            }
        }
        // Accessor 0 is the main one, so the streams start at 1, in column order.
        std::size_t k = 1;
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            if (!c.slots[i].stream)
                continue;
            SCOPED_TRACE(i);
            const rec::RecordedAccessor& stream = Rec().accessors[k++];
            ASSERT_EQ(stream.bindings.size(), 1u);
            const DBBINDING& binding = stream.bindings[0];
            EXPECT_EQ(binding.iOrdinal, c.columns[i].ordinal);
            EXPECT_EQ(binding.wType, DBTYPE_IUNKNOWN);
            // The tables write this slot as 8 bytes, so their offsets and buffer sizes hold where
            // pointers are 8 bytes wide.
            EXPECT_EQ(binding.cbMaxLen, sizeof(IUnknown*));
            EXPECT_EQ(binding.obValue, c.slots[i].value);
            EXPECT_EQ(binding.obLength, c.slots[i].length);
            EXPECT_EQ(binding.obStatus, c.slots[i].status);
            EXPECT_EQ(binding.dwPart, DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS);
            EXPECT_TRUE(stream.objectIids[0] == IID_ISequentialStream);
            EXPECT_EQ(stream.result, S_OK);
        }

        ASSERT_EQ(binder.GetAccessorCount(), static_cast<ULONG>(1 + streams));
        for (ULONG a = 0; a < binder.GetAccessorCount(); ++a) {
            // Only the main accessor is fetched automatically; a stream is read on request through
            // its own.
            EXPECT_EQ(binder.GetAccessor(a).bAutoFetch, a == 0 ? 1 : 0);
            EXPECT_NE(binder.GetAccessor(a).hAccessor, DB_NULL_HACCESSOR);
        }
        EXPECT_EQ(binder.GetRowBuffer(), binder.GetRowBufferData());
    }
}

// Fetches one row with a null long value and one with 2000 characters through the main accessor,
// and expects the status word to be the only trace of the difference.
TEST(ColumnBinder, TheFetchedRowShowsNullAndNonNullLongValuesByStatusAlone)
{
    const std::u16string text(2000, u'q');
    BoundRowset bound({{{u"i", 1, DBTYPE_I4, 4}, {u"l", 2, DBTYPE_WSTR, 1000000}}, {{7LL, rec::Cell()}, {8LL, text}}});
    ASSERT_EQ(bound.Result(), S_OK);
    const CColumnBinder& binder = bound.Binder();
    IRowset* rowset = bound.Rowset();

    struct Expected {
        LONG number;
        DBSTATUS longStatus;
    };
    const Expected rows[] = {{7, DBSTATUS_S_ISNULL}, {8, DBSTATUS_S_OK}};
    for (const Expected& want : rows) {
        HROW row = 0;
        // Pointing at a local handle gives the provider the caller's own array to fill, so there
        // is none to free.
        HROW* rows = &row;
        DBCOUNTITEM obtained = 0;
        ASSERT_EQ(rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, &obtained, &rows), S_OK);
        ASSERT_EQ(rowset->GetData(row, binder.GetAccessor(0).hAccessor, binder.GetRowBuffer()), S_OK);
        // The row handle can go before the checks, because GetData has already copied the values
        // into the binder's buffer.
        rowset->ReleaseRows(1, &row, nullptr, nullptr, nullptr);

        const BYTE* buffer = binder.GetRowBufferData();
        LONG number;
        std::memcpy(&number, binder.GetValue(buffer, 0), sizeof number);
        EXPECT_EQ(number, want.number);
        EXPECT_EQ(binder.GetStatus(buffer, 1), want.longStatus);
        // The long value itself is never fetched.
        const BYTE* pointer = binder.GetValue(buffer, 1);
        EXPECT_TRUE(std::all_of(pointer, pointer + sizeof(IUnknown*), [](BYTE b) { return b == 0; }));
        EXPECT_EQ(binder.GetLength(buffer, 1), 0u);
    }
}

// The index is the ordinal less the first entry's ordinal: 4 is entry 3 when the entries start at
// 1, but past the end when a bookmark makes them start at 0. The 99 put in beforehand must survive
// a failed lookup. Ordinal 0 without a bookmark matters because an unsigned 0 - 1 would wrap round
// to a huge index.
TEST(ColumnBinder, GetColumnIndexMapsOrdinalsFromTheFirstEntry)
{
    struct IndexCase {
        const char* name;
        DBORDINAL firstOrdinal;
        DBORDINAL ordinal;
        bool found;
        DBORDINAL index;
    };
    const std::vector<IndexCase> cases = {
        {"bookmark: ordinal 0 is entry 0", 0, 0, true, 0},
        {"bookmark: last ordinal", 0, 3, true, 3},
        {"bookmark: ordinal of the column count", 0, 4, false, 99},
        {"no bookmark: ordinal 0", 1, 0, false, 99},
        {"no bookmark: ordinal 1 is entry 0", 1, 1, true, 0},
        {"no bookmark: ordinal 4 is entry 3", 1, 4, true, 3},
        {"no bookmark: past the end", 1, 5, false, 99},
        {"far past the end", 1, ~DBORDINAL(0), false, 99},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<rec::FixtureColumn> columns;
        for (DBORDINAL i = 0; i < 4; ++i)
            columns.push_back({c.firstOrdinal + i == 0 ? u"" : u"c", c.firstOrdinal + i, DBTYPE_I4, 4});
        BoundRowset bound({columns, {}});
        DBORDINAL index = 99;
        EXPECT_EQ(bound.Binder().GetColumnIndex(c.ordinal, index), c.found);
        EXPECT_EQ(index, c.index);
    }
}

TEST(ColumnBinder, AnEmptyBinderHoldsNoColumns)
{
    CColumnBinder binder;
    DBORDINAL index = 5;
    EXPECT_FALSE(binder.GetColumnIndex(0, index));
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(binder.GetColumnCount(), 0u);
    EXPECT_EQ(binder.GetRowBufferSize(), 0u);
    // The limit is set before any binding; the layout cases try both sides of it with 1024 and
    // 1025.
    EXPECT_EQ(binder.GetBlobThreshold(), 1024u);
}

// One binding step made to fail. The number after CreateAccessor counts the calls: 1 is the main
// accessor, 2 and 3 the streams of columns a and b. Failing the third therefore leaves 2
// accessors.
struct BindFailureCase {
    const char* name;
    std::string failing;
    HRESULT result;
    int accessorsCreated; // accessors that exist after the failure
};

TEST(ColumnBinder, AFailingStepIsReturnedAndEverythingAcquiredIsReleasedLater)
{
    const std::vector<BindFailureCase> cases = {
        {"accessor interface", "QI IAccessor", E_NOINTERFACE, 0},
        {"columns interface", "QI IColumnsInfo", E_NOINTERFACE, 0},
        {"column information", "GetColumnInfo", E_FAIL, 0},
        {"main accessor", "CreateAccessor 1", DB_E_ERRORSOCCURRED, 0},
        {"second stream accessor: the main one stays usable", "CreateAccessor 3", DB_E_ERRORSOCCURRED, 2},
    };
    for (const BindFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rec() = rec::Recording();
        IRowset* rowset =
            rec::CreateRowset({{{u"i", 1, DBTYPE_I4, 4}, {u"a", 2, DBTYPE_BYTES, 5000}, {u"b", 3, DBTYPE_BYTES, 5000}},
                               {{1LL, 2LL, 3LL}}});
        // Set after the reset, which would wipe it, and before Bind, which runs into it.
        Rec().failures[c.failing] = c.result;
        {
            CColumnBinder binder;
            EXPECT_EQ(binder.Bind(rowset), c.result);
            // A failed Bind does not undo the accessors it already made; they live until
            // ReleaseAccessors.
            EXPECT_EQ(Rec().liveAccessors, c.accessorsCreated);
            if (c.accessorsCreated > 0) {
                EXPECT_NE(binder.GetAccessor(0).hAccessor, DB_NULL_HACCESSOR);
            }
            // The same clean-up must work after a failure at each step, even when the accessor
            // interface was never obtained.
            binder.ReleaseAccessors(rowset);
            binder.FreeColumns();
            EXPECT_EQ(binder.GetColumnCount(), 0u);
            EXPECT_EQ(binder.GetRowBufferSize(), 0u);
        }
        EXPECT_EQ(Rec().liveAccessors, 0);
        rowset->Release();
        // Checked once the test's own reference is dropped, so an interface the binder had kept
        // would still be counted here.
        EXPECT_EQ(Rec().liveObjects, 0);
    }
}

} // namespace
