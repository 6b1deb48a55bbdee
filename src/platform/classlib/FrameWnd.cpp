/*
 * Builds the main window from resources and keeps its children, commands and title in order.
 * LoadFrame reads the title, lets PrepareWindowClass adjust the creation record, creates the
 * window, then adds icon and accelerators and lays out the children. Later size messages come
 * through OnWndMsg to OnSize, which runs RecalcLayout again. Accelerators are sent as WM_COMMAND,
 * and RouteCommand offers a command to the frame before the application. The children are found by
 * id at each use, so no pointers to them are stored here.
 */
#include "platform/classlib/FrameWnd.h"

#include <QFontMetrics>
#include <QKeySequence>
#include <QShortcut>

#include "platform/classlib/CommandBar.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/QtResources.h"
#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/WinApp.h"
#include "platform/classlib/WndClass.h"

namespace {

constexpr int kFrameWidth = 240;
constexpr int kFrameHeight = 320;
// Pixels a pane of one line needs beyond the line: its frame and its half of a split band.
constexpr int kPaneBorders = 8;

// Without a line feed, find returns npos and substr yields the whole text.
std::u16string FirstField(const std::u16string& text)
{
    return text.substr(0, text.find(u'\n'));
}

} // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    DestroyWindow();
}

BOOL CFrameWnd::PrepareWindowClass(CREATESTRUCT& create)
{
    // A class chosen by an override before it calls the base is kept.
    if (!create.lpszClass)
        create.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, void* context)
{
    const ResourceTable& resources = AfxGetResourceTable();
    std::u16string title;
    if (auto it = resources.strings.find(resourceId); it != resources.strings.end())
        title = FirstField(it->second);

    CREATESTRUCT create{};
    create.lpCreateParams = context;
    create.hwndParent = parent;
    create.cx = kFrameWidth;
    create.cy = kFrameHeight;
    // FWS_ADDTOTITLE is a flag for the frame and not a window style, so it is removed before
    // creation.
    create.style = static_cast<LONG>(style & ~FWS_ADDTOTITLE);
    create.lpszName = title.c_str();
    if (!PrepareWindowClass(create))
        return FALSE;
    // Set before CreateEx, so a handler that runs during creation can already compose a title from
    // it.
    m_strTitle = title;
    // The rectangle is computed from the record after the hook, so a changed position or size
    // takes effect. Unchanged, it is 0, 0, 240, 320.
    if (!CreateEx(create.dwExStyle, create.lpszClass, title.c_str(), static_cast<DWORD>(create.style),
                  RECT{create.x, create.y, create.x + create.cx, create.y + create.cy}, parent, 0, context))
        return FALSE;

    QWidget* widget = WndAccess::Widget(this);
    const Picture icon = LoadResourceIcon(resourceId);
    if (!icon.image.isNull())
        widget->setWindowIcon(icon.Icon());
    if (auto it = resources.accelerators.find(resourceId); it != resources.accelerators.end()) {
        for (const AcceleratorResource& accelerator : it->second) {
            // The widget is the shortcut's parent, so Qt deletes the shortcut and its connection
            // with the window.
            auto* shortcut = new QShortcut(QKeySequence(AcceleratorKeyCombination(accelerator)), widget);
            shortcut->setContext(Qt::WindowShortcut);
            const UINT command = accelerator.command;
            // The 1 in the high word is the notification code that marks a WM_COMMAND as coming
            // from an accelerator; a menu item sends 0.
            QObject::connect(shortcut, &QShortcut::activated, widget,
                             [this, command] { SendMessage(WM_COMMAND, MAKEWPARAM(command, 1), 0); });
        }
    }
    RecalcLayout();
    return TRUE;
}

