/*
 * Joins each window object to the Qt widget that carries it: CreateEx links a CWnd and a HostBase,
 * and DestroyWindow or the widget's own end cuts the link. A Qt event enters through Dispatch,
 * which keeps the widget's own reaction waiting while WindowProc runs the handlers; Default or
 * DefWindowProc then releases it. A message without an event goes through SendMessage to the same
 * WindowProc and falls back to DefaultProc. Controls report to their parent with WM_COMMAND or
 * WM_NOTIFY, which OnWndMsg passes to the command route or back to the control. The link can
 * vanish during a message, so code that runs after a handler checks it again or leaves the object
 * alone.
 */
#include "platform/classlib/Wnd.h"

#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>

#include "platform/classlib/CmdUI.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/MessageBoxWindow.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/WidgetFactory.h"
#include "platform/classlib/WinApp.h"

// Null on purpose: a null insertAfter in SetWindowPos therefore means the top of the stacking
// order.
CWnd* const HWND_TOP = nullptr;

// ---- the carrying widgets

HostBase::~HostBase()
{
    // Still set when Qt deletes the widget first, for instance together with its parent. After
    // DestroyWindow it is null and there is nobody to tell.
    if (m_pWnd)
        WndAccess::WidgetGone(m_pWnd);
}

namespace {

// The keys that are neither letters nor digits, both ways: a key press's virtual key and an
// accelerator's Qt key.
struct NamedKey {
    WPARAM virtualKey;
    Qt::Key qtKey;
};
// VirtualKey and QtKey both search this table and take the first match, so a new row serves both
// directions and a value should stand in one row.
constexpr NamedKey kNamedKeys[] = {
    {VK_RETURN, Qt::Key_Return}, {VK_ESCAPE, Qt::Key_Escape}, {VK_PRIOR, Qt::Key_PageUp},
    {VK_NEXT, Qt::Key_PageDown}, {VK_END, Qt::Key_End},       {VK_HOME, Qt::Key_Home},
    {VK_LEFT, Qt::Key_Left},     {VK_UP, Qt::Key_Up},         {VK_RIGHT, Qt::Key_Right},
    {VK_DOWN, Qt::Key_Down},
};

} // namespace

// Letters and digits have the same codes in Qt and as virtual keys, so they pass unchanged. F5 is
// four past Qt::Key_F1 and becomes VK_F1 + 4. Keypad Enter counts as Return, and a key with no
// counterpart gives 0.
WPARAM VirtualKey(const QKeyEvent& event)
{
    const int key = event.key() == Qt::Key_Enter ? Qt::Key_Return : event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<WPARAM>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<WPARAM>(key - Qt::Key_F1);
    for (const NamedKey& named : kNamedKeys)
        if (named.qtKey == key)
            return named.virtualKey;
    return 0;
}

// The reverse of VirtualKey, except that VK_RETURN gives the main Return key and not the keypad's
// Enter. A key outside the ranges and the table gives Qt::Key_unknown.
Qt::Key QtKey(WPARAM virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<Qt::Key>(virtualKey);
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return static_cast<Qt::Key>(Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1));
    for (const NamedKey& named : kNamedKeys)
        if (named.virtualKey == virtualKey)
            return named.qtKey;
    return Qt::Key_unknown;
}

LRESULT HostBase::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void()>& defaultAction)
{
    // Without a window object the widget behaves as a plain Qt widget.
    if (!m_pWnd) {
        defaultAction();
        return 0;
    }
    // The record lives on this stack frame and m_pPending points at it while the handlers run. A
    // handler that takes the message without calling Default suppresses the widget's own reaction.
    Pending pending{message, &defaultAction, false};
    Pending* previous = m_pPending;
    m_pPending = &pending;
    // The window object may be gone when this returns (a frame deletes itself); only the widget,
    // which is deleted later, is touched afterwards.
    const LRESULT result = m_pWnd->WindowProc(message, wParam, lParam);
    // Events can nest on one widget, when a handler causes another event. Putting the outer record
    // back lets the outer handler still reach its own default action.
    m_pPending = previous;
    return result;
}

// Runs the waiting action at most once and tells whether it ran. Message 0 matches whatever is
// waiting; another number must match exactly, so a WM_SETTEXT sent from a key handler does not set
// off the key's default action.
bool HostBase::RunPendingDefault(UINT message)
{
    if (!m_pPending || (message != 0 && m_pPending->message != message) || m_pPending->done)
        return false;
    // Set before the call, so an action that comes back here does not run a second time.
    m_pPending->done = true;
    (*m_pPending->action)();
    return true;
}

