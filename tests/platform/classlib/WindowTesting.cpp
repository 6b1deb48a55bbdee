/*
 * Sets up and drives real Qt windows for the tests. RunWithWindows makes a temporary profile and
 * runtime folder, points the environment at them, creates the application and runs the test body
 * inside it. The input helpers map a widget's point to its top-level window, send the mouse event
 * there and then pump the event queue. A modal window blocks its caller, so actions for it are
 * queued beforehand with WhenModalOpens, and PollModal, a chain of zero timers, hands a newly
 * active modal window the oldest action. The queue, the window served last and the polling flag
 * are globals.
 */
#include "WindowTesting.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/WinApp.h"
#include "platform/classlib/qt/QtHost.h"
#include "provider/Provider.h"
#include "res/Resources.h"

namespace {

// First in, first out: the action queued first goes to the modal window that opens first.
std::deque<std::function<void(QWidget*)>>& ModalActions()
{
    static std::deque<std::function<void(QWidget*)>> actions;
    return actions;
}

std::string g_profileFolder;
// The window that got the last action, so that the next poll does not hand it another. As a
// QPointer it turns null when the window is destroyed, so a later window at the same address still
// counts as new.
QPointer<QWidget> g_pLastModal;
// True while the timer chain runs; keeps WhenModalOpens from starting a second one.
bool g_bPolling = false;

void PollModal()
{
    // An empty queue ends the chain; the next WhenModalOpens starts it again.
    if (ModalActions().empty()) {
        g_bPolling = false;
        return;
    }
    // Polling goes on while the action runs, so a window the action opens (a modal loop inside
    // it) is served too.
    QTimer::singleShot(0, qApp, PollModal);
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != g_pLastModal && modal->isVisible()) {
        g_pLastModal = modal;
        // Taken off the queue before it runs: the action may spin an event loop of its own, and
        // the polls inside it must find the next action at the front.
        auto action = std::move(ModalActions().front());
        ModalActions().pop_front();
        action(modal);
    } else if (!modal) {
        g_pLastModal = nullptr;
    }
}

// Changes point in place from widget's coordinates to those of its top-level window. The handle is
// null until the native window exists, so the widget must have been shown first.
QWindow* WindowOf(QWidget* widget, QPoint& point)
{
    QWidget* top = widget->window();
    point = widget->mapTo(top, point);
    return top->windowHandle();
}

