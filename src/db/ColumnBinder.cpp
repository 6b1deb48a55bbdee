#include "db/ColumnBinder.h"

#include "platform/com/Com.h"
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

// The temporary bindings and stream objects of one Bind call, freed however it ends.
struct BindingArrays {
    DBBINDING* main = nullptr;    // inline bindings, then one status-only binding per stream column
    DBBINDING* streams = nullptr; // one per stream column
    DBOBJECT** objects = nullptr; // one per stream column, shared by its two bindings
    BYTE* isStream = nullptr;     // per column: 1 for a stream column, judged by the reported size
    DBORDINAL streamCount = 0;

    ~BindingArrays()
    {
        if (objects)
            for (DBORDINAL k = 0; k < streamCount; ++k)
                CoTaskMemFree(objects[k]);
        CoTaskMemFree(objects);
        CoTaskMemFree(isStream);
        CoTaskMemFree(streams);
        CoTaskMemFree(main);
    }
};

} // namespace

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
    if (FAILED(hr))
        return hr;
    {
        ComPtr<IColumnsInfo> columnsInfo;
        hr = rowset->QueryInterface(IID_IColumnsInfo, columnsInfo.OutVoid());
        if (SUCCEEDED(hr))
            hr = columnsInfo->GetColumnInfo(&m_cColumns, &m_rgColumns, &m_pNames);
    }
    if (FAILED(hr)) {
        FreeColumns();
        return hr;
    }

    // Decided on the reported sizes, before the inline pass turns string sizes into bytes.
    BindingArrays arrays;
    arrays.isStream = static_cast<BYTE*>(CoTaskMemAlloc(m_cColumns));
    if (!arrays.isStream)
        return E_OUTOFMEMORY;
    DBORDINAL streamCount = 0;
    for (DBORDINAL i = 0; i < m_cColumns; ++i) {
        arrays.isStream[i] = IsStreamColumn(m_rgColumns[i]) ? 1 : 0;
        streamCount += arrays.isStream[i];
    }
    const DBORDINAL inlineCount = m_cColumns - streamCount;

    m_rgValueOffsets = static_cast<DBBYTEOFFSET*>(CoTaskMemAlloc(m_cColumns * sizeof(DBBYTEOFFSET)));
    arrays.main = static_cast<DBBINDING*>(CoTaskMemAlloc(m_cColumns * sizeof(DBBINDING)));
    if (streamCount > 0) {
        arrays.streams = static_cast<DBBINDING*>(CoTaskMemAlloc(streamCount * sizeof(DBBINDING)));
        arrays.objects = static_cast<DBOBJECT**>(CoTaskMemAlloc(streamCount * sizeof(DBOBJECT*)));
        if (arrays.objects) {
            for (DBORDINAL k = 0; k < streamCount; ++k)
                arrays.objects[k] = nullptr;
            arrays.streamCount = streamCount;
        }
    }
    if (!m_rgValueOffsets || !arrays.main || (streamCount > 0 && (!arrays.streams || !arrays.objects)))
        return E_OUTOFMEMORY;

    // Inline slots first, in column-table order.
    DBBYTEOFFSET offset = 0;
    DBORDINAL b = 0;
    for (DBORDINAL i = 0; i < m_cColumns; ++i) {
        DBCOLUMNINFO& column = m_rgColumns[i];
        if (arrays.isStream[i])
            continue;
        if (column.wType == DBTYPE_STR)
            column.ulColumnSize += 1;
        else if (column.wType == DBTYPE_WSTR)
            column.ulColumnSize = (column.ulColumnSize + 1) * 2;
        const DBBYTEOFFSET value = offset;
        const DBBYTEOFFSET length = RoundUp4(value + column.ulColumnSize);
        FillBinding(arrays.main[b++], column.iOrdinal, column.wType, column.ulColumnSize, column.bPrecision,
                    column.bScale, DBPARAMIO_NOTPARAM, value, length, length + 4, nullptr);
        m_rgValueOffsets[i] = value;
        offset = length + 8;
    }

    // Then the stream slots, in column-table order.
    DBORDINAL k = 0;
    for (DBORDINAL i = 0; i < m_cColumns; ++i) {
        DBCOLUMNINFO& column = m_rgColumns[i];
        if (!arrays.isStream[i])
            continue;
        auto* object = static_cast<DBOBJECT*>(CoTaskMemAlloc(sizeof(DBOBJECT)));
        if (!object)
            return E_OUTOFMEMORY;
        object->dwFlags = STGM_READ;
        object->iid = IID_ISequentialStream;
        arrays.objects[k] = object;
        column.wType = DBTYPE_IUNKNOWN;
        column.ulColumnSize = kStreamValueSize;
        column.bPrecision = static_cast<BYTE>(k + 1);
        column.bScale = 0;
        const DBBYTEOFFSET value = offset;
        FillBinding(arrays.streams[k], column.iOrdinal, DBTYPE_IUNKNOWN, kStreamValueSize, 0, 0, DBPARAMIO_NOTPARAM,
                    value, value + kStreamValueSize, value + kStreamValueSize + 4, object);
        // The main accessor sees only the status, so a NULL shows while the value stays unfetched.
        DBBINDING& statusOnly = arrays.main[b++];
        FillBinding(statusOnly, column.iOrdinal, DBTYPE_IUNKNOWN, kStreamValueSize, 0, 0, DBPARAMIO_NOTPARAM, value, 0,
                    value + kStreamValueSize + 4, object);
        statusOnly.dwPart = DBPART_STATUS;
        m_rgValueOffsets[i] = value;
        offset = value + kStreamSlotSize;
        ++k;
    }

    if (!HasAccessors()) {
        if (!AllocateAccessors(static_cast<ULONG>(streamCount + 1)))
            return E_OUTOFMEMORY;
        GetAccessor(0).bAutoFetch = 1;
    } else if (GetAccessorCount() < streamCount + 1) {
        // Bound once per rowset: entries left from another rowset do not fit this one.
        return E_UNEXPECTED;
    }

    m_pRowBuffer = static_cast<BYTE*>(CoTaskMemAlloc(offset));
    if (!m_pRowBuffer) {
        m_cbRowBuffer = 0;
        return E_OUTOFMEMORY;
    }
    std::memset(m_pRowBuffer, 0, offset);
    m_cbRowBuffer = offset;
    SetRowBuffer(m_pRowBuffer);

    hr = accessor->CreateAccessor(DBACCESSOR_ROWDATA, inlineCount + streamCount, arrays.main, m_cbRowBuffer,
                                  &GetAccessor(0).hAccessor, nullptr);
    // A stream accessor's binding lies at its slot inside the whole buffer, so the buffer's size is
    // its row size too.
    for (k = 0; SUCCEEDED(hr) && k < streamCount; ++k)
        hr = accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &arrays.streams[k], m_cbRowBuffer,
                                      &GetAccessor(static_cast<ULONG>(k + 1)).hAccessor, nullptr);
    return hr;
}

void CColumnBinder::FreeColumns()
{
    CoTaskMemFree(m_rgColumns);
    m_rgColumns = nullptr;
    CoTaskMemFree(m_pNames);
    m_pNames = nullptr;
    CoTaskMemFree(m_rgValueOffsets);
    m_rgValueOffsets = nullptr;
    CoTaskMemFree(m_pRowBuffer);
    m_pRowBuffer = nullptr;
    SetRowBuffer(nullptr);
    m_cColumns = 0;
    m_cbRowBuffer = 0;
}