// The built-in behaviour of messages that have no Qt event behind them; a message not listed
// answers 0.
LRESULT HostBase::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        m_hFont = reinterpret_cast<HFONT>(wParam);
        // A null handle shows the system font, while WM_GETFONT goes on answering null.
        m_pSelf->setFont((m_hFont ? m_hFont : SystemFontHandle())->font);
        if (lParam)
            m_pSelf->update();
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_hFont);
    case WM_SETTEXT: SetText(ToQString(reinterpret_cast<const WCHAR*>(lParam))); return TRUE;
    case WM_CLOSE:
        if (m_pWnd)
            m_pWnd->DestroyWindow();
        return 0;
    default: return 0;
    }
}

// The id goes into the low word and the code into the high word: id 100 with code 1 gives 0x10064.
// The control in lParam is not null, which is how OnCommand tells a control from a menu item.
// Without a parent window the report is dropped.
void NotifyParentCommand(HostBase& control, int code)
{
    if (!control.m_pWnd)
        return;
    CWnd* parent = control.m_pWnd->GetParent();
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(control.m_nID, static_cast<unsigned>(code)),
                            reinterpret_cast<LPARAM>(control.m_pWnd));
}

// The parent gets the caller's own header, so what a handler writes into it is there when this
// returns. The parent's OnWndMsg offers it to the control first.
LRESULT NotifyParent(HostBase& control, NMHDR& header)
{
    if (!control.m_pWnd)
        return 0;
    header.hwndFrom = control.m_pWnd;
    header.idFrom = control.m_nID;
    CWnd* parent = control.m_pWnd->GetParent();
    if (!parent)
        return 0;
    return parent->SendMessage(WM_NOTIFY, control.m_nID, reinterpret_cast<LPARAM>(&header));
}

// Call it once the widget has its size and position, as the parameters are read from there. A
// creation handler refuses the window by returning -1; with no handler DefaultProc answers 0,
// which counts as success.
bool RunCreate(CWnd* wnd, QWidget* widget, const WCHAR* className, const WCHAR* windowName, DWORD style, DWORD exStyle,
               UINT id, CWnd* parent, void* param)
{
    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id));
    create.hwndParent = parent;
    create.cy = widget->height();
    create.cx = widget->width();
    create.y = widget->y();
    create.x = widget->x();
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    return wnd->SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) != -1;
}

// ---- the window object

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The derived part is already destroyed here, so virtual calls end in CWnd's own versions. A
    // derived class whose WM_DESTROY handling must run has to call DestroyWindow earlier.
    DestroyWindow();
}

BOOL CWnd::CreateEx(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param)
{
    // One window at a time; after DestroyWindow the object may be created again.
    if (m_pWidget)
        return FALSE;
    QWidget* parentWidget = nullptr;
    // Without WS_CHILD the widget becomes a top-level one, and parent is merely passed on to the
    // creation handler.
    if ((style & WS_CHILD) && parent) {
        HostBase* parentHost = WndAccess::Host(parent);
        if (!parentHost)
            return FALSE;
        parentWidget = parentHost->Widget();
    }
    HostBase* host = CreateHostWidget(className, style, parentWidget);
    if (!host)
        return FALSE;
    host->m_nID = id;
    host->m_dwStyle = style;
    // The link must stand before RunCreate: SendMessage answers 0 for an object without a widget,
    // which would pass for a successful creation with no handler run.
    WndAccess::Attach(this, host);
    QWidget* widget = host->Widget();
    if (parentWidget) {
        widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    } else {
        // A top-level window at 0, 0 lets the window manager place it; asked for the client area's
        // position instead, a manager puts the title bar above the screen. Any other position is
        // the frame's top left corner.
        widget->resize(rect.right - rect.left, rect.bottom - rect.top);
        if (rect.left != 0 || rect.top != 0)
            widget->move(rect.left, rect.top);
    }
    // Goes straight to the host, so the object's handlers see no WM_SETTEXT before their
    // WM_CREATE.
    if (windowName)
        host->DefaultProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(windowName));
    if (!RunCreate(this, widget, className, windowName, style, exStyle, id, parent, param)) {
        DestroyWindow();
        return FALSE;
    }
    // The creation handler may have destroyed the window, so the widget is checked again here and
    // for the result. Showing comes last, when the handler has built its children.
    if (m_pWidget && (style & WS_VISIBLE))
        m_pWidget->show();
    return m_pWidget != nullptr;
}

