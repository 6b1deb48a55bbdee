/*
 * Builds the main window and passes commands and focus on to the view inside it. Creation makes
 * the view, then the command bar with its menus and buttons, and a step that fails makes the whole
 * window fail. A command reaches the frame's own handling, which adds Exit, only when the view has
 * not taken it.
 */
#include "shell/MainFrame.h"

#include "platform/classlib/WndClass.h"
#include "res/Resource.h"

namespace {

constexpr DWORD kBarStyle = 0x50002800; // WS_CHILD, WS_VISIBLE, aligned at the top

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PrepareWindowClass(CREATESTRUCT& create)
{
    if (!CFrameWnd::PrepareWindowClass(create))
        return FALSE;
    // Set after the base class has run, so that this class name is the one used. The class has no
    // cursor, background brush or icon of its own.
    create.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    return TRUE;
}

BOOL CMainFrame::RouteCommand(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    if (m_wndView.RouteCommand(id, code, extra, handlerInfo))
        return TRUE;
    return CFrameWnd::RouteCommand(id, code, extra, handlerInfo);
}

BOOL CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_CREATE: *result = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); return TRUE;
    case WM_SETFOCUS: OnSetFocus(nullptr); return TRUE;
    default: return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

BOOL CMainFrame::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CMainFrame> kCommands[] = {
        {ID_FILE_EXIT, CN_COMMAND, &CMainFrame::OnFileExit},
    };
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CFrameWnd::OnCommandMap(id, code, extra, handlerInfo);
}

int CMainFrame::OnCreate(CREATESTRUCT* create)
{
    if (CFrameWnd::OnCreate(create) == -1)
        return -1;
    if (!m_wndView.Create(u"Split", this))
        return -1;

    if (!m_wndCommandBar.Create(this, kBarStyle, AFX_IDW_TOOLBAR))
        return -1;
    if (!m_wndCommandBar.InsertMenuBar(IDR_MAINFRAME, 0xFFFF))
        return -1;
    if (!m_wndCommandBar.AddAdornments(0))
        return -1;
    if (!m_wndCommandBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    // A database file dropped from a file manager opens as a recent file does.
    DragAcceptFiles(TRUE);
    return 0;
}

void CMainFrame::OnSetFocus(CWnd*)
{
    // The focus is not kept on the frame but handed to the view.
    m_wndView.SetFocus();
}

void CMainFrame::OnFileExit()
{
    // Exit goes the same way as closing the window, so anything done on WM_CLOSE holds for both.
    SendMessage(WM_CLOSE, 0, 0);
}
