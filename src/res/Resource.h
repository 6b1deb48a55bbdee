#pragma once

// The ids of the program's resources, commands and controls.

// The main frame: its title string, icon, menu, menu bar, toolbar and accelerators.
constexpr unsigned IDR_MAINFRAME = 128;

// Dialog templates.
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDD_FILEBROWSER = 130;
constexpr unsigned IDD_OPENDATABASE = 135;
constexpr unsigned IDD_TABLEPAGE = 154;
constexpr unsigned IDD_CHOOSEFONT = 155;
constexpr unsigned IDD_FILEFILTER = 158;
constexpr unsigned IDD_GOTOROW = 160;
constexpr unsigned IDD_FIND = 170;
constexpr unsigned IDD_CELLVIEWER = 172;

// The table page's menu and menu bar.
constexpr unsigned IDR_TABLEPAGE = 157;
// The cell viewer's menu, menu bar and keys.
constexpr unsigned IDR_CELLVIEWER = 171;

// The file browser's toolbar (and its bitmap, of the same id).
constexpr unsigned IDR_FILEBROWSER = 133;

// Bitmaps.
constexpr unsigned IDB_TOOLBAR = 128;
constexpr unsigned IDB_SORTMARKS = 132;
constexpr unsigned IDB_FILEBROWSER = 133;
constexpr unsigned IDB_CLOSE = 156;

// Strings.
constexpr unsigned IDS_FILE = 32773;
constexpr unsigned IDS_VIEW = 32782;

// Commands.
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_EDIT_COPY = 57634;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_FILE_EXIT = 32774;
constexpr unsigned ID_VIEW_PROPERTIES = 32783;
constexpr unsigned ID_VIEW_DATA = 32784;
constexpr unsigned ID_VIEW_FONT = 32786;
constexpr unsigned ID_VIEW_BOTH = 32777;
constexpr unsigned ID_VIEW_FOLDERS = 32778;
constexpr unsigned ID_VIEW_FILES = 59410;
constexpr unsigned ID_VIEW_FILTER = 32788;
constexpr unsigned ID_VIEW_GOTOROW = 32790;
constexpr unsigned ID_EDIT_COPYROW = 32791;
constexpr unsigned ID_VIEW_FIND = 32800;
constexpr unsigned ID_VIEW_FINDNEXT = 32801;
constexpr unsigned ID_VIEW_FINDPREVIOUS = 32802;
constexpr unsigned ID_VIEW_CELL = 32810;
// The cell viewer's moves to the neighbouring cell.
constexpr unsigned ID_CELL_UP = 32811;
constexpr unsigned ID_CELL_DOWN = 32812;
constexpr unsigned ID_CELL_LEFT = 32813;
constexpr unsigned ID_CELL_RIGHT = 32814;
constexpr unsigned ID_MENUBAR_FILE = 32771;
// The File menu's items for recent files: ID_FILE_MRU_FILE1 and the ones after it.
constexpr unsigned kRecentFileItems = 8;
constexpr unsigned ID_MENUBAR_VIEW = 32780;

// Controls of the main view.
constexpr unsigned IDC_SCHEMA_TREE = 101;
constexpr unsigned IDC_PROPERTY_LIST = 102;

// Controls of the file browser.
constexpr unsigned IDC_FOLDER_TREE = 1000;
constexpr unsigned IDC_FILE_LIST = 1001;

// Controls of the Open Database dialog.
constexpr unsigned IDC_FILE_NAME = 1002;
constexpr unsigned IDC_BROWSE = 1003;
constexpr unsigned IDC_PASSWORD = 1004;
constexpr unsigned IDC_ENCRYPTED = 1005;
constexpr unsigned IDC_FILE_NAME_LABEL = 1006;
constexpr unsigned IDC_PASSWORD_LABEL = 1007;

// The table page's grid.
constexpr unsigned IDC_TABLE_GRID = 1008;

// Controls of the font chooser page.
constexpr unsigned IDC_FONT_FACE = 1010;
constexpr unsigned IDC_FONT_SIZE = 1011;
constexpr unsigned IDC_FONT_STYLE_LABEL = 1012;
constexpr unsigned IDC_FONT_BOLD = 1013;
constexpr unsigned IDC_FONT_ITALIC = 1014;
constexpr unsigned IDC_FONT_UNDERLINE = 1015;
constexpr unsigned IDC_FONT_CLEARTYPE = 1016;
constexpr unsigned IDC_FONT_PREVIEW_LABEL = 1017;
constexpr unsigned IDC_FONT_PREVIEW = 1018;

// The file filter dialog's pattern field and its button for every file.
constexpr unsigned IDC_FILTER = 1019;
constexpr unsigned IDC_FILTER_ALL = 1020;

// The Go to Row dialog's number field, its label and the line that says what is wrong with it.
constexpr unsigned IDC_ROW_NUMBER = 1021;
constexpr unsigned IDC_ROW_NUMBER_LABEL = 1022;
constexpr unsigned IDC_ROW_MESSAGE = 1023;

// The Find dialog's text field and column choice, their labels and the line that says what is
// wrong; the Cancel button of the table page's search line.
constexpr unsigned IDC_FIND_TEXT = 1040;
constexpr unsigned IDC_FIND_TEXT_LABEL = 1041;
constexpr unsigned IDC_FIND_COLUMN = 1042;
constexpr unsigned IDC_FIND_COLUMN_LABEL = 1043;
constexpr unsigned IDC_FIND_MESSAGE = 1044;
constexpr unsigned IDC_FIND_CANCEL = 1045;
// The cell viewer's controls: what the value is, the value as text, as hex lines, as a picture,
// a number or NULL, and the note under them.
constexpr unsigned IDC_CELL_FACTS = 1050;
constexpr unsigned IDC_CELL_TEXT = 1051;
constexpr unsigned IDC_CELL_HEX = 1052;
constexpr unsigned IDC_CELL_PICTURE = 1053;
constexpr unsigned IDC_CELL_VALUE = 1054;
constexpr unsigned IDC_CELL_NOTE = 1055;
