#include "db/ColumnBinder.h"

#include "platform/com/ComPtr.h"
#include "db/FillBinding.h"

namespace {

// A stream column's value slot holds one interface pointer.
constexpr DBLENGTH kStreamValueSize = sizeof(IUnknown*);
// A stream slot: the pointer, then the length and status words.
constexpr DBLENGTH kStreamSlotSize = kStreamValueSize + 8;

constexpr DBBYTEOFFSET RoundUp4(DBBYTEOFFSET offset)
{
    return (offset + 3) / 4 * 4;
}

// Gives an inline column its slot at offset, its size in bytes (a string's terminator included), and
// binds value, length and status there. Returns where the next slot starts.
DBBYTEOFFSET PlaceInline(DBCOLUMNINFO& column, DBBYTEOFFSET offset, DBBINDING& binding)
{
    if (column.wType == DBTYPE_STR)
        column.ulColumnSize += 1;
    else if (column.wType == DBTYPE_WSTR)
        column.ulColumnSize = (column.ulColumnSize + 1) * 2;
    const DBBYTEOFFSET length = RoundUp4(offset + column.ulColumnSize);
    FillBinding(binding, column.iOrdinal, column.wType, column.ulColumnSize, column.bPrecision, column.bScale,
                DBPARAMIO_NOTPARAM, offset, length, length + 4, nullptr);
    return length + 8;
}

// Gives stream column number stream (from 1) its slot at offset, bound as an ISequentialStream in
// its own accessor's binding and by its status alone in the main accessor's, so that a NULL shows
// while the value stays unfetched. Returns where the next slot starts.
DBBYTEOFFSET PlaceStream(DBCOLUMNINFO& column, DBORDINAL stream, DBBYTEOFFSET offset, DBOBJECT& object,
                         DBBINDING& binding, DBBINDING& statusOnly)
{
    object.dwFlags = STGM_READ;
    object.iid = IID_ISequentialStream;
    column.wType = DBTYPE_IUNKNOWN;
    column.ulColumnSize = kStreamValueSize;
    column.bPrecision = static_cast<BYTE>(stream);
    column.bScale = 0;
    FillBinding(binding, column.iOrdinal, DBTYPE_IUNKNOWN, kStreamValueSize, 0, 0, DBPARAMIO_NOTPARAM, offset,
                offset + kStreamValueSize, offset + kStreamValueSize + 4, &object);
    FillBinding(statusOnly, column.iOrdinal, DBTYPE_IUNKNOWN, kStreamValueSize, 0, 0, DBPARAMIO_NOTPARAM, offset, 0,
                offset + kStreamValueSize + 4, &object);
    statusOnly.dwPart = DBPART_STATUS;
    return offset + kStreamSlotSize;
}

} // namespace

struct CColumnBinder::Layout {
    TaskMemArray<DBBINDING> main;    // inline bindings, then one status-only binding per stream column
    TaskMemArray<DBBINDING> streams; // one per stream column
    TaskMemArray<DBOBJECT> objects;  // one per stream column, shared by its two bindings
    DBORDINAL streamCount = 0;
    DBLENGTH rowSize = 0; // bytes of the row buffer
};

CColumnBinder::~CColumnBinder()
{
    FreeColumns();
}

HRESULT CColumnBinder::Bind(IUnknown* rowset)
{
    if (!rowset)
        return E_UNEXPECTED;
    ComPtr<IAccessor> accessor;
    HRESULT hr = rowset->QueryInterface(IID_IAccessor, accessor.OutVoid());
    if (SUCCEEDED(hr))
        hr = ReadColumns(rowset);
    Layout layout;
    if (SUCCEEDED(hr))
        hr = LayOut(layout);
    if (SUCCEEDED(hr))
        hr = AllocateRow(layout.streamCount, layout.rowSize);
    if (SUCCEEDED(hr))
        hr = CreateAccessors(accessor.Get(), layout);
    return hr;
}

