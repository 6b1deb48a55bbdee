/*
 * Opens a table's rowset, binds its columns and reaches its rows by number. OpenTableForPage
 * prepares the properties and table id, opens the cursor and then counts, which ends with a move
 * to the first row. Moves go through the walker, and the value readers take the walker's current
 * row handle, so what they return depends on the last move. Close takes everything down in an
 * order that needs the rowset still open, and Open runs it first.
 */
#include "db/TableCursor.h"

#include <new>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/oledb/OwnedResults.h"
#include "db/PropSetBuilder.h"
#include "db/ValuePieces.h"
#include "db/WholeValue.h"

CTableCursor::~CTableCursor()
{
    Close();
}

HRESULT CTableCursor::Open(IOpenRowset** session, DBID* tableId, DBID* indexId, DBPROPSET* propertySet)
{
    Close();
    if (!session || !*session)
        return E_UNEXPECTED;
    IUnknown* rowset = nullptr;
    HRESULT hr =
        (*session)->OpenRowset(nullptr, tableId, indexId, IID_IRowset, propertySet ? 1 : 0, propertySet, &rowset);
    // Attached before the result is looked at, so a rowset that was handed out is owned by the
    // walker and Close can let it go.
    m_walker.Attach(static_cast<IRowset*>(rowset));
    if (FAILED(hr))
        return hr;
    hr = m_binder.Bind(m_walker.GetRowset());
    // Other success codes of the binder become S_OK, because OpenTableForPage counts only on
    // exactly S_OK.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CTableCursor::CountRows(DBCOUNTITEM& count)
{
    count = 0;
    HRESULT hr = m_walker.Restart();
    if (FAILED(hr))
        return hr;
    // The walker's NextHandle and ReleaseRow, written out here: a count makes these two calls for
    // every row of the table, and the handle then stays in this frame.
    IRowset* rowset = m_walker.GetRowset();
    HROW row = 0;
    // GetNextRows allocates a handle array when it is given a null pointer; pointing at row makes
    // it write the handle here, with nothing to free.
    HROW* rows = &row;
    for (;;) {
        DBCOUNTITEM obtained = 0;
        hr = rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, &obtained, &rows);
        // Only a handle the provider says it handed out is released.
        if (obtained != 0)
            rowset->ReleaseRows(1, &row, nullptr, nullptr, nullptr);
        // The end arrives as DB_S_ENDOFROWSET, a success code, so the test is against S_OK. A
        // table of 3 rows takes four calls, and the last one ends the loop with count at 3.
        if (hr != S_OK)
            break;
        ++count;
    }
    // A walk that fails before the end has not counted the table: that failure is the result, not
    // the restart's, so no caller takes the rows counted so far for all of them.
    if (FAILED(hr))
        return hr;
    return m_walker.MoveFirst();
}

HRESULT CTableCursor::MoveToRow(DBCOUNTITEM current, DBCOUNTITEM target)
{
    if (target == current)
        return S_OK;
    // The skip is the number of rows passed over: from row 2 to row 5 it is 2, passing rows 3 and
    // 4 and fetching 5.
    if (target > current)
        return m_walker.MoveNext(static_cast<DBROWOFFSET>(target - current - 1));
    // Going back starts over at row 0. For target 3 the next move skips 2 rows, 1 and 2, and
    // fetches 3; target 0 needs no second move.
    HRESULT hr = m_walker.MoveFirst();
    if (target > 0)
        hr = m_walker.MoveNext(static_cast<DBROWOFFSET>(target - 1));
    return hr;
}

HRESULT CTableCursor::GetStoredValue(DBORDINAL index, VARIANT& value, DBSTATUS& status)
{
    if (index >= m_binder.GetColumnCount()) {
        // The outputs are set on this path too, so the caller can clear value whatever the result.
        VariantInit(&value);
        status = DBSTATUS_E_UNAVAILABLE;
        return E_INVALIDARG;
    }
    return m_stored.Read(m_walker.GetRowset(), m_walker.GetCurrentRow(), m_binder.GetColumn(index), index,
                         m_binder.GetColumnCount(), value, status);
}

