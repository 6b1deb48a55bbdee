/*
 * Walks a rowset one row handle at a time. MoveNext pairs NextHandle, which swaps the held handle,
 * with FetchData, which fills the accessor set's buffer; Restart only repositions.
 */
#include "db/RowWalker.h"

#include "db/AccessorSet.h"

CRowWalker::~CRowWalker()
{
    Close();
}

HRESULT CRowWalker::MoveFirst()
{
    HRESULT hr = Restart();
    if (FAILED(hr))
        return hr;
    return MoveNext(0);
}

HRESULT CRowWalker::MoveNext(DBROWOFFSET skip)
{
    HRESULT hr = NextHandle(skip);
    // Compared with S_OK because DB_S_ENDOFROWSET is a success code that FAILED would let through
    // without a row.
    if (hr != S_OK)
        return hr;
    hr = FetchData();
    if (FAILED(hr))
        ReleaseRow();
    return hr;
}

HRESULT CRowWalker::NextHandle(DBROWOFFSET skip)
{
    ReleaseRow();
    if (!m_rowset)
        return E_UNEXPECTED;
    DBCOUNTITEM obtained = 0;
    // A non-null array pointer makes the provider write the handle straight into m_hRow instead of
    // allocating an array.
    HROW* rows = &m_hRow;
    HRESULT hr = m_rowset->GetNextRows(DB_NULL_HCHAPTER, skip, 1, &obtained, &rows);
    // Only a handle the provider says it handed out is ever released later.
    if (obtained == 0)
        m_hRow = 0;
    return hr;
}

HRESULT CRowWalker::Restart()
{
    ReleaseRow();
    if (!m_rowset)
        return E_UNEXPECTED;
    return m_rowset->RestartPosition(DB_NULL_HCHAPTER);
}

HRESULT CRowWalker::FetchData()
{
    if (!m_rowset)
        return E_UNEXPECTED;
    HRESULT hr = S_OK;
    for (ULONG i = 0; i < m_accessors.GetAccessorCount(); ++i) {
        const AccessorEntry& entry = m_accessors.GetAccessor(i);
        if (!entry.bAutoFetch)
            continue;
        hr = m_rowset->GetData(m_hRow, entry.hAccessor, m_accessors.GetRowBuffer());
        if (FAILED(hr))
            break;
    }
    return hr;
}

void CRowWalker::ReleaseRow()
{
    if (m_hRow == 0)
        return;
    if (m_rowset)
        m_rowset->ReleaseRows(1, &m_hRow, nullptr, nullptr, nullptr);
    m_hRow = 0;
}

void CRowWalker::Close()
{
    // The row goes first, because its handle can only be given back through the rowset.
    ReleaseRow();
    m_rowset.Reset();
}
