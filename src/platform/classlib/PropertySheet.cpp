/*
 * Runs a property sheet by running its selected page as the modal dialog. DoModal picks the page,
 * asks the callback for a title and keeps the page in m_pRunning until the run ends. Commands and
 * EndDialog act on that page, so outside a run they do nothing.
 */
#include "platform/classlib/PropertySheet.h"

#include <algorithm>

#include "platform/classlib/PropertyPage.h"

CPropertySheet::CPropertySheet(const WCHAR* caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : u""), m_pParentWnd(parent), m_nSelectPage(selectPage)
{
    m_psh.pfnCallback = &CPropertySheet::DefaultCallback;
}

// Unlinks the pages, so that a page living longer than the sheet keeps no pointer to it.
CPropertySheet::~CPropertySheet()
{
    for (CPropertyPage* page : m_pages)
        page->m_pSheet = nullptr;
}

int CPropertySheet::DefaultCallback(CWnd*, UINT, LPARAM)
{
    return 0;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        return;
    page->m_pSheet = this;
    page->m_pParentWnd = m_pParentWnd;
    m_pages.push_back(page);
}

int CPropertySheet::DoModal()
{
    // A second call during a run is refused as well.
    if (m_pages.empty() || m_pRunning)
        return -1;
    // A selection past the end falls back to the last page: 5 with two pages shows page 1.
    CPropertyPage* page = m_pages[std::min<std::size_t>(m_nSelectPage, m_pages.size() - 1)];

    // The title comes from the callback, into a buffer of the size the callback is told of.
    WCHAR title[PSCB_TITLE_CAPACITY] = {};
    if (m_psh.pfnCallback)
        m_psh.pfnCallback(nullptr, PSCB_GETTITLE, reinterpret_cast<LPARAM>(title));
    title[PSCB_TITLE_CAPACITY - 1] = 0;
    // An empty answer leaves the page's own title.
    if (title[0])
        page->SetTitle(title);

    m_pRunning = page;
    const int result = page->DoModal();
    m_pRunning = nullptr;
    return result;
}

void CPropertySheet::EndDialog(int result)
{
    if (m_pRunning)
        m_pRunning->EndDialog(result);
}

BOOL CPropertySheet::HandleCommand(WPARAM wParam, LPARAM)
{
    if (!m_pRunning)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: m_pRunning->RunOk(); return TRUE;
    case IDCANCEL: EndDialog(IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}

void CPropertySheet::OnLButtonDown(UINT, POINT)
{
}

void CPropertySheet::OnLButtonUp(UINT, POINT)
{
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return m_pRunning;
}
