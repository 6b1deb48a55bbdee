#include "tableview/GridReader.h"

#include <algorithm>
#include <climits>

#include "db/TableCursor.h"
#include "tableview/CellText.h"
#include "tableview/DateFormatter.h"

namespace {

// A move landed on its row when the row's data was fetched, even if some of its values could not be
// converted (DB_S_ERRORSOCCURRED: those cells show "(error)"); the end of the rowset or a failure
// leaves the buffer holding another row.
bool Landed(HRESULT hr)
{
    return SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET;
}

} // namespace

CGridReader::CGridReader()
{
    // The first formatter of the process loads the locale names; doing it here keeps that load,
    // and what it allocates, out of the first timestamp cell written.
    CDateFormatter loadLocaleNames;
}

CGridReader::~CGridReader() = default;

HRESULT CGridReader::OpenTable(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor,
                               HRESULT* openResult)
{
    // The cursor is reopened below, so nothing cached from it or read through it stays.
    AttachCursor(nullptr);
    m_cache.Clear();

    DBCOUNTITEM count = 0;
    HRESULT opened = E_FAIL;
    const HRESULT hr = OpenTableForPage(session, tableName, cursor, count, &opened);
    if (openResult)
        *openResult = opened;
    if (opened != S_OK)
        return hr;
    SetRowCount(count > static_cast<DBCOUNTITEM>(INT_MAX) ? INT_MAX : static_cast<int>(count));
    AttachCursor(&cursor, Landed(hr));
    return hr;
}

HRESULT CGridReader::OpenTableUncounted(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor)
{
    AttachCursor(nullptr);
    m_cache.Clear();
    const HRESULT hr = OpenTableRowsetForPage(session, tableName, cursor);
    if (hr == S_OK)
        AttachCursor(&cursor, false);
    return hr;
}

int CGridReader::ReadFirstRows()
{
    SetRowCount(CRowCache::kWindowRows);
    OnCacheHint(NMLVCACHEHINT{{}, 0, CRowCache::kWindowRows - 1});
    int rows = 0;
    while (rows < CRowCache::kWindowRows && m_cache.Lookup(rows) != nullptr)
        ++rows;
    return rows;
}

void CGridReader::AttachCursor(CTableCursor* cursor, bool standsOnFirstRow)
{
    m_cursor = cursor;
    m_currentRow = standsOnFirstRow ? 0 : kUnknownRow;
}

bool CGridReader::SeekRow(int row)
{
    if (m_cursor == nullptr || row < 0)
        return false;
    if (row == m_currentRow)
        return true;
    HRESULT hr;
    if (m_currentRow != kUnknownRow && row > m_currentRow) {
        hr = m_cursor->MoveNext(static_cast<DBROWOFFSET>(row - m_currentRow - 1));
    } else {
        // Back, or from an unknown place: restart, and skip only when the restart landed on row 0.
        hr = m_cursor->MoveFirst();
        if (Landed(hr) && row > 0)
            hr = m_cursor->MoveNext(static_cast<DBROWOFFSET>(row) - 1);
    }
    // After a failed move the buffer still holds the last row fetched, which is some other row.
    m_currentRow = Landed(hr) ? row : kUnknownRow;
    return Landed(hr);
}

LRESULT CGridReader::OnCacheHint(const NMLVCACHEHINT& hint)
{
    if (m_cursor == nullptr || !m_cursor->IsOpen())
        return 0;
    int from = std::max(hint.iFrom, 0);
    int to = std::min(hint.iTo, GetRowCount() - 1);
    if (from > to || !m_cache.PrepareRange(from, to))
        return 0;

    const CColumnBinder& binder = m_cursor->GetBinder();
    for (int row = from; row <= to; ++row) {
        if (!SeekRow(row))
            continue;
        // A refused or failed copy leaves the row uncached.
        m_cache.StoreCopy(row, binder.GetRowBufferData(), binder.GetRowBufferSize());
    }
    return 0;
}

LRESULT CGridReader::OnGetDispInfo(NMLVDISPINFOW& info)
{
    LVITEMW& item = info.item;
    if ((item.mask & LVIF_TEXT) == 0 || m_cursor == nullptr || item.iSubItem < 0)
        return 0;
    const BYTE* row = m_cache.Lookup(item.iItem);
    if (row == nullptr)
        return 0;
    const CColumnBinder& binder = m_cursor->GetBinder();
    DBORDINAL index = 0;
    if (!binder.GetColumnIndex(static_cast<DBORDINAL>(item.iSubItem) + 1, index))
        return 0;
    const DBCOLUMNINFO& column = binder.GetColumn(index);
    const CellValue value = {column.wType, binder.GetValue(row, index), column.ulColumnSize,
                             binder.GetLength(row, index), binder.GetStatus(row, index)};
    WriteCellText(value, item.pszText, item.cchTextMax);
    return 0;
}
