/*
 * Holds the program's strings, menus, menu bars, toolbars, keys, dialog templates, icons and
 * bitmaps as data built in code. ProgramResources hands out one ResourceTable, which Build fills
 * on the first call with the help of the small makers for menu entries and keys. Each kind has its
 * own set of entries keyed by id, so one number can serve several kinds: 128 is at once the main
 * frame's string, menu, menu bar, toolbar, keys and icon, and the toolbar's bitmap. Entries refer
 * to each other by id, so a renumbering has to reach each place that uses the number. None of the
 * dialog templates holds an OK or Cancel button.
 */
#include "res/Resources.h"

#include "platform/classlib/Messages.h"
#include "platform/classlib/Styles.h"
#include "res/Resource.h"

#include "pictures/bitmap128.xpm"
#include "pictures/bitmap128_2x.xpm"
#include "pictures/bitmap132.xpm"
#include "pictures/bitmap132_2x.xpm"
#include "pictures/bitmap133.xpm"
#include "pictures/bitmap133_2x.xpm"
#include "pictures/bitmap156.xpm"
#include "pictures/bitmap156_2x.xpm"
#include "pictures/icon128.xpm"
#include "pictures/icon128_2x.xpm"
#include "pictures/icon137.xpm"
#include "pictures/icon137_2x.xpm"
#include "pictures/icon138.xpm"
#include "pictures/icon138_2x.xpm"
#include "pictures/icon139.xpm"
#include "pictures/icon139_2x.xpm"
#include "pictures/icon143.xpm"
#include "pictures/icon143_2x.xpm"
#include "pictures/icon144.xpm"
#include "pictures/icon144_2x.xpm"
#include "pictures/icon145.xpm"
#include "pictures/icon145_2x.xpm"
#include "pictures/icon146.xpm"
#include "pictures/icon146_2x.xpm"
#include "pictures/icon147.xpm"
#include "pictures/icon147_2x.xpm"
#include "pictures/icon148.xpm"
#include "pictures/icon148_2x.xpm"
#include "pictures/icon149.xpm"
#include "pictures/icon149_2x.xpm"
#include "pictures/icon151.xpm"
#include "pictures/icon151_2x.xpm"
#include "pictures/icon152.xpm"
#include "pictures/icon152_2x.xpm"
#include "pictures/icon153.xpm"
#include "pictures/icon153_2x.xpm"
#include "pictures/icon160.xpm"
#include "pictures/icon160_2x.xpm"
#include "pictures/icon161.xpm"
#include "pictures/icon161_2x.xpm"

