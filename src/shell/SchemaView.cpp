/*
 * Joins the schema tree and the property list in one split view and carries out the commands that
 * act on them. A file named at the start or in the dialog goes through OpenWaiting to the
 * connection; ShowOpenedDatabase then reports a failure, or opens a session and fills the tree.
 * The tree keeps the address that GetSession returned and reads through it at later selections and
 * expansions, so the connection has to stay in place as long as the tree is used.
 */
#include "shell/SchemaView.h"

#include <string>

#include "platform/classlib/Clipboard.h"
#include "platform/classlib/CmdUI.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/WaitCursor.h"
#include "platform/classlib/WinApp.h"
#include "platform/kernel/FilePath.h"
#include "db/OpenFailure.h"
#include "dialogs/OpenDatabaseDlg.h"
#include "presentation/FontCommand.h"
#include "presentation/FontSettings.h"
#include "res/Resource.h"
#include "schema/TableNode.h"
#include "tableview/windows/TablePage.h"

namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL;

} // namespace

CSchemaView::CSchemaView() = default;

CSchemaView::~CSchemaView() = default;

BOOL CSchemaView::CreatePanes(CREATESTRUCT* create)
{
    RECT client;
    GetClientRect(&client);
    if (!CSplitPane::CreatePanes(create))
        return FALSE;
    LoadMainFont();
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
    if (!m_wndTree.Create(kTreeStyle, client, this, IDC_SCHEMA_TREE))
        return FALSE;
    if (!m_wndProperties.Create(kListStyle, client, this, IDC_PROPERTY_LIST))
        return FALSE;
    SetTopPane(&m_wndTree);
    SetBottomPane(&m_wndProperties);
    // The tree itself sends the rows to the list at each change of selection; without this link
    // the list would stay empty.
    m_wndTree.SetPropertyList(&m_wndProperties);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CSchemaView::LoadMainFont()
{
    // m_logFont keeps the description that m_font is made from, and the Font command later works
    // on the pair.
    ReadFontSettings(kMainFontSection, m_logFont);
    m_font.CreateFontIndirect(&m_logFont);
}

BOOL CSchemaView::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CSchemaView> kCommands[] = {
        {ID_FILE_OPEN, CN_COMMAND, &CSchemaView::OnFileOpen},
        {ID_VIEW_PROPERTIES, CN_COMMAND, &CSchemaView::OnViewProperties, &CSchemaView::OnUpdateViewProperties},
        {ID_VIEW_DATA, CN_COMMAND, &CSchemaView::OnViewData, &CSchemaView::OnUpdateViewData},
        {ID_VIEW_FONT, CN_COMMAND, &CSchemaView::OnViewFont},
        {ID_EDIT_COPY, CN_COMMAND, &CSchemaView::OnEditCopy},
    };
    // The base class is asked only when no entry of this table has handled the command.
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CSplitPane::OnCommandMap(id, code, extra, handlerInfo);
}

void CSchemaView::OnEditCopy()
{
    // The focus decides what is copied. In the property list it is the selected row as label, tab
    // and value, such as "Kind", a tab and "rowid"; with the focus anywhere else it is the text of
    // the tree's selected item.
    if (CWnd::GetFocus() == &m_wndProperties) {
        // The search from -1 starts at the first row. When no row is selected the answer is
        // negative and nothing is copied; the tree's item does not take its place.
        const int item = m_wndProperties.GetNextItem(-1, LVNI_SELECTED);
        if (item >= 0)
            AfxSetClipboardText(m_wndProperties.GetItemText(item, 0) + u"\t" + m_wndProperties.GetItemText(item, 1));
        return;
    }
    if (HTREEITEM item = m_wndTree.GetSelectedItem())
        AfxSetClipboardText(m_wndTree.GetItemText(item));
}

void CSchemaView::OnFileOpen()
{
    RunOpenDialog(u"");
}