BOOL CWnd::Create(const WCHAR* className, const WCHAR* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, className, windowName, style, rect, parent, id, nullptr);
}

namespace {

// The window and every window below it, parents before their children.
void CollectHosts(QWidget* widget, std::vector<HostBase*>& hosts)
{
    // A widget without a window object is left out, but the search goes on below it, so windows
    // nested inside plain Qt widgets are found too.
    if (HostBase* host = HostBase::FromWidget(widget); host && host->m_pWnd)
        hosts.push_back(host);
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            CollectHosts(static_cast<QWidget*>(child), hosts);
}

} // namespace

// Tears down in two passes. WM_DESTROY goes to parents before children while all links still
// stand; then the objects are detached in reverse. For a frame, its view and a button in the view,
// the button is detached first and the frame last.
BOOL CWnd::DestroyWindow()
{
    QWidget* widget = m_pWidget;
    if (!widget || m_bDestroying)
        return FALSE;
    // A WM_DESTROY handler that calls DestroyWindow on this window again gets FALSE instead of a
    // second teardown.
    m_bDestroying = true;

    std::vector<HostBase*> hosts;
    CollectHosts(widget, hosts);
    // The link is tested per host because an earlier handler may have destroyed one of the
    // children itself.
    for (HostBase* host : hosts)
        if (host->m_pWnd)
            host->m_pWnd->SendMessage(WM_DESTROY);

    // isAncestorOf is false for the widget itself, hence the separate comparison.
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber && (grabber == widget || widget->isAncestorOf(grabber)))
        grabber->releaseMouse();
    widget->hide();
    // Qt must not delete a widget inside its own event handler; the window objects are detached
    // now, the widgets go once the current event is done.
    widget->deleteLater();

    for (auto it = hosts.rbegin(); it != hosts.rend(); ++it) {
        CWnd* wnd = (*it)->m_pWnd;
        if (!wnd)
            continue;
        (*it)->m_pWnd = nullptr;
        // Both must be reset before PostNcDestroy, which may delete the object: the destructor's
        // DestroyWindow then finds no widget and returns.
        wnd->m_pWidget = nullptr;
        wnd->m_bDestroying = false;
        // Losing the main window ends Run with exit code 0.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == wnd) {
            app->m_pMainWnd = nullptr;
            AfxPostQuitMessage(0);
        }
        // The last use of wnd, which may be deleted here. It can be this very object, so no member
        // is touched from here on.
        wnd->PostNcDestroy();
    }
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pWidget)
        return 0;
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pWidget)
        return FALSE;
    // The window object is looked up at delivery instead of being captured. The message is dropped
    // if the widget has gone or lost its object, and reaches the new object after SubclassDlgItem.
    // Anything lParam points at must live until then.
    QPointer<QWidget> target(m_pWidget);
    QMetaObject::invokeMethod(
        m_pWidget,
        [target, message, wParam, lParam] {
            if (CWnd* wnd = HostBase::WndOf(target.data()))
                wnd->SendMessage(message, wParam, lParam);
        },
        Qt::QueuedConnection);
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    // Commands, notifications and the stylus change what the menus and buttons should show.
    switch (message) {
    // The object may have deleted itself in a handler, so this calls a free function and touches
    // no member.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_LBUTTONUP:
    case WM_KEYDOWN: AfxRequestIdleUpdate(); break;
    default: break;
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_COMMAND:
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        auto* child = static_cast<CWnd*>(header ? header->hwndFrom : nullptr);
        // A control may handle its own notification before the parent's OnNotify sees it. The
        // comparison with this keeps a window from reflecting a notification to itself.
        if (child && child != this && child->OnReflectedNotify(header, result))
            return TRUE;
        return OnNotify(wParam, lParam, result);
    }
    default: return FALSE;
    }
}

// For use inside a handler that wants the widget's normal reaction as well, at a moment of its
// choosing. The action runs with the event's original data.
LRESULT CWnd::Default()
{
    // Only a message that stands for a Qt event has a default action waiting.
    if (HostBase* host = WndAccess::Host(this))
        host->RunPendingDefault(0);
    return 0;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HostBase* host = WndAccess::Host(this);
    if (!host)
        return 0;
    if (host->RunPendingDefault(message))
        return 0;
    return host->DefaultProc(message, wParam, lParam);
}