void CFrameWnd::RecalcLayout()
{
    RECT client;
    GetClientRect(&client);
    int top = 0;
    // A hidden bar takes no room: top stays 0 and the pane starts at the upper edge.
    if (CWnd* bar = GetDlgItem(AFX_IDW_TOOLBAR); bar && (bar->GetStyle() & WS_VISIBLE)) {
        const int height = CCommandBar::kHeight;
        bar->MoveWindow(0, 0, client.right, height, TRUE);
        top = height;
    }
    // The pane's height is held at 0 when the client area is shorter than the bar; the subtraction
    // would otherwise go negative.
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
        pane->MoveWindow(0, top, client.right, client.bottom > top ? client.bottom - top : 0, TRUE);
    KeepMinimumSize(top);
}

void CFrameWnd::KeepMinimumSize(int barHeight)
{
    // Shrunk by the user, the frame keeps its command bar whole and a line of text in each of the
    // two panes a view may split into, with room for their borders and the band between them.
    QWidget* widget = WndAccess::Widget(this);
    CWnd* bar = GetDlgItem(AFX_IDW_TOOLBAR);
    // Without a visible bar there is no minimum width, and only the two lines of text limit the
    // height.
    QWidget* barWidget = bar && barHeight > 0 ? WndAccess::Widget(bar) : nullptr;
    const int width = barWidget ? barWidget->minimumSizeHint().width() : 0;
    const int line = QFontMetrics(widget->font()).height();
    // With a bar of 26 pixels and a line of 16, the minimum height is 26 + 2 * (16 + 8) = 74.
    widget->setMinimumSize(width, barHeight + 2 * (line + kPaneBorders));
}

void CFrameWnd::OnUpdateCmdUI()
{
    QWidget* widget = WndAccess::Widget(this);
    if (!widget)
        return;
    // Only direct children are searched. The isWidgetType test makes the static_cast valid, and
    // dynamic_cast passes over children that are not command bars.
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            if (auto* bar = dynamic_cast<CCommandBar*>(HostBase::WndOf(static_cast<QWidget*>(child))))
                bar->UpdateButtons();
}

void CFrameWnd::UpdateFrameTitleForDocument(const WCHAR* documentName)
{
    const std::u16string title = documentName ? std::u16string(documentName) + u" - " + m_strTitle : m_strTitle;
    SetWindowText(title.c_str());
}

void CFrameWnd::OnDropFiles(HDROP drop)
{
    // One database is shown at a time: the first file of several is the one opened.
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    // An empty drop or an empty first name ends here, before the window is activated.
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0 || length == 0)
        return;
    // The buffer has one extra character for the terminator, and the resize to the copied count
    // removes it again: a name of 3 characters uses 4, then 3.
    std::u16string name(length + 1, u'\0');
    name.resize(DragQueryFileW(drop, 0, name.data(), length + 1));
    if (QWidget* widget = WndAccess::Widget(this))
        widget->activateWindow();
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(name.c_str());
}

BOOL CFrameWnd::RouteCommand(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    // The application is asked only when the frame's own routing did not handle the command, so a
    // frame handler takes precedence for the same id.
    if (CWnd::RouteCommand(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->RouteCommand(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Of the cases handled here, only WM_CREATE writes *result; the others return TRUE and leave
    // it as the caller set it.
    switch (message) {
    case WM_CREATE: *result = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); return TRUE;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<WPARAM>(lParam)), HIWORD(static_cast<WPARAM>(lParam)));
        return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_SETFOCUS: OnSetFocus(nullptr); return TRUE;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return TRUE;
    default: return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

int CFrameWnd::OnCreate(CREATESTRUCT*)
{
    return 0;
}

void CFrameWnd::OnSize(UINT, int, int)
{
    // Default processing comes before the layout, which then reads the client area through
    // GetClientRect.
    Default();
    RecalcLayout();
}

void CFrameWnd::OnClose()
{
    DestroyWindow();
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    Default();
    // The frame passes the focus on, so keys reach the content pane.
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
        pane->SetFocus();
}

void CFrameWnd::PostNcDestroy()
{
    // Requires a frame made with new. Nothing may use the object's members after this call.
    delete this;
}
