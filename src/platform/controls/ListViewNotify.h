#pragma once

#include <cstdint>

#include "platform/com/ComTypes.h"

// The notification records a report list in owner-data mode hands to its owner: the request for a
// cell's text and the announcement of the rows it is about to draw. Plain structures, so the grid's
// handlers run the same with a window or without one (the dump tool, the benchmarks, the tests).

// The characters of the buffer a report list hands for a cell's text, the terminating zero included.
constexpr int kCellTextCapacity = 260;
// The rows a full-screen report list shows on the device's screen: one cache hint while paging.
constexpr int kScreenRows = 16;

// A handler's answer to a notification.
using LRESULT = std::intptr_t;

// Who sent a notification and which one it is.
struct NMHDR {
    void* hwndFrom;   // the sending control; not owned; null without a window
    ULONG_PTR idFrom; // the control's id
    UINT code;        // the notification code (LVN_*)
};

// LVITEMW.mask: pszText is asked for (or given); iImage; lParam.
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
// The item's state changed (NMLISTVIEW.uChanged).
constexpr UINT LVIF_STATE = 0x0008;

// Item states: the row with the keyboard (the current row), a selected row.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;

// Notification codes.
constexpr UINT LVN_FIRST = 0u - 100u;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_ODCACHEHINT = LVN_FIRST - 13;
constexpr UINT LVN_GETDISPINFOW = LVN_FIRST - 77;
constexpr UINT LVN_GETINFOTIPW = LVN_FIRST - 58;

// One cell of the list, as the list asks for its text.
struct LVITEMW {
    UINT mask;            // LVIF_* flags naming the members asked for
    int iItem;            // row, from 0
    int iSubItem;         // list column, from 0
    UINT state;           // not used by the grid
    UINT stateMask;       // not used by the grid
    WCHAR* pszText;       // the list's buffer for the text; owned by the list
    int cchTextMax;       // characters pszText holds, terminating zero included
    int iImage;           // not used by the grid
    std::intptr_t lParam; // not used by the grid
};

// LVN_GETDISPINFOW: the list asks for what item names in mask.
struct NMLVDISPINFOW {
    NMHDR hdr;
    LVITEMW item;
};

// LVN_GETINFOTIPW: the pointer rests on a cell. pszText holds the cell's text when the column cuts
// it, else is empty; the owner may write the tip it wants there instead. An empty text: no tip.
struct NMLVGETINFOTIPW {
    NMHDR hdr;
    DWORD dwFlags;  // 0
    WCHAR* pszText; // the list's buffer; owned by the list
    int cchTextMax; // characters pszText holds, terminating zero included
    int iItem;      // row, from 0
    int iSubItem;   // list column, from 0
    std::intptr_t lParam; // 0
};

// LVN_ODCACHEHINT: the list is about to draw rows iFrom to iTo, both included.
struct NMLVCACHEHINT {
    NMHDR hdr;
    int iFrom; // first row, from 0
    int iTo;   // last row
};

// LVN_ITEMCHANGED: a row's state changed; a list in owner-data mode sends it when the current row
// moves, with the new current row (-1: none) and LVIS_FOCUSED | LVIS_SELECTED in uNewState.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;            // row, from 0; -1 when no row is current
    int iSubItem;         // 0
    UINT uNewState;       // LVIS_* after the change
    UINT uOldState;       // LVIS_* before it
    UINT uChanged;        // LVIF_STATE
    std::intptr_t lParam; // 0
};
