#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/classlib/WinDef.h"

// The program's resources as data: what a resource script would hold. The program hands its table to
// the class library once at start-up (AfxSetResourceTable); windows then load by id.

// One menu item: a command, a separator (command 0, no items) or a popup (items not empty).
struct MenuItemResource {
    std::u16string text;                 // the caption; empty for a separator
    UINT command = 0;                    // the command id; 0 for separators and popups
    std::vector<MenuItemResource> items; // the popup's items
};

// A menu: its top-level popups.
struct MenuResource {
    std::vector<MenuItemResource> popups;
};

// A button of a Pocket PC menu bar: a drop-down that opens one popup of the menu.
struct MenuBarButtonResource {
    UINT captionString; // string id of the button's caption
    UINT command;       // the button's own command id
    int subMenu;        // which popup of the menu it opens
};

// A Pocket PC menu bar: the menu it uses and its buttons.
struct MenuBarResource {
    UINT menu;
    std::vector<MenuBarButtonResource> buttons;
};

// A toolbar: image size and bitmap, and the commands of its buttons (0 for a separator). The n-th
// button that is not a separator shows the n-th image of the bitmap.
struct ToolBarResource {
    UINT bitmap;
    int imageWidth;  // pixels
    int imageHeight; // pixels
    std::vector<UINT> buttons;
};

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// An accelerator: a key with modifiers and the command it sends.
struct AcceleratorResource {
    BYTE flags; // FVIRTKEY with FSHIFT, FCONTROL, FALT
    WORD key;   // the virtual key: 'A' to 'Z' and '0' to '9' as themselves, or a VK_ constant
    UINT command;
};

// A control of a dialog template. Positions and sizes are in dialog units.
struct DialogItemResource {
    std::u16string className; // "Edit", "Button", "Static", "SysListView32", "SysTreeView32", "ComboBox"
    std::u16string text;      // the control's text (for an icon static: the icon id in decimal)
    UINT id;
    DWORD style;      // WS_* and the control's own style bits
    int x, y, cx, cy; // dialog units
};

// A dialog template.
struct DialogResource {
    DWORD style;
    int x, y, cx, cy; // dialog units
    std::u16string caption;
    int fontPoints;          // the dialog font's size in points
    std::u16string fontName; // the dialog font's face
    std::vector<DialogItemResource> items;
};

// A picture in the XPM text format, as compiled into the program; not owned.
struct PictureResource {
    const char* const* xpm;
    const char* const* xpm2x; // the same picture drawn at twice the size, for denser screens; or null
};

struct ResourceTable {
    std::map<UINT, std::u16string> strings;
    std::map<UINT, MenuResource> menus;
    std::map<UINT, MenuBarResource> menuBars;
    std::map<UINT, ToolBarResource> toolBars;
    std::map<UINT, std::vector<AcceleratorResource>> accelerators;
    std::map<UINT, DialogResource> dialogs;
    std::map<UINT, PictureResource> icons;
    std::map<UINT, PictureResource> bitmaps;
};

// The table windows load from; not owned, it must outlive every window.
void AfxSetResourceTable(const ResourceTable* table);
// The table set last (an empty one before).
const ResourceTable& AfxGetResourceTable();

// The icon's handle, or null; owned by the class library.
HICON LoadIcon(UINT id);
