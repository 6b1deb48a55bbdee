#include "provider/RowsetCore.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/com/TaskMem.h"
#include "platform/oledb/OwnedResults.h"
#include "provider/StreamValue.h"
#include "provider/ValueConversion.h"

namespace {

// The special-column GUID that, with property id 2, names the bookmark column.
constexpr GUID kSpecialColumnGuid = {0xc8b52232, 0x5cf3, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
constexpr ULONG kBookmarkPropid = 2;

// What a bound type reads a stream binding's value as: text for string columns, bytes otherwise.
DBTYPE StreamType(DBTYPE columnType)
{
    return columnType == DBTYPE_WSTR ? DBTYPE_WSTR : DBTYPE_BYTES;
}

// Whether a binding needs the whole of a deferred value, or can say its status from the kind alone.
bool NeedsWholeValue(const DBBINDING& b, SqlValue::Kind kind, DBTYPE columnType)
{
    // A value or a length can only come from the content itself, so just the bindings that ask for
    // status alone get past this test.
    if (b.dwPart & (DBPART_VALUE | DBPART_LENGTH))
        return true;
    // A stream binding is judged by the type its content would be read as, so a status-only stream
    // on a string column follows the text rule below.
    const DBTYPE type = b.wType == DBTYPE_IUNKNOWN ? StreamType(columnType) : b.wType;
    if (type == DBTYPE_BYTES)
        return false;
    if (type == DBTYPE_WSTR)
        return kind == SqlValue::Kind::Blob; // only a blob's bytes say whether it is text
    // For the other types, such as numbers and timestamps, success depends on what the content
    // says, so it has to be loaded.
    return true;
}

// Room a string slot's characters can take as UTF-8: four bytes for each UTF-16 unit at most (a
// valid four-byte character is two units, but a bad sequence of four bytes is one U+FFFD), and a last
// character that the cut leaves unfinished.
constexpr std::size_t kUtf8BytesPerUnit = 4;
constexpr std::size_t kUnfinishedCharBytes = 3;
// Pieces a blob's bytes are checked in, when a string slot asks whether they are text.
constexpr std::size_t kCheckPieceBytes = 64u << 10;

// What the bindings of one accessor need of one deferred value.
struct ValueNeed {
    bool any = false;       // some binding needs more than the value's kind
    bool whole = false;     // one needs the whole value
    std::size_t prefix = 0; // bytes from the start that the slots can show
    bool checkText = false; // a string binding of a blob: are its bytes text?
};

// Adds what binding b needs of a deferred value of kind to need. Only a slot of a string or of bytes
// can do with the value's first bytes; the stream of a stream binding is the whole value.
void AddNeed(const DBBINDING& b, SqlValue::Kind kind, DBTYPE columnType, ValueNeed& need)
{
    if (!NeedsWholeValue(b, kind, columnType))
        return;
    need.any = true;
    const bool hasBytes = kind == SqlValue::Kind::Text || kind == SqlValue::Kind::Blob;
    const bool wantValue = (b.dwPart & DBPART_VALUE) != 0;
    const DBTYPE type = b.wType == DBTYPE_IUNKNOWN ? StreamType(columnType) : b.wType;
    if (!hasBytes || (b.wType == DBTYPE_IUNKNOWN && wantValue) || (type != DBTYPE_BYTES && type != DBTYPE_WSTR)) {
        need.whole = true;
        return;
    }
    if (!wantValue)
        return; // the length alone: the size does
    if (type == DBTYPE_BYTES) {
        need.prefix = std::max<std::size_t>(need.prefix, b.cbMaxLen);
        return;
    }
    need.checkText = need.checkText || kind == SqlValue::Kind::Blob;
    need.prefix = std::max<std::size_t>(need.prefix, b.cbMaxLen / 2 * kUtf8BytesPerUnit + kUnfinishedCharBytes);
}

bool IsErrorStatus(DBSTATUS status)
{
    // Truncation is not an error: the caller got a usable part of the value and sees the cut in
    // the status, so GetData does not count such a binding as failed.
    return status != DBSTATUS_S_OK && status != DBSTATUS_S_ISNULL && status != DBSTATUS_S_TRUNCATED;
}

void PutWord(BYTE* at, std::uint32_t word)
{
    // Copied bytewise because the offset comes from the caller's binding and need not be aligned
    // for a 32-bit store.
    std::memcpy(at, &word, sizeof word);
}

} // namespace

// With hasBookmark set, columns[0] must describe the bookmark and the data columns follow it; the
// ordinal arithmetic in this class rests on that.
RowsetCore::RowsetCore(std::vector<RowsetColumn> columns, bool hasBookmark)
    : m_columns(std::move(columns)), m_hasBookmark(hasBookmark)
{
}

RowsetCore::~RowsetCore() = default;

HRESULT RowsetCore::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IRowset)
        *ppv = static_cast<IRowset*>(this);
    else if (riid == IID_IAccessor)
        *ppv = static_cast<IAccessor*>(this);
    else if (riid == IID_IColumnsInfo)
        *ppv = static_cast<IColumnsInfo*>(this);
    else if (riid == IID_IRowsetValuePieces)
        *ppv = static_cast<IRowsetValuePieces*>(this);
    else if (riid == IID_IRowsetInfo)
        *ppv = static_cast<IRowsetInfo*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT RowsetCore::LoadFullValue(std::uint64_t, std::size_t, SqlValue*)
{
    return E_UNEXPECTED; // only rowsets that defer values have any to load
}

