#pragma once

#include <string>

#include "platform/classlib/CmdTarget.h"
#include "platform/classlib/Messages.h"
#include "platform/classlib/Styles.h"
#include "platform/classlib/WinDef.h"

class CFont;
class QWidget;

// The name of file index of a drop, into buffer (size characters, the zero included); with index
// 0xFFFFFFFF the number of files, with a null buffer the name's length. Returns the characters
// copied, without the zero.
UINT DragQueryFileW(HDROP drop, UINT index, WCHAR* buffer, UINT size);

// A window: an object that receives messages. A message goes through WindowProc to the class's
// message map (OnWndMsg; a derived class's map runs first and hands what it does not handle to its
// base's map) and, when no handler takes it, to the default window procedure: for a message that
// stands for a user's action, what the control itself does with it.
//
// The object does not own its window's lifetime beyond its own: destroying the object destroys the
// window, and destroying the window (DestroyWindow, or the parent's destruction) leaves the object
// without one. Windows are created with CreateEx or by a control class's Create.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // Creates the window of a registered class (RegisterClass, AfxRegisterWndClass) or of one of the
    // control classes ("SysTreeView32", "SysListView32", "Edit", "Button", "Static"). rect is in the
    // parent's client coordinates. A window without WS_CHILD is a top-level window. Runs WM_CREATE
    // (OnCreate); FALSE when the class is unknown or the creation handler returned -1, and then no
    // window is left.
    virtual BOOL CreateEx(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, void* param = nullptr);
    BOOL Create(const WCHAR* className, const WCHAR* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Destroys the window and its children: WM_DESTROY, then WM_NCDESTROY and PostNcDestroy for each
    // window, children before parents. FALSE when there is no window.
    virtual BOOL DestroyWindow();
    // This object while it has a window, otherwise null.
    CWnd* GetSafeHwnd() const { return m_pWidget ? const_cast<CWnd*>(this) : nullptr; }

    // Runs the message through this window's message map now.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message; it runs once the current message and those queued before it are done. A
    // message for a window that is destroyed in the meantime is dropped.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The client area, from 0, 0.
    void GetClientRect(RECT* rect) const;
    // The window's rectangle in screen coordinates.
    void GetWindowRect(RECT* rect) const;
    // Turns a rectangle in screen coordinates into this window's client coordinates.
    void ScreenToClient(RECT* rect) const;
    // Moves and sizes the window (parent's client coordinates); repaints when asked.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL SetWindowPos(CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL ShowWindow(int command);
    // Marks the whole client area for painting; it is painted when the queue is next served.
    void Invalidate(BOOL erase = TRUE);
    // Marks a part of the client area (all of it for null) for painting.
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    // Paints what is marked for painting now.
    void UpdateWindow();
    // Where the window's own scroll bar bar (SB_HORZ, SB_VERT) stands, and the furthest it goes; 0
    // for a window without one.
    int GetScrollPos(int bar) const;
    int GetScrollLimit(int bar) const;
    // Centres the window over its owner (the main window when there is none).
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // Gives this window the keyboard focus; returns the window that had it (or null).
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // Sends all mouse input to this window until ReleaseCapture.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static BOOL ReleaseCapture();

    CWnd* GetParent() const;
    // The child window with the id, or null. The object is owned by whoever created the child.
    CWnd* GetDlgItem(int id) const;
    DWORD GetStyle() const;

    void SetWindowText(const WCHAR* text);
    std::u16string GetWindowText() const;
    // Sends WM_SETFONT with the font's handle.
    void SetFont(CFont* font, BOOL redraw = TRUE);

    // Lets the user drop files on the window (from a file manager); each drop then comes as
    // WM_DROPFILES, once the drop itself is over.
    void DragAcceptFiles(BOOL accept = TRUE);

    // A modal message box owned by this window: the text, the caption, the MB_* style. Returns IDOK.
    int MessageBox(const WCHAR* text, const WCHAR* caption = nullptr, UINT type = MB_OK);

    // Lets a program object handle a child window that already exists (a dialog's control): the
    // child's messages go to this object from then on. FALSE when there is no such child or this
    // object already has a window.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // Runs a message: the message map, then the default window procedure for what it leaves.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The message map. TRUE when a handler took the message (its result in *result). CWnd's own map
    // dispatches WM_COMMAND to OnCommand, WM_NOTIFY to the sending child's reflected map and then to
    // OnNotify, and WM_NCDESTROY to PostNcDestroy.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The default window procedure for the message being handled.
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // A command from a menu, an accelerator (lParam 0) or a control (lParam the control). Routes it
    // through RouteCommand; a menu or accelerator command whose update handler disables it is
    // dropped.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification from a child that its own reflected map did not take.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The notification map of a control for its own notifications, reflected back by its parent.
    virtual BOOL OnReflectedNotify(NMHDR* header, LRESULT* result);
    // Runs after the window is gone; the object may delete itself here.
    virtual void PostNcDestroy();

private:
    friend struct WndAccess;

    QWidget* m_pWidget = nullptr; // the window; owned by the Qt parent, or by this object when top-level
    bool m_bDestroying = false;   // inside DestroyWindow
};
