/*
 * Reads single column values of a row as VARIANTs, through one accessor per column that is created
 * on the first read of that column and kept for later rows. Read asks AccessorFor for the handle,
 * fetches into a local slot and passes on the value and its status. The handles belong to the
 * rowset they were created on, so Release must be called with that rowset before another one is
 * read.
 */
#include "db/StoredValueReader.h"

#include <cstddef>

#include "platform/com/ComPtr.h"
#include "db/FillBinding.h"

namespace {

// What one stored value's accessor writes: the value, its length and its status.
struct StoredSlot {
    VARIANT value;
    ULONG length;
    DBSTATUS status;
};

} // namespace

CStoredValueReader::~CStoredValueReader() = default;

HACCESSOR CStoredValueReader::AccessorFor(IRowset* rowset, const DBCOLUMNINFO& column, DBORDINAL index,
                                          DBORDINAL columnCount, HRESULT& hr)
{
    // The first call fixes the array's size; columnCount is ignored from then on until Release.
    if (!m_rgEntries) {
        m_rgEntries = AllocTaskMemArray<Entry>(columnCount);
        if (!m_rgEntries) {
            hr = E_OUTOFMEMORY;
            return DB_NULL_HACCESSOR;
        }
        // S_FALSE marks a column whose accessor has not been tried yet.
        for (DBORDINAL i = 0; i < columnCount; ++i)
            m_rgEntries[i] = {DB_NULL_HACCESSOR, S_FALSE};
        m_cEntries = columnCount;
    }
    if (index >= m_cEntries) {
        hr = E_INVALIDARG;
        return DB_NULL_HACCESSOR;
    }
    // The index picks the cache entry, while column.iOrdinal picks the rowset column to bind.
    Entry& entry = m_rgEntries[index];
    // A failure is kept as well, so a column that cannot be bound is tried once and then gives the
    // same error for each row.
    if (entry.hrCreate == S_FALSE) {
        ComPtr<IAccessor> accessor;
        entry.hrCreate = rowset->QueryInterface(IID_IAccessor, accessor.OutVoid());
        if (SUCCEEDED(entry.hrCreate)) {
            DBBINDING binding;
            FillBinding(binding, column.iOrdinal, DBTYPE_VARIANT, sizeof(VARIANT), 0, 0, DBPARAMIO_NOTPARAM,
                        offsetof(StoredSlot, value), offsetof(StoredSlot, length), offsetof(StoredSlot, status),
                        nullptr);
            entry.hrCreate = accessor->CreateAccessor(DBACCESSOR_ROWDATA, 1, &binding, sizeof(StoredSlot),
                                                      &entry.hAccessor, nullptr);
        }
        // Read tests only the handle, so a null handle has to come with a failing result.
        if (FAILED(entry.hrCreate))
            entry.hAccessor = DB_NULL_HACCESSOR;
        else if (entry.hAccessor == DB_NULL_HACCESSOR)
            entry.hrCreate = E_FAIL;
    }
    hr = entry.hrCreate;
    return entry.hAccessor;
}

HRESULT CStoredValueReader::Read(IRowset* rowset, HROW row, const DBCOLUMNINFO& column, DBORDINAL index,
                                 DBORDINAL columnCount, VARIANT& value, DBSTATUS& status)
{
    VariantInit(&value);
    // Set before the first early return, so the caller finds an empty value and a defined status
    // on every path.
    status = DBSTATUS_E_UNAVAILABLE;
    if (!rowset || row == 0)
        return E_UNEXPECTED;
    HRESULT hr = S_OK;
    const HACCESSOR accessor = AccessorFor(rowset, column, index, columnCount, hr);
    if (accessor == DB_NULL_HACCESSOR)
        return hr;
    StoredSlot slot;
    VariantInit(&slot.value);
    slot.length = 0;
    slot.status = DBSTATUS_E_UNAVAILABLE;
    hr = rowset->GetData(row, accessor, &slot);
    // A value that has no VARIANT fails the only binding, and its status says why.
    if (FAILED(hr) && hr != DB_E_ERRORSOCCURRED)
        return hr;
    status = slot.status;
    // Only a value the provider says it wrote is the caller's to clear.
    if (status == DBSTATUS_S_OK)
        value = slot.value;
    // S_OK here means that status is valid, not that a value was read: with a status other than
    // DBSTATUS_S_OK, value stays VT_EMPTY.
    return S_OK;
}

void CStoredValueReader::Release(IUnknown* rowset)
{
    if (!m_rgEntries)
        return;
    ComPtr<IAccessor> accessor;
    if (rowset && SUCCEEDED(rowset->QueryInterface(IID_IAccessor, accessor.OutVoid()))) {
        for (DBORDINAL i = 0; i < m_cEntries; ++i)
            if (m_rgEntries[i].hAccessor != DB_NULL_HACCESSOR)
                accessor->ReleaseAccessor(m_rgEntries[i].hAccessor, nullptr);
    }
    // The entries go even when no accessor could be released, so the next Read starts with a new
    // array.
    m_rgEntries.reset();
    m_cEntries = 0;
}