HRESULT RowsetCore::LoadValuePiece(std::uint64_t, std::size_t, std::uint64_t, std::size_t, std::string*,
                                   std::uint64_t*)
{
    return E_UNEXPECTED;
}

HRESULT RowsetCore::FindValue(HROW hRow, DBORDINAL iOrdinal, std::uint64_t* position, std::size_t* index,
                              const RowData** row)
{
    if (!m_rows.Find(hRow, position))
        return DB_E_BADROWHANDLE;
    const std::size_t dataColumns = m_columns.size() - (m_hasBookmark ? 1 : 0);
    if (iOrdinal < 1 || iOrdinal > dataColumns)
        return DB_E_BADORDINAL;
    *index = static_cast<std::size_t>(iOrdinal - 1);
    return LoadRow(*position, row);
}

HRESULT RowsetCore::HeldValueBytes(const SqlValue& value, std::string* bytes)
{
    switch (value.kind) {
    case SqlValue::Kind::Integer: {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value.integer);
        bytes->assign(digits, result.ptr);
        return S_OK;
    }
    case SqlValue::Kind::Real:
        if (!value.bytes.empty()) {
            *bytes = value.bytes;
            return S_OK;
        }
        return RealText(value.real, bytes);
    case SqlValue::Kind::Null: bytes->clear(); return S_OK;
    default: *bytes = value.bytes; return S_OK;
    }
}

namespace {

StoredClass ClassOf(SqlValue::Kind kind)
{
    switch (kind) {
    case SqlValue::Kind::Integer: return StoredClass::Integer;
    case SqlValue::Kind::Real: return StoredClass::Real;
    case SqlValue::Kind::Text: return StoredClass::Text;
    case SqlValue::Kind::Blob: return StoredClass::Blob;
    default: return StoredClass::Null;
    }
}

bool IsDeferred(const RowData& row, std::size_t index)
{
    return !row.deferred.empty() && row.deferred[index];
}

bool HasBytes(SqlValue::Kind kind)
{
    return kind == SqlValue::Kind::Text || kind == SqlValue::Kind::Blob;
}

} // namespace

