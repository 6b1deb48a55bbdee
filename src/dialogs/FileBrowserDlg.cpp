/*
 * Lets the user pick a file from a folder tree with a list of the selected folder's files below
 * it. The tree is filled on demand: expanding an item for the first time searches its folder, and
 * selecting one makes it the current folder and, unless the list is hidden, refills the list. Each
 * row carries an index into a vector of find records, which sorting reads, so rows and records
 * have to be rebuilt together. Accepting a file ends the dialog with the folder path and the file
 * name left in two members. The view, the sort order and the last accepted folder are kept in the
 * application's profile.
 */
#include "dialogs/FileBrowserDlg.h"

#include <algorithm>

#include "dialogs/FileFilterDlg.h"
#include "platform/classlib/CommandBar.h"
#include "platform/classlib/DC.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/HeaderCtrl.h"
#include "platform/classlib/Point.h"
#include "platform/classlib/Rect.h"
#include "platform/classlib/WaitCursor.h"
#include "platform/classlib/WinApp.h"
#include "platform/kernel/FilePath.h"
#include "platform/kernel/FileTime.h"
#include "platform/kernel/LocaleInfo.h"
#include "platform/kernel/WideString.h"
#include "platform/pocketpc/ShellFileInfo.h"
#include "res/Resource.h"
#include "format/DateFormatter.h"

namespace {

// Text of the tree's root item. GetItemPath recognises the root by this text and leaves it out,
// because it adds the leading slash itself.
constexpr char16_t kRootText[] = u"/";
constexpr int kSplitBand = 7;      // pixels between the tree's bottom and the list's top
constexpr int kMinPaneHeight = 20; // a dragged split line leaves each pane at least this high
// Item data of a tree item whose folder has not been searched yet. OnFolderExpanding replaces it
// with 1 when subfolders were added and 0 when none were; a value other than 0 gives the item an
// expand button.
constexpr LPARAM kNotLookedInto = -1;
constexpr COLORREF kSortColumnTint = RGB(224, 224, 255);
constexpr COLORREF kCellBackground = RGB(255, 255, 255);
// These three are image indexes into the strip that OnInitDialog gives the list's header, so they
// have to follow the order of the images in IDB_SORTMARKS.
constexpr int kSortMarkNone = 0;
constexpr int kSortMarkAscending = 1;
constexpr int kSortMarkDescending = 2;
constexpr int kSortMarkFlags = HDF_IMAGE | HDF_BITMAP_ON_RIGHT;

constexpr char16_t kSection[] = u"FileBrowser";

using ViewMode = CFileBrowserDlg::ViewMode;

// The bar's view buttons and the view each shows.
struct ViewCommand {
    UINT id;
    ViewMode mode;
};
// Used in both directions: OnCommandMap finds the view for a button, UpdateViewButtons the button
// for the view. A view with a button of its own needs an entry here for both to work.
constexpr ViewCommand kViewCommands[] = {
    {ID_VIEW_BOTH, ViewMode::Both},
    {ID_VIEW_FOLDERS, ViewMode::FoldersOnly},
    {ID_VIEW_FILES, ViewMode::FilesOnly},
};

int ReadSetting(const WCHAR* entry, int defaultValue)
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileInt(kSection, entry, defaultValue) : defaultValue;
}

void WriteSetting(const WCHAR* entry, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kSection, entry, value);
}

// The folder the tree opens at when the caller names none.
std::u16string RememberedFolder()
{
    // The stored path is used when it is absolute and still names a folder; otherwise the current
    // directory is taken. The slash added to that one does no harm, since ShowFolder skips empty
    // names.
    CWinApp* app = AfxGetApp();
    const std::u16string folder = app ? app->GetProfileString(kSection, u"Folder") : std::u16string();
    if (!folder.empty() && folder.front() == u'/' && IsFolder(folder))
        return folder;
    return FullPathName(u".") + u"/";
}

