#pragma once

#include <string>

#include "platform/classlib/HeaderCtrl.h"
#include "platform/classlib/Wnd.h"

class CImageList;

// LVNI_* for GetNextItem.
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;

// Flags of SetItemCount.
constexpr DWORD LVSICF_NOINVALIDATEALL = 0x0001;
constexpr DWORD LVSICF_NOSCROLL = 0x0002;

// Image lists of a list control.
constexpr int LVSIL_SMALL = 1;

// Orders two rows by their item data: negative when the first comes first, 0 when they are equal,
// positive when the second comes first. sortData is what SortItems was given.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);

// A list control in report view: columns with headings, rows of texts. A list that holds its own
// rows gives each row an image from its small image list (in column 0) and an item data value,
// sorts its rows by a comparison of their item data, and notifies its parent with NM_CLICK after
// every tap (the selection already changed), with NM_CUSTOMDRAW while it draws (CDDS_PREPAINT;
// CDDS_ITEMPREPAINT for each row when the answer was CDRF_NOTIFYITEMDRAW; CDDS_ITEMPREPAINT |
// CDDS_SUBITEM for each cell when the row's answer was CDRF_NOTIFYSUBITEMDRAW, where the parent may
// change clrText and clrTextBk), and passes its heading row's HDN_* notifications on to its parent.
// WM_SETREDRAW FALSE stops its drawing until WM_SETREDRAW TRUE.
class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    // LVS_REPORT, LVS_OWNERDATA with LVS_SINGLESEL, LVS_NOSORTHEADER and the WS_* bits.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Inserts a column before column (or at the end); width in pixels; format LVCFMT_*. Returns
    // its position or -1.
    int InsertColumn(int column, const WCHAR* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    // Inserts a row at position item (clamped to the end) with text in column 0; its position or -1.
    int InsertItem(int item, const WCHAR* text);
    // Inserts the row the record describes: iItem, and pszText, iImage and lParam as mask names them
    // (LVIF_TEXT, LVIF_IMAGE, LVIF_PARAM). Its position or -1.
    int InsertItem(const LVITEMW* item);
    BOOL SetItemData(int item, LPARAM data);
    // The row's item data; 0 for a missing row.
    LPARAM GetItemData(int item) const;
    // Orders the rows by compare, which must be a consistent order; rows it finds equal keep their
    // order. The selection stays with its rows. FALSE for an owner-data list.
    BOOL SortItems(PFNLVCOMPARE compare, LPARAM sortData);
    // The list's small images (LVSIL_SMALL) for its rows; returns the previous handle. The control
    // keeps the handle; the list is not owned.
    HIMAGELIST SetImageList(CImageList* imageList, int type);
    HIMAGELIST SetImageList(HIMAGELIST imageList, int type);
    BOOL SetItemText(int item, int subItem, const WCHAR* text);
    std::u16string GetItemText(int item, int subItem) const;
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // A list in owner-data mode (LVS_OWNERDATA) holds no rows: it shows count rows and asks its
    // parent for each cell's text (LVN_GETDISPINFOW) after announcing the rows it is about to draw
    // (LVN_ODCACHEHINT). flags: LVSICF_NOSCROLL keeps the current cell, the selection and where the
    // rows are scrolled to (rows past a smaller count go); without it the list starts afresh on the
    // current row. FALSE for a list that holds its own rows.
    BOOL SetItemCount(int count, DWORD flags = 0);
    // The rows that fit wholly in the client area (owner-data lists; 0 for the others).
    int GetCountPerPage() const;
    // The next row after item (-1: from the start) with the LVNI_* state; -1 when none. An
    // owner-data list answers LVNI_FOCUSED only: its current row.
    int GetNextItem(int item, UINT flags) const;
    // Owner-data lists: the column of the current cell (the one last tapped), or -1 when there is
    // no current row.
    int GetCurrentColumn() const;
    // Owner-data lists: state LVIS_FOCUSED (with or without LVIS_SELECTED) in mask makes item the
    // current, selected row; the rows stay where they are scrolled. FALSE for a row out of range.
    BOOL SetItemState(int item, UINT state, UINT mask);
    // Owner-data lists: scrolls the rows so that item shows whole, moving them as little as
    // possible. FALSE for a row out of range.
    BOOL EnsureVisible(int item, BOOL partialOK);
    // The row's rectangle in client coordinates; FALSE when it is not shown.
    BOOL GetItemRect(int item, RECT* rect, UINT code) const;
    // The heading row, or null; owned by the list object.
    CHeaderCtrl* GetHeaderCtrl();

private:
    CHeaderCtrl m_header;
};
