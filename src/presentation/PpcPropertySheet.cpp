#include "presentation/PpcPropertySheet.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/classlib/PropertyPage.h"
#include "platform/classlib/Rect.h"

namespace {

constexpr int kCloseSize = 17;

} // namespace

// The sheet whose title the callback gives: the one that is being shown. Sheets are modal, so one
// shows at a time (a sheet shown over another gives it back when it ends). The class library calls
// the callback without saying which sheet asks, so this is the one place that says it.
CPpcPropertySheet* CPpcPropertySheet::s_pShowing = nullptr;

CPpcPropertySheet::CPpcPropertySheet(const WCHAR* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), m_strTitle(caption ? caption : u"")
{
    // The header holds the class library's callback here, never another sheet's: each sheet's
    // header starts from the class library's own.
    m_pfnPrevious = m_psh.pfnCallback;
    m_psh.pfnCallback = &CPpcPropertySheet::SheetCallback;
}

CPpcPropertySheet::~CPpcPropertySheet() = default;

int CPpcPropertySheet::DoModal()
{
    CPpcPropertySheet* const previous = std::exchange(s_pShowing, this);
    const int result = CPropertySheet::DoModal();
    s_pShowing = previous;
    return result;
}

int CPpcPropertySheet::SheetCallback(CWnd* window, UINT message, LPARAM lParam)
{
    if (!s_pShowing)
        return 0;
    const std::u16string& title = s_pShowing->m_strTitle;
    if (message == PSCB_GETTITLE && !title.empty() && lParam) {
        // The buffer holds PSCB_TITLE_CAPACITY characters; a longer title is cut to fit.
        auto* buffer = reinterpret_cast<WCHAR*>(lParam);
        const std::size_t length = std::min<std::size_t>(title.size(), PSCB_TITLE_CAPACITY - 1);
        std::copy_n(title.data(), length, buffer);
        buffer[length] = 0;
    }
    return s_pShowing->m_pfnPrevious ? s_pShowing->m_pfnPrevious(window, message, lParam) : 0;
}

BOOL CPpcPropertySheet::HandleCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam == IDCANCEL) {
        EndWithCancel();
        return TRUE;
    }
    if (wParam == 0x10000001) {
        EndWithOk();
        return TRUE;
    }
    return CPropertySheet::HandleCommand(wParam, lParam);
}

void CPpcPropertySheet::EndWithOk()
{
    EndDialog(IDOK);
}

void CPpcPropertySheet::EndWithCancel()
{
    EndDialog(IDCANCEL);
}

RECT CPpcPropertySheet::CloseArea() const
{
    RECT client{0, 0, 0, 0};
    if (CPropertyPage* page = GetActivePage())
        page->GetClientRect(&client);
    const int right = client.right - 4;
    return RECT{right - kCloseSize, 3, right, 3 + kCloseSize};
}

BOOL CPpcPropertySheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    if (CPropertyPage* page = GetActivePage())
        page->KeepControlsOutOf(CloseArea());
    return result;
}

void CPpcPropertySheet::OnLButtonDown(UINT, POINT)
{
    // The press would draw the pressed button; the sheet has no bitmap for it.
}

void CPpcPropertySheet::OnLButtonUp(UINT, POINT point)
{
    CPropertyPage* page = GetActivePage();
    if (page && CRect(CloseArea()).PtInRect(point))
        page->SendMessage(WM_COMMAND, IDCANCEL, 0);
}