// The list's sort hands its callback the item data of two rows, not their row numbers. Here that
// is an index into the vector whose address SortFiles passes as the third argument. The index is
// not checked, so the rows must belong to the present contents of the vector.
const WIN32_FIND_DATAW& Record(LPARAM position, LPARAM files)
{
    return (*reinterpret_cast<const std::vector<WIN32_FIND_DATAW>*>(files))[static_cast<std::size_t>(position)];
}

int CompareNames(LPARAM a, LPARAM b, LPARAM files)
{
    return CompareNoCase(Record(a, files).cFileName, Record(b, files).cFileName);
}

// Sizes compare as whole 64-bit numbers: a file of 4 GiB and more is larger than one of a few bytes.
int CompareSizes(LPARAM a, LPARAM b, LPARAM files)
{
    const ULONGLONG left = FindDataSize(Record(a, files));
    const ULONGLONG right = FindDataSize(Record(b, files));
    return left < right ? -1 : (left > right ? 1 : 0);
}

// Compares the raw file times, not the text in the Date column, so two files of the same day are
// still put in order by their time.
int CompareTimes(LPARAM a, LPARAM b, LPARAM files)
{
    return CompareFileTime(&Record(a, files).ftLastWriteTime, &Record(b, files).ftLastWriteTime);
}

// The descending versions swap the two rows instead of changing the sign of the result, so equal
// files still compare as 0.
int CompareNamesDescending(LPARAM a, LPARAM b, LPARAM files)
{
    return CompareNames(b, a, files);
}

int CompareSizesDescending(LPARAM a, LPARAM b, LPARAM files)
{
    return CompareSizes(b, a, files);
}

int CompareTimesDescending(LPARAM a, LPARAM b, LPARAM files)
{
    return CompareTimes(b, a, files);
}

// The text of a last-write time in the user's short-date picture; empty when it has no date.
std::u16string FormatDate(const FILETIME& time, const std::u16string& picture)
{
    double date = 0;
    CDateFormatter formatter;
    if (!FileTimeToLocalOleDate(time, &date) || !formatter.SetFromOleDate(date))
        return {};
    formatter.Format(picture.c_str());
    return formatter.GetText();
}

} // namespace

// The pattern starts as "*", which lists every file that is not hidden. The date picture is read
// once here, so all rows of one dialog show dates alike.
CFileBrowserDlg::CFileBrowserDlg(CWnd* parent) : CPpcDialog(IDD_FILEBROWSER, parent), m_strFilter(u"*")
{
    m_strCaption = u"File Open";
    m_nCloseBitmapId = IDB_CLOSE;
    m_strDateFormat = ReadUserLocaleInfo().shortDate;
}

CFileBrowserDlg::~CFileBrowserDlg()
{
    // The shell's icon list is the shell's; the holder never frees it.
    m_imlSystem.Detach();
}

// Both limits are exclusive and the shifts round down: 1024 gives "1024", 1025 and 2047 give "1K",
// 1048576 gives "1024K" and 1048577 gives "1M".
std::u16string CFileBrowserDlg::FormatSize(ULONGLONG size)
{
    if (size > 0x100000)
        return FormatDecimal(static_cast<long long>(size >> 20)) + u"M";
    if (size > 1024)
        return FormatDecimal(static_cast<long long>(size >> 10)) + u"K";
    return FormatDecimal(static_cast<long long>(size));
}

// OnInitDialog moves and fills both controls through these members right after its base class
// call, so they have to be attached by then.
void CFileBrowserDlg::ExchangeData(CDataExchange* exchange)
{
    CPpcDialog::ExchangeData(exchange);
    DDX_Control(exchange, IDC_FILE_LIST, m_wndFiles);
    DDX_Control(exchange, IDC_FOLDER_TREE, m_wndFolders);
}