void CSchemaView::OpenStartFile(const std::u16string& fileName)
{
    // The first try is made without a password. Only a refused authentication brings up the
    // dialog, with the name filled in; every other result, good or bad, is shown directly.
    const HRESULT hr = OpenWaiting(fileName, nullptr, FALSE);
    if (hr == DB_SEC_E_AUTH_FAILED)
        RunOpenDialog(fileName);
    else
        ShowOpenedDatabase(fileName, hr);
}

void CSchemaView::RunOpenDialog(const std::u16string& fileName)
{
    // A refused file brings the dialog back with the name as the user typed it, to be corrected.
    std::u16string typed = fileName;
    for (;;) {
        // Each round makes a new dialog and hands over only the file name, not the password or the
        // encryption choice of the round before.
        COpenDatabaseDlg dialog(this);
        dialog.m_strFileName = typed;
        if (dialog.DoModal() != IDOK)
            return;
        const HRESULT hr = OpenWaiting(dialog.m_strFileName, dialog.m_strPassword.c_str(), dialog.m_bEncrypted);
        ShowOpenedDatabase(dialog.m_strFileName, hr);
        // Only the result of opening the file counts here. If the session failed after that, its
        // message has been shown and the loop ends all the same.
        if (SUCCEEDED(hr))
            return;
        typed = dialog.m_strFileName;
    }
}

void CSchemaView::ShowOpenedDatabase(const std::u16string& fileName, HRESULT opened)
{
    // Both failures return before OnDatabaseShown, so such a file enters neither the recent list
    // nor the title.
    if (FAILED(opened)) {
        std::u16string text = u"Cannot open database file: " + fileName;
        // The reason is optional: a code without one gives a message of just the first line.
        if (const char16_t* reason = OpenFailureReason(opened))
            text += std::u16string(u"\n") + reason;
        MessageBox(text.c_str(), u"Error", MB_ICONERROR | MB_OK);
        return;
    }
    if (FAILED(m_connection.OpenSession())) {
        MessageBox(u"Failed to open session.", u"Error", MB_ICONERROR | MB_OK);
        return;
    }
    CWaitCursor wait;
    m_wndTree.Fill(fileName, m_connection.GetSession());
    OnDatabaseShown(fileName);
}

HRESULT CSchemaView::OpenWaiting(const std::u16string& fileName, const OLECHAR* password, BOOL encrypted)
{
    // Opening reads the whole schema, which a large or hostile file can make take a call's budget;
    // the message boxes that may follow show the normal cursor.
    CWaitCursor wait;
    return m_connection.Open(fileName.c_str(), password, encrypted);
}

void CSchemaView::OnViewProperties()
{
    // The pane in place is the only state: no separate flag records whether the properties are
    // shown, and the menu's check mark is taken from the same pointer.
    if (GetBottomPane())
        SetBottomPane(nullptr);
    else
        SetBottomPane(&m_wndProperties);
}

void CSchemaView::OnUpdateViewProperties(CCmdUI* cmdUI)
{
    cmdUI->SetCheck(GetBottomPane() ? 1 : 0);
}

void CSchemaView::OnUpdateViewData(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_wndTree.IsTableSelected() ? TRUE : FALSE);
}

void CSchemaView::OnViewData()
{
    // The selection is looked up again here, because Enter in the tree only posts this command and
    // the selection can change before it arrives.
    if (const CTableNode* table = m_wndTree.GetSelectedTable())
        RunTablePage(m_connection, table->GetName());
}

void CSchemaView::OnViewFont()
{
    // The callback asks m_font for its handle when it runs, not when it is made, so it sends the
    // font that is in place by then.
    ChangeFont(kMainFontSection, m_logFont, m_font,
               [this] { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE); });
}

void CSchemaView::OnDatabaseShown(const std::u16string& fileName)
{
    if (CWinApp* app = AfxGetApp())
        app->AddToRecentFileList(fileName.c_str());
    // The title takes only the last part of the name, so "/data/shop.db" appears as "shop.db",
    // while the recent list is given the whole name. A parent that is not a frame is left alone.
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        frame->UpdateFrameTitleForDocument(FileNamePart(fileName).c_str());
}
