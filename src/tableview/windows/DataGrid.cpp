#include "tableview/windows/DataGrid.h"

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