// The order matters: the panes get their places and images first, then the columns and the root
// item, then the sort order, and after that the folder is selected, which fills and sorts the list
// through the notifications. The stored view comes last, because OnView works from the two
// rectangles set here.
BOOL CFileBrowserDlg::OnInitDialog()
{
    CWaitCursor wait;
    CPpcDialog::OnInitDialog();

    m_pCommandBar = GetCommandBar();
    if (m_pCommandBar)
        m_pCommandBar->LoadToolBar(IDR_FILEBROWSER);

    // Both rectangles stay in members: MoveSplit changes their common edge, and OnView uses them
    // to put the panes back when both are shown again.
    GetClientRect(&m_rectFolders);
    m_rectFolders.top = m_nCaptionHeight + 1;
    m_rectFolders.bottom = m_nSplitY;
    m_wndFolders.MoveWindow(m_rectFolders.left, m_rectFolders.top, m_rectFolders.right - m_rectFolders.left,
                            m_rectFolders.bottom - m_rectFolders.top, TRUE);
    GetClientRect(&m_rectFiles);
    m_rectFiles.top = m_nSplitY + kSplitBand;
    m_wndFiles.MoveWindow(m_rectFiles.left, m_rectFiles.top, m_rectFiles.right - m_rectFiles.left,
                          m_rectFiles.bottom - m_rectFiles.top, TRUE);

    // With SHGFI_USEFILEATTRIBUTES the file need not exist. The call is made for its return value,
    // the handle of the system's list of small icons, into which the indexes from GetIconIndex
    // point.
    SHFILEINFOW info{};
    const DWORD_PTR systemImages = SHGetFileInfo(u"dummy.txt", 0, &info, sizeof(info),
                                                 SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    if (systemImages && m_imlSystem.Attach(reinterpret_cast<HIMAGELIST>(systemImages))) {
        m_wndFiles.SetImageList(&m_imlSystem, LVSIL_SMALL);
        m_wndFolders.SetImageList(&m_imlSystem, TVSIL_NORMAL);
        // The controls keep the handle by themselves, so the holder gives it up at once and cannot
        // destroy a list that belongs to the shell.
        m_imlSystem.Detach();
    }

    m_wndFiles.InsertColumn(0, u"Name", LVCFMT_LEFT, 80);
    m_wndFiles.InsertColumn(1, u"Size", LVCFMT_RIGHT, 60, 1);
    m_wndFiles.InsertColumn(2, u"Date", LVCFMT_LEFT, 60, 2);

    TVINSERTSTRUCTW root{};
    root.hParent = TVI_ROOT;
    root.hInsertAfter = TVI_LAST;
    root.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    root.item.pszText = const_cast<WCHAR*>(kRootText);
    root.item.iImage = root.item.iSelectedImage = GetIconIndex(kRootText);
    // Makes the tree ask for the child count through TVN_GETDISPINFO, so the button can be shown
    // before the folder has been searched.
    root.item.cChildren = I_CHILDRENCALLBACK;
    root.item.lParam = kNotLookedInto;
    HTREEITEM rootItem = m_wndFolders.InsertItem(&root);

    // Sends the expanding notification, in which OnFolderExpanding adds the first level of
    // folders.
    m_wndFolders.SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(rootItem));
    // The size of the number is the column plus one and its sign the direction: -2 is the Size
    // column, descending. With 0 or a number out of range the member keeps the value it had. This
    // has to be read before ShowFolder, whose selection already sorts the list.
    const int sort = ReadSetting(u"SortColumn", 1);
    if (sort != 0 && sort >= -3 && sort <= 3)
        m_nSortColumn = sort;
    // Selecting the folder fills the list, so a file chosen before any other folder is returned
    // with its path.
    m_strFolder = kRootText;
    ShowFolder(m_strStartFolder.empty() ? RememberedFolder() : m_strStartFolder);

    if (m_imlHeader.Create(IDB_SORTMARKS, 16, 8, RGB(255, 0, 255)))
        if (CHeaderCtrl* header = m_wndFiles.GetHeaderCtrl())
            header->SetImageList(&m_imlHeader);
    UpdateSortMarks();
    // A remembered view of one pane is shown as its button shows it; both panes, or a value
    // unknown here, leave the panes in their places.
    const auto stored = static_cast<ViewMode>(ReadSetting(u"ViewMode", static_cast<int>(ViewMode::Both)));
    if (stored == ViewMode::FoldersOnly || stored == ViewMode::FilesOnly)
        OnView(stored);
    else
        UpdateViewButtons();
    return TRUE;
}

