#pragma once

#include <string>

#include "platform/classlib/PropertySheet.h"

// The property sheet of the Pocket PC: its title is asked of the sheet callback, which answers with
// the caption of the sheet being shown; it maps OK with the notification code 0x1000 and Cancel to
// ending the sheet, and a tap released in the close area at the top right cancels it.
class CPpcPropertySheet : public CPropertySheet {
public:
    // caption: the title; parent: the owner or null; selectPage: the page shown first. Installs
    // SheetCallback in the header, keeping the callback it replaces.
    CPpcPropertySheet(const WCHAR* caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPpcPropertySheet() override;

    // Shows the sheet modally; while it shows, the callback answers with its caption.
    int DoModal() override;

    // PSCB_GETTITLE: copies the caption of the sheet being shown into the buffer at lParam
    // (PSCB_TITLE_CAPACITY characters), cut to fit. Every message then goes to that sheet's previous
    // callback, whose result it returns.
    static int SheetCallback(CWnd* window, UINT message, LPARAM lParam);

    // IDCANCEL (2): EndWithCancel. IDOK with the code 0x1000 (0x10000001): EndWithOk. Anything
    // else: the class library's handling.
    BOOL HandleCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void EndWithOk();
    virtual void EndWithCancel();

    // Keeps the page's controls out of the close area.
    BOOL OnInitDialog() override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;

private:
    // The 17 by 17 pixels at the top right where a tap ends the sheet, in the page's client
    // coordinates.
    RECT CloseArea() const;

    static CPpcPropertySheet* s_pShowing; // the sheet whose DoModal runs; null when none shows
    std::u16string m_strTitle;            // the caption, as the callback gives it
    PFNPROPSHEETCALLBACK m_pfnPrevious;   // the callback the header held before this sheet's
};
