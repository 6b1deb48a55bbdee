#pragma once

#include <cstdint>

#include "platform/com/ComTypes.h"

// The plain types of the window layer: message parameters, rectangles, colours and the handles of
// drawing objects. Handles are opaque pointers; what they point at lives inside the class library.

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using DWORD_PTR = std::uintptr_t;

// A colour as 0x00BBGGRR.
constexpr COLORREF RGB(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF color)
{
    return static_cast<int>(color & 0xFF);
}
constexpr int GetGValue(COLORREF color)
{
    return static_cast<int>((color >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF color)
{
    return static_cast<int>((color >> 16) & 0xFF);
}

constexpr WORD LOWORD(std::uintptr_t value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high)
{
    return (low & 0xFFFF) | ((high & 0xFFFF) << 16);
}
constexpr LPARAM MAKELPARAM(unsigned low, unsigned high)
{
    return static_cast<LPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
// The signed coordinates a mouse message packs into lParam.
constexpr int GET_X_LPARAM(LPARAM value)
{
    return static_cast<SHORT>(value & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM value)
{
    return static_cast<SHORT>((value >> 16) & 0xFFFF);
}

// A rectangle in pixels; right and bottom are exclusive.
struct RECT {
    LONG left;   // x of the first column inside
    LONG top;    // y of the first row inside
    LONG right;  // x of the first column outside
    LONG bottom; // y of the first row outside
};

// A point in pixels.
struct POINT {
    LONG x;
    LONG y;
};

// A size in pixels.
struct SIZE {
    LONG cx;
    LONG cy;
};

// Handles of drawing objects and resources. They are owned by the object that created them (a
// CFont, CPen, CBrush, CBitmap) or, for stock objects and loaded icons, by the class library.
struct HFONT__;
struct HPEN__;
struct HBRUSH__;
struct HBITMAP__;
struct HICON__;
struct HCURSOR__;
struct HMENU__;
using HFONT = HFONT__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HBITMAP = HBITMAP__*;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HMENU = HMENU__*;
// An image list; owned by the CImageList attached to it (see ImageList.h).
struct IMAGELIST__;
using HIMAGELIST = IMAGELIST__*;
// An item of a tree control; valid while the item exists.
struct TREEITEM;
using HTREEITEM = TREEITEM*;

// The files of a drop on a window (WM_DROPFILES); valid while that message runs.
struct HDROP__;
using HDROP = HDROP__*;

class CWnd;

// The creation parameters of a window, as its creation handler receives them.
struct CREATESTRUCTW {
    void* lpCreateParams;   // the creator's data; not owned
    void* hInstance;        // the module; always null here
    HMENU hMenu;            // for a child window: its control id
    CWnd* hwndParent;       // the parent window object, or null; not owned
    int cy;                 // height in pixels
    int cx;                 // width in pixels
    int y;                  // top edge in the parent's client coordinates
    int x;                  // left edge
    LONG style;             // WS_* and class style bits
    const WCHAR* lpszName;  // window text, or null; not owned
    const WCHAR* lpszClass; // window class name; not owned
    DWORD dwExStyle;        // extended style bits
};
using CREATESTRUCT = CREATESTRUCTW;

// A window class: what a window of it looks like before its object paints anything.
struct WNDCLASSW {
    UINT style;                 // CS_* bits
    void* lpfnWndProc;          // unused: every window's procedure is its object's message map
    int cbClsExtra;             // unused
    int cbWndExtra;             // unused
    void* hInstance;            // unused
    HICON hIcon;                // unused
    HCURSOR hCursor;            // unused
    HBRUSH hbrBackground;       // the background brush; null: the window never erases its background
    const WCHAR* lpszMenuName;  // unused
    const WCHAR* lpszClassName; // the class name; copied at registration
};