// Goes down from the root one name at a time. For "/a/b/" the empty name before the first slash is
// skipped, then "a" is looked for under the root and "b" under "a". When a name is not found, the
// deepest folder reached is selected instead, so a path that is partly gone still opens near its
// place.
void CFileBrowserDlg::ShowFolder(const std::u16string& folder)
{
    HTREEITEM item = m_wndFolders.GetRootItem();
    std::size_t start = 0;
    while (item && start < folder.size()) {
        std::size_t end = folder.find(u'/', start);
        if (end == std::u16string::npos)
            end = folder.size();
        const std::u16string name = folder.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        // The children exist in the tree only after their parent was expanded, so this has to come
        // before the search among them.
        m_wndFolders.SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        HTREEITEM child = m_wndFolders.GetChildItem(item);
        while (child && m_wndFolders.GetItemText(child) != name)
            child = m_wndFolders.GetNextSiblingItem(child);
        if (!child)
            break;
        item = child;
    }
    if (!item)
        return;
    m_wndFolders.SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    // The selection change runs OnFolderSelChanged, which sets the current folder and fills the
    // list.
    m_wndFolders.SelectItem(item);
    m_wndFolders.EnsureVisible(item);
}

// Called whenever the view or the sort order changes, so these are kept even if the dialog is
// cancelled. The folder is stored by ConfirmChoice, and so only when a file is accepted.
void CFileBrowserDlg::RememberView()
{
    WriteSetting(u"ViewMode", static_cast<int>(m_nViewMode));
    WriteSetting(u"SortColumn", m_nSortColumn);
}

// Climbs to the root and puts each name in front: for "b" under "a" the path grows from "b/" to
// "a/b/" and is returned as "/a/b/". The root gives "/". A path from here ends in a slash, and
// callers append a name or a pattern to it directly; a null item gives an empty string.
std::u16string CFileBrowserDlg::GetItemPath(HTREEITEM item) const
{
    if (!item)
        return {};
    std::u16string path;
    for (HTREEITEM at = item; at; at = m_wndFolders.GetParentItem(at)) {
        const std::u16string text = m_wndFolders.GetItemText(at);
        if (text != kRootText)
            path = text + u"/" + path;
    }
    return u"/" + path;
}

