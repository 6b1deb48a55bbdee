/*
 * Links a dialog page to the sheet that is running it. OK and Cancel go to the sheet's
 * HandleCommand, which comes back through RunOk for OK; initialisation and taps are handled by the
 * page and then passed on to the sheet.
 */
#include "platform/classlib/PropertyPage.h"

#include "platform/classlib/PropertySheet.h"

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId, nullptr)
{
}

CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Belonging to a sheet is not enough: a page that is not the running one treats OK and Cancel
    // as a plain dialog does.
    if (m_pSheet && m_pSheet->m_pRunning == this && (id == IDOK || id == IDCANCEL))
        return m_pSheet->HandleCommand(wParam, lParam);
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CPropertySheet* sheet = m_pSheet && m_pSheet->m_pRunning == this ? m_pSheet : nullptr;
    switch (message) {
    case WM_INITDIALOG: {
        const BOOL handled = CDialog::OnWndMsg(message, wParam, lParam, result);
        // The sheet is made around its page, so it finishes once the page is ready.
        if (sheet)
            sheet->OnInitDialog();
        return handled;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        // The casts to short keep the sign: 0xFFFE becomes -2, a point left of or above the client
        // area.
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const BOOL handled = CDialog::OnWndMsg(message, wParam, lParam, result);
        if (sheet) {
            if (message == WM_LBUTTONDOWN)
                sheet->OnLButtonDown(static_cast<UINT>(wParam), point);
            else
                sheet->OnLButtonUp(static_cast<UINT>(wParam), point);
        }
        return handled;
    }
    default: return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
}