// The offscreen platform says, for every window shown, what a real screen would do that it does
// not; those lines say nothing about the program.
void QuietPlatform(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int RunWithWindows(int& argc, char** argv, const char* platform, const std::function<int()>& body)
{
    std::string folder = (std::filesystem::temp_directory_path() / "quillory-windows-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so folder holds the real path from
    // here on.
    if (!mkdtemp(folder.data()))
        return 1;
    g_profileFolder = folder + "/config";
    const std::string runtime = folder + "/runtime";
    std::error_code error;
    // The runtime folder must be the user's alone, or Qt complains about it.
    bool made =
        std::filesystem::create_directory(g_profileFolder, error) && std::filesystem::create_directory(runtime, error);
    if (made) {
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
        made = !error;
    }
    // The environment is set before the QApplication is constructed, because Qt chooses its
    // platform and scaling then.
    setenv("QT_QPA_PLATFORM", platform, 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("XDG_CONFIG_HOME", g_profileFolder.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    qInstallMessageHandler(QuietPlatform);
    int result = 1;
    // When the folders could not be made, body does not run and result stays 1. The block also
    // ends the application's life before the folders are removed.
    if (made) {
        QApplication application(argc, argv);
        AfxInitPlatform();
        AfxSetResourceTable(&ProgramResources());
        RegisterProvider();
        result = body();
        ClearModalActions();
        // No event loop runs any more, so objects given to deleteLater are deleted here, while the
        // application still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::filesystem::remove_all(folder, error);
    return result;
}

const std::string& ProfileFolder()
{
    return g_profileFolder;
}

QWidget* WidgetOf(const CWnd* wnd)
{
    return WndAccess::Widget(wnd);
}

QWidget* ClientOf(const CWnd* wnd)
{
    HostBase* host = WndAccess::Host(wnd);
    return host ? host->ClientWidget() : nullptr;
}

// Searches children at every depth and returns the first match; widgets without a host are passed
// over.
QWidget* ControlById(QWidget* widget, UINT id)
{
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (HostBase* host = HostBase::FromWidget(child); host && host->m_nID == id)
            return child;
    return nullptr;
}

QAbstractButton* ButtonByText(QWidget* widget, const QString& text)
{
    // The text is copied because remove works in place. The mark is stripped from the button's
    // side only, so "OK" finds "&OK" but "&OK" finds nothing.
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
        if (QString(button->text()).remove(QLatin1Char('&')) == text)
            return button;
    return nullptr;
}

// *bar is written only when an item matches; otherwise the caller's pointer keeps its value.
QAction* BarMenuAction(QWidget* widget, const QString& caption, QMenuBar** bar)
{
    for (QMenuBar* menus : widget->findChildren<QMenuBar*>())
        for (QAction* action : menus->actions())
            if (QString(action->text()).remove(QLatin1Char('&')) == caption) {
                if (bar)
                    *bar = menus;
                return action;
            }
    return nullptr;
}

QMenu* OpenBarMenu(QWidget* widget, const QString& caption)
{
    QMenuBar* bar = nullptr;
    QAction* action = BarMenuAction(widget, caption, &bar);
    if (!action)
        return nullptr;
    // actionGeometry is in the menu bar's coordinates, so the click goes to bar and not to widget.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(action).center());
    Pump();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Handling one event can queue others, hence several rounds; five is a fixed number, not a test
// for an empty queue. Deferred deletions are sent explicitly, since processEvents alone may leave
// them waiting for an outer event loop.
void Pump()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void Press(QWidget* widget, QPoint point)
{
    QWindow* window = WindowOf(widget, point);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, point);
    Pump();
}

void Move(QWidget* widget, QPoint point)
{
    QWindow* window = WindowOf(widget, point);
    QTest::mouseMove(window, point);
    Pump();
}

void Release(QWidget* widget, QPoint point)
{
    QWindow* window = WindowOf(widget, point);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, point);
    Pump();
}

// The press is pumped before the release is sent, so the widget has already reacted to it. The
// widget must survive its own press, as Release maps the point through it again.
void Tap(QWidget* widget, QPoint point)
{
    Press(widget, point);
    Release(widget, point);
}

// Measured from the right edge, so it follows the width: a client 240 wide gives (227, 11).
QPoint CloseAreaMiddle(const QWidget* client)
{
    return QPoint(client->width() - 13, 11);
}

std::vector<std::pair<std::u16string, std::u16string>> ReportRows(const CListCtrl& list)
{
    std::vector<std::pair<std::u16string, std::u16string>> rows;
    for (int i = 0; i < list.GetItemCount(); ++i)
        rows.emplace_back(list.GetItemText(i, 0), list.GetItemText(i, 1));
    return rows;
}

QImage ScreenImage(QWidget* widget)
{
    QWidget* top = widget->window();
    const QPoint offset = widget->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), offset.x(), offset.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Sends the help event straight to the widget, so the usual hover delay does not apply. Delivery
// is synchronous, and the tip can be read right after it.
QString ToolTipAt(QWidget* widget, QPoint point)
{
    // A hidden tip lingers a moment (its timer's 300 ms) before it goes; a tip left from before would
    // answer for this one. The wait is a guard only, generous for a loaded machine.
    QToolTip::hideText();
    // Returns a text rather than an empty string, so a test that expects no tip fails too.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000))
        return QStringLiteral("(a tip from before stayed)");
    QHelpEvent event(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Call this before opening the window: the first poll runs only when an event loop does, normally
// the modal window's own.
void WhenModalOpens(std::function<void(QWidget*)> action)
{
    ModalActions().push_back(std::move(action));
    if (!g_bPolling) {
        g_bPolling = true;
        QTimer::singleShot(0, qApp, PollModal);
    }
}

// Leaves a pending timer alone: its poll finds the queue empty and stops, or serves an action
// queued in the meantime.
void ClearModalActions()
{
    ModalActions().clear();
}

std::string MessageBoxText(const QMessageBox& box)
{
    return box.text().remove(QChar(0x200B)).toStdString();
}

// Reports the first fault found, going from the box as a whole to its text.
std::string MessageBoxFitFault(const QMessageBox& box)
{
    const auto show = [](const QRect& r) {
        return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ", " +
            std::to_string(r.y());
    };
    const QWidget* owner = box.parentWidget() ? box.parentWidget()->window() : nullptr;
    const auto* label = box.findChild<const QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!owner || !label)
        return "no owner or no label";
    // Both frames are in screen coordinates, so they can be compared directly.
    if (box.width() > owner->width() || !owner->frameGeometry().contains(box.frameGeometry()))
        return "box " + show(box.frameGeometry()) + " (framed) not within its owner " + show(owner->frameGeometry());
    // The label's geometry is relative to the box, so it is held against rect(), which starts at
    // 0, 0.
    if (!box.rect().contains(label->geometry()))
        return "the label " + show(label->geometry()) + " reaches past the box " + show(box.rect());
    // For wrapped text the minimum width is that of the widest piece that cannot be broken.
    if (label->minimumSizeHint().width() > label->width())
        return "a run of " + std::to_string(label->minimumSizeHint().width()) + " px in a label " +
            std::to_string(label->width()) + " wide";
    if (label->heightForWidth(label->width()) > label->height())
        return "the text needs " + std::to_string(label->heightForWidth(label->width())) + " px, the label is " +
            show(label->geometry());
    return {};
}

// seen is captured by reference and must outlive the window. Another kind of modal window is
// closed so that its loop ends, and seen.seen stays false.
void AcceptNextMessageBox(MessageBoxSeen& seen)
{
    WhenModalOpens([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        // Everything is read before the click, which ends the box.
        seen.seen = true;
        seen.caption = box->windowTitle().toStdString();
        seen.text = MessageBoxText(*box);
        seen.errorIcon = box->icon() == QMessageBox::Critical;
        seen.fitFault = MessageBoxFitFault(*box);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}

// Empties the folder but keeps it. If it cannot be opened, the iterator is at its end at once and
// nothing happens.
void ClearProfile()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ProfileFolder(), error))
        std::filesystem::remove_all(entry.path(), error);
}