// Asks about the file or folder itself, without SHGFI_USEFILEATTRIBUTES. If the shell cannot
// answer, the zeroed structure yields index 0.
int CFileBrowserDlg::GetIconIndex(const std::u16string& path)
{
    SHFILEINFOW info{};
    SHGetFileInfo(path.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    return info.iIcon;
}

// The folder must end in a slash. Returns how many items were inserted, 0 also when the search
// cannot be opened; OnFolderExpanding decides from this whether the item keeps its button.
int CFileBrowserDlg::AddSubfolders(HTREEITEM parent, const std::u16string& folder)
{
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW((folder + u"*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int added = 0;
    do {
        // In a do-while loop continue goes to the condition, so a skipped entry still moves the
        // search on.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
            continue;
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
        insert.item.pszText = data.cFileName;
        insert.item.iImage = insert.item.iSelectedImage = GetIconIndex(folder + data.cFileName);
        insert.item.cChildren = I_CHILDRENCALLBACK;
        insert.item.lParam = kNotLookedInto;
        if (m_wndFolders.InsertItem(&insert))
            ++added;
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return added;
}

// The rows and the records are emptied together, since a row's item data is an index into m_files.
// The folder must end in a slash. A search that finds nothing, or a pattern that is refused,
// leaves an empty list.
void CFileBrowserDlg::FillFileList(const std::u16string& folder, const std::u16string& pattern)
{
    CWaitCursor wait;
    m_wndFiles.DeleteAllItems();
    m_files.clear();
    // A choice made in another folder or under another pattern is no choice in this list.
    m_strFile.clear();
    m_bFileChosen = FALSE;

    // The pattern is a pattern of names only: with a "/" it would search another folder than the
    // one whose path the dialog returns.
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    if (pattern.find(u'/') == std::u16string::npos)
        search = FindFirstFileW((folder + pattern).c_str(), &data);
    // Drawing stays off until the rows are in and sorted. No path returns between here and the
    // matching call at the end, which would leave the list frozen.
    m_wndFiles.SendMessage(WM_SETREDRAW, FALSE);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN))
                continue;
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = m_wndFiles.GetItemCount();
            item.pszText = data.cFileName;
            item.iImage = GetIconIndex(folder + data.cFileName);
            const int row = m_wndFiles.InsertItem(&item);
            // A row that could not be inserted adds no record either, so the next index still
            // fits.
            if (row < 0)
                continue;
            m_wndFiles.SetItemText(row, 1, FormatSize(FindDataSize(data)).c_str());
            m_wndFiles.SetItemText(row, 2, FormatDate(data.ftLastWriteTime, m_strDateFormat).c_str());
            // The index of the record pushed on the next line: the third file stored gets 2.
            // Sorting moves the rows but not the records, so the index stays right.
            m_wndFiles.SetItemData(row, static_cast<LPARAM>(m_files.size()));
            m_files.push_back(data);
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    SortFiles();
    m_wndFiles.SendMessage(WM_SETREDRAW, TRUE);
}

void CFileBrowserDlg::SortFiles()
{
    PFNLVCOMPARE compare = nullptr;
    switch (m_nSortColumn) {
    case 1: compare = CompareNames; break;
    case -1: compare = CompareNamesDescending; break;
    case 2: compare = CompareSizes; break;
    case -2: compare = CompareSizesDescending; break;
    case 3: compare = CompareTimes; break;
    case -3: compare = CompareTimesDescending; break;
    // Any other number leaves the rows in the order they have.
    default: return;
    }
    m_wndFiles.SortItems(compare, reinterpret_cast<LPARAM>(&m_files));
}

void CFileBrowserDlg::UpdateSortMarks()
{
    CHeaderCtrl* header = m_wndFiles.GetHeaderCtrl();
    if (!header)
        return;
    for (int i = 0; i < header->GetItemCount(); ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        // Reads the present format first, so that only the mark's bits change and the column keeps
        // its alignment.
        header->GetItem(i, &item);
        // The number is one more than the column, so that column 0 can have a sign as well. With
        // -2, the column at i = 1 gets the descending mark and the others lose theirs.
        if (m_nSortColumn == i + 1) {
            item.iImage = kSortMarkAscending;
            item.fmt |= kSortMarkFlags;
        } else if (m_nSortColumn == -(i + 1)) {
            item.iImage = kSortMarkDescending;
            item.fmt |= kSortMarkFlags;
        } else {
            item.iImage = kSortMarkNone;
            item.fmt &= ~kSortMarkFlags;
        }
        header->SetItem(i, &item);
    }
}

void CFileBrowserDlg::UpdateViewButtons()
{
    if (!m_pCommandBar)
        return;
    // Sends a state to each button, so the one of the former view is released as well.
    for (const ViewCommand& view : kViewCommands)
        m_pCommandBar->SendMessage(TB_CHECKBUTTON, view.id, m_nViewMode == view.mode);
}

// Reached from OnOK and from a double click. The dialog closes only with a chosen file; otherwise
// it shows the warning and stays open.
void CFileBrowserDlg::ConfirmChoice()
{
    // A file highlighted with the keyboard is chosen as a tapped one is.
    if (!m_bFileChosen)
        TakeSelectedFile();
    if (m_bFileChosen) {
        if (CWinApp* app = AfxGetApp())
            app->WriteProfileString(kSection, u"Folder", m_strFolder.c_str());
        EndDialog(IDOK);
        return;
    }
    MessageBox(u"You must select a file.", u"Warning", MB_ICONERROR);
}

// Does not call the base class, so that the dialog cannot be accepted without a file.
void CFileBrowserDlg::OnOK()
{
    ConfirmChoice();
}

void CFileBrowserDlg::DrawExtras(CDC* dc)
{
    if (m_nViewMode != ViewMode::Both)
        return;
    CRect client;
    GetClientRect(&client);
    // The two lines edge the band between the panes. With the split at 100 the tree ends above row
    // 100, the lines are at 100 and 106, and the list starts at 107.
    dc->MoveTo(0, m_nSplitY);
    dc->LineTo(client.right, m_nSplitY);
    dc->MoveTo(0, m_nSplitY + kSplitBand - 1);
    dc->LineTo(client.right, m_nSplitY + kSplitBand - 1);
}

BOOL CFileBrowserDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The macros keep the sign, which a drag needs: while the mouse is captured, the pointer can
    // be above or left of the window and its coordinates negative.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), point);
        *result = 0;
        return TRUE;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), point);
        *result = 0;
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), point);
        *result = 0;
        return TRUE;
    default: return CPpcDialog::OnWndMsg(message, wParam, lParam, result);
    }
}