// A zero lParam marks a menu item or accelerator: the high word is ignored and the code becomes
// CN_COMMAND. Control reports keep their code and skip the enabled check.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (lParam == 0) {
        code = CN_COMMAND;
        CCmdUI state(id);
        // The update handlers are asked first, so an accelerator cannot run a command whose menu
        // item would be disabled. TRUE swallows it. Without a handler that set the state, the
        // command goes ahead.
        if (RouteCommand(id, CN_UPDATE_COMMAND_UI, &state, nullptr) && state.m_bEnableChanged && !state.m_bEnabled)
            return TRUE;
    }
    return RouteCommand(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

// FALSE leaves the notification to the parent.
BOOL CWnd::OnReflectedNotify(NMHDR*, LRESULT*)
{
    return FALSE;
}

// Called once the object has no widget any more; an override may delete the object here.
void CWnd::PostNcDestroy()
{
}

void CWnd::GetClientRect(RECT* rect) const
{
    HostBase* host = WndAccess::Host(this);
    if (!host) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    QWidget* client = host->ClientWidget();
    *rect = RECT{0, 0, client->width(), client->height()};
}

// Screen coordinates. For a top-level window Qt measures without the frame, so the title bar lies
// outside the result.
void CWnd::GetWindowRect(RECT* rect) const
{
    if (!m_pWidget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    const QPoint origin = m_pWidget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{origin.x(), origin.y(), origin.x() + m_pWidget->width(), origin.y() + m_pWidget->height()};
}

// With the client area at 100, 50 on the screen, the rectangle 110, 60, 150, 80 becomes 10, 10,
// 50, 30. Without a window it stays unchanged.
void CWnd::ScreenToClient(RECT* rect) const
{
    HostBase* host = WndAccess::Host(this);
    if (!host || !rect)
        return;
    const QPoint origin = host->ClientWidget()->mapToGlobal(QPoint(0, 0));
    *rect = RECT{rect->left - origin.x(), rect->top - origin.y(), rect->right - origin.x(), rect->bottom - origin.y()};
}

// For a top-level window x and y place the client area, whereas SetWindowPos places the frame,
// because Qt's setGeometry and move differ in this.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (!m_pWidget)
        return;
    m_pWidget->setGeometry(x, y, width, height);
    if (repaint)
        m_pWidget->update();
}

BOOL CWnd::SetWindowPos(CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!m_pWidget)
        return FALSE;
    if (!(flags & SWP_NOMOVE))
        m_pWidget->move(x, y);
    if (!(flags & SWP_NOSIZE))
        m_pWidget->resize(cx, cy);
    // Any other insertAfter leaves the stacking order as it is.
    if (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOP)
        m_pWidget->raise();
    if (flags & SWP_SHOWWINDOW)
        m_pWidget->show();
    if (flags & SWP_HIDEWINDOW)
        m_pWidget->hide();
    return TRUE;
}

namespace {

// Null for a widget that does not scroll and for a null widget, so the callers answer 0 in both
// cases.
QScrollBar* ScrollBarOf(QWidget* widget, int bar)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    if (!area)
        return nullptr;
    return bar == SB_VERT ? area->verticalScrollBar() : area->horizontalScrollBar();
}

} // namespace

int CWnd::GetScrollPos(int bar) const
{
    const QScrollBar* scrollBar = ScrollBarOf(m_pWidget, bar);
    return scrollBar ? scrollBar->value() : 0;
}

int CWnd::GetScrollLimit(int bar) const
{
    const QScrollBar* scrollBar = ScrollBarOf(m_pWidget, bar);
    return scrollBar ? scrollBar->maximum() : 0;
}

// Returns whether the window was visible before. Every command but SW_HIDE simply shows it, and a
// top-level window also comes to the front.
BOOL CWnd::ShowWindow(int command)
{
    if (!m_pWidget)
        return FALSE;
    const BOOL wasVisible = m_pWidget->isVisible();
    if (command == SW_HIDE) {
        m_pWidget->hide();
    } else {
        m_pWidget->show();
        if (m_pWidget->isWindow()) {
            m_pWidget->raise();
            m_pWidget->activateWindow();
        }
    }
    return wasVisible;
}

void CWnd::Invalidate(BOOL)
{
    if (HostBase* host = WndAccess::Host(this))
        host->ClientWidget()->update();
}

void CWnd::InvalidateRect(const RECT* rect, BOOL)
{
    HostBase* host = WndAccess::Host(this);
    if (!host)
        return;
    if (rect)
        host->ClientWidget()->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        host->ClientWidget()->update();
}

// Delivers the update requests posted to the top-level window now, so repaints queued there need
// not wait for the message loop.
void CWnd::UpdateWindow()
{
    if (m_pWidget)
        QCoreApplication::sendPostedEvents(m_pWidget->window(), QEvent::UpdateRequest);
}

