#pragma once

#include "platform/controls/ListViewNotify.h"
#include "platform/classlib/WinDef.h"

// Message numbers, notification codes and the records the tree control sends with its notifications.

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETREDRAW = 0x000B; // wParam: FALSE stops the window's drawing, TRUE draws again
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100; // wParam: the virtual key (VK_*, or 'A' to 'Z' and '0' to '9')
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT BM_GETCHECK = 0x00F0; // result: BST_CHECKED or BST_UNCHECKED
constexpr UINT BM_SETCHECK = 0x00F1; // wParam: BST_CHECKED or BST_UNCHECKED
constexpr UINT WM_COMMAND = 0x0111;

// Combo box messages. Positions count from 0; CB_ERR (-1) is "none".
constexpr UINT CB_ADDSTRING = 0x0143;       // lParam: WCHAR* text; result: its position
constexpr UINT CB_GETCOUNT = 0x0146;        // result: number of entries
constexpr UINT CB_GETCURSEL = 0x0147;       // result: the selected entry or CB_ERR
constexpr UINT CB_SELECTSTRING = 0x014D;    // wParam: entry to start after (-1: all); lParam: prefix
constexpr UINT CB_SETCURSEL = 0x014E;       // wParam: entry, -1 for none
constexpr UINT CB_FINDSTRINGEXACT = 0x0158; // wParam: entry to start after (-1: all); lParam: text
constexpr int CB_ERR = -1;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_DROPFILES = 0x0233; // wParam: HDROP, the files dropped (DragQueryFileW)
constexpr UINT WM_USER = 0x0400;

// Virtual keys of WM_KEYDOWN.
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_PRIOR = 0x21; // Page Up
constexpr WPARAM VK_NEXT = 0x22;  // Page Down
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_F1 = 0x70; // VK_F1 + n is function key n + 1, to VK_F12
constexpr WPARAM VK_F12 = 0x7B;

// Mouse message key flags.
constexpr UINT MK_LBUTTON = 0x0001;

// WM_SIZE types.
constexpr UINT SIZE_RESTORED = 0;

// Command notification codes (the high word of a WM_COMMAND's wParam).
constexpr int BN_CLICKED = 0;
constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;
constexpr int EN_VSCROLL = 0x0602; // the lines of a multi-line edit were scrolled
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_EDITCHANGE = 5;

// Toolbar messages the command bar answers.
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;  // wParam command; nonzero when enabled
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10; // wParam command; nonzero when checked
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;      // wParam command, lParam nonzero to check; nonzero on success

// Tree control messages.
constexpr UINT TVM_EXPAND = 0x1100 + 2; // wParam TVE_*, lParam the HTREEITEM; notifies as a tap would

// Edit control messages (multi-line edits). Positions count UTF-16 code units from the start.
constexpr UINT EM_SETSEL = 0x00B1;      // wParam start, lParam end; -1 for both: no selection
constexpr UINT EM_SCROLLCARET = 0x00B7; // scrolls the caret into view, as little as it takes
constexpr UINT EM_CHARFROMPOS = 0x00D7; // lParam MAKELPARAM(x, y) in the client area; the position there

// Static control messages.
constexpr UINT STM_SETIMAGE = 0x0172; // wParam IMAGE_BITMAP, lParam the HBITMAP (not owned); the previous one
constexpr WPARAM IMAGE_BITMAP = 0;

// Scroll bars of a window, for GetScrollPos and GetScrollLimit.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

// List control messages.
constexpr UINT LVM_SETIMAGELIST = 0x1000 + 3; // wParam LVSIL_*, lParam the HIMAGELIST; the previous one

// Header control messages.
constexpr UINT HDM_SETIMAGELIST = 0x1200 + 8; // lParam the HIMAGELIST; the previous one

// Generic notifications.
constexpr UINT NM_FIRST = 0u - 0u;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4; // Enter in a tree; a nonzero result keeps the control from acting on it
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;