BOOL CFileBrowserDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return CPpcDialog::OnNotify(wParam, lParam, result);
    *result = 0;
    const auto id = static_cast<UINT>(header->idFrom);
    if (id == IDC_FOLDER_TREE) {
        switch (header->code) {
        case TVN_SELCHANGEDW: OnFolderSelChanged(header, result); return TRUE;
        case TVN_ITEMEXPANDINGW: OnFolderExpanding(header, result); return TRUE;
        case TVN_GETDISPINFOW: OnFolderGetDispInfo(header, result); return TRUE;
        default: break;
        }
    } else if (id == IDC_FILE_LIST) {
        switch (header->code) {
        case NM_CLICK: OnFileClick(header, result); return TRUE;
        case NM_DBLCLK: OnFileDoubleClick(header, result); return TRUE;
        case NM_CUSTOMDRAW: OnFileCustomDraw(header, result); return TRUE;
        default: break;
        }
    } else if (id == 0 && header->code == HDN_ITEMCLICKW) {
        // A click on a column title arrives with id 0, that of the header control, and not with
        // the id of the list it belongs to.
        OnHeaderClick(header, result);
        return TRUE;
    }
    return CPpcDialog::OnNotify(wParam, lParam, result);
}

BOOL CFileBrowserDlg::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CFileBrowserDlg> kCommands[] = {
        {ID_VIEW_FILTER, CN_COMMAND, &CFileBrowserDlg::OnFilter},
    };
    // The view buttons share one handler, told apart by the view their entry names.
    if (code == CN_COMMAND)
        for (const ViewCommand& view : kViewCommands)
            if (view.id == id) {
                // With handlerInfo given, the caller only asks who handles the command; the target
                // is filled in and the view must not change.
                if (handlerInfo)
                    handlerInfo->pTarget = this;
                else
                    OnView(view.mode);
                return TRUE;
            }
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CPpcDialog::OnCommandMap(id, code, extra, handlerInfo);
}

