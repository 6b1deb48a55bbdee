/*
 * Lets the user edit a font through combo boxes and check boxes and shows the result at once in a
 * preview box. All state of the choice is in m_logFont: OnInitDialog sets the controls from it,
 * and each command handler writes its one field back and calls UpdatePreview. OnCommandMap routes
 * the controls' notifications to those handlers, and OnWndMsg takes painting and resizing. Sizes
 * are shown in points but stored as negative pixel heights, so the screen's pixels per inch must
 * be read before either conversion.
 */
#include "presentation/ChooseFontPage.h"

#include <algorithm>

#include "platform/classlib/ClientDC.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/PaintDC.h"
#include "platform/classlib/Pen.h"
#include "platform/kernel/WideString.h"
#include "res/Resource.h"

namespace {

// The sizes offered, in points, in this order.
constexpr const WCHAR* kSizes[] = {u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"20", u"24", u"28", u"36"};

constexpr COLORREF kLabelLineColor = RGB(0xC0, 0xC0, 0xC0);

int AddFamily(const LOGFONTW* logFont, LPARAM lParam)
{
    // The combo box travels through the enumeration as lParam; the nonzero return asks for the
    // next family.
    reinterpret_cast<CComboBox*>(lParam)->AddString(logFont->lfFaceName);
    return 1;
}

// The leading decimal number of text; 0 when it does not start with a digit.
int LeadingNumber(const std::u16string& text)
{
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        // Capping at every digit keeps a long run of digits from overflowing. "12pt" gives 12,
        // "7.5" gives 7.
        value = std::min<long long>(value * 10 + (c - u'0'), 1000000);
    }
    return static_cast<int>(value);
}

} // namespace

CChooseFontPage::CChooseFontPage() : CPropertyPage(IDD_CHOOSEFONT)
{
}

CChooseFontPage::~CChooseFontPage()
{
    m_labelFont.DeleteObject();
    m_previewFont.DeleteObject();
}

int CChooseFontPage::MulDivHalfUp(int a, int b, int c)
{
    if (c == 0)
        return 0;
    // The product is taken in 64 bits so that it cannot overflow. For 11 * 96 / 72 it is 1056,
    // quotient 14 and remainder 48; 48 is at least 36, so the result is 15.
    const long long p = static_cast<long long>(a) * b;
    const long long q = p / c;
    const long long r = p % c;
    return static_cast<int>(r >= c / 2 ? q + 1 : q);
}

void CChooseFontPage::ExchangeData(CDataExchange* exchange)
{
    CPropertyPage::ExchangeData(exchange);
    DDX_Control(exchange, IDC_FONT_SIZE, m_sizeCombo);
    DDX_Control(exchange, IDC_FONT_FACE, m_faceCombo);
    DDX_Text(exchange, IDC_FONT_PREVIEW, m_strPreview);
}

