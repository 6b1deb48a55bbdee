/*
 * Paints a dialog's caption strip and close button inside the client area and turns a tap on that
 * button into IDCANCEL. OnInitDialog reads the caption, bitmap id and menu bar id once, so a
 * derived class sets them before calling it. After that OnWndMsg routes painting and taps to the
 * handlers, which share CloseArea and DrawCloseButton and keep no pressed state between messages.
 */
#include "presentation/PpcDialog.h"

#include "platform/classlib/DC.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/PaintDC.h"
#include "platform/classlib/Pen.h"
#include "platform/classlib/Point.h"
#include "platform/classlib/Rect.h"
#include "platform/classlib/WindowDC.h"

namespace {

constexpr COLORREF kCaptionColor = RGB(0, 0, 156);
constexpr COLORREF kCloseTransparent = RGB(255, 0, 255);
// The bitmap holds two images of this width side by side: normal from x = 0, pressed from x = 17.
constexpr int kCloseSize = 17;

} // namespace

LOGFONTW CPpcDialog::CaptionLogFont(LONG weight)
{
    LOGFONTW logFont{};
    logFont.lfHeight = -11;
    logFont.lfWeight = weight;
    logFont.lfCharSet = ANSI_CHARSET;
    logFont.lfPitchAndFamily = FF_SWISS;
    const char16_t face[] = u"Tahoma";
    // Copies no terminator; the zeroed logFont supplies it.
    for (std::size_t i = 0; face[i]; ++i)
        logFont.lfFaceName[i] = face[i];
    return logFont;
}

COLORREF CPpcDialog::CaptionColor()
{
    return kCaptionColor;
}

CPpcDialog::CPpcDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    const LOGFONTW logFont = CaptionLogFont(FW_BOLD);
    m_captionFont.CreateFontIndirect(&logFont);
}

CPpcDialog::~CPpcDialog() = default;

BOOL CPpcDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The window's title, as a window manager shows it, is the caption strip's text.
    if (!m_strCaption.empty())
        SetTitle(m_strCaption);
    if (m_nCloseBitmapId != 0)
        KeepControlsOutOf(CloseArea());
    if (CCommandBar* bar = GetCommandBar(); bar && m_nMenuBarId != 0)
        bar->InsertMenuBar(m_nMenuBarId, 0xFFFF);
    return TRUE;
}

BOOL CPpcDialog::ApplyCaptionFont(UINT id)
{
    CWnd* control = GetDlgItem(static_cast<int>(id));
    if (!control)
        return FALSE;
    // WM_SETFONT hands over no ownership, so m_captionFont has to outlive the control's use of it.
    control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_captionFont.GetSafeHandle()), TRUE);
    return TRUE;
}

void CPpcDialog::DrawCaption(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    HFONT previousFont = dc->SelectObject(&m_captionFont);
    dc->SetTextColor(kCaptionColor);
    RECT strip{8, 0, client.right, m_nCaptionHeight};
    dc->DrawText(m_strCaption.c_str(), -1, &strip, DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(previousFont);

    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN previousPen = dc->SelectObject(&pen);
    dc->MoveTo(0, m_nCaptionHeight);
    dc->LineTo(client.right, m_nCaptionHeight);
    // The pen must leave the DC before its destructor deletes it.
    dc->SelectObject(previousPen);
}

void CPpcDialog::DrawCloseButton(BOOL pressed)
{
    CBitmap bitmap;
    const BOOL loaded = bitmap.LoadBitmap(m_nCloseBitmapId);
    CRect client;
    GetClientRect(&client);
    CWindowDC dc(this);
    // The tap handlers call this without checking m_nCloseBitmapId, so a failed load has to draw
    // nothing.
    if (loaded)
        TransparentImage(dc, client.right - 21, client.top + 3, kCloseSize, kCloseSize, bitmap,
                         pressed ? kCloseSize : 0, 0, kCloseSize, kCloseSize, kCloseTransparent);
}

// A client area 240 wide gives left 219, top 3, right 236, bottom 20. DrawCloseButton repeats
// these offsets, so change both together.
RECT CPpcDialog::CloseArea() const
{
    CRect client;
    GetClientRect(&client);
    return RECT{client.right - 21, client.top + 3, client.right - 4, client.top + 20};
}

void CPpcDialog::DrawExtras(CDC*)
{
}

void CPpcDialog::ExchangeData(CDataExchange*)
{
}

BOOL CPpcDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), CPoint(lParam)); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), CPoint(lParam)); return TRUE;
    default: return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
}

void CPpcDialog::OnPaint()
{
    // Constructed even when there is nothing to draw: it validates the update region, without
    // which WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!m_strCaption.empty())
        DrawCaption(&dc);
    if (m_nCloseBitmapId != 0)
        DrawCloseButton(FALSE);
    DrawExtras(&dc);
}

void CPpcDialog::OnLButtonDown(UINT, POINT point)
{
    if (CRect(CloseArea()).PtInRect(point))
        DrawCloseButton(TRUE);
}

void CPpcDialog::OnLButtonUp(UINT, POINT point)
{
    // The release point decides, so sliding off the button before letting go does not cancel.
    if (CRect(CloseArea()).PtInRect(point))
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    DrawCloseButton(FALSE);
}
