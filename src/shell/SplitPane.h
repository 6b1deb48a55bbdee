#pragma once

#include "platform/classlib/Rect.h"
#include "platform/classlib/Wnd.h"
#include "shell/SplitterBar.h"

class CCmdUI;

// A window that stacks two panes, separated by a band the user drags with the stylus. The lower
// pane can be taken away and put back; without it the upper pane fills the window. The panes are
// not owned: the split pane places them, gives them its font and shows or hides the lower one.
class CSplitPane : public CWnd {
public:
    CSplitPane();
    ~CSplitPane() override;

    // Registers the window class "SplitHorz" once; TRUE when it exists.
    static BOOL RegisterWindowClass();
    // Creates the split pane over parent's client area with child id AFX_IDW_PANE_FIRST and sets
    // its window text.
    BOOL Create(const WCHAR* windowText, CWnd* parent);
    // Creates the (hidden) window in rect with the band in the middle, then runs CreatePanes.
    BOOL CreateInRect(const RECT& rect, CWnd* parent, UINT id);
    // Where a derived class creates its panes; the base creates none and returns TRUE.
    virtual BOOL CreatePanes(CREATESTRUCT* create);

    // Sets the upper pane (not owned) and gives it the font.
    void SetTopPane(CWnd* pane);
    // Sets or, with null, takes away the lower pane (not owned); a pane set gets the font and is shown.
    void SetBottomPane(CWnd* pane);
    // Places the panes over a client area of cx by cy pixels.
    void LayoutPanes(int cx, int cy);

    CWnd* GetBottomPane() const { return m_pBottomPane; }
    // The band: top is the upper pane's height, bottom the lower pane's top.
    const CRect& GetSplitterRect() const { return m_rectSplitter; }
    BOOL IsDragging() const { return m_bDragging; }

    // A command goes to the upper pane, then the lower pane, then this window's own map.
    BOOL RouteCommand(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, POINT point);
    void OnSetFocus(CWnd* oldWnd);
    LRESULT OnSplitterDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    // Split: the band moves with Up and Down until Enter (or Escape, which puts it back); then the
    // keyboard goes back where it was.
    void OnWindowSplit();
    void OnUpdateWindowSplit(CCmdUI* cmdUI);

private:
    CWnd* m_pTopPane = nullptr;
    CWnd* m_pBottomPane = nullptr;
    CSplitterBar m_wndBar;
    CRect m_rectSplitter;
    HFONT m_hFont = nullptr; // not owned
    BOOL m_bDragging = FALSE;
    CWnd* m_pFocusBeforeSplit = nullptr; // the pane that had the keyboard before Split; not owned
};
