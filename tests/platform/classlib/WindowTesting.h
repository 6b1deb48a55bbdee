#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "platform/classlib/Wnd.h"

// Helpers for tests that drive real windows on the offscreen platform. The test programs' main
// (WindowTestMain.cpp) sets the platform up through RunWithWindows.

// Runs body with the program's windows ready on the Qt platform named (QT_QPA_PLATFORM): no
// high-dpi scaling, a profile and runtime folder of this run's own (XDG_CONFIG_HOME, XDG_RUNTIME_DIR,
// removed with everything in them at the end), Tahoma registered, the program's resources and the
// provider in place. body runs once the application exists; its result is returned, or 1 when the
// folders cannot be made. argc must outlive the call, as the application keeps it.
int RunWithWindows(int& argc, char** argv, const char* platform, const std::function<int()>& body);

// The widget that carries a window (for sending Qt Test events and reading pixels).
QWidget* WidgetOf(const CWnd* wnd);
// The part of it where client coordinates start (a tree's or a list's viewport).
QWidget* ClientOf(const CWnd* wnd);

// Serves queued events (posted messages, paints, deferred deletions) until none are left.
void Pump();

// Stylus actions as the user makes them: through the window system, so that Qt picks the widget
// under the point and mouse grabs apply. point is in widget's coordinates.
void Press(QWidget* widget, QPoint point);
void Move(QWidget* widget, QPoint point);
void Release(QWidget* widget, QPoint point);
void Tap(QWidget* widget, QPoint point);
// The middle of the close area at the top right of a dialog's or property sheet's client area, in
// client's coordinates: where the user taps to cancel.
QPoint CloseAreaMiddle(const QWidget* client);

// The control with the id among widget's descendants (a dialog's controls), or null.
QWidget* ControlById(QWidget* widget, UINT id);
// The button with the text among widget's descendants (the command bar's buttons), or null.
// Mnemonic marks ("&OK") are not part of the text looked for.
class QAbstractButton;
QAbstractButton* ButtonByText(QWidget* widget, const QString& text);
// The item of a command bar's menu bar among widget's descendants whose caption is caption (without
// its mnemonic mark), and the menu bar; null when there is none.
class QAction;
class QMenu;
class QMenuBar;
QAction* BarMenuAction(QWidget* widget, const QString& caption, QMenuBar** bar = nullptr);
// Opens that menu with a tap on its caption; the menu that shows, or null.
QMenu* OpenBarMenu(QWidget* widget, const QString& caption);

// The texts of the first two columns of each row of a report list, top to bottom (a property
// list's labels and values).
class CListCtrl;
std::vector<std::pair<std::u16string, std::u16string>> ReportRows(const CListCtrl& list);

// What the screen shows of the widget's area now (the window's surface, not a fresh paint).
QImage ScreenImage(QWidget* widget);

// The tooltip that a pointer resting at point (in widget's coordinates) brings up; empty when none
// shows. A tip still showing from before is gone first.
QString ToolTipAt(QWidget* widget, QPoint point);

// Runs action on the next modal window (dialog or message box) that opens, once the event loop
// serves it. The action must close that window (or the test hangs in its modal loop).
void WhenModalOpens(std::function<void(QWidget* modal)> action);
// Cancels the actions that found no window.
void ClearModalActions();

// Runs the dialog or property sheet modally: action runs on its window once it shows and its queued
// events are served, and must close it. The result of DoModal.
template <class Modal>
int RunDialog(Modal& modal, const std::function<void(QWidget* window)>& action)
{
    WhenModalOpens([&](QWidget* window) {
        Pump();
        action(window);
    });
    const int result = modal.DoModal();
    ClearModalActions();
    return result;
}

// The text of a message box as given, without the zero-width spaces the box adds where it may break
// a run that is too wide for it.
class QMessageBox;
std::string MessageBoxText(const QMessageBox& box);

// Why a shown message box does not fit its owner's window: wider than the owner, reaching past it,
// or its text not shown whole (a run wider than the label, lines cut off at the bottom). Empty when
// it fits.
std::string MessageBoxFitFault(const QMessageBox& box);

// The texts of a message box: its caption, its text and whether it carries the error icon, and
// MessageBoxFitFault of it.
struct MessageBoxSeen {
    std::string caption;
    std::string text;
    bool errorIcon = false;
    bool seen = false;
    std::string fitFault;
};
// Reads the message box that opens next and presses its OK button.
void AcceptNextMessageBox(MessageBoxSeen& seen);

// The folder that holds this run's profile (XDG_CONFIG_HOME).
const std::string& ProfileFolder();
// Removes every profile value written so far.
void ClearProfile();
