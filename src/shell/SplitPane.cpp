/*
 * Stacks two child windows around a horizontal band that the stylus or the keyboard can move.
 * Layout, painting and dragging share one band rectangle: creation centres it, LayoutPanes places
 * both panes from it, and a finished drag replaces it. A drag copies the rectangle to the bar
 * window and sets m_bDragging; the bar's posted WM_SPLITTERDONE brings the moved rectangle back
 * and clears the flag. The upper pane has to be set before the lower one.
 */
#include "shell/SplitPane.h"

#include "platform/classlib/CmdUI.h"
#include "platform/classlib/GdiObject.h"
#include "platform/classlib/PaintDC.h"
#include "platform/classlib/Point.h"
#include "platform/classlib/WndClass.h"

namespace {

constexpr WCHAR kClassName[] = u"SplitHorz";
// Half the band's height: a window 200 high gets a band from 97 to 103.
constexpr int kHalfBand = 3;

} // namespace

CSplitPane::CSplitPane()
{
    // Serves until a WM_SETFONT arrives; a stock object needs no deletion.
    m_hFont = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    RegisterWindowClass();
}

CSplitPane::~CSplitPane()
{
    m_wndBar.DestroyWindow();
}

BOOL CSplitPane::RegisterWindowClass()
{
    // Later split panes find the class here; registering the same name a second time would fail.
    if (GetClassInfo(nullptr, kClassName, nullptr))
        return TRUE;
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.hbrBackground = nullptr; // the split pane never erases its background
    windowClass.lpszClassName = kClassName;
    return RegisterClass(&windowClass);
}

BOOL CSplitPane::Create(const WCHAR* windowText, CWnd* parent)
{
    RECT client;
    parent->GetClientRect(&client);
    if (!CreateInRect(client, parent, AFX_IDW_PANE_FIRST))
        return FALSE;
    SetWindowText(windowText);
    return TRUE;
}

BOOL CSplitPane::CreateInRect(const RECT& rect, CWnd* parent, UINT id)
{
    const CRect area(rect);
    const LONG height = area.Height();
    const LONG width = area.Width();
    // Left and right are provisional: LayoutPanes sets them to 0 and the client width. Top and
    // bottom are measured from the window's own top edge.
    m_rectSplitter = area;
    m_rectSplitter.top = height / 2 - kHalfBand;
    m_rectSplitter.bottom = height / 2 + kHalfBand;
    if (!CreateEx(0, kClassName, nullptr, WS_CHILD, RECT{0, 0, width, height}, parent, id))
        return FALSE;

    // Filled by hand for CreatePanes: the fields not set below stay zero.
    CREATESTRUCT create{};
    create.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id));
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.style = static_cast<LONG>(WS_CHILD);
    create.lpszClass = kClassName;
    return CreatePanes(&create);
}

BOOL CSplitPane::CreatePanes(CREATESTRUCT*)
{
    return TRUE;
}

void CSplitPane::SetTopPane(CWnd* pane)
{
    m_pTopPane = pane;
    RECT client;
    GetClientRect(&client);
    if (m_pBottomPane)
        LayoutPanes(client.right, client.bottom);
    else if (m_pTopPane)
        m_pTopPane->MoveWindow(0, 0, client.right, client.bottom, TRUE);
    if (m_pTopPane)
        m_pTopPane->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
}

void CSplitPane::SetBottomPane(CWnd* pane)
{
    // Without an upper pane nothing changes, not even for a null pane.
    if (!m_pTopPane)
        return;
    // The pane that leaves is hidden, not destroyed, so the same window can be set again later.
    if (m_pBottomPane)
        m_pBottomPane->ShowWindow(SW_HIDE);
    m_pBottomPane = pane;
    if (m_pBottomPane) {
        m_pBottomPane->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
        m_pBottomPane->ShowWindow(SW_SHOW);
    }
    RECT client;
    GetClientRect(&client);
    // With no lower pane this gives the upper one the whole client area. The band keeps its top
    // and bottom, so a lower pane set later comes back at the same split.
    LayoutPanes(client.right, client.bottom);
    // LayoutPanes moves the panes without repainting when there are two, and the band may have to
    // appear or go.
    Invalidate();
}

void CSplitPane::LayoutPanes(int cx, int cy)
{
    if (!m_pTopPane)
        return;
    // The band and the panes span the window as it is now, so a wider window leaves no strip
    // that nothing paints.
    m_rectSplitter.left = 0;
    m_rectSplitter.right = cx;
    // With the band from 97 to 103 and cy 200, the upper pane gets height 97 and the lower one
    // starts at 103 with height 97. At cy 103 the lower height is 0; anything less would make it
    // negative.
    if (m_pBottomPane && cy >= m_rectSplitter.bottom) {
        m_pTopPane->MoveWindow(0, 0, cx, m_rectSplitter.top, FALSE);
        m_pBottomPane->MoveWindow(0, m_rectSplitter.bottom, cx, cy - m_rectSplitter.bottom, FALSE);
    } else {
        // Too short for the band: the upper pane takes everything, the lower one stays where it was.
        m_pTopPane->MoveWindow(0, 0, cx, cy, FALSE);
    }
}

