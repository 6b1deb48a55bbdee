/*
 * Shows a split pane's band during a drag by inverting pixels on a window that lives for that drag
 * alone. The split pane sets m_rectBar before BeginDrag, MoveBar shifts it, and the split pane
 * reads it back after EndDrag. While the band shows, its pixels are inverted once, so the old
 * place is inverted back before the rectangle changes.
 */
#include "shell/SplitterBar.h"

#include "platform/classlib/Brush.h"
#include "platform/classlib/ClientDC.h"
#include "platform/classlib/PaintDC.h"
#include "platform/classlib/Point.h"
#include "platform/classlib/WndClass.h"

namespace {

constexpr UINT kBarId = 100;
// The band keeps this far from the top and the bottom edge, so that neither pane vanishes.
constexpr int kDragMargin = 32;
// Pixels the band moves at a press of Up or Down.
constexpr int kKeyStep = 8;

} // namespace

CSplitterBar::CSplitterBar() = default;

CSplitterBar::~CSplitterBar() = default;

BOOL CSplitterBar::BeginDrag(CWnd* splitPane)
{
    // The class has no background brush, so the panes' pixels stay on the screen for InvertBar to
    // work on.
    const WCHAR* windowClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    RECT client;
    splitPane->GetClientRect(&client);
    if (!CreateEx(0, windowClass, u"Drag", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, client, splitPane, kBarId))
        return FALSE;
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Brings the stylus's release here even when it happens outside the window; otherwise the drag
    // could miss its end.
    SetCapture();
    return TRUE;
}

BOOL CSplitterBar::BeginKeyboardDrag(CWnd* splitPane)
{
    if (!BeginDrag(splitPane))
        return FALSE;
    m_rectStart = m_rectBar;
    SetFocus();
    return TRUE;
}

void CSplitterBar::InvertBar(CDC* dc)
{
    CBrush* halftone = CDC::GetHalftoneBrush();
    CClientDC* own = dc ? nullptr : new CClientDC(this);
    CDC* target = dc ? dc : own;
    // PATINVERT XORs the brush with the pixels, so a second call undoes the first. Without a
    // halftone brush the context's current brush is used.
    HBRUSH previous = halftone ? target->SelectObject(halftone) : nullptr;
    target->PatBlt(m_rectBar.left, m_rectBar.top, m_rectBar.Width(), m_rectBar.Height(), PATINVERT);
    if (halftone)
        target->SelectObject(previous);
    delete own;
}

BOOL CSplitterBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), CPoint(lParam)); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), CPoint(lParam)); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_KEYDOWN: OnKeyDown(wParam); return TRUE;
    default: return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

void CSplitterBar::EndDrag()
{
    InvertBar(nullptr);
    ReleaseCapture();
    // Posted, not sent, so the split pane lays out after this window is destroyed. The parent has
    // to be fetched while the window still exists.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_SPLITTERDONE, 0, 0);
    DestroyWindow();
}

void CSplitterBar::OnLButtonUp(UINT, POINT)
{
    EndDrag();
}

void CSplitterBar::MoveBar(LONG y)
{
    RECT client;
    GetClientRect(&client);
    // In a client area 200 high the top may lie from 32 to 168. A target outside is ignored, not
    // clamped: at 36, Up asks for 28 and the band stays at 36.
    if (y < kDragMargin || y > client.bottom - kDragMargin)
        return;
    const LONG height = m_rectBar.Height();
    InvertBar(nullptr);
    m_rectBar.top = y;
    m_rectBar.bottom = y + height;
    InvertBar(nullptr);
}

void CSplitterBar::OnMouseMove(UINT, POINT point)
{
    if (GetCapture() == this)
        MoveBar(point.y);
}

void CSplitterBar::OnKeyDown(WPARAM key)
{
    switch (key) {
    case VK_UP: MoveBar(m_rectBar.top - kKeyStep); break;
    case VK_DOWN: MoveBar(m_rectBar.top + kKeyStep); break;
    case VK_ESCAPE:
        // The band is shown at its start again because EndDrag inverts it once more to remove it.
        InvertBar(nullptr);
        m_rectBar = m_rectStart;
        InvertBar(nullptr);
        EndDrag();
        break;
    case VK_RETURN: EndDrag(); break;
    default: break;
    }
}

void CSplitterBar::OnPaint()
{
    CPaintDC dc(this);
    // This first draws the band; BeginDrag only creates the window.
    InvertBar(&dc);
}
