#include "tableview/windows/DataGrid.h"

#include <algorithm>

#include "platform/classlib/Messages.h"
#include "tableview/CellPieces.h"
#include "tableview/CellTip.h"

namespace {

// The longest a tip waits for the page's reader to read its value; a tip not read by then is none.
constexpr std::chrono::milliseconds kTipWait{500};

} // namespace

CDataGrid::CDataGrid() = default;

CDataGrid::~CDataGrid()
{
    // The window goes first, so no paint asks for a row while the cache is being released.
    DestroyWindow();
}

BOOL CDataGrid::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    switch (header->code) {
    case LVN_GETDISPINFOW: *result = OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(header)); return TRUE;
    case LVN_ODCACHEHINT: *result = OnCacheHint(*reinterpret_cast<const NMLVCACHEHINT*>(header)); return TRUE;
    case LVN_GETINFOTIPW: *result = OnGetInfoTip(*reinterpret_cast<NMLVGETINFOTIPW*>(header)); return TRUE;
    default: return CListCtrl::OnReflectedNotify(header, result);
    }
}

BOOL CDataGrid::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_KEYDOWN && m_keyFilter && m_keyFilter(wParam)) {
        *result = 0;
        return TRUE;
    }
    return CListCtrl::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CDataGrid::OnGetInfoTip(NMLVGETINFOTIPW& tip)
{
    if (!tip.pszText || tip.cchTextMax <= 0 || !m_reader.IsAttached())
        return 0;
    const std::unique_ptr<CValuePieceSource> value = CellValueSource(m_reader, tip.iItem, tip.iSubItem, kTipWait);
    const std::u16string text = CellTipText(*value, GridCellText(m_reader, tip.iItem, tip.iSubItem, false));
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(tip.cchTextMax - 1));
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), tip.pszText);
    tip.pszText[length] = 0;
    return 0;
}