HRESULT CColumnBinder::ReadColumns(IUnknown* rowset)
{
    ComPtr<IColumnsInfo> columnsInfo;
    HRESULT hr = rowset->QueryInterface(IID_IColumnsInfo, columnsInfo.OutVoid());
    if (SUCCEEDED(hr))
        hr = columnsInfo->GetColumnInfo(&m_columnInfo.count, &m_columnInfo.columns, &m_columnInfo.names);
    if (FAILED(hr))
        FreeColumns();
    return hr;
}

HRESULT CColumnBinder::LayOut(Layout& layout)
{
    const DBORDINAL count = m_columnInfo.count;
    DBCOLUMNINFO* const columns = m_columnInfo.columns;
    // Decided on the reported sizes, before the inline slots turn string sizes into bytes.
    TaskMemArray<BYTE> isStream = AllocTaskMemArray<BYTE>(count);
    if (!isStream)
        return E_OUTOFMEMORY;
    for (DBORDINAL i = 0; i < count; ++i) {
        isStream[i] = IsStreamColumn(columns[i]) ? 1 : 0;
        layout.streamCount += isStream[i];
    }

    m_rgValueOffsets = AllocTaskMemArray<DBBYTEOFFSET>(count);
    layout.main = AllocTaskMemArray<DBBINDING>(count);
    if (layout.streamCount > 0) {
        layout.streams = AllocTaskMemArray<DBBINDING>(layout.streamCount);
        layout.objects = AllocTaskMemArray<DBOBJECT>(layout.streamCount);
    }
    if (!m_rgValueOffsets || !layout.main || (layout.streamCount > 0 && (!layout.streams || !layout.objects)))
        return E_OUTOFMEMORY;

    DBBYTEOFFSET offset = 0;
    DBORDINAL b = 0;
    for (DBORDINAL i = 0; i < count; ++i) {
        if (isStream[i])
            continue;
        m_rgValueOffsets[i] = offset;
        offset = PlaceInline(columns[i], offset, layout.main[b++]);
    }
    DBORDINAL k = 0;
    for (DBORDINAL i = 0; i < count; ++i) {
        if (!isStream[i])
            continue;
        m_rgValueOffsets[i] = offset;
        offset = PlaceStream(columns[i], k + 1, offset, layout.objects[k], layout.streams[k], layout.main[b++]);
        ++k;
    }
    layout.rowSize = offset;
    return S_OK;
}

HRESULT CColumnBinder::AllocateRow(DBORDINAL streamCount, DBLENGTH rowSize)
{
    if (!HasAccessors()) {
        if (!AllocateAccessors(static_cast<ULONG>(streamCount + 1)))
            return E_OUTOFMEMORY;
        GetAccessor(0).bAutoFetch = 1;
    } else if (GetAccessorCount() < streamCount + 1) {
        // Bound once per rowset: entries left from another rowset do not fit this one.
        return E_UNEXPECTED;
    }
    m_pRowBuffer = AllocTaskMemArray<BYTE>(rowSize);
    if (!m_pRowBuffer) {
        m_cbRowBuffer = 0;
        return E_OUTOFMEMORY;
    }
    m_cbRowBuffer = rowSize;
    SetRowBuffer(m_pRowBuffer.get());
    return S_OK;
}

HRESULT CColumnBinder::CreateAccessors(IAccessor* accessor, const Layout& layout)
{
    HRESULT hr = accessor->CreateAccessor(DBACCESSOR_ROWDATA, m_columnInfo.count, layout.main.get(), m_cbRowBuffer,
                                          &GetAccessor(0).hAccessor, nullptr);
    // A stream accessor's binding lies at its slot inside the whole buffer, so the buffer's size is
    // its row size too.
    for (DBORDINAL k = 0; SUCCEEDED(hr) && k < layout.streamCount; ++k)
        hr = accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &layout.streams[k], m_cbRowBuffer,
                                      &GetAccessor(static_cast<ULONG>(k + 1)).hAccessor, nullptr);
    return hr;
}

void CColumnBinder::FreeColumns()
{
    m_columnInfo.Free();
    m_rgValueOffsets.reset();
    m_pRowBuffer.reset();
    SetRowBuffer(nullptr);
    m_cbRowBuffer = 0;
}