BOOL CChooseFontPage::OnInitDialog()
{
    // The base goes first because the code below works on the combo box members, which
    // ExchangeData ties to their controls.
    CPropertyPage::OnInitDialog();

    LOGFONTW label{};
    label.lfHeight = -11;
    label.lfWeight = FW_BOLD;
    label.lfPitchAndFamily = FF_SWISS;
    std::copy_n(u"Tahoma", 6, label.lfFaceName);
    m_labelFont.CreateFontIndirect(&label);
    for (UINT id : {IDC_FONT_STYLE_LABEL, IDC_FONT_PREVIEW_LABEL})
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->SetFont(&m_labelFont, TRUE);

    {
        // The resolution read here is needed for the point size below. The block gives the device
        // context back as soon as the families are listed.
        CClientDC dc(this);
        m_nLogPixelsY = dc.GetDeviceCaps(LOGPIXELSY);
        EnumFontFamiliesW(dc, nullptr, &AddFamily, reinterpret_cast<LPARAM>(&m_faceCombo));
    }

    // A face that is not installed is still shown, as plain text, and stays in m_logFont.
    const int face = m_faceCombo.FindStringExact(-1, m_logFont.lfFaceName);
    if (face != CB_ERR)
        m_faceCombo.SetCurSel(face);
    else
        m_faceCombo.SetWindowText(m_logFont.lfFaceName);

    for (const WCHAR* size : kSizes)
        m_sizeCombo.AddString(size);
    // Height -11 at 96 pixels per inch gives 792 / 96, which is 8 points; HeightOfPoints turns 8
    // back into -11.
    const std::u16string points = FormatDecimal(MulDivHalfUp(-72, m_logFont.lfHeight, m_nLogPixelsY));
    if (m_sizeCombo.SelectString(-1, points.c_str()) == CB_ERR)
        m_sizeCombo.SetWindowText(points.c_str());

    auto check = [this](UINT id, bool on) {
        if (CWnd* box = GetDlgItem(static_cast<int>(id)))
            box->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
    };
    // Only exactly FW_BOLD ticks the box. A weight such as 600 shows unticked and is kept until
    // the box is clicked.
    check(IDC_FONT_BOLD, m_logFont.lfWeight == FW_BOLD);
    check(IDC_FONT_ITALIC, m_logFont.lfItalic != 0);
    check(IDC_FONT_UNDERLINE, m_logFont.lfUnderline != 0);
    check(IDC_FONT_CLEARTYPE, m_logFont.lfQuality == CLEARTYPE_QUALITY);

    if (CWnd* preview = GetDlgItem(IDC_FONT_PREVIEW)) {
        // Taken once, before FitPreview first moves the box, so that later fits start from the
        // template's place and the box can grow back after shrinking.
        preview->GetWindowRect(&m_rectPreview);
        ScreenToClient(&m_rectPreview);
        RECT client;
        GetClientRect(&client);
        FitPreview(client.right, client.bottom);
    }

    UpdatePreview();
    return TRUE;
}

void CChooseFontPage::FitPreview(int cx, int cy)
{
    CWnd* preview = GetDlgItem(IDC_FONT_PREVIEW);
    // The rectangle is empty until OnInitDialog has measured it, so an earlier WM_SIZE does
    // nothing.
    if (!preview || m_rectPreview.right <= m_rectPreview.left)
        return;
    // The template's place where the page is large enough; on a shorter or narrower page (a
    // landscape screen, a small window) the box ends short of the edges by the template's margin.
    const int margin = m_rectPreview.left;
    // With a template box from 10 to 230 and a page 200 wide, the right edge becomes 190. The
    // outer max keeps the width from going negative on a tiny page.
    const int right = std::max<int>(m_rectPreview.left, std::min<int>(m_rectPreview.right, cx - margin));
    const int bottom = std::max<int>(m_rectPreview.top, std::min<int>(m_rectPreview.bottom, cy - margin));
    preview->MoveWindow(m_rectPreview.left, m_rectPreview.top, right - m_rectPreview.left, bottom - m_rectPreview.top,
                        TRUE);
}

void CChooseFontPage::OnSize(UINT, int cx, int cy)
{
    FitPreview(cx, cy);
}

void CChooseFontPage::UpdatePreview()
{
    m_previewFont.DeleteObject();
    if (!m_previewFont.CreateFontIndirect(&m_logFont))
        return;
    if (CWnd* preview = GetDlgItem(IDC_FONT_PREVIEW))
        preview->SetFont(&m_previewFont, TRUE);
}

