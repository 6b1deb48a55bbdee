#pragma once

#include "platform/classlib/ListViewNotify.h"
#include "platform/classlib/WinDef.h"

// Message numbers, notification codes and the records the tree control sends with its notifications.

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT BM_GETCHECK = 0x00F0; // result: BST_CHECKED or BST_UNCHECKED
constexpr UINT BM_SETCHECK = 0x00F1; // wParam: BST_CHECKED or BST_UNCHECKED
constexpr UINT WM_COMMAND = 0x0111;

// Combo box messages. Positions count from 0; CB_ERR (-1) is "none".
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_ADDSTRING = 0x0143;       // lParam: WCHAR* text; result: its position
constexpr UINT CB_GETCOUNT = 0x0146;        // result: number of entries
constexpr UINT CB_GETCURSEL = 0x0147;       // result: the selected entry or CB_ERR
constexpr UINT CB_GETLBTEXT = 0x0148;       // wParam: entry; lParam: WCHAR* buffer of 260; result: length
constexpr UINT CB_GETLBTEXTLEN = 0x0149;    // wParam: entry; result: length or CB_ERR
constexpr UINT CB_SELECTSTRING = 0x014D;    // wParam: entry to start after (-1: all); lParam: prefix
constexpr UINT CB_SETCURSEL = 0x014E;       // wParam: entry, -1 for none
constexpr UINT CB_FINDSTRINGEXACT = 0x0158; // wParam: entry to start after (-1: all); lParam: text
constexpr int CB_ERR = -1;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_USER = 0x0400;

// Mouse message key flags.
constexpr UINT MK_LBUTTON = 0x0001;

// WM_SIZE types.
constexpr UINT SIZE_RESTORED = 0;

// Command notification codes (the high word of a WM_COMMAND's wParam).
constexpr int BN_CLICKED = 0;
constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_EDITCHANGE = 5;

// Toolbar messages the command bar answers.
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;  // wParam command; nonzero when enabled
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10; // wParam command; nonzero when checked
constexpr UINT TB_SETTOOLTIPS = WM_USER + 81;     // wParam count, lParam WCHAR** texts; nonzero on success

// Generic notifications.
constexpr UINT NM_FIRST = 0u - 0u;
constexpr UINT NM_CLICK = NM_FIRST - 2;

// Tree control notifications.
constexpr UINT TVN_FIRST = 0u - 400u;
constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54;
constexpr UINT TVN_ITEMEXPANDEDW = TVN_FIRST - 55;

// List control notifications (the owner-data ones are in ListViewNotify.h).
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;

// TVITEMW.mask bits.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

// Expansion actions.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;

// Causes of a selection change.
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// One tree item, as a notification names it.
struct TVITEMW {
    UINT mask;            // TVIF_* naming the members that hold values
    HTREEITEM hItem;      // the item; not owned
    UINT state;           // not used
    UINT stateMask;       // not used
    WCHAR* pszText;       // the text, or null; owned by the control, valid during the notification
    int cchTextMax;       // characters pszText holds
    int iImage;           // image list position, normal
    int iSelectedImage;   // image list position, selected
    int cChildren;        // 1 when the item has children
    LPARAM lParam;        // the item data
};

// TVN_SELCHANGEDW and TVN_ITEMEXPANDINGW.
struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;          // TVC_* for a selection, TVE_* for an expansion
    TVITEMW itemOld;      // the item selected before (selection changes only)
    TVITEMW itemNew;      // the newly selected item, or the item being expanded
    POINT ptDrag;         // not used
};
