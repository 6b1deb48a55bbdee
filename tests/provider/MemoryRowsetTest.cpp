/*
 * Exercises a forward-only OLE DB rowset held in memory, through the COM interfaces a consumer
 * would use. A test opens a rowset from literal rows, creates accessors that say where each
 * column's value, length and status go in a buffer, fetches row handles and has GetData fill the
 * buffer. Row handles and accessor handles are separate: releasing one kind leaves the other
 * valid. Buffers are often filled with a pattern first, so that bytes the rowset should leave
 * alone can be checked.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProviderTesting.h"
#include "platform/com/ComPtr.h"
#include "platform/com/TaskMem.h"
#include "provider/MemoryRowset.h"
#include "provider/RowsetCore.h"

namespace {

// A rowset of three columns (a name, a number, some bytes) and the rows given.
class MemoryRowsetTest : public ::testing::Test {
protected:
    // An ASSERT here leaves only this helper, so the calling test would run on after a failure.
    // Every row must have three values, one for each column below.
    void Open(std::vector<std::vector<SqlValue>> rows)
    {
        std::vector<MemoryColumn> columns = {
            {u"NAME", DBTYPE_WSTR, 128},
            {u"NUMBER", DBTYPE_I4, 4},
            {u"DATA", DBTYPE_BYTES, 2147483647},
        };
        // The pointer comes back typed as IUnknown but was asked for as IID_IRowset, so the cast
        // through void keeps the address as it is. No reference is added: m_rowset takes over the
        // one the call returned.
        IUnknown* unknown = nullptr;
        ASSERT_EQ(CreateMemoryRowset(std::move(columns), std::move(rows), IID_IRowset, &unknown), S_OK);
        *m_rowset.Out() = static_cast<IRowset*>(static_cast<void*>(unknown));
        ASSERT_EQ(m_rowset->QueryInterface(IID_IAccessor, m_accessor.OutVoid()), S_OK);
    }

    // NUMBER equals the row's index from 0, so NumberOf tells which row a fetch reached. A count
    // of 0 gives a rowset that has columns but no rows.
    void OpenNames(int count)
    {
        std::vector<std::vector<SqlValue>> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({SqlValue::Text("row " + std::to_string(i)), SqlValue::Int(i), SqlValue::Null()});
        Open(std::move(rows));
    }

    // Offsets in the bindings are checked against rowSize when the accessor is made. If creation
    // fails, the expectation records it and the handle stays null unless the call wrote one.
    HACCESSOR Accessor(const std::vector<DBBINDING>& bindings, DBLENGTH rowSize)
    {
        HACCESSOR h = DB_NULL_HACCESSOR;
        EXPECT_EQ(
            m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, bindings.size(), bindings.data(), rowSize, &h, nullptr),
            S_OK);
        return h;
    }

    // The skip counts from the current position, not from the start, and the fetch moves that
    // position past the row it returns.
    HROW Next(DBROWOFFSET skip, HRESULT* hr = nullptr) { return NextRow(m_rowset.Get(), skip, hr); }
    void Release(HROW row) { ReleaseRow(m_rowset.Get(), row); }

    // The NUMBER column of a row, through a value-and-status accessor.
    int NumberOf(HROW row)
    {
        // The binding's numbers after the type are the room for the value, then the offsets of
        // value, length and status. Here the value is at 0 and the status at 4, which makes the
        // row 8 bytes; changing the struct means changing these too.
        struct {
            std::int32_t value;
            DBSTATUS status;
        } buffer{};
        const HACCESSOR h = Accessor({Binding(2, DBTYPE_I4, 4, 0, 0, 4, DBPART_VALUE | DBPART_STATUS)}, 8);
        EXPECT_EQ(m_rowset->GetData(row, h, &buffer), S_OK);
        // The accessor is made anew on each call, so it is released here rather than piling up in
        // the rowset.
        m_accessor->ReleaseAccessor(h, nullptr);
        return buffer.value;
    }

    // Both pointers lead to one object. GoogleTest builds a new fixture for each test, so no
    // position or handle carries over.
    ComPtr<IRowset> m_rowset;
    ComPtr<IAccessor> m_accessor;
};

// Column metadata does not depend on data, so the rowset is opened without rows.
TEST_F(MemoryRowsetTest, ColumnInfoHasOrdinalsFromOneAndOneNameBuffer)
{
    OpenNames(0);
    ComPtr<IColumnsInfo> info;
    ASSERT_EQ(m_rowset->QueryInterface(IID_IColumnsInfo, info.OutVoid()), S_OK);
    // The array and the name buffer are allocated for the caller; this holder owns both, so a
    // failed ASSERT further down does not leak them.
    OwnedColumnInfo owned;
    ASSERT_EQ(info->GetColumnInfo(&owned.count, &owned.columns, &owned.names), S_OK);
    const DBORDINAL count = owned.count;
    const DBCOLUMNINFO* columns = owned.columns;
    const OLECHAR* names = owned.names;
    ASSERT_EQ(count, 3u);
    const char16_t* expectedNames[] = {u"NAME", u"NUMBER", u"DATA"};
    const DBTYPE expectedTypes[] = {DBTYPE_WSTR, DBTYPE_I4, DBTYPE_BYTES};
    const DBLENGTH expectedSizes[] = {128, 4, 2147483647};
    for (DBORDINAL i = 0; i < count; ++i) {
        EXPECT_EQ(columns[i].iOrdinal, i + 1);
        EXPECT_EQ(std::u16string(columns[i].pwszName), expectedNames[i]);
        EXPECT_GE(columns[i].pwszName, names) << "names live in the string buffer";
        EXPECT_EQ(columns[i].columnid.eKind, static_cast<DBKIND>(DBKIND_NAME));
        // The pointers are compared, not the text: the column id must share the string in the name
        // buffer, since a caller frees only that one buffer.
        EXPECT_EQ(columns[i].columnid.uName.pwszName, columns[i].pwszName);
        EXPECT_EQ(columns[i].wType, expectedTypes[i]);
        EXPECT_EQ(columns[i].ulColumnSize, expectedSizes[i]);
        EXPECT_EQ(columns[i].pTypeInfo, nullptr);
        EXPECT_TRUE(columns[i].dwFlags & DBCOLUMNFLAGS_ISNULLABLE);
    }
    EXPECT_TRUE(columns[1].dwFlags & DBCOLUMNFLAGS_ISFIXEDLENGTH);
    EXPECT_FALSE(columns[0].dwFlags & DBCOLUMNFLAGS_ISFIXEDLENGTH);
}

// COM requires that asking any interface of an object for IUnknown gives the same pointer; callers
// compare those pointers to tell objects apart.
TEST_F(MemoryRowsetTest, InterfacesAnswerForEachOther)
{
    OpenNames(1);
    ComPtr<IUnknown> fromRowset;
    ComPtr<IColumnsInfo> info;
    ComPtr<IUnknown> fromInfo;
    ASSERT_EQ(m_rowset->QueryInterface(IID_IUnknown, fromRowset.OutVoid()), S_OK);
    ASSERT_EQ(m_accessor->QueryInterface(IID_IColumnsInfo, info.OutVoid()), S_OK);
    ASSERT_EQ(info->QueryInterface(IID_IUnknown, fromInfo.OutVoid()), S_OK);
    EXPECT_EQ(fromRowset.Get(), fromInfo.Get()) << "one identity";
    // The pointer starts non-null to prove that a refused query clears it.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_rowset->QueryInterface(IID_IDBInitialize, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

// Two values for one column must fail at creation, before any row can be read, and the output
// pointer must be cleared.
TEST_F(MemoryRowsetTest, RowsOfTheWrongWidthAreRefused)
{
    IUnknown* unknown = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CreateMemoryRowset({{u"A", DBTYPE_I4, 4}}, {{SqlValue::Int(1), SqlValue::Int(2)}}, IID_IRowset, &unknown),
              E_INVALIDARG);
    EXPECT_EQ(unknown, nullptr);
}

TEST_F(MemoryRowsetTest, WalksForwardWithSkipsRestartsAndTheEnd)
{
    OpenNames(10);
    HROW row = Next(0);
    EXPECT_EQ(NumberOf(row), 0);
    Release(row);
    row = Next(3); // after row 0, skipping 3 fetches row 4
    EXPECT_EQ(NumberOf(row), 4);
    Release(row);
    row = Next(0);
    EXPECT_EQ(NumberOf(row), 5);
    Release(row);
    HRESULT hr = S_OK;
    // Row 5 was the last one read, so skipping 4 passes rows 6, 7, 8 and 9 and lands exactly on
    // the end. The position stays there, and the next fetch without a skip ends the same way.
    EXPECT_EQ(Next(4, &hr), 0u);
    EXPECT_EQ(hr, DB_S_ENDOFROWSET) << "rows 6 to 9 skipped, none left";
    EXPECT_EQ(Next(0, &hr), 0u);
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
    ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
    // Skipping 9 of 10 rows reaches the last one; skipping 10, tried below, is the first count
    // that finds nothing.
    row = Next(9);
    EXPECT_EQ(NumberOf(row), 9);
    Release(row);
    ASSERT_EQ(m_rowset->RestartPosition(DB_NULL_HCHAPTER), S_OK);
    EXPECT_EQ(Next(10, &hr), 0u);
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
}

TEST_F(MemoryRowsetTest, FetchesManyRowsIntoTheCallersArrayOrANewOne)
{
    OpenNames(5);
    // A non-null array pointer means the caller supplies the room, and the rowset must leave that
    // pointer unchanged. Skipping 1 and asking for 3 gives rows 1, 2 and 3.
    HROW mine[3] = {0, 0, 0};
    HROW* rows = mine;
    DBCOUNTITEM obtained = 0;
    ASSERT_EQ(m_rowset->GetNextRows(DB_NULL_HCHAPTER, 1, 3, &obtained, &rows), S_OK);
    EXPECT_EQ(rows, mine);
    ASSERT_EQ(obtained, 3u);
    EXPECT_EQ(NumberOf(mine[0]), 1);
    EXPECT_EQ(NumberOf(mine[2]), 3);
    DBREFCOUNT refs[3];
    DBROWSTATUS statuses[3];
    EXPECT_EQ(m_rowset->ReleaseRows(3, mine, nullptr, refs, statuses), S_OK);
    EXPECT_EQ(refs[0], 0u);
    EXPECT_EQ(statuses[2], 0u);

    // A null array pointer asks the rowset to allocate the array. Five rows are wanted and one is
    // left, so the end-of-rowset result can still come with rows: callers must look at the count.
    HROW* allocated = nullptr;
    EXPECT_EQ(m_rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 5, &obtained, &allocated), DB_S_ENDOFROWSET);
    // This frees the array only. The row handle in it is a separate resource and is released on
    // its own below.
    const TaskMemArray<HROW> handedOut(allocated);
    ASSERT_EQ(obtained, 1u) << "only row 4 was left";
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(NumberOf(allocated[0]), 4);
    Release(allocated[0]);

    HROW* none = nullptr;
    EXPECT_EQ(m_rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 5, &obtained, &none), DB_S_ENDOFROWSET);
    EXPECT_EQ(obtained, 0u);
    EXPECT_EQ(none, nullptr) << "nothing is allocated for no rows";
}

TEST_F(MemoryRowsetTest, BackwardFetchesAndBadArgumentsAreRefused)
{
    OpenNames(3);
    HROW row = 0;
    HROW* rows = &row;
    // The count starts at 7 to show that a refused fetch resets it to 0.
    DBCOUNTITEM obtained = 7;
    EXPECT_EQ(m_rowset->GetNextRows(DB_NULL_HCHAPTER, -1, 1, &obtained, &rows), DB_E_CANTSCROLLBACKWARDS);
    EXPECT_EQ(obtained, 0u);
    // A negative skip and a negative row count are told apart by different error codes.
    EXPECT_EQ(m_rowset->GetNextRows(DB_NULL_HCHAPTER, 0, -1, &obtained, &rows), DB_E_CANTFETCHBACKWARDS);
    EXPECT_EQ(m_rowset->GetNextRows(5, 0, 1, &obtained, &rows), DB_E_BADCHAPTER);
    EXPECT_EQ(m_rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, nullptr, &rows), E_INVALIDARG);
    EXPECT_EQ(m_rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, &obtained, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_rowset->ReleaseRows(1, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    // None of that moved the position.
    row = Next(0);
    EXPECT_EQ(NumberOf(row), 0);
    Release(row);
}

TEST_F(MemoryRowsetTest, UnknownAndReleasedHandlesAreRefused)
{
    OpenNames(3);
    const HACCESSOR accessor = Accessor({Binding(2, DBTYPE_I4, 4, 0, 0, 4, DBPART_VALUE | DBPART_STATUS)}, 8);
    BYTE buffer[8] = {};
    const HROW row = Next(0);
    EXPECT_EQ(m_rowset->GetData(row, accessor + 1000, buffer), DB_E_BADACCESSORHANDLE);
    // One past the only handle given out so far, so it names no row yet. Zero and the largest
    // 64-bit value below try both ends of the range.
    EXPECT_EQ(m_rowset->GetData(row + 1, accessor, buffer), DB_E_BADROWHANDLE);
    EXPECT_EQ(m_rowset->GetData(0, accessor, buffer), DB_E_BADROWHANDLE);
    EXPECT_EQ(m_rowset->GetData(0xFFFFFFFFFFFFFFFFull, accessor, buffer), DB_E_BADROWHANDLE);
    Release(row);
    EXPECT_EQ(m_rowset->GetData(row, accessor, buffer), DB_E_BADROWHANDLE) << "a released handle is gone";
    const HROW next = Next(0);
    EXPECT_NE(next, row) << "a new handle never repeats a released one";
    EXPECT_EQ(m_rowset->GetData(row, accessor, buffer), DB_E_BADROWHANDLE);
    DBROWSTATUS status = 0;
    // One live and one dead handle: the live one is still released and the result is a partial
    // success. When every handle is bad, as in the call after, the result is an error.
    HROW pair[2] = {next, row};
    DBROWSTATUS statuses[2];
    EXPECT_EQ(m_rowset->ReleaseRows(2, pair, nullptr, nullptr, statuses), DB_S_ERRORSOCCURRED);
    EXPECT_EQ(statuses[0], 0u);
    EXPECT_EQ(statuses[1], DBROWSTATUS_E_INVALID);
    EXPECT_EQ(m_rowset->ReleaseRows(1, &row, nullptr, nullptr, &status), DB_E_ERRORSOCCURRED);
    DBREFCOUNT left = 9;
    // The accessor had one reference, so this release brings the count to 0 and the handle stops
    // being valid.
    EXPECT_EQ(m_accessor->ReleaseAccessor(accessor, &left), S_OK);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(m_accessor->ReleaseAccessor(accessor, &left), DB_E_BADACCESSORHANDLE);
}

TEST_F(MemoryRowsetTest, BadBindingsAreRefusedWithTheirStatus)
{
    OpenNames(1);
    DBOBJECT stream{STGM_READ, IID_ISequentialStream};
    DBOBJECT notStream{STGM_READ, IID_IRowset};
    struct Case {
        const char* name;
        DBBINDING binding;
        DBLENGTH rowSize;
        DBBINDSTATUS status;
    };
    // Both helpers take the binding by value and return the changed copy, so they can be used
    // inside the table of cases.
    auto withObject = [](DBBINDING b, DBOBJECT* object) {
        b.pObject = object;
        return b;
    };
    auto owned = [](DBBINDING b) {
        b.dwMemOwner = DBMEMOWNER_PROVIDEROWNED;
        return b;
    };
    const DBPART all = DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS;
    // Each case breaks a binding in one way. A 4-byte value at offset 10 would end at 14 in a row
    // of 12, and a status at 9 has only 3 bytes left. The wrapping offset is the largest value
    // minus 1: adding 4 gives 2, which would pass a plain end check, so the bounds test must not
    // overflow.
    const std::vector<Case> cases = {
        {"ordinal 0 without a bookmark", Binding(0, DBTYPE_I4, 4, 0, 4, 8), 12, DBBINDSTATUS_BADORDINAL},
        {"ordinal past the last column", Binding(4, DBTYPE_I4, 4, 0, 4, 8), 12, DBBINDSTATUS_BADORDINAL},
        {"no part", Binding(2, DBTYPE_I4, 4, 0, 4, 8, 0), 12, DBBINDSTATUS_BADBINDINFO},
        {"unknown part", Binding(2, DBTYPE_I4, 4, 0, 4, 8, all | 8), 12, DBBINDSTATUS_BADBINDINFO},
        {"type not converted to", Binding(2, DBTYPE_STR, 4, 0, 4, 8), 12, DBBINDSTATUS_UNSUPPORTEDCONVERSION},
        {"by reference", Binding(1, DBTYPE_WSTR | DBTYPE_BYREF, 8, 0, 8, 12), 16, DBBINDSTATUS_UNSUPPORTEDCONVERSION},
        {"provider-owned memory", owned(Binding(2, DBTYPE_I4, 4, 0, 4, 8)), 12, DBBINDSTATUS_BADBINDINFO},
        {"value past the row", Binding(2, DBTYPE_I4, 4, 10, 0, 4), 12, DBBINDSTATUS_BADBINDINFO},
        {"string room past the row", Binding(1, DBTYPE_WSTR, 258, 0, 0, 0, DBPART_VALUE), 256,
         DBBINDSTATUS_BADBINDINFO},
        {"length past the row", Binding(2, DBTYPE_I4, 4, 0, 10, 4), 12, DBBINDSTATUS_BADBINDINFO},
        {"status past the row", Binding(2, DBTYPE_I4, 4, 0, 4, 9), 12, DBBINDSTATUS_BADBINDINFO},
        {"offset that wraps around", Binding(2, DBTYPE_I4, 4, ~DBBYTEOFFSET(0) - 1, 4, 8), 12,
         DBBINDSTATUS_BADBINDINFO},
        {"stream without an object", Binding(3, DBTYPE_IUNKNOWN, 8, 0, 8, 12), 16, DBBINDSTATUS_BADBINDINFO},
        {"stream of another interface", withObject(Binding(3, DBTYPE_IUNKNOWN, 8, 0, 8, 12), &notStream), 16,
         DBBINDSTATUS_BADBINDINFO},
        {"stream slot too small", withObject(Binding(3, DBTYPE_IUNKNOWN, 8, 0, 8, 12), &stream), 12,
         DBBINDSTATUS_BADBINDINFO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DBBINDING good = Binding(2, DBTYPE_I4, 4, 0, 4, 8);
        const DBBINDING bindings[2] = {good, c.binding};
        // The good binding goes first to show that statuses are given for each binding, and the
        // seeds of 99 show that both are written. One bad binding is enough to refuse the whole
        // accessor and null the handle.
        DBBINDSTATUS statuses[2] = {99, 99};
        HACCESSOR h = 12345;
        EXPECT_EQ(m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, 2, bindings, c.rowSize, &h, statuses),
                  DB_E_ERRORSOCCURRED);
        EXPECT_EQ(h, DB_NULL_HACCESSOR);
        EXPECT_EQ(statuses[0], static_cast<DBBINDSTATUS>(DBBINDSTATUS_OK));
        EXPECT_EQ(statuses[1], c.status);
        // Without a status array the call fails the same way.
        EXPECT_EQ(m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, 2, bindings, c.rowSize, &h, nullptr),
                  DB_E_ERRORSOCCURRED);
    }
    // Any room is fine when the row size is not given.
    HACCESSOR h = 0;
    const DBBINDING far = Binding(2, DBTYPE_I4, 4, 1000, 1004, 1008);
    EXPECT_EQ(m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &far, 0, &h, nullptr), S_OK);
    const DBBINDING good = Binding(2, DBTYPE_I4, 4, 0, 4, 8);
    EXPECT_EQ(m_accessor->CreateAccessor(0x1, 1, &good, 12, &h, nullptr), DB_E_BADACCESSORFLAGS);
    EXPECT_EQ(m_accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &good, 12, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(MemoryRowsetTest, NullsGiveTheNullStatusOrAnEmptyValue)
{
    Open({{SqlValue::Null(), SqlValue::Null(), SqlValue::Null()}});
    const HROW row = Next(0);
    // The fields match the offsets bound below: 8 bytes of text, the length at 8 and the status at
    // 12.
    struct {
        WCHAR name[4];
        ULONG length;
        DBSTATUS status;
    } withStatus;
    std::memset(&withStatus, 0x5A, sizeof withStatus);
    const HACCESSOR a = Accessor({Binding(1, DBTYPE_WSTR, 8, 0, 8, 12)}, sizeof withStatus);
    EXPECT_EQ(m_rowset->GetData(row, a, &withStatus), S_OK);
    EXPECT_EQ(withStatus.status, static_cast<DBSTATUS>(DBSTATUS_S_ISNULL));
    EXPECT_EQ(withStatus.length, 0u);
    EXPECT_EQ(withStatus.name[0], 0x5A5A) << "the value of a null is not written";

    // Without a status part a null reads as zero bytes and success, as the schema records read it.
    struct {
        WCHAR name[4];
        std::int32_t number;
    } valueOnly;
    std::memset(&valueOnly, 0x5A, sizeof valueOnly);
    const HACCESSOR b =
        Accessor({Binding(1, DBTYPE_WSTR, 8, 0, 0, 0, DBPART_VALUE), Binding(2, DBTYPE_I4, 4, 8, 0, 0, DBPART_VALUE)},
                 sizeof valueOnly);
    EXPECT_EQ(m_rowset->GetData(row, b, &valueOnly), S_OK);
    EXPECT_EQ(valueOnly.name[0], 0);
    // The last character is checked too: the whole bound width of 8 bytes is cleared, not just the
    // first character.
    EXPECT_EQ(valueOnly.name[3], 0);
    EXPECT_EQ(valueOnly.number, 0);
    Release(row);
}

TEST_F(MemoryRowsetTest, FailedConversionsShowInTheResult)
{
    Open({{SqlValue::Text("x"), SqlValue::Int(70000), SqlValue::Blob("b")}});
    const HROW row = Next(0);
    struct {
        std::int16_t small;
        DBSTATUS smallStatus;
        std::int32_t number;
        DBSTATUS numberStatus;
    } buffer{};
    // 70000 is above 32767, the largest 16-bit integer, so the first binding overflows while the
    // second succeeds. One good column makes the result a success with errors.
    const HACCESSOR some = Accessor({Binding(2, DBTYPE_I2, 2, 0, 0, 4, DBPART_VALUE | DBPART_STATUS),
                                     Binding(2, DBTYPE_I4, 4, 8, 0, 12, DBPART_VALUE | DBPART_STATUS)},
                                    sizeof buffer);
    EXPECT_EQ(m_rowset->GetData(row, some, &buffer), DB_S_ERRORSOCCURRED);
    EXPECT_EQ(buffer.smallStatus, static_cast<DBSTATUS>(DBSTATUS_E_DATAOVERFLOW));
    EXPECT_EQ(buffer.numberStatus, static_cast<DBSTATUS>(DBSTATUS_S_OK));
    EXPECT_EQ(buffer.number, 70000);
    // Both bindings fail here, so the result is an error. Their statuses share offset 4, which is
    // why only the overall result is checked.
    const HACCESSOR all = Accessor({Binding(2, DBTYPE_I2, 2, 0, 0, 4, DBPART_VALUE | DBPART_STATUS),
                                    Binding(3, DBTYPE_GUID, 16, 8, 0, 4, DBPART_STATUS)},
                                   24);
    EXPECT_EQ(m_rowset->GetData(row, all, &buffer), DB_E_ERRORSOCCURRED);
    Release(row);
}

TEST_F(MemoryRowsetTest, StatusOnlyBindingsReportWithoutWritingTheValue)
{
    Open({{SqlValue::Text("name"), SqlValue::Int(1), SqlValue::Blob("blob")},
          {SqlValue::Text("none"), SqlValue::Int(2), SqlValue::Null()}});
    // The shape of a long column in the grid's main accessor: only its status word is bound.
    DBOBJECT object{STGM_READ, IID_ISequentialStream};
    DBBINDING statusOnly = Binding(3, DBTYPE_IUNKNOWN, 8, 0, 0, 12, DBPART_STATUS);
    statusOnly.pObject = &object;
    const HACCESSOR h = Accessor({statusOnly}, 16);
    BYTE buffer[16];
    // Each Next(0) moves on one row, so the expected statuses stand in row order: the blob first,
    // then the null. The pattern is laid down again each time so that the first row's status can't
    // pass for the second's.
    for (DBSTATUS expected : {DBSTATUS_S_OK, DBSTATUS_S_ISNULL}) {
        std::memset(buffer, 0x5A, sizeof buffer);
        const HROW row = Next(0);
        EXPECT_EQ(m_rowset->GetData(row, h, buffer), S_OK);
        DBSTATUS status;
        std::memcpy(&status, buffer + 12, 4);
        EXPECT_EQ(status, expected);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 12), std::string(12, '\x5A'))
            << "no stream made, nothing else written";
        Release(row);
    }
}

TEST_F(MemoryRowsetTest, StreamBindingsHandOutTheValue)
{
    // The é takes two bytes in UTF-8 but one UTF-16 unit. The blob is given its length because it
    // starts with a zero byte, which would end a C string at once.
    Open({{SqlValue::Text("h\xC3\xA9llo"), SqlValue::Int(1), SqlValue::Blob(std::string("\x00\x01\x02\x03\x04", 5))}});
    DBOBJECT object{STGM_READ, IID_ISequentialStream};
    // Each column takes 16 bytes: an 8-byte stream pointer, then the length and the status. The
    // second column starts at 16, so the row is 32 bytes.
    DBBINDING text = Binding(1, DBTYPE_IUNKNOWN, 8, 0, 8, 12);
    DBBINDING bytes = Binding(3, DBTYPE_IUNKNOWN, 8, 16, 24, 28);
    text.pObject = &object;
    bytes.pObject = &object;
    const HACCESSOR h = Accessor({text, bytes}, 32);
    BYTE buffer[32] = {};
    const HROW row = Next(0);
    ASSERT_EQ(m_rowset->GetData(row, h, buffer), S_OK);

    // The buffer holds a raw interface pointer with a reference that now belongs to the caller.
    // Copying it out adds none, so each stream is released exactly once.
    ISequentialStream* textStream = nullptr;
    std::memcpy(&textStream, buffer, sizeof textStream);
    ULONG length;
    std::memcpy(&length, buffer + 8, 4);
    // Five UTF-16 units of two bytes make 10; no terminator is counted.
    EXPECT_EQ(length, 10u) << "the UTF-16 text of a string column";
    char16_t chars[8] = {};
    ULONG read = 0;
    // Read counts bytes, so 6 bytes are three characters and the next read continues at chars + 3.
    // It asks for 100 bytes but only 4 remain.
    EXPECT_EQ(textStream->Read(chars, 6, &read), S_OK);
    EXPECT_EQ(read, 6u);
    EXPECT_EQ(textStream->Read(chars + 3, 100, &read), S_FALSE);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::u16string(chars, 5), u"héllo");
    EXPECT_EQ(textStream->Read(chars, 1, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    textStream->Release();

    ISequentialStream* byteStream = nullptr;
    std::memcpy(&byteStream, buffer + 16, sizeof byteStream);
    char data[8] = {};
    // S_FALSE means fewer bytes than asked for, not that none came: 5 of 8 arrive here, so a
    // reader must use the count.
    EXPECT_EQ(byteStream->Read(data, 8, &read), S_FALSE);
    EXPECT_EQ(std::string(data, read), std::string("\x00\x01\x02\x03\x04", 5));
    byteStream->Release();
    Release(row);
}

TEST_F(MemoryRowsetTest, SchemaRecordsHoldNamesOf128Characters)
{
    const std::string name(128, 'n');
    const std::string longer(200, 'x');
    Open({{SqlValue::Text(name), SqlValue::Int(1), SqlValue::Null()},
          {SqlValue::Text(longer), SqlValue::Int(2), SqlValue::Null()}});
    WCHAR record[129];
    // 258 bytes hold 128 characters and a terminator at two bytes each. No length or status is
    // bound, so the terminator alone marks the end of the name.
    const HACCESSOR h = Accessor({Binding(1, DBTYPE_WSTR, 258, 0, 0, 0, DBPART_VALUE)}, 260);
    HROW row = Next(0);
    EXPECT_EQ(m_rowset->GetData(row, h, record), S_OK);
    EXPECT_EQ(std::u16string(record), std::u16string(128, u'n'));
    Release(row);
    // The 200 characters are cut to 128 to leave room for the terminator. With no status bound,
    // the caller gets no sign of the cut.
    row = Next(0);
    EXPECT_EQ(m_rowset->GetData(row, h, record), S_OK) << "a cut value is no error";
    EXPECT_EQ(std::u16string(record), std::u16string(128, u'x'));
    Release(row);
}

} // namespace