bool CChooseFontPage::IsChecked(UINT id) const
{
    CWnd* box = GetDlgItem(static_cast<int>(id));
    return box && box->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void CChooseFontPage::SetFaceName(const std::u16string& name)
{
    // Clearing the whole array removes the tail of a longer earlier name, and copying at most
    // LF_FACESIZE - 1 characters leaves the terminating null.
    std::fill(std::begin(m_logFont.lfFaceName), std::end(m_logFont.lfFaceName), u'\0');
    std::copy_n(name.data(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), m_logFont.lfFaceName);
}

void CChooseFontPage::OnBold()
{
    m_logFont.lfWeight = IsChecked(IDC_FONT_BOLD) ? FW_BOLD : FW_NORMAL;
    UpdatePreview();
}

void CChooseFontPage::OnItalic()
{
    m_logFont.lfItalic = IsChecked(IDC_FONT_ITALIC) ? 1 : 0;
    UpdatePreview();
}

void CChooseFontPage::OnUnderline()
{
    m_logFont.lfUnderline = IsChecked(IDC_FONT_UNDERLINE) ? 1 : 0;
    UpdatePreview();
}

void CChooseFontPage::OnClearType()
{
    m_logFont.lfQuality = IsChecked(IDC_FONT_CLEARTYPE) ? CLEARTYPE_QUALITY : DEFAULT_QUALITY;
    UpdatePreview();
}

void CChooseFontPage::OnSelChangeFace()
{
    const int entry = m_faceCombo.GetCurSel();
    if (entry == CB_ERR)
        return;
    // The text comes from the list entry because the edit field still shows the old text when
    // CBN_SELCHANGE arrives.
    SetFaceName(m_faceCombo.GetLBText(entry));
    UpdatePreview();
}

void CChooseFontPage::OnEditChangeFace()
{
    // Runs on each edit, so a half-typed name is stored and previewed too.
    SetFaceName(m_faceCombo.GetWindowText());
    UpdatePreview();
}

void CChooseFontPage::OnSelChangeSize()
{
    const int entry = m_sizeCombo.GetCurSel();
    if (entry == CB_ERR)
        return;
    // Choosing "12" at 96 pixels per inch stores -16; a negative height asks for character height
    // rather than cell height.
    m_logFont.lfHeight = HeightOfPoints(LeadingNumber(m_sizeCombo.GetLBText(entry)));
    UpdatePreview();
}

void CChooseFontPage::OnEditChangeSize()
{
    const int points = LeadingNumber(m_sizeCombo.GetWindowText());
    // While the field is empty or does not start with a number, the last valid size stays in
    // force.
    if (points <= 0)
        return;
    m_logFont.lfHeight = HeightOfPoints(points);
    UpdatePreview();
}

void CChooseFontPage::OnPaint()
{
    CPaintDC dc(this);
    for (UINT id : {IDC_FONT_STYLE_LABEL, IDC_FONT_PREVIEW_LABEL}) {
        CWnd* label = GetDlgItem(static_cast<int>(id));
        if (!label)
            continue;
        CPen pen(PS_SOLID, 1, kLabelLineColor);
        RECT rect;
        label->GetWindowRect(&rect);
        // The label's rectangle comes in screen coordinates, but the line is drawn in the page's
        // own.
        ScreenToClient(&rect);
        HPEN previous = dc.SelectObject(&pen);
        dc.MoveTo(rect.left, rect.bottom + 2);
        dc.LineTo(rect.right, rect.bottom + 2);
        // The old pen must be back in the device context before pen is destroyed at the end of
        // this pass, since a selected pen must not be deleted.
        dc.SelectObject(previous);
    }
}

BOOL CChooseFontPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_PAINT) {
        OnPaint();
        *result = 0;
        return TRUE;
    }
    // Unlike WM_PAINT, which ends here, WM_SIZE goes on to the base class after the preview is
    // fitted.
    if (message == WM_SIZE)
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
    return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

BOOL CChooseFontPage::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CChooseFontPage> kCommands[] = {
        {IDC_FONT_CLEARTYPE, BN_CLICKED, &CChooseFontPage::OnClearType},
        {IDC_FONT_BOLD, BN_CLICKED, &CChooseFontPage::OnBold},
        {IDC_FONT_ITALIC, BN_CLICKED, &CChooseFontPage::OnItalic},
        {IDC_FONT_UNDERLINE, BN_CLICKED, &CChooseFontPage::OnUnderline},
        {IDC_FONT_FACE, CBN_SELCHANGE, &CChooseFontPage::OnSelChangeFace},
        {IDC_FONT_FACE, CBN_EDITCHANGE, &CChooseFontPage::OnEditChangeFace},
        {IDC_FONT_SIZE, CBN_SELCHANGE, &CChooseFontPage::OnSelChangeSize},
        {IDC_FONT_SIZE, CBN_EDITCHANGE, &CChooseFontPage::OnEditChangeSize},
    };
    // The base class sees only the commands that the table did not handle.
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CPropertyPage::OnCommandMap(id, code, extra, handlerInfo);
}
