/*
 * Starts a text search that the provider runs on a table and forwards each step to it; Start must
 * succeed before Step has a search to advance.
 */
#include "db/RowFinder.h"

#include <new>

HRESULT CRowFinder::Start(IOpenRowset** session, const std::u16string& tableName, const std::u16string& text,
                          DBORDINAL ordinal, bool backward, DBCOUNTITEM from, bool shortSteps)
{
    // The old search goes first, so Step cannot continue it if this Start fails.
    m_step.Reset();
    if (!session || !*session)
        return E_UNEXPECTED;
    ComPtr<IFindRows> find;
    HRESULT hr = (*session)->QueryInterface(IID_IFindRows, find.OutVoid());
    if (FAILED(hr))
        return hr;
    try {
        // The DBID takes a non-const name pointer, so it gets a writable copy that lives until
        // StartFind returns.
        std::u16string name = tableName;
        DBID tableId = {};
        tableId.eKind = DBKIND_NAME;
        tableId.uName.pwszName = name.data();
        const DWORD flags = (backward ? FINDROWS_BACKWARD : 0) | (shortSteps ? FINDROWS_SHORTSTEPS : 0);
        return find->StartFind(&tableId, text.c_str(), ordinal, flags, from, m_step.Out());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CRowFinder::Step(DBCOUNTITEM* row)
{
    if (!m_step)
        return E_UNEXPECTED;
    return m_step->Step(row);
}