// Tree control notifications.
constexpr UINT TVN_FIRST = 0u - 400u;
constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54;
constexpr UINT TVN_GETDISPINFOW = TVN_FIRST - 52;

// Header control notifications.
constexpr UINT HDN_FIRST = 0u - 300u;
constexpr UINT HDN_LAST = 0u - 399u;
constexpr UINT HDN_ITEMCLICKW = HDN_FIRST - 22;

// TVITEMW.mask bits.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

// TVITEMW.cChildren: the control asks its parent with TVN_GETDISPINFOW whether the item has children.
constexpr int I_CHILDRENCALLBACK = -1;

// Expansion actions.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;

// Causes of a selection change.
constexpr UINT TVC_UNKNOWN = 0x0000;

// One tree item, as a notification names it.
struct TVITEMW {
    UINT mask;          // TVIF_* naming the members that hold values
    HTREEITEM hItem;    // the item; not owned
    UINT state;         // not used
    UINT stateMask;     // not used
    WCHAR* pszText;     // the text, or null; owned by the control, valid during the notification
    int cchTextMax;     // characters pszText holds
    int iImage;         // image list position, normal
    int iSelectedImage; // image list position, selected
    int cChildren;      // 1 when the item has children
    LPARAM lParam;      // the item data
};

// TVN_SELCHANGEDW and TVN_ITEMEXPANDINGW.
struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;     // TVC_* for a selection, TVE_* for an expansion
    TVITEMW itemOld; // the item selected before (selection changes only)
    TVITEMW itemNew; // the newly selected item, or the item being expanded
    POINT ptDrag;    // not used
};

// TVN_GETDISPINFOW: the control asks for what item.mask names (TVIF_CHILDREN: cChildren, 1 or 0).
struct NMTVDISPINFOW {
    NMHDR hdr;
    TVITEMW item; // hItem and lParam say which item; the parent fills what mask asks for
};

// An item to insert into a tree control.
struct TVINSERTSTRUCTW {
    HTREEITEM hParent;      // the parent item, or TVI_ROOT
    HTREEITEM hInsertAfter; // TVI_LAST or TVI_FIRST
    TVITEMW item;           // mask: TVIF_TEXT, TVIF_IMAGE, TVIF_SELECTEDIMAGE, TVIF_CHILDREN, TVIF_PARAM
};

// NM_CLICK and NM_DBLCLK from a list control.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;      // the row under the stylus, or -1
    int iSubItem;   // its column
    POINT ptAction; // where the stylus was, in the list's client coordinates
};

// Custom drawing stages and answers (NM_CUSTOMDRAW).
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_SUBITEM = 0x00020000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;

// What a control is about to draw.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;    // CDDS_* bits
    void* hdc;            // not used: the control draws
    RECT rc;              // the area drawn, in client coordinates
    ULONG_PTR dwItemSpec; // the row
    UINT uItemState;      // not used
    LPARAM lItemlParam;   // the row's item data
};

// NM_CUSTOMDRAW from a list control: the parent may change the colours of an item or sub-item.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;   // text colour the cell is drawn with
    COLORREF clrTextBk; // background colour the cell is drawn on
    int iSubItem;       // the column, at CDDS_SUBITEM stages
};

// Header item formats and the members of a header item.
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
constexpr int HDF_IMAGE = 0x0800;
constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
constexpr int HDF_STRING = 0x4000;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_IMAGE = 0x0020;

// One header item, as GetItem and SetItem move it.
struct HDITEMW {
    UINT mask;      // HDI_* naming the members that hold values
    int cxy;        // not used
    WCHAR* pszText; // the heading, or null; on GetItem a buffer of cchTextMax owned by the caller
    void* hbm;      // not used
    int cchTextMax; // characters pszText holds
    int fmt;        // HDF_* bits
    LPARAM lParam;  // not used
    int iImage;     // position in the header's image list
};

// HDN_ITEMCLICKW: a heading was tapped.
struct NMHEADERW {
    NMHDR hdr;
    int iItem;      // the column
    int iButton;    // 0: the stylus
    HDITEMW* pitem; // null
};
