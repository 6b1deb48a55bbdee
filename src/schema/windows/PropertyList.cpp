/*
 * Shows a node's property rows in a two-column report list. The columns are added once, when the
 * window is created; after that each ShowProperties call clears the rows and writes the new texts,
 * so the list holds no pointer to the items. Mouse and font messages end in the control's own
 * handling.
 */
#include "schema/windows/PropertyList.h"

#include "schema/PropertyItemArray.h"

namespace {

constexpr int kPropertyWidth = 100;
constexpr int kValueWidth = 140;

} // namespace

CPropertyList::CPropertyList() = default;

CPropertyList::~CPropertyList() = default;

BOOL CPropertyList::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_CREATE: *result = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return TRUE;
    case WM_SETFONT:
        OnSetFont(reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(lParam));
        *result = 0;
        return TRUE;
    default: return CListCtrl::OnWndMsg(message, wParam, lParam, result);
    }
}

int CPropertyList::OnCreate(CREATESTRUCT*)
{
    // The control has to set itself up before it can take columns. Returning -1 from WM_CREATE
    // makes the creation of the window fail.
    if (Default() == -1)
        return -1;
    InsertColumn(0, u"Property", LVCFMT_LEFT, kPropertyWidth);
    InsertColumn(1, u"Value", LVCFMT_LEFT, kValueWidth, 1);
    return 0;
}

void CPropertyList::ShowProperties(const CPropertyItemArray* items)
{
    DeleteAllItems();
    if (!items)
        return;
    for (std::size_t i = 0; i < items->GetCount(); ++i) {
        const CPropertyItem* item = items->GetAt(i);
        const int row = InsertItem(static_cast<int>(i), item->GetName().c_str());
        // A row that could not be inserted has no place for a value; the remaining items are still
        // tried.
        if (row != -1)
            SetItemText(row, 1, item->GetValueText().c_str());
    }
}

void CPropertyList::OnLButtonDown(UINT flags, POINT point)
{
    // The control's own handling only: a tap selects a row and starts nothing.
    DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(static_cast<unsigned>(point.x), static_cast<unsigned>(point.y)));
}

void CPropertyList::OnSetFont(HFONT font, BOOL redraw)
{
    // The header is a window of its own, so it is sent the font separately.
    if (CHeaderCtrl* header = GetHeaderCtrl())
        header->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    DefWindowProc(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}
