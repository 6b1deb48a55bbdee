#pragma once

#include <string>

#include "platform/classlib/HeaderCtrl.h"
#include "platform/classlib/Wnd.h"

// LVNI_* for GetNextItem.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_SELECTED = 0x0002;

// A list control in report view: columns with headings, rows of texts.
class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    // LVS_REPORT, LVS_OWNERDATA with LVS_SINGLESEL, LVS_NOSORTHEADER and the WS_* bits.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Inserts a column before column (or at the end); width in pixels; format LVCFMT_*. Returns
    // its position or -1.
    int InsertColumn(int column, const WCHAR* heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    // Inserts a row at position item (clamped to the end) with text in column 0; its position or -1.
    int InsertItem(int item, const WCHAR* text);
    BOOL SetItemText(int item, int subItem, const WCHAR* text);
    std::u16string GetItemText(int item, int subItem) const;
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // A list in owner-data mode (LVS_OWNERDATA) holds no rows: it shows count rows and asks its
    // parent for each cell's text (LVN_GETDISPINFOW) after announcing the rows it is about to draw
    // (LVN_ODCACHEHINT). flags: LVSICF_*, not used. FALSE for a list that holds its own rows.
    BOOL SetItemCount(int count, DWORD flags = 0);
    // The row shown at the top (0 for an empty list or one that holds its own rows).
    int GetTopIndex() const;
    // The rows that fit wholly in the client area (owner-data lists; 0 for the others).
    int GetCountPerPage() const;
    // The next row after item (-1: from the start) with the LVNI_* state; -1 when none.
    int GetNextItem(int item, UINT flags) const;
    // The row's rectangle in client coordinates; FALSE when it is not shown.
    BOOL GetItemRect(int item, RECT* rect, UINT code) const;
    // The heading row, or null; owned by the list object.
    CHeaderCtrl* GetHeaderCtrl();

private:
    CHeaderCtrl m_header;
};
