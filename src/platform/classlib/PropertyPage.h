#pragma once

#include "platform/classlib/Dialog.h"

class CPropertySheet;

// A page of a property sheet, made from its dialog template. While its sheet runs, the page is the
// sheet's client area: OK and Cancel, and taps, go to the sheet first.
class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId);
    ~CPropertyPage() override;

    // The sheet the page was added to, or null; not owned.

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    friend class CPropertySheet;
    // The OK handling of the class library: the controls' values into the members, then the end.
    void RunOk() { OnOK(); }

    CPropertySheet* m_pSheet = nullptr; // set by AddPage; not owned
};