HRESULT RowsetCore::GetValueShape(HROW hRow, DBORDINAL iOrdinal, StoredClass* pClass, ULONGLONG* pcbSize,
                                  ULONGLONG* pullVersion)
{
    if (!pClass || !pcbSize || !pullVersion)
        return E_INVALIDARG;
    try {
        // A long value is sized by a call of its own; when the file changed in between, the row is
        // read again, so that the size and the version belong to one version of the row.
        for (int attempt = 1;; ++attempt) {
            std::uint64_t position = 0;
            std::size_t index = 0;
            const RowData* row = nullptr;
            HRESULT hr = FindValue(hRow, iOrdinal, &position, &index, &row);
            if (FAILED(hr))
                return hr;
            const SqlValue& value = row->values[index];
            const std::uint64_t version = LoadedRowVersion();
            std::uint64_t size = 0;
            if (IsDeferred(*row, index) && HasBytes(value.kind)) {
                std::string none;
                hr = LoadValuePiece(position, index, 0, 0, &none, &size);
            } else if (IsDeferred(*row, index)) {
                SqlValue whole;
                std::string bytes;
                hr = LoadFullValue(position, index, &whole);
                if (SUCCEEDED(hr))
                    hr = HeldValueBytes(whole, &bytes);
                size = bytes.size();
            } else if (HasBytes(value.kind)) {
                size = value.bytes.size();
            } else {
                std::string bytes;
                hr = HeldValueBytes(value, &bytes);
                size = bytes.size();
            }
            if (hr == DB_E_DELETEDROW && attempt < kRowAttempts)
                continue;
            if (FAILED(hr))
                return hr;
            *pClass = ClassOf(value.kind);
            *pcbSize = size;
            *pullVersion = version;
            return S_OK;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT RowsetCore::ReadValuePiece(HROW hRow, DBORDINAL iOrdinal, ULONGLONG ullVersion, ULONGLONG ullOffset,
                                   ULONG cbPiece, BYTE* pPiece, ULONG* pcbRead)
{
    if (!pcbRead || (!pPiece && cbPiece > 0))
        return E_INVALIDARG;
    *pcbRead = 0;
    try {
        std::uint64_t position = 0;
        std::size_t index = 0;
        const RowData* row = nullptr;
        HRESULT hr = FindValue(hRow, iOrdinal, &position, &index, &row);
        if (FAILED(hr))
            return hr;
        if (LoadedRowVersion() != ullVersion)
            return DB_E_ROWSCHANGED;
        const SqlValue& value = row->values[index];
        std::string piece;
        std::string_view bytes;
        if (IsDeferred(*row, index) && HasBytes(value.kind)) {
            hr = LoadValuePiece(position, index, ullOffset, cbPiece, &piece, nullptr);
            bytes = piece;
        } else if (HasBytes(value.kind)) {
            bytes = value.bytes;
            bytes = ullOffset < bytes.size() ? bytes.substr(static_cast<std::size_t>(ullOffset), cbPiece) : "";
        } else {
            SqlValue whole = value;
            if (IsDeferred(*row, index))
                hr = LoadFullValue(position, index, &whole);
            if (SUCCEEDED(hr))
                hr = HeldValueBytes(whole, &piece);
            bytes = piece;
            bytes = ullOffset < bytes.size() ? bytes.substr(static_cast<std::size_t>(ullOffset), cbPiece) : "";
        }
        // The file changed since the row was read: the value may be another now.
        if (hr == DB_E_DELETEDROW)
            return DB_E_ROWSCHANGED;
        if (FAILED(hr))
            return hr;
        if (!bytes.empty())
            std::memcpy(pPiece, bytes.data(), bytes.size());
        *pcbRead = static_cast<ULONG>(bytes.size());
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT RowsetCore::RealText(double value, std::string* text)
{
    *text = FormatReal(value);
    return S_OK;
}

HRESULT RowsetCore::CreateAccessor(DBACCESSORFLAGS dwAccessorFlags, DBCOUNTITEM cBindings, const DBBINDING rgBindings[],
                                   DBLENGTH cbRowSize, HACCESSOR* phAccessor, DBBINDSTATUS rgStatus[])
{
    // The first ordinal is 0 with a bookmark and 1 without: three entries in m_columns are
    // ordinals 0 to 2, or 1 to 3.
    return m_accessors.Create(dwAccessorFlags, cBindings, rgBindings, cbRowSize, m_hasBookmark ? 0 : 1,
                              m_columns.size(), phAccessor, rgStatus);
}

HRESULT RowsetCore::ReleaseAccessor(HACCESSOR hAccessor, DBREFCOUNT* pcRefCount)
{
    return m_accessors.Release(hAccessor, pcRefCount);
}

HRESULT RowsetCore::GetProperties(ULONG cPropertyIDSets, const DBPROPIDSET rgPropertyIDSets[], ULONG* pcPropertySets,
                                  DBPROPSET** prgPropertySets)
{
    if (!pcPropertySets || !prgPropertySets || (cPropertyIDSets > 0 && !rgPropertyIDSets))
        return E_INVALIDARG;
    *pcPropertySets = 0;
    *prgPropertySets = nullptr;
    // Asked for everything, the rowset has its one property of its own.
    DBPROPID version = DBPROP_PROVIDER_DATAVERSION;
    const DBPROPIDSET all = {&version, 1, DBPROPSET_PROVIDERROWSET};
    const ULONG setCount = cPropertyIDSets > 0 ? cPropertyIDSets : 1;
    const DBPROPIDSET* asked = cPropertyIDSets > 0 ? rgPropertyIDSets : &all;
    TaskMemArray<DBPROPSET> sets = AllocTaskMemArray<DBPROPSET>(setCount);
    if (!sets)
        return E_OUTOFMEMORY;
    ULONG found = 0, missing = 0;
    for (ULONG i = 0; i < setCount; ++i) {
        const DBPROPIDSET& ids = asked[i];
        DBPROPSET& set = sets.get()[i];
        set.guidPropertySet = ids.guidPropertySet;
        if (ids.cPropertyIDs == 0)
            continue;
        set.rgProperties = AllocTaskMemArray<DBPROP>(ids.cPropertyIDs).release();
        if (!set.rgProperties) {
            FreePropertySets(i, sets.release());
            return E_OUTOFMEMORY;
        }
        set.cProperties = ids.cPropertyIDs;
        for (ULONG k = 0; k < ids.cPropertyIDs; ++k) {
            DBPROP& property = set.rgProperties[k];
            property.dwPropertyID = ids.rgPropertyIDs ? ids.rgPropertyIDs[k] : 0;
            if (ids.guidPropertySet == DBPROPSET_PROVIDERROWSET && property.dwPropertyID == DBPROP_PROVIDER_DATAVERSION) {
                property.vValue.vt = VT_UI8;
                property.vValue.ullVal = LoadedRowVersion();
                property.dwStatus = DBPROPSTATUS_OK;
                ++found;
            } else {
                property.dwStatus = DBPROPSTATUS_NOTSUPPORTED;
                ++missing;
            }
        }
    }
    *pcPropertySets = setCount;
    *prgPropertySets = sets.release();
    return missing == 0 ? S_OK : found > 0 ? DB_S_ERRORSOCCURRED : DB_E_ERRORSOCCURRED;
}

HRESULT RowsetCore::GetColumnInfo(DBORDINAL* pcColumns, DBCOLUMNINFO** prgInfo, OLECHAR** ppStringsBuffer)
{
    if (!pcColumns || !prgInfo || !ppStringsBuffer)
        return E_INVALIDARG;
    *pcColumns = 0;
    *prgInfo = nullptr;
    *ppStringsBuffer = nullptr;
    const std::size_t count = m_columns.size();
    if (count == 0)
        return S_OK;

    std::size_t chars = 0;
    for (std::size_t i = m_hasBookmark ? 1 : 0; i < count; ++i)
        chars += m_columns[i].name.size() + 1;
    OwnedColumnInfo handed;
    handed.columns = AllocTaskMemArray<DBCOLUMNINFO>(count).release();
    handed.count = handed.columns ? count : 0;
    handed.names = chars > 0 ? AllocTaskMemArray<OLECHAR>(chars).release() : nullptr;
    if (!handed.columns || (chars > 0 && !handed.names))
        return E_OUTOFMEMORY;

    OLECHAR* next = handed.names;
    for (std::size_t i = 0; i < count; ++i) {
        const RowsetColumn& column = m_columns[i];
        DBCOLUMNINFO& entry = handed.columns[i];
        entry.iOrdinal = m_hasBookmark ? i : i + 1;
        entry.dwFlags = column.flags;
        entry.ulColumnSize = column.type.size;
        entry.wType = column.type.type;
        entry.bPrecision = column.type.precision;
        entry.bScale = column.type.scale;
        if (m_hasBookmark && i == 0) {
            entry.pwszName = nullptr;
            entry.columnid.eKind = DBKIND_GUID_PROPID;
            entry.columnid.uGuid.guid = kSpecialColumnGuid;
            entry.columnid.uName.ulPropid = kBookmarkPropid;
            continue;
        }
        std::memcpy(next, column.name.data(), column.name.size() * sizeof(OLECHAR));
        next[column.name.size()] = 0;
        entry.pwszName = next;
        entry.columnid.eKind = DBKIND_NAME;
        entry.columnid.uName.pwszName = next;
        next += column.name.size() + 1;
    }
    handed.Detach(pcColumns, prgInfo, ppStringsBuffer);
    return S_OK;
}

HRESULT RowsetCore::GetNextRows(HCHAPTER hChapter, DBROWOFFSET lRowsOffset, DBROWCOUNT cRows,
                                DBCOUNTITEM* pcRowsObtained, HROW** prghRows)
{
    if (!pcRowsObtained || !prghRows)
        return E_INVALIDARG;
    // The next row into the caller's array, as a count walks every row and the grid reads them,
    // releasing each handle before it asks for the next: a slot is then free for it, and the step
    // takes a few instructions and no call.
    if (cRows == 1 && lRowsOffset == 0 && hChapter == DB_NULL_HCHAPTER && m_countKnown && m_next < m_count &&
        *prghRows) {
        // A zero handle means that no slot could be reused; the call then goes on to
        // NextRowHandles, with m_next still unmoved.
        if (const HROW row = m_rows.Reuse(m_next)) {
            (*prghRows)[0] = row;
            ++m_next;
            *pcRowsObtained = 1;
            return S_OK;
        }
    }
    return NextRowHandles(hChapter, lRowsOffset, cRows, pcRowsObtained, prghRows);
}

HRESULT RowsetCore::NextRowHandles(HCHAPTER hChapter, DBROWOFFSET lRowsOffset, DBROWCOUNT cRows,
                                   DBCOUNTITEM* pcRowsObtained, HROW** prghRows)
{
    *pcRowsObtained = 0;
    if (hChapter != DB_NULL_HCHAPTER)
        return DB_E_BADCHAPTER;
    if (lRowsOffset < 0)
        return DB_E_CANTSCROLLBACKWARDS;
    if (cRows < 0)
        return DB_E_CANTFETCHBACKWARDS;
    const std::uint64_t skip = static_cast<std::uint64_t>(lRowsOffset);
    const std::uint64_t wanted = static_cast<std::uint64_t>(cRows);
    // Rows known to be there: the pass's count or, for a call within the pass's first rows, those
    // first rows, so that they are read without counting the whole pass.
    std::uint64_t rows = m_count;
    if (!m_countKnown) {
        const bool near = m_next <= kUncountedReach && skip <= kUncountedReach && wanted <= kUncountedReach &&
            m_next + skip + wanted <= kUncountedReach;
        if (near && m_headCounted) {
            rows = kUncountedReach;
        } else {
            const HRESULT hr = near ? CountRowsUpTo(kUncountedReach, &rows) : CountRows(&rows);
            if (FAILED(hr))
                return hr;
            // Fewer rows than the first ones looked at: that is the whole pass.
            if (!near || rows < kUncountedReach) {
                m_count = rows;
                m_countKnown = true;
            } else {
                m_headCounted = true;
            }
        }
    }
    if (cRows == 0)
        return S_OK;

    // Counted after the first rows were read, a pass may have fewer rows than were read.
    const std::uint64_t start = m_next >= rows ? m_next : (skip > rows - m_next ? rows : m_next + skip);
    // Reading on in order past the rows counted: another program may have added rows since the count,
    // and the rows read on in order are whatever follows, so the pass goes on while one does.
    if (m_countKnown && skip == 0 && start == m_next && start >= rows) {
        bool follows = false;
        const HRESULT hr = RowAfterCount(start, &follows);
        if (FAILED(hr))
            return hr;
        if (follows)
            rows = m_count = start + 1;
    }
    const std::uint64_t left = start >= rows ? 0 : rows - start;
    const std::uint64_t obtained = wanted < left ? wanted : left;
    if (obtained == 0) {
        m_next = start;
        return DB_S_ENDOFROWSET;
    }
    // The caller's array, or one of ours held until it is handed out.
    TaskMemArray<HROW> allocated;
    HROW* handles = *prghRows;
    if (!handles) {
        if (obtained > std::numeric_limits<std::size_t>::max() / sizeof(HROW))
            return E_OUTOFMEMORY;
        allocated = AllocTaskMemArray<HROW>(static_cast<std::size_t>(obtained));
        handles = allocated.get();
        if (!handles)
            return E_OUTOFMEMORY;
    }
    for (std::uint64_t made = 0; made < obtained; ++made) {
        handles[made] = m_rows.Add(start + made);
        if (handles[made] == 0) {
            // Give back the handles made so far; the position stays where it was.
            DBREFCOUNT ignored;
            for (std::uint64_t i = 0; i < made; ++i)
                m_rows.Release(handles[i], &ignored);
            return E_OUTOFMEMORY;
        }
    }
    m_next = start + obtained;
    allocated.release();
    *prghRows = handles;
    *pcRowsObtained = static_cast<DBCOUNTITEM>(obtained);
    return obtained < wanted ? DB_S_ENDOFROWSET : S_OK;
}

HRESULT RowsetCore::ReleaseRows(DBCOUNTITEM cRows, const HROW rghRows[], DBROWOPTIONS[], DBREFCOUNT rgRefCounts[],
                                DBROWSTATUS rgRowStatus[])
{
    if (cRows > 0 && !rghRows)
        return E_INVALIDARG;
    // One handle and nothing to report, as a walk releases each row: no call.
    if (cRows == 1 && !rgRefCounts && !rgRowStatus) {
        DBREFCOUNT remaining;
        // One invalid handle out of one is a total failure, the same answer ReleaseEach gives when
        // every handle fails.
        return m_rows.Release(rghRows[0], &remaining) ? S_OK : DB_E_ERRORSOCCURRED;
    }
    return ReleaseEach(cRows, rghRows, rgRefCounts, rgRowStatus);
}

HRESULT RowsetCore::ReleaseEach(DBCOUNTITEM cRows, const HROW rghRows[], DBREFCOUNT rgRefCounts[],
                                DBROWSTATUS rgRowStatus[])
{
    DBCOUNTITEM failed = 0;
    // An invalid handle does not stop the loop; the handles after it are still released, and the
    // per-row status tells which one failed.
    for (DBCOUNTITEM i = 0; i < cRows; ++i) {
        DBREFCOUNT remaining = 0;
        const bool held = m_rows.Release(rghRows[i], &remaining);
        if (!held)
            ++failed;
        if (rgRefCounts)
            rgRefCounts[i] = remaining;
        if (rgRowStatus)
            rgRowStatus[i] = held ? DBROWSTATUS_S_OK : DBROWSTATUS_E_INVALID;
    }
    if (failed == 0)
        return S_OK;
    // With three handles, one invalid gives DB_S_ERRORSOCCURRED and three invalid give
    // DB_E_ERRORSOCCURRED.
    return failed == cRows ? DB_E_ERRORSOCCURRED : DB_S_ERRORSOCCURRED;
}

HRESULT RowsetCore::RowAfterCount(std::uint64_t, bool* there)
{
    *there = false;
    return S_OK;
}

HRESULT RowsetCore::CountRowsUpTo(std::uint64_t limit, std::uint64_t* count)
{
    // This version counts everything and then caps the result, so a count equal to limit means "at
    // least limit". NextRowHandles relies on that meaning to tell a complete count from a partial
    // one.
    const HRESULT hr = CountRows(count);
    if (SUCCEEDED(hr) && *count > limit)
        *count = limit;
    return hr;
}

HRESULT RowsetCore::RestartPosition(HCHAPTER hChapter)
{
    if (hChapter != DB_NULL_HCHAPTER)
        return DB_E_BADCHAPTER;
    // Both count marks are dropped with the position, so the next fetch sees rows added or removed
    // since. m_rows is not touched: handles still held keep their positions.
    m_next = 0;
    m_countKnown = false;
    m_headCounted = false;
    return S_OK;
}

HRESULT RowsetCore::GetData(HROW hRow, HACCESSOR hAccessor, void* pData)
{
    const Accessor* accessor = m_accessors.Find(hAccessor);
    if (!accessor)
        return DB_E_BADACCESSORHANDLE;
    std::uint64_t position = 0;
    if (!m_rows.Find(hRow, &position))
        return DB_E_BADROWHANDLE;
    if (accessor->bindings.empty())
        return S_OK;
    if (!pData)
        return E_INVALIDARG;
    try {
        const RowData* row = nullptr;
        std::vector<LoadedValue> loaded;
        // A long value is read by a call of its own; when the file changed in between, the row is read
        // again, so that every value written comes from one version of one row.
        for (int attempt = 1;; ++attempt) {
            if (accessor->readsRow) {
                const HRESULT hr = LoadRow(position, &row);
                if (FAILED(hr))
                    return hr;
            }
            const HRESULT hr = LoadDeferredValues(*accessor, position, row, &loaded);
            if (hr != DB_E_DELETEDROW)
                return FAILED(hr) ? hr : WriteRow(*accessor, position, row, loaded, static_cast<BYTE*>(pData));
            if (attempt == kRowAttempts)
                return E_FAIL; // the file kept changing under the row
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT RowsetCore::LoadDeferredValues(const Accessor& accessor, std::uint64_t position, const RowData* row,
                                       std::vector<LoadedValue>* loaded)
{
    // Deferred values, loaded before anything is written so that a failure leaves the buffer as it
    // was; each only as far as the accessor's slots can show it, so that drawing a cell of a long value
    // costs the cell and not the value.
    loaded->clear();
    if (!row || row->deferred.empty())
        return S_OK;
    for (const DBBINDING& first : accessor.bindings) {
        if (first.iOrdinal == 0 || !row->deferred[first.iOrdinal - 1])
            continue;
        const std::size_t index = first.iOrdinal - 1;
        bool have = false;
        for (const LoadedValue& entry : *loaded)
            have = have || entry.index == index;
        if (have)
            continue;
        const SqlValue::Kind kind = row->values[index].kind;
        ValueNeed need;
        for (const DBBINDING& b : accessor.bindings)
            if (b.iOrdinal == first.iOrdinal)
                AddNeed(b, kind, DataColumn(index).type.type, need);
        if (!need.any)
            continue;
        LoadedValue entry;
        entry.index = index;
        HRESULT hr;
        if (need.whole) {
            hr = LoadFullValue(position, index, &entry.value);
        } else {
            entry.value.kind = kind;
            hr = LoadValuePiece(position, index, 0, need.prefix, &entry.value.bytes, &entry.wholeBytes);
            if (entry.wholeBytes == entry.value.bytes.size())
                entry.wholeBytes = 0; // it was all there
            if (SUCCEEDED(hr) && need.checkText)
                hr = entry.wholeBytes == 0 ? S_OK : CheckTextInPieces(position, index, &entry.cleanText);
        }
        if (FAILED(hr))
            return hr;
        loaded->push_back(std::move(entry));
    }
    return S_OK;
}

HRESULT RowsetCore::CheckTextInPieces(std::uint64_t position, std::size_t index, bool* clean)
{
    // A character may run from one piece into the next: its first bytes wait for the rest.
    *clean = true;
    std::string unfinished;
    const HRESULT hr = ScanValue(position, index, kCheckPieceBytes, [&](std::string_view piece) {
        unfinished.append(piece);
        std::size_t complete = 0;
        *clean = IsCleanTextStart(unfinished, &complete);
        unfinished.erase(0, complete);
        return *clean;
    });
    *clean = *clean && unfinished.empty();
    return hr;
}

HRESULT RowsetCore::ScanValue(std::uint64_t, std::size_t, std::size_t, const std::function<bool(std::string_view)>&)
{
    return E_UNEXPECTED;
}

bool RowsetCore::WriteCutValue(const DBBINDING& b, const LoadedValue& cut, DBTYPE columnType, BYTE* data)
{
    const DBTYPE type = b.wType == DBTYPE_IUNKNOWN ? StreamType(columnType) : b.wType;
    if (type == DBTYPE_WSTR && cut.value.kind == SqlValue::Kind::Blob && !cut.cleanText) {
        WriteParts(b, DBSTATUS_E_CANTCONVERTVALUE, 0, data);
        return false;
    }
    // The first bytes are more than the slot holds, so the slot reads as the whole value's would; its
    // last character may be unfinished, and a blob's bytes are known to be text, so they are written
    // as text, which stands an unfinished character past the slot.
    SqlValue start;
    start.kind = type == DBTYPE_WSTR ? SqlValue::Kind::Text : cut.value.kind;
    start.bytes = cut.value.bytes;
    const bool wantValue = (b.dwPart & DBPART_VALUE) != 0 && b.wType != DBTYPE_IUNKNOWN;
    const Conversion written = ConvertValue(start, type, b.cbMaxLen, 0, 0, wantValue ? data + b.obValue : nullptr);
    // The length counts the whole value. A string's is its UTF-8 bytes doubled: exact for ASCII
    // text, and never less than its UTF-16 takes (one UTF-8 byte makes one UTF-16 unit at most), so
    // that no reader reads past its slot for it; counting it exactly would read the whole value.
    const DBLENGTH length = type == DBTYPE_WSTR ? 2 * cut.wholeBytes : cut.wholeBytes;
    WriteParts(b, wantValue ? DBSTATUS_S_TRUNCATED : written.status, length, data);
    return true;
}

HRESULT RowsetCore::WriteRow(const Accessor& accessor, std::uint64_t position, const RowData* row,
                             const std::vector<LoadedValue>& loaded, BYTE* data)
{
    std::size_t errors = 0;
    for (const DBBINDING& b : accessor.bindings) {
        if (b.iOrdinal == 0) {
            if (!WriteBookmark(b, position, data))
                ++errors;
            continue;
        }
        const std::size_t index = b.iOrdinal - 1;
        const LoadedValue* deferred = nullptr;
        for (const LoadedValue& entry : loaded)
            if (entry.index == index)
                deferred = &entry;
        const DBTYPE columnType = DataColumn(index).type.type;
        const bool written = !deferred ? WriteBinding(b, row->values[index], columnType, data)
            : deferred->wholeBytes > 0 ? WriteCutValue(b, *deferred, columnType, data)
                                       : WriteBinding(b, deferred->value, columnType, data);
        if (!written)
            ++errors;
    }
    if (errors == 0)
        return S_OK;
    return errors == accessor.bindings.size() ? DB_E_ERRORSOCCURRED : DB_S_ERRORSOCCURRED;
}

bool RowsetCore::WriteBookmark(const DBBINDING& b, std::uint64_t position, BYTE* data)
{
    // The bookmark as its own type, as every table page binds it; any other type converts.
    if (b.wType == DBTYPE_UI4 && position < std::numeric_limits<std::uint32_t>::max()) {
        // Bookmarks count from 1, so position 0 is bookmark 1. The test above keeps the addition
        // within 32 bits: position 4294967294 is the last one written here, as 4294967295.
        const auto bookmark = static_cast<std::uint32_t>(position + 1);
        if (b.dwPart & DBPART_VALUE)
            std::memcpy(data + b.obValue, &bookmark, sizeof bookmark);
        WriteParts(b, DBSTATUS_S_OK, sizeof bookmark, data);
        return true;
    }
    return WriteBinding(b, SqlValue::Int(static_cast<std::int64_t>(position + 1)), m_columns[0].type.type, data);
}

void RowsetCore::WriteParts(const DBBINDING& b, DBSTATUS status, DBLENGTH length, BYTE* data)
{
    if (b.dwPart & DBPART_STATUS)
        PutWord(data + b.obStatus, status);
    // A length beyond 32 bits is written as the largest 32-bit number instead of wrapping round to
    // a small one.
    if (b.dwPart & DBPART_LENGTH)
        PutWord(data + b.obLength,
                static_cast<std::uint32_t>(std::min<DBLENGTH>(length, std::numeric_limits<std::uint32_t>::max())));
}

bool RowsetCore::WriteBinding(const DBBINDING& b, const SqlValue& stored, DBTYPE columnType, BYTE* data)
{
    // Every cell of a table comes here: the commonest pairs are written without the general
    // conversion, exactly as it would write them.
    const bool wantValue = (b.dwPart & DBPART_VALUE) != 0;
    switch (stored.kind) {
    case SqlValue::Kind::Null:
        if (b.dwPart & DBPART_STATUS) {
            WriteParts(b, DBSTATUS_S_ISNULL, 0, data);
            return true;
        }
        // A null with no status part needs the general path, which shows it as an empty value.
        break;
    case SqlValue::Kind::Integer:
        if (b.wType == DBTYPE_I8) {
            if (wantValue)
                std::memcpy(data + b.obValue, &stored.integer, sizeof stored.integer);
            WriteParts(b, DBSTATUS_S_OK, sizeof stored.integer, data);
            return true;
        }
        // Only integers that fit are narrowed here: 3000000000 bound as DBTYPE_I4 goes on to the
        // general conversion, which decides its status.
        if (b.wType == DBTYPE_I4 && stored.integer >= std::numeric_limits<std::int32_t>::min() &&
            stored.integer <= std::numeric_limits<std::int32_t>::max()) {
            const auto value = static_cast<std::int32_t>(stored.integer);
            if (wantValue)
                std::memcpy(data + b.obValue, &value, sizeof value);
            WriteParts(b, DBSTATUS_S_OK, sizeof value, data);
            return true;
        }
        break;
    case SqlValue::Kind::Real:
        if (b.wType == DBTYPE_R8) {
            if (wantValue)
                std::memcpy(data + b.obValue, &stored.real, sizeof stored.real);
            WriteParts(b, DBSTATUS_S_OK, sizeof stored.real, data);
            return true;
        }
        break;
    case SqlValue::Kind::Text:
        // Text as a string or a timestamp needs no precision, scale or stream.
        if (b.wType == DBTYPE_WSTR || b.wType == DBTYPE_DBTIMESTAMP) {
            const Conversion result =
                ConvertValue(stored, b.wType, b.cbMaxLen, 0, 0, wantValue ? data + b.obValue : nullptr);
            WriteParts(b, result.status, result.length, data);
            return !IsErrorStatus(result.status);
        }
        break;
    default: break;
    }
    return WriteConverted(b, stored, columnType, data);
}

bool RowsetCore::WriteConverted(const DBBINDING& b, const SqlValue& stored, DBTYPE columnType, BYTE* data)
{
    // A real asked for as text is written as the engine writes it, unless its text came with it.
    if (stored.kind == SqlValue::Kind::Real && stored.bytes.empty() &&
        (b.wType == DBTYPE_WSTR || (b.wType == DBTYPE_IUNKNOWN && StreamType(columnType) == DBTYPE_WSTR))) {
        // The text is added to a copy because the stored value is const. The nested call finds
        // bytes filled and skips this block, so the recursion is one level deep; if no text can be
        // had, the real is converted below without it.
        SqlValue withText = stored;
        if (FAILED(RealText(stored.real, &withText.bytes)))
            withText.bytes.clear();
        if (!withText.bytes.empty())
            return WriteConverted(b, withText, columnType, data);
    }
    const SqlValue& value = stored;
    const bool wantValue = (b.dwPart & DBPART_VALUE) != 0;
    Conversion result;
    if (value.kind == SqlValue::Kind::Null) {
        // With a status part, the null is told by the status alone and the value part of the
        // buffer is left untouched.
        if (b.dwPart & DBPART_STATUS) {
            result.status = DBSTATUS_S_ISNULL;
        } else if (wantValue) {
            // Without a status part a null can only show as an empty value.
            const DBLENGTH bytes =
                (b.wType == DBTYPE_WSTR || b.wType == DBTYPE_BYTES) ? b.cbMaxLen : FixedValueSize(b.wType);
            std::memset(data + b.obValue, 0, bytes);
        }
    } else if (b.wType == DBTYPE_IUNKNOWN) {
        // Stream content follows the column's type, since the binding itself only says that it
        // wants an interface pointer.
        const DBTYPE type = StreamType(columnType);
        if (wantValue) {
            std::string bytes;
            result.status = StreamContent(value, type == DBTYPE_WSTR, &bytes);
            if (result.status == DBSTATUS_S_OK) {
                // The length is taken before the bytes are moved into the stream, after which
                // their size could no longer be relied on.
                result.length = bytes.size();
                ISequentialStream* stream = StreamValue::Create(std::move(bytes));
                if (!stream)
                    result = {DBSTATUS_E_CANTCREATE, 0};
                else
                    std::memcpy(data + b.obValue, &stream, sizeof stream);
            }
        } else {
            // Without a value part no stream is created: a conversion with no destination yields
            // just the status and length.
            result = ConvertValue(value, type, 0, 0, 0, nullptr);
        }
    } else {
        BYTE precision = b.bPrecision;
        BYTE scale = b.bScale;
        // A precision of 0 in the binding means that the column's own applies. The scale is then
        // taken from the column too, even if the binding gave one, because the two belong
        // together.
        if (precision == 0) {
            // Unlike the row values, m_columns includes the bookmark: ordinal 2 is m_columns[2]
            // with a bookmark and m_columns[1] without.
            const std::size_t index = b.iOrdinal - (m_hasBookmark ? 0 : 1);
            precision = m_columns[index].type.precision;
            scale = m_columns[index].type.scale;
        }
        result = ConvertValue(value, b.wType, b.cbMaxLen, precision, scale, wantValue ? data + b.obValue : nullptr);
    }
    // Status and length are written even when the conversion failed, so the caller can see the
    // reason for each binding.
    WriteParts(b, result.status, result.length, data);
    return !IsErrorStatus(result.status);
}
