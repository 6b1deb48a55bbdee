#pragma once

// Inside the class library only: the Qt widgets that carry the windows, and how Qt's events become
// messages of the window objects.

#include <functional>
#include <string>
#include <vector>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QString>
#include <QWidget>

#include "platform/classlib/Messages.h"
#include "platform/classlib/Wnd.h"

// The code units are copied as they are: QString::fromUtf16 would drop a leading U+FEFF as a byte
// order mark, and a file name may start with one.
inline QString ToQString(const std::u16string& text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
inline QString ToQString(const WCHAR* text)
{
    if (!text)
        return QString();
    std::size_t length = 0;
    while (text[length])
        ++length;
    return QString(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(length));
}
inline std::u16string FromQString(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// The files of a drop.
struct HDROP__ {
    std::vector<std::u16string> files; // as file names are held (FileName.h), without loss
};

// The local files a drag carries, in its order; empty when it carries anything else.
std::vector<std::u16string> DroppedFiles(const QMimeData* data);
// Sends WM_DROPFILES with the files to the window once the current event is done.
void PostDroppedFiles(QWidget* widget, std::vector<std::u16string> files);

// The part of every carrying widget that knows its window object.
class HostBase {
public:
    explicit HostBase(QWidget* self) : m_pSelf(self) {}
    virtual ~HostBase();
    HostBase(const HostBase&) = delete;
    HostBase& operator=(const HostBase&) = delete;

    static HostBase* FromWidget(QWidget* widget) { return widget ? dynamic_cast<HostBase*>(widget) : nullptr; }
    // The window object of a widget, or null.
    static CWnd* WndOf(QWidget* widget)
    {
        HostBase* host = FromWidget(widget);
        return host ? host->m_pWnd : nullptr;
    }

    QWidget* Widget() const { return m_pSelf; }

    // Runs a message that stands for a Qt event; the default window procedure of that message runs
    // defaultAction (the widget's own handling of the event).
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void()>& defaultAction);
    // Runs the default action of the event being dispatched, once, when it belongs to message (any
    // message for 0).
    bool RunPendingDefault(UINT message);
    // The default window procedure for what is not an event's default action.
    virtual LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Where a paint device context draws and client coordinates are measured.
    virtual QWidget* ClientWidget() { return m_pSelf; }
    // The window text.
    virtual QString Text() const { return m_pSelf->windowTitle(); }
    virtual void SetText(const QString& text) { m_pSelf->setWindowTitle(text); }

    CWnd* m_pWnd = nullptr;               // the window object; not owned
    UINT m_nID = 0;                       // control id
    DWORD m_dwStyle = 0;                  // WS_* and control style bits
    HFONT m_hFont = nullptr;              // the font of WM_SETFONT; not owned
    QPaintEvent* m_pPaintEvent = nullptr; // the paint being dispatched, for a paint device context
    QPainter* m_pPaintPainter = nullptr;  // the painter of the paint device context alive now; not owned
    bool m_bAcceptFiles = false;          // DragAcceptFiles: drops of files become WM_DROPFILES

private:
    struct Pending {
        UINT message;
        const std::function<void()>* action;
        bool done;
    };
    QWidget* m_pSelf;
    Pending* m_pPending = nullptr;
};

// Describes the class library's windows to assistive technology where Qt alone cannot; once.
void AfxInstallAccessibility();

// The virtual key of a key event, or 0 for one that has none here.
WPARAM VirtualKey(const QKeyEvent& event);
// The Qt key of a virtual key (letters, digits, F1 to F12 and the named keys), Qt::Key_unknown
// for one the class library does not know.
Qt::Key QtKey(WPARAM virtualKey);

// Sends WM_COMMAND with a control's notification code to the control's parent.
void NotifyParentCommand(HostBase& control, int code);
// Sends WM_NOTIFY to the control's parent; returns the parent's result.
LRESULT NotifyParent(HostBase& control, NMHDR& header);

// Mouse and paint events of a widget as window messages.
template <class Base>
class HostWidget : public Base, public HostBase {
public:
    template <class... Args>
    explicit HostWidget(Args&&... args) : Base(std::forward<Args>(args)...), HostBase(this)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPaintEvent* previous = m_pPaintEvent;
        m_pPaintEvent = event;
        Dispatch(WM_PAINT, 0, 0, [&] { Base::paintEvent(event); });
        m_pPaintEvent = previous;
    }
    void resizeEvent(QResizeEvent* event) override
    {
        Base::resizeEvent(event);
        Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(event->size().width(), event->size().height()), [] {});
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            Base::mousePressEvent(event);
            return;
        }
        Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, PackPoint(event), [&] { Base::mousePressEvent(event); });
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            Base::mouseDoubleClickEvent(event);
            return;
        }
        Dispatch(WM_LBUTTONDBLCLK, MK_LBUTTON, PackPoint(event), [&] { Base::mouseDoubleClickEvent(event); });
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const WPARAM keys = (event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
        Dispatch(WM_MOUSEMOVE, keys, PackPoint(event), [&] { Base::mouseMoveEvent(event); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            Base::mouseReleaseEvent(event);
            return;
        }
        Dispatch(WM_LBUTTONUP, 0, PackPoint(event), [&] { Base::mouseReleaseEvent(event); });
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const WPARAM key = VirtualKey(*event);
        if (key == 0) {
            Base::keyPressEvent(event);
            return;
        }
        Dispatch(WM_KEYDOWN, key, 0, [&] { Base::keyPressEvent(event); });
    }
    void focusInEvent(QFocusEvent* event) override
    {
        Dispatch(WM_SETFOCUS, 0, 0, [&] { Base::focusInEvent(event); });
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        Dispatch(WM_KILLFOCUS, 0, 0, [&] { Base::focusOutEvent(event); });
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (m_bAcceptFiles && !DroppedFiles(event->mimeData()).empty())
            event->acceptProposedAction();
        else
            Base::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (m_bAcceptFiles && !DroppedFiles(event->mimeData()).empty())
            event->acceptProposedAction();
        else
            Base::dragMoveEvent(event);
    }
    void dropEvent(QDropEvent* event) override
    {
        std::vector<std::u16string> files = m_bAcceptFiles ? DroppedFiles(event->mimeData()) : std::vector<std::u16string>();
        if (files.empty()) {
            Base::dropEvent(event);
            return;
        }
        event->acceptProposedAction();
        // The program that dragged waits for the drop to end: what the files open (a dialog, a
        // message) comes after.
        PostDroppedFiles(this, std::move(files));
    }
    void closeEvent(QCloseEvent* event) override
    {
        // Closing is the window object's decision: WM_CLOSE destroys the window unless a handler
        // keeps it.
        event->ignore();
        if (m_pWnd)
            m_pWnd->SendMessage(WM_CLOSE);
    }

private:
    // Mouse positions in the client area's coordinates.
    LPARAM PackPoint(QMouseEvent* event)
    {
        QPoint point = event->position().toPoint();
        QWidget* client = ClientWidget();
        if (client != this)
            point = client->mapFrom(this, point);
        return MAKELPARAM(static_cast<unsigned>(point.x()), static_cast<unsigned>(point.y()));
    }
};

// What the class library's own code may reach inside a window object.
struct WndAccess {
    static QWidget* Widget(const CWnd* wnd) { return wnd ? wnd->m_pWidget : nullptr; }
    static HostBase* Host(const CWnd* wnd) { return HostBase::FromWidget(Widget(wnd)); }
    // Joins a window object and a carrying widget.
    static void Attach(CWnd* wnd, HostBase* host)
    {
        wnd->m_pWidget = host->Widget();
        host->m_pWnd = wnd;
    }
    // The widget is going away without DestroyWindow (its Qt parent is deleting it).
    static void WidgetGone(CWnd* wnd) { wnd->m_pWidget = nullptr; }
};

// Runs WM_CREATE with a record that describes the new window; false when the handler refused.
bool RunCreate(CWnd* wnd, QWidget* widget, const WCHAR* className, const WCHAR* windowName, DWORD style, DWORD exStyle,
               UINT id, CWnd* parent, void* param);
