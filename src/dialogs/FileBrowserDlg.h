#pragma once

#include <string>
#include <vector>

#include "platform/classlib/ImageList.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/TreeCtrl.h"
#include "platform/kernel/FileFind.h"
#include "presentation/PpcDialog.h"

class CCommandBar;

// The program's own file-open dialog: a folder tree above, the files of the selected folder below
// ("Name", "Size", "Date"), a split line between them that the stylus drags, a toolbar that shows
// both panes, the folders only or the files only, and opens the file filter dialog. A tap on a
// heading sorts the list by that column, a second tap the other way round.
//
// The caller may set m_strFilter and m_strStartFolder before DoModal; after IDOK it reads
// m_strFolder (ending with "/") and m_strFile, whose concatenation is the chosen file's full path.
// The view, the sort order and the folder of the last file chosen are kept in the profile's
// section "FileBrowser", so the next run starts where this one left off.
class CFileBrowserDlg : public CPpcDialog {
public:
    // What the dialog shows; the value is kept in the profile's entry "ViewMode".
    enum class ViewMode { Both = 0, FoldersOnly = 1, FilesOnly = 2 };

    explicit CFileBrowserDlg(CWnd* parent = nullptr);
    ~CFileBrowserDlg() override;

    BOOL OnInitDialog() override;

    // The text of a file size: above 1 MiB in whole MiB and "M", above 1 KiB in whole KiB and "K",
    // otherwise in bytes.
    static std::u16string FormatSize(ULONGLONG size);

protected:
    void ExchangeData(CDataExchange* exchange) override;
    void DrawExtras(CDC* dc) override;
    // OK: ends the dialog only once a file is chosen; otherwise says so and stays.
    void OnOK() override;
    void ConfirmChoice();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;

    void OnFolderSelChanged(NMHDR* header, LRESULT* result);
    void OnFileClick(NMHDR* header, LRESULT* result);
    void OnFileDoubleClick(NMHDR* header, LRESULT* result);
    // The list's selected file becomes the choice (none selected: no choice).
    void TakeSelectedFile();
    // A view button: shows the panes of mode, in the place of both when one is shown alone.
    void OnView(ViewMode mode);
    void OnFilter();
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnHeaderClick(NMHDR* header, LRESULT* result);
    void OnFileCustomDraw(NMHDR* header, LRESULT* result);
    void OnFolderExpanding(NMHDR* header, LRESULT* result);
    void OnFolderGetDispInfo(NMHDR* header, LRESULT* result);

    // The folder path of a tree item: "/" for the root, "/usr/share/" below it; empty for none.
    std::u16string GetItemPath(HTREEITEM item) const;
    // The item's position in the shell's small-icon image list.
    static int GetIconIndex(const std::u16string& path);
    // Adds the visible subfolders of the folder under parent; returns how many.
    int AddSubfolders(HTREEITEM parent, const std::u16string& folder);
    // Lists the visible files of folder that match pattern, sorted as the list is sorted.
    void FillFileList(const std::u16string& folder, const std::u16string& pattern);
    void SortFiles();
    void UpdateSortMarks();
    void UpdateViewButtons();
    // Puts the split line at y, kept where both panes keep some height, and moves the panes.
    void MoveSplit(int y);
    // Opens the tree down to the folder (a full path ending with "/"), as far as its folders are
    // there to be shown, and selects the deepest one reached.
    void ShowFolder(const std::u16string& folder);
    // The view and the sort order go to the profile.
    void RememberView();

    CListCtrl m_wndFiles;   // the file list, control 1001
    CTreeCtrl m_wndFolders; // the folder tree, control 1000
    CImageList m_imlHeader; // the sort marks of the headings
    CImageList m_imlSystem; // holds the shell's icon list while it is handed to the controls

public:
    std::u16string m_strFolder; // the selected folder's path, ending with "/"; "/" at the start
    std::u16string m_strFile;   // the chosen file's name; empty while none is chosen
    std::u16string m_strFilter; // the list's name pattern; "*"
    // The folder the tree opens at (a full path ending with "/"); empty: the folder of the last
    // file chosen, or else the current folder.
    std::u16string m_strStartFolder;

protected:
    std::u16string m_strDateFormat;        // the user's short-date picture
    RECT m_rectFolders{};                  // the tree's place with both panes shown
    RECT m_rectFiles{};                    // the list's place with both panes shown
    ViewMode m_nViewMode = ViewMode::Both; // the panes shown
    CCommandBar* m_pCommandBar = nullptr;  // the dialog's bar with the view buttons; owned by the dialog
    BOOL m_bFileChosen = FALSE;            // a tap in the list found a selected file
    std::vector<WIN32_FIND_DATAW> m_files; // the listed files; a row's item data is its position here
    int m_nSortColumn = 1;                 // c + 1: ascending by column c; -(c + 1): descending
    BOOL m_bSplitDrag = FALSE;             // the split line is being dragged
    int m_nDragOffset = 0;                 // stylus y minus the split line's y when the drag began
    int m_nSplitY = 152;                   // the split line's y, the tree's bottom edge, in pixels
};
