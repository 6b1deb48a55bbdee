#include "tableview/windows/DataGrid.h"

#include "platform/classlib/Messages.h"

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