HRESULT CTableCursor::GetWholeValue(DBORDINAL index, bool needClass, CWholeValue& value)
{
    if (index >= m_binder.GetColumnCount())
        return E_INVALIDARG;
    // index is a position in the binder's table, while the reader wants the provider's ordinal for
    // that column, and the two need not be equal.
    return ReadWholeValue(m_walker.GetRowset(), m_walker.GetCurrentRow(), m_binder.GetColumn(index).iOrdinal,
                          needClass, value);
}

HRESULT CTableCursor::GetValueShape(DBORDINAL index, CValueShape& shape)
{
    if (index >= m_binder.GetColumnCount())
        return E_INVALIDARG;
    return ReadValueShape(m_walker.GetRowset(), m_walker.GetCurrentRow(), m_binder.GetColumn(index).iOrdinal, shape);
}

HRESULT CTableCursor::GetValuePiece(DBORDINAL index, const CValueShape& shape, std::uint64_t offset,
                                    std::size_t length, std::string& piece)
{
    if (index >= m_binder.GetColumnCount())
        return E_INVALIDARG;
    return ReadValuePiece(m_walker.GetRowset(), m_walker.GetCurrentRow(), m_binder.GetColumn(index).iOrdinal, shape,
                          offset, length, piece);
}

void CTableCursor::Close()
{
    // This interface belongs to the rowset being closed; if it were kept, GetDataVersion would go
    // on asking the old rowset after the next Open.
    m_info.Reset();
    // Without a rowset there is nothing to release, so closing twice or before any Open does no
    // harm.
    if (IRowset* rowset = m_walker.GetRowset()) {
        m_stored.Release(rowset);
        m_binder.ReleaseAccessors(rowset);
        m_binder.FreeColumns();
        m_walker.Close();
    }
}

void AddTableRowsetProperties(CPropSetBuilder& set)
{
    static constexpr DBPROPID kProperties[] = {
        DBPROP_BOOKMARKS,   DBPROP_OWNUPDATEDELETE,   DBPROP_OWNINSERT,    DBPROP_OTHERUPDATEDELETE,
        DBPROP_OTHERINSERT, DBPROP_CANFETCHBACKWARDS, DBPROP_QUICKRESTART,
    };
    for (DBPROPID id : kProperties)
        set.AddBoolProperty(id, TRUE);
}

HRESULT OpenTableRowsetForPage(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor)
{
    CPropSetBuilder properties(DBPROPSET_ROWSET);
    AddTableRowsetProperties(properties);
    std::u16string name;
    try {
        name = tableName ? tableName : u"";
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    DBID tableId = {};
    tableId.eKind = DBKIND_NAME;
    // The id only points at name, so name must live until Open returns.
    tableId.uName.pwszName = name.data();
    const HRESULT hr = cursor.Open(session, &tableId, nullptr, &properties);
    properties.Clear();
    return hr;
}

HRESULT OpenTableForPage(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor, DBCOUNTITEM& count,
                         HRESULT* openResult)
{
    count = 0;
    HRESULT hr = OpenTableRowsetForPage(session, tableName, cursor);
    if (openResult)
        *openResult = hr;
    if (hr == S_OK)
        hr = cursor.CountRows(count);
    return hr;
}

bool CTableCursor::GetDataVersion(ULONGLONG& version) const
{
    IRowset* rowset = m_walker.GetRowset();
    if (!rowset)
        return false;
    // Asked for after every row the page reads, so the interface is kept.
    if (!m_info && FAILED(rowset->QueryInterface(IID_IRowsetInfo, m_info.OutVoid())))
        return false;
    DBPROPID id = DBPROP_PROVIDER_DATAVERSION;
    DBPROPIDSET ids = {&id, 1, DBPROPSET_PROVIDERROWSET};
    ULONG count = 0;
    DBPROPSET* sets = nullptr;
    const HRESULT hr = m_info->GetProperties(1, &ids, &count, &sets);
    // The variant's type is checked before its union is read, and version stays untouched unless
    // the whole answer fits.
    const bool known = hr == S_OK && count == 1 && sets[0].cProperties == 1 &&
        sets[0].rgProperties[0].vValue.vt == VT_UI8;
    if (known)
        version = sets[0].rgProperties[0].vValue.ullVal;
    // Runs on both outcomes, since a provider can return property sets along with a result other
    // than S_OK.
    FreePropertySets(count, sets);
    return known;
}