BOOL CSplitPane::RouteCommand(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    // The first taker ends the routing, so a pane's handler wins over this window's own for the
    // same command.
    if (m_pTopPane && m_pTopPane->RouteCommand(id, code, extra, handlerInfo))
        return TRUE;
    if (m_pBottomPane && m_pBottomPane->RouteCommand(id, code, extra, handlerInfo))
        return TRUE;
    return CWnd::RouteCommand(id, code, extra, handlerInfo);
}

BOOL CSplitPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<WPARAM>(lParam)), HIWORD(static_cast<WPARAM>(lParam)));
        return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), CPoint(lParam)); return TRUE;
    case WM_SETFOCUS: OnSetFocus(nullptr); return TRUE;
    case WM_SPLITTERDONE: *result = OnSplitterDone(wParam, lParam); return TRUE;
    case WM_SETFONT: *result = OnSetFont(wParam, lParam); return TRUE;
    default: return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

void CSplitPane::OnPaint()
{
    // Constructed even when there is no band to draw: it validates the update region, and without
    // that WM_PAINT would keep coming.
    CPaintDC dc(this);
    // One pixel wider on both sides, so the outline's vertical edges fall outside the client area
    // and only the top and bottom lines show.
    if (m_pBottomPane)
        dc.Rectangle(m_rectSplitter.left - 1, m_rectSplitter.top, m_rectSplitter.right + 1, m_rectSplitter.bottom);
}

void CSplitPane::OnSize(UINT, int cx, int cy)
{
    Default();
    LayoutPanes(cx, cy);
}

void CSplitPane::OnLButtonDown(UINT, POINT)
{
    // The point is not tested against the band, because LayoutPanes covers the rest of the client
    // area with the panes.
    if (m_bDragging || !m_pBottomPane)
        return;
    m_bDragging = TRUE;
    m_wndBar.m_rectBar = m_rectSplitter;
    // Only the bar's drag-done message ends a drag; a bar that never came would leave the band
    // stuck for good.
    if (!m_wndBar.BeginDrag(this))
        m_bDragging = FALSE;
}

void CSplitPane::OnSetFocus(CWnd*)
{
    Default();
    if (m_pBottomPane)
        m_pBottomPane->SetFocus();
    else if (m_pTopPane)
        m_pTopPane->SetFocus();
}

LRESULT CSplitPane::OnSplitterDone(WPARAM, LPARAM)
{
    m_bDragging = FALSE;
    // The bar's window is gone by the time this posted message is handled, but its object is a
    // member here, so m_rectBar still holds the final place.
    m_rectSplitter = m_wndBar.m_rectBar;
    RECT client;
    GetClientRect(&client);
    LayoutPanes(client.right, client.bottom);
    Invalidate();
    // Set only by a keyboard split. The comparison drops a pane that was replaced while the band
    // moved, without touching it.
    if (CWnd* pane = m_pFocusBeforeSplit) {
        m_pFocusBeforeSplit = nullptr;
        if (pane == m_pTopPane || pane == m_pBottomPane)
            pane->SetFocus();
    }
    return 0;
}

BOOL CSplitPane::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CSplitPane> kCommands[] = {
        {ID_WINDOW_SPLIT, CN_COMMAND, &CSplitPane::OnWindowSplit, &CSplitPane::OnUpdateWindowSplit},
    };
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CWnd::OnCommandMap(id, code, extra, handlerInfo);
}

void CSplitPane::OnWindowSplit()
{
    if (m_bDragging || !m_pBottomPane)
        return;
    // Read before the bar starts, because BeginKeyboardDrag takes the focus away.
    CWnd* focus = GetFocus();
    m_bDragging = TRUE;
    m_wndBar.m_rectBar = m_rectSplitter;
    if (!m_wndBar.BeginKeyboardDrag(this)) {
        m_bDragging = FALSE;
        return;
    }
    // When the focus was elsewhere, or in a child of a pane, the upper pane gets it afterwards.
    m_pFocusBeforeSplit = focus == m_pTopPane || focus == m_pBottomPane ? focus : m_pTopPane;
}

void CSplitPane::OnUpdateWindowSplit(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_pBottomPane && !m_bDragging ? TRUE : FALSE);
}

LRESULT CSplitPane::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    if (m_pTopPane)
        m_pTopPane->SendMessage(WM_SETFONT, wParam, lParam);
    if (m_pBottomPane)
        m_pBottomPane->SendMessage(WM_SETFONT, wParam, lParam);
    // Kept so that a pane set later is given the same font.
    m_hFont = reinterpret_cast<HFONT>(wParam);
    return 0;
}