void CFileBrowserDlg::OnFolderSelChanged(NMHDR* header, LRESULT* result)
{
    const auto* notify = reinterpret_cast<NMTREEVIEWW*>(header);
    if (notify->itemNew.hItem) {
        m_strFolder = GetItemPath(notify->itemNew.hItem);
        // While the list is hidden only the path is kept; OnView fills the list when it is shown
        // again.
        if (m_nViewMode != ViewMode::FoldersOnly)
            FillFileList(m_strFolder, m_strFilter);
    }
    *result = 0;
}

void CFileBrowserDlg::OnFolderExpanding(NMHDR* header, LRESULT* result)
{
    const auto* notify = reinterpret_cast<NMTREEVIEWW*>(header);
    HTREEITEM item = notify->itemNew.hItem;
    // Searches a folder at its first expansion only. After that the item data is 0 or 1, so
    // expanding it again does not add the same subfolders twice.
    if ((notify->action & TVE_EXPAND) && item && m_wndFolders.GetItemData(item) == kNotLookedInto) {
        const int added = AddSubfolders(item, GetItemPath(item));
        m_wndFolders.SetItemData(item, added > 0 ? 1 : 0);
        RECT rect{};
        // The button depends on the item data just changed, so the row is redrawn; an item without
        // subfolders loses its button.
        if (m_wndFolders.GetItemRect(item, &rect, FALSE))
            m_wndFolders.InvalidateRect(&rect, TRUE);
        m_wndFolders.UpdateWindow();
    }
    *result = 0;
}

void CFileBrowserDlg::OnFolderGetDispInfo(NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
    // Both -1, not searched yet, and 1 show a button; 0 shows none.
    if (info->item.mask & TVIF_CHILDREN)
        info->item.cChildren = info->item.lParam != 0 ? 1 : 0;
    *result = 0;
}

// When no row is selected, m_strFile keeps its old text, so the name counts only while
// m_bFileChosen is set.
void CFileBrowserDlg::TakeSelectedFile()
{
    const int selected = m_wndFiles.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0) {
        m_bFileChosen = FALSE;
    } else {
        m_strFile = m_wndFiles.GetItemText(selected, 0);
        m_bFileChosen = TRUE;
    }
}

void CFileBrowserDlg::OnFileClick(NMHDR*, LRESULT* result)
{
    TakeSelectedFile();
    UpdateViewButtons();
    *result = 0;
}

void CFileBrowserDlg::OnFileDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    TakeSelectedFile();
    // A double click beside the rows leaves nothing chosen. Without this test ConfirmChoice would
    // answer it with the warning.
    if (m_bFileChosen)
        ConfirmChoice();
}

// The list asks in stages, and each result requests the next: the whole list, then each row, then
// each cell, where the colour is set.
void CFileBrowserDlg::OnFileCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int sortColumn = m_nSortColumn < 0 ? -m_nSortColumn : m_nSortColumn;
        // With -2 as the sort order the cells of subitem 1, the sizes, are tinted. The other cells
        // get their colour explicitly, since one set for a cell can carry over to the next.
        draw->clrTextBk = sortColumn == draw->iSubItem + 1 ? kSortColumnTint : kCellBackground;
        *result = CDRF_DODEFAULT;
        return;
    }
    default: *result = 0; return;
    }
}

void CFileBrowserDlg::OnHeaderClick(NMHDR* header, LRESULT* result)
{
    const int column = reinterpret_cast<NMHEADERW*>(header)->iItem;
    // A click on Size gives 2, a second one -2 and a third 2 again; coming from another column, it
    // starts ascending.
    m_nSortColumn = m_nSortColumn == column + 1 ? -(column + 1) : column + 1;
    UpdateSortMarks();
    SortFiles();
    // The tint moves to another column even where the rows keep their order, so the whole list is
    // redrawn.
    m_wndFiles.Invalidate(TRUE);
    RememberView();
    *result = 0;
}