// Centres on the given owner, else on the main window; if that is the same top-level window or has
// no widget, on the free area of the screen. An owner at 100, 100 of 800 by 600 puts a 300 by 200
// window at 350, 300.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!m_pWidget)
        return;
    CWnd* owner = alternateOwner;
    if (!owner && AfxGetApp())
        owner = AfxGetApp()->m_pMainWnd;
    QWidget* top = m_pWidget->window();
    QRect area;
    if (QWidget* ownerWidget = WndAccess::Widget(owner); ownerWidget && ownerWidget->window() != top)
        area = ownerWidget->window()->geometry();
    else if (top->screen())
        area = top->screen()->availableGeometry();
    // Client areas against client areas: move() would place the frame, and QRect::center() rounds
    // down, each putting the window a pixel off its owner.
    if (area.isValid())
        top->setGeometry(
            QRect(area.topLeft() + QPoint((area.width() - top->width()) / 2, (area.height() - top->height()) / 2),
                  top->size()));
}

CWnd* CWnd::SetFocus()
{
    CWnd* previous = GetFocus();
    if (m_pWidget)
        m_pWidget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus()
{
    // The focus may sit on an inner widget without a window object, so the nearest enclosing
    // window answers.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (CWnd* wnd = HostBase::WndOf(widget))
            return wnd;
    return nullptr;
}

CWnd* CWnd::SetCapture()
{
    CWnd* previous = GetCapture();
    if (m_pWidget)
        m_pWidget->grabMouse();
    return previous;
}

CWnd* CWnd::GetCapture()
{
    return HostBase::WndOf(QWidget::mouseGrabber());
}

// Releases the mouse whichever widget holds it, not just this window's.
BOOL CWnd::ReleaseCapture()
{
    QWidget* grabber = QWidget::mouseGrabber();
    if (!grabber)
        return FALSE;
    grabber->releaseMouse();
    return TRUE;
}

CWnd* CWnd::GetParent() const
{
    return m_pWidget ? HostBase::WndOf(m_pWidget->parentWidget()) : nullptr;
}

// Looks at direct children alone; of several with the same id, the first in Qt's child order is
// returned.
CWnd* CWnd::GetDlgItem(int id) const
{
    if (!m_pWidget)
        return nullptr;
    for (QObject* child : m_pWidget->children()) {
        if (!child->isWidgetType())
            continue;
        HostBase* host = HostBase::FromWidget(static_cast<QWidget*>(child));
        if (host && host->m_pWnd && static_cast<int>(host->m_nID) == id)
            return host->m_pWnd;
    }
    return nullptr;
}

DWORD CWnd::GetStyle() const
{
    HostBase* host = WndAccess::Host(this);
    if (!host)
        return 0;
    DWORD style = host->m_dwStyle & ~WS_VISIBLE;
    // isHidden tells the window's own state: a child not hidden itself keeps WS_VISIBLE while its
    // parent is hidden.
    if (!m_pWidget->isHidden())
        style |= WS_VISIBLE;
    return style;
}

void CWnd::SetWindowText(const WCHAR* text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u""));
}

std::u16string CWnd::GetWindowText() const
{
    if (!m_pWidget)
        return {};
    HostBase* host = WndAccess::Host(this);
    return host ? FromQString(host->Text()) : std::u16string();
}

// A null font goes back to the system font. The host stores the handle and not a copy.
void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw);
}

int CWnd::MessageBox(const WCHAR* text, const WCHAR* caption, UINT type)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // These bits choose the icon; the rest of type has no effect, and the result is IDOK however
    // the box is closed.
    switch (type & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    }
    QWidget* owner = m_pWidget ? m_pWidget->window() : nullptr;
    const QString title =
        caption ? ToQString(caption) : (AfxGetApp() ? ToQString(AfxGetApp()->m_strAppName) : QString());
    MessageBoxWindow box(icon, title, ToQString(text), owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return IDOK;
}

// Moves an existing control's widget to this object, which must not have a window yet. RunCreate
// is not called, so set-up placed in a creation handler does not run.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (m_pWidget || !parent)
        return FALSE;
    CWnd* current = parent->GetDlgItem(static_cast<int>(id));
    HostBase* host = WndAccess::Host(current);
    if (!host)
        return FALSE;
    // The former object must let go first, or its destructor would destroy the widget this object
    // now uses.
    current->m_pWidget = nullptr;
    WndAccess::Attach(this, host);
    return TRUE;
}
