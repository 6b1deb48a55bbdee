#pragma once

#include "platform/classlib/Rect.h"
#include "platform/classlib/Wnd.h"

class CDC;

// Posted by the splitter bar to its split pane when a drag ends; no parameters, result 0.
constexpr UINT WM_SPLITTERDONE = WM_USER + 300;

// The drag feedback of a split pane: a window over the whole split pane that exists only while
// the band is dragged, draws the band inverted where the stylus is, and holds the stylus.
class CSplitterBar : public CWnd {
public:
    CSplitterBar();
    ~CSplitterBar() override;

    // Creates the bar window over splitPane's client area, brings it to the top and captures the
    // stylus. FALSE when the window cannot be created.
    BOOL BeginDrag(CWnd* splitPane);
    // The same, for the keyboard: the bar takes the keys, Up and Down move the band, Enter ends
    // the move there and Escape puts the band back.
    BOOL BeginKeyboardDrag(CWnd* splitPane);
    // Inverts the band at m_rectBar in dc, or in the bar's own context when dc is null. Twice
    // restores the picture.
    void InvertBar(CDC* dc);

    CRect m_rectBar; // the band as it moves, in the split pane's client coordinates

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonUp(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnPaint();
    void OnKeyDown(WPARAM key);

private:
    // Moves the band's top to y when both panes keep their margins.
    void MoveBar(LONG y);
    // Shows the band no more and tells the split pane where it ended.
    void EndDrag();

    CRect m_rectStart; // where a keyboard move began, for Escape
};