void CFileBrowserDlg::OnView(ViewMode mode)
{
    // The place of a pane shown alone: from the tree's top left corner to the list's bottom,
    // across the width of the list.
    const RECT alone{m_rectFolders.left, m_rectFolders.top, m_rectFolders.left + m_rectFiles.right - m_rectFiles.left,
                     m_rectFiles.bottom};
    // A hidden pane is not moved; it gets its place when it is shown again.
    const auto place = [](CWnd& pane, bool shown, const RECT& rect) {
        pane.ShowWindow(shown ? SW_SHOW : SW_HIDE);
        if (shown)
            pane.MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    };
    place(m_wndFolders, mode != ViewMode::FilesOnly, mode == ViewMode::Both ? m_rectFolders : alone);
    place(m_wndFiles, mode != ViewMode::FoldersOnly, mode == ViewMode::Both ? m_rectFiles : alone);
    // The list is not filled while it is hidden.
    if (m_nViewMode == ViewMode::FoldersOnly && mode != ViewMode::FoldersOnly)
        FillFileList(m_strFolder, m_strFilter);
    // Set only now, because the test above needs the view that is being left.
    m_nViewMode = mode;
    Invalidate(TRUE);
    UpdateViewButtons();
    RememberView();
}

void CFileBrowserDlg::OnFilter()
{
    CFileFilterDlg filter(nullptr);
    filter.m_strFilter = m_strFilter;
    if (filter.DoModal() != IDOK)
        return;
    m_strFilter = filter.m_strFilter;
    // Filling the list again also drops the file chosen under the former pattern.
    FillFileList(m_strFolder, m_strFilter);
}

// Keeps both panes at their least height. With the tree's top at 20 and a client bottom of 300 the
// split stays between 40 and 273: 10 becomes 40 and 290 becomes 273. In a window too short for
// both, the upper limit wins and the tree keeps its height.
void CFileBrowserDlg::MoveSplit(int y)
{
    CRect client;
    GetClientRect(&client);
    const int highest = m_rectFolders.top + kMinPaneHeight;
    const int lowest = client.bottom - kSplitBand - kMinPaneHeight;
    m_nSplitY = std::max(highest, std::min(y, lowest));
    m_rectFolders.bottom = m_nSplitY;
    m_wndFolders.MoveWindow(m_rectFolders.left, m_rectFolders.top, m_rectFolders.right - m_rectFolders.left,
                            m_rectFolders.bottom - m_rectFolders.top, TRUE);
    m_rectFiles.top = m_nSplitY + kSplitBand;
    m_wndFiles.MoveWindow(m_rectFiles.left, m_rectFiles.top, m_rectFiles.right - m_rectFiles.left,
                          m_rectFiles.bottom - m_rectFiles.top, TRUE);
    Invalidate(TRUE);
    // Paints at once, so that the lines keep up with the pointer during a drag.
    UpdateWindow();
}

void CFileBrowserDlg::OnLButtonDown(UINT flags, POINT point)
{
    if (m_nViewMode == ViewMode::Both) {
        SetCapture();
        m_bSplitDrag = TRUE;
        // Keeps the grabbed point under the pointer. Pressed at 103 with the split at 100, the
        // offset is 3, and a move to 150 puts the split at 147 instead of making it jump.
        m_nDragOffset = point.y - m_nSplitY;
    }
    CPpcDialog::OnLButtonDown(flags, point);
}

void CFileBrowserDlg::OnMouseMove(UINT, POINT point)
{
    if (m_nViewMode == ViewMode::Both && m_bSplitDrag)
        MoveSplit(point.y - m_nDragOffset);
    Default();
}

// Ends the drag that OnLButtonDown began; the capture has to be given back, or the other windows
// of the dialog would get no mouse input.
void CFileBrowserDlg::OnLButtonUp(UINT flags, POINT point)
{
    if (m_nViewMode == ViewMode::Both) {
        ReleaseCapture();
        m_bSplitDrag = FALSE;
        Invalidate(TRUE);
        UpdateWindow();
    }
    CPpcDialog::OnLButtonUp(flags, point);
}