namespace {

// A plain command entry. The empty braces are its list of sub-entries, which is filled for a popup
// alone.
MenuItemResource Item(const char16_t* text, unsigned command)
{
    return MenuItemResource{text, command, {}};
}

// All members stay at their defaults, so the entry has no text, command or sub-entries of its own.
// A popup has the command 0 too, so the command by itself does not tell the two apart.
MenuItemResource Separator()
{
    return MenuItemResource{};
}

// Takes the entries by value and moves them on, so a list built in the call is not copied again
// here. The command is 0 because a popup opens its entries and sends nothing itself.
MenuItemResource Popup(const char16_t* text, std::vector<MenuItemResource> items)
{
    return MenuItemResource{text, 0, std::move(items)};
}

AcceleratorResource Ctrl(char key, unsigned command)
{
    // With FVIRTKEY the key is a virtual key code, and for letters that is the code of the
    // capital. Pass 'O', not 'o': the small letter is 0x6F, which is the code of the divide key on
    // the number pad.
    return AcceleratorResource{FVIRTKEY | FCONTROL, static_cast<WORD>(key), command};
}

// A key without modifiers. It does not match while Ctrl, Shift or Alt is held, so combinations
// with those need entries of their own.
AcceleratorResource Key(WPARAM key, unsigned command)
{
    return AcceleratorResource{FVIRTKEY, static_cast<WORD>(key), command};
}

// Open, the recent files (shown only as far as there are any), Exit.
std::vector<MenuItemResource> FileMenu()
{
    std::vector<MenuItemResource> items{Item(u"&Open", ID_FILE_OPEN), Separator()};
    // The items take consecutive ids, ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE1 + 7 for a count of 8,
    // so the position in the list can be had from the command by subtraction. No other command may
    // use an id in that range. The text is the same for all of them and names no file.
    for (unsigned i = 0; i < kRecentFileItems; ++i)
        items.push_back(Item(u"Recent File", ID_FILE_MRU_FILE1 + i));
    items.push_back(Separator());
    // The menu sends ID_FILE_EXIT while Ctrl+Q in the main frame's keys sends ID_APP_EXIT, so a
    // change to how the program exits has to consider both commands.
    items.push_back(Item(u"E&xit", ID_FILE_EXIT));
    return items;
}

ResourceTable Build()
{
    ResourceTable table;

    // The main frame's string is seven fields divided by line feeds, with the second, fourth and
    // fifth empty. Fields are told apart by position, so the line feeds around empty ones must
    // stay. The button strings work the same way: nothing before the line feed, the tip after it.
    table.strings = {
        {IDR_MAINFRAME, u"Quillory\n\nQuillory\n\n\nQuillory.Document\nQuillory Document"},
        {IDS_FILE, u"&File"},
        {IDS_VIEW, u"&View"},
        // The tips of the file browser's buttons, which no menu holds.
        {ID_VIEW_BOTH, u"\nFolders and Files"},
        {ID_VIEW_FOLDERS, u"\nFolders"},
        {ID_VIEW_FILES, u"\nFiles"},
        {ID_VIEW_FILTER, u"\nFilter"},
    };

    // The order of the two popups matters: the main frame's menu bar below refers to them by
    // position, File as 0 and View as 1. A popup put in front of them shifts both numbers.
    table.menus[IDR_MAINFRAME] = MenuResource{{
        Popup(u"&File", FileMenu()),
        Popup(u"&View",
              {Item(u"&About Quillory...", ID_APP_ABOUT), Separator(), Item(u"&Properties", ID_VIEW_PROPERTIES),
               Item(u"&Split", ID_WINDOW_SPLIT), Item(u"&Data", ID_VIEW_DATA), Separator(), Item(u"&Font", ID_VIEW_FONT)}),
    }};

    // Font and Copy use the same command ids as in the main frame, so the number alone does not
    // tell which window a command came from.
    table.menus[IDR_TABLEPAGE] =
        MenuResource{{Popup(u"&View", {Item(u"&Font", ID_VIEW_FONT), Separator(), Item(u"&Go to Row...", ID_VIEW_GOTOROW),
                                       Item(u"&Find...", ID_VIEW_FIND), Item(u"Find &Next", ID_VIEW_FINDNEXT),
                                       Item(u"Find &Previous", ID_VIEW_FINDPREVIOUS), Item(u"&View Cell", ID_VIEW_CELL),
                                       Separator(), Item(u"&Copy", ID_EDIT_COPY), Item(u"Copy &Row", ID_EDIT_COPYROW)})}};
    table.menus[IDR_CELLVIEWER] =
        MenuResource{{Popup(u"&View", {Item(u"&Copy", ID_EDIT_COPY), Separator(), Item(u"Row &Above", ID_CELL_UP),
                                       Item(u"Row &Below", ID_CELL_DOWN), Item(u"Column &Left", ID_CELL_LEFT),
                                       Item(u"Column &Right", ID_CELL_RIGHT)})}};
    // Each button of a menu bar gives the string id of its label, its own command id and the
    // position of its popup in the menu named first. This menu has a single popup, so View is 0
    // here, though it is 1 in the main frame.
    table.menuBars[IDR_CELLVIEWER] = MenuBarResource{IDR_CELLVIEWER, {{IDS_VIEW, ID_MENUBAR_VIEW, 0}}};
    table.menuBars[IDR_TABLEPAGE] = MenuBarResource{IDR_TABLEPAGE, {{IDS_VIEW, ID_MENUBAR_VIEW, 0}}};
    table.menuBars[IDR_MAINFRAME] =
        MenuBarResource{IDR_MAINFRAME, {{IDS_FILE, ID_MENUBAR_FILE, 0}, {IDS_VIEW, ID_MENUBAR_VIEW, 1}}};

    // The bitmap's id, the width and height of one button image, then the commands from left to
    // right. A 0 in the list is a gap between buttons, not a command.
    table.toolBars[IDR_MAINFRAME] = ToolBarResource{IDB_TOOLBAR, 16, 16, {ID_VIEW_DATA, 0, ID_APP_ABOUT}};
    // The images are 15 high here, not 16 as in the main toolbar. The four commands have no menu
    // entry, so a new button also needs a tip among the strings above.
    table.toolBars[IDR_FILEBROWSER] =
        ToolBarResource{IDB_FILEBROWSER, 16, 15, {ID_VIEW_BOTH, ID_VIEW_FOLDERS, ID_VIEW_FILES, 0, ID_VIEW_FILTER}};

    // Only keys of commands the main window has: Quillory makes no files, saves and edits nothing.
    table.accelerators[IDR_MAINFRAME] = {Ctrl('O', ID_FILE_OPEN), Ctrl('Q', ID_APP_EXIT), Ctrl('C', ID_EDIT_COPY)};

    // VK_F1 + 2 is F3, since the function keys have consecutive codes. F3 finds the next match and
    // Shift+F3 the previous one; the second is written out because neither Ctrl nor Key can add
    // FSHIFT.
    table.accelerators[IDR_TABLEPAGE] = {Ctrl('G', ID_VIEW_GOTOROW), Ctrl('C', ID_EDIT_COPY), Ctrl('F', ID_VIEW_FIND),
                                         {FVIRTKEY, static_cast<WORD>(VK_F1 + 2), ID_VIEW_FINDNEXT},
                                         {FVIRTKEY | FSHIFT, static_cast<WORD>(VK_F1 + 2), ID_VIEW_FINDPREVIOUS},
                                         Key(VK_RETURN, ID_VIEW_CELL)};
    // The plain arrows move to the neighbouring cell, so once translated they do not reach the
    // focused control to move a caret or scroll. Arrows with Shift or Ctrl do not match these
    // entries and still get there.
    table.accelerators[IDR_CELLVIEWER] = {Ctrl('C', ID_EDIT_COPY), Key(VK_UP, ID_CELL_UP), Key(VK_DOWN, ID_CELL_DOWN),
                                          Key(VK_LEFT, ID_CELL_LEFT), Key(VK_RIGHT, ID_CELL_RIGHT)};

    // The fields go by position: style, x, y, width, height, title, font size, font name,
    // controls. A control gives its class, text, id, style, x, y, width and height. The icon
    // control names its picture by the text "128", which must stay equal to the key of the main
    // icon below. The three controls share the id 0xFFFF, so none of them can be picked out by id.
    table.dialogs[IDD_ABOUTBOX] = DialogResource{
        0x80C00040,
        0,
        0,
        160,
        140,
        u"About Quillory",
        8,
        u"Tahoma",
        {
            {u"Static", u"128", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_ICON, 11, 17, 21, 20},
            {u"Static", u"Quillory Version 1.0.2", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 63, 10, 93, 8},
            {u"Static", u"Made by Varnhold. Browses database files and never writes to them.", 0xFFFF,
             WS_CHILD | WS_VISIBLE | SS_LEFT, 63, 25, 93, 34},
        }};

    // The order of the controls is also the Tab order, and a label's underlined letter moves the
    // focus to the next control that can take it. Each label therefore has to stand directly
    // before its field: Alt+P reaches the password through the label in front of it.
    table.dialogs[IDD_OPENDATABASE] = DialogResource{
        0x80C800C0,
        0,
        0,
        160,
        95,
        u"Dialog",
        8,
        u"Tahoma",
        {
            {u"Static", u"&File name:", IDC_FILE_NAME_LABEL, WS_CHILD | WS_VISIBLE | SS_LEFT, 2, 16, 110, 8},
            {u"Edit", u"", IDC_FILE_NAME, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 2, 26, 110,
             12},
            {u"Button", u"&Browse", IDC_BROWSE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 118, 26, 40, 14},
            {u"Static", u"&Password:", IDC_PASSWORD_LABEL, WS_CHILD | WS_VISIBLE | SS_LEFT, 2, 42, 110, 8},
            {u"Edit", u"", IDC_PASSWORD, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD,
             2, 52, 110, 12},
            {u"Button", u"&Encrypted", IDC_ENCRYPTED, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 2, 68, 49,
             10},
        }};

    // The dialog's id (154) differs from the id of its menu, menu bar and keys (IDR_TABLEPAGE,
    // 157), so the two cannot stand in for each other.
    table.dialogs[IDD_TABLEPAGE] =
        DialogResource{0x80C800C0,
                       0,
                       0,
                       160,
                       95,
                       u"Table",
                       8,
                       u"Tahoma",
                       {
                           {u"SysListView32", u"List1", IDC_TABLE_GRID, 0x50019001, 12, 26, 126, 50},
                       }};
    // The cell viewer places its controls itself as its size changes.
    table.dialogs[IDD_CELLVIEWER] = DialogResource{
        0x80C800C0,
        0,
        0,
        160,
        95,
        u"Cell",
        8,
        u"Tahoma",
        {
            {u"Static", u"", IDC_CELL_FACTS, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 16, 152, 16},
            {u"Edit", u"", IDC_CELL_TEXT, WS_CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY, 0,
             34, 160, 50},
            {u"SysListView32", u"", IDC_CELL_HEX, (0x50019001 & ~WS_VISIBLE) | WS_TABSTOP, 0, 34, 160, 50},
            {u"Static", u"", IDC_CELL_PICTURE, WS_CHILD | SS_BITMAP, 0, 34, 160, 25},
            {u"Static", u"", IDC_CELL_VALUE, WS_CHILD | SS_LEFT, 4, 34, 152, 30},
            {u"Static", u"", IDC_CELL_NOTE, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 86, 152, 8},
        }};
    // The height of 60 on the combo boxes includes the opened list, which is why it runs over the
    // controls below. The font names are sorted, but the sizes are not: sorted as text, "10" would
    // come before "8", so they keep the order in which they are added. ES_WANTRETURN lets Enter
    // start a new line in the preview instead of pressing a default button.
    table.dialogs[IDD_CHOOSEFONT] = DialogResource{
        0x80C800C0,
        0,
        0,
        160,
        150,
        u"Font",
        8,
        u"Tahoma",
        {
            {u"Static", u"F&ont:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 5, 18, 8},
            {u"ComboBox", u"", IDC_FONT_FACE, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN | CBS_SORT,
             46, 4, 110, 60},
            {u"Static", u"&Size:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 20, 16, 8},
            {u"ComboBox", u"", IDC_FONT_SIZE, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN, 46, 18,
             34, 60},
            {u"Static", u"Style", IDC_FONT_STYLE_LABEL, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 34, 152, 8},
            {u"Button", u"&Bold", IDC_FONT_BOLD, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 46, 29, 10},
            {u"Button", u"&Italic", IDC_FONT_ITALIC, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 58, 31,
             10},
            {u"Button", u"&Underline", IDC_FONT_UNDERLINE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 86, 46,
             46, 10},
            {u"Button", u"&ClearType", IDC_FONT_CLEARTYPE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 86, 58,
             49, 10},
            {u"Static", u"&Preview", IDC_FONT_PREVIEW_LABEL, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 70, 152, 8},
            {u"Edit", u"", IDC_FONT_PREVIEW,
             WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL, 4, 82, 152,
             64},
        }};
    table.dialogs[IDD_FILEBROWSER] =
        DialogResource{0x80C800C0,
                       0,
                       0,
                       160,
                       140,
                       u"Open Database File",
                       8,
                       u"Tahoma",
                       {
                           {u"SysTreeView32", u"Tree1", IDC_FOLDER_TREE, 0x50010005, 0, 15, 159, 50},
                           {u"SysListView32", u"List1", IDC_FILE_LIST, 0x50010041, 1, 81, 159, 50},
                       }};
    // The All Files button has an id of its own, so a click arrives as IDC_FILTER_ALL and does not
    // close the dialog by itself.
    table.dialogs[IDD_FILEFILTER] =
        DialogResource{0x80C800C0,
                       0,
                       0,
                       160,
                       95,
                       u"Filter",
                       8,
                       u"Tahoma",
                       {
                           {u"Static", u"&Filter by:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 17, 50, 8},
                           {u"Edit", u"", IDC_FILTER, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                            56, 17, 100, 12},
                           {u"Button", u"&All Files", IDC_FILTER_ALL,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 56, 33, 50, 14},
                       }};
    // The number field has no ES_NUMBER style and takes any text, so its content must be checked
    // when it is read. The message starts empty and, at a height of 24, has room for three lines
    // of the label's height of 8.
    table.dialogs[IDD_GOTOROW] =
        DialogResource{0x80C800C0,
                       0,
                       0,
                       160,
                       95,
                       u"Go to Row",
                       8,
                       u"Tahoma",
                       {
                           {u"Static", u"&Row number:", IDC_ROW_NUMBER_LABEL, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 17, 50,
                            8},
                           {u"Edit", u"", IDC_ROW_NUMBER, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                            56, 16, 100, 12},
                           {u"Static", u"", IDC_ROW_MESSAGE, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 33, 152, 24},
                       }};
    // CBS_DROPDOWN lets the user type into the column box, so its text need not be one of the
    // listed entries. Without CBS_SORT the entries keep the order in which they are added. Its
    // height of 60 covers the opened list, so it reaches over the message line at 49.
    table.dialogs[IDD_FIND] =
        DialogResource{0x80C800C0,
                       0,
                       0,
                       160,
                       95,
                       u"Find",
                       8,
                       u"Tahoma",
                       {
                           {u"Static", u"Fi&nd what:", IDC_FIND_TEXT_LABEL, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 17, 50, 8},
                           {u"Edit", u"", IDC_FIND_TEXT, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                            56, 16, 100, 12},
                           {u"Static", u"&Look in:", IDC_FIND_COLUMN_LABEL, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 33, 50, 8},
                           {u"ComboBox", u"", IDC_FIND_COLUMN,
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN, 56, 32, 100, 60},
                           {u"Static", u"", IDC_FIND_MESSAGE, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 49, 152, 24},
                       }};
    // Each id has two pictures, the plain one first and the _2x one second; the order tells them
    // apart. Apart from the main icon the ids are bare numbers without a name in Resource.h, so a
    // search for users has to look for the number itself.
    table.icons = {
        {IDR_MAINFRAME, {icon128, icon128_2x}}, {137, {icon137, icon137_2x}}, {138, {icon138, icon138_2x}},
        {139, {icon139, icon139_2x}},           {143, {icon143, icon143_2x}}, {144, {icon144, icon144_2x}},
        {145, {icon145, icon145_2x}},           {146, {icon146, icon146_2x}}, {147, {icon147, icon147_2x}},
        {148, {icon148, icon148_2x}},           {149, {icon149, icon149_2x}}, {151, {icon151, icon151_2x}},
        {152, {icon152, icon152_2x}},           {153, {icon153, icon153_2x}}, {160, {icon160, icon160_2x}},
        {161, {icon161, icon161_2x}},
    };
    // The toolbars above refer to the first and third of these by id. A new picture needs both of
    // its .xpm files included at the top as well as an entry here.
    table.bitmaps = {
        {IDB_TOOLBAR, {bitmap128, bitmap128_2x}},
        {IDB_SORTMARKS, {bitmap132, bitmap132_2x}},
        {IDB_FILEBROWSER, {bitmap133, bitmap133_2x}},
        {IDB_CLOSE, {bitmap156, bitmap156_2x}},
    };
    return table;
}

} // namespace

// Returns the same table on each call, by const reference, so callers can keep references into it
// while the program runs and cannot change it for others.
const ResourceTable& ProgramResources()
{
    // A local static is built when control first gets here, and the language makes other threads
    // wait until that is done. If Build throws, the table counts as not built and the next call
    // tries again.
    static const ResourceTable table = Build();
    return table;
}
