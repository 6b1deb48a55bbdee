#pragma once

#include <string>
#include <vector>

#include "platform/classlib/CmdTarget.h"
#include "platform/classlib/Point.h"
#include "platform/classlib/WinDef.h"

class CPropertyPage;
class CWnd;

// Messages of the sheet callback.
// lParam: a WCHAR buffer of PSCB_TITLE_CAPACITY characters (the terminating zero included) that
// the callback fills with the title the sheet shows.
constexpr int PSCB_GETTITLE = 4;
constexpr int PSCB_TITLE_CAPACITY = 64;

// The callback a sheet calls while it is being made. window: the sheet, or null; not owned.
using PFNPROPSHEETCALLBACK = int (*)(CWnd* window, UINT message, LPARAM lParam);

// What a sheet is made from.
struct PROPSHEETHEADER {
    PFNPROPSHEETCALLBACK pfnCallback; // asked for the title; the class library's own by default
};

// A property sheet: a modal window with a caption that shows its pages. The sheet shows its
// selected page as its client area; the page's OK and Cancel reach HandleCommand.
class CPropertySheet : public CCmdTarget {
public:
    // caption: the sheet's caption; parent: the owner or null; selectPage: the page shown first.
    CPropertySheet(const WCHAR* caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    // Adds a page (not owned; it must outlive the sheet's run).
    void AddPage(CPropertyPage* page);
    // Runs the sheet modally; IDOK, IDCANCEL, or -1 without pages.
    virtual int DoModal();
    // Ends the modal run with result.
    void EndDialog(int result);

    // A command of the sheet (OK, Cancel ...). IDOK: the page's values are taken and the sheet ends
    // with IDOK; IDCANCEL: it ends with IDCANCEL. TRUE when it took the command.
    virtual BOOL HandleCommand(WPARAM wParam, LPARAM lParam);
    // Runs once the sheet and its page are made; the result of the initialisation.
    virtual BOOL OnInitDialog();
    // Taps on the sheet's client area, in client coordinates; nothing in the base.
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);

    // The page shown, or null; not owned.
    CPropertyPage* GetActivePage() const;

    // The class library's own callback, which answers nothing.
    static int DefaultCallback(CWnd* window, UINT message, LPARAM lParam);

    PROPSHEETHEADER m_psh{};

private:
    friend class CPropertyPage;

    std::u16string m_strCaption;
    CWnd* m_pParentWnd;
    UINT m_nSelectPage;
    std::vector<CPropertyPage*> m_pages;
    CPropertyPage* m_pRunning = nullptr;
};
