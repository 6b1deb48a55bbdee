#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/CommandBar.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/Wnd.h"

class CDataExchange;
class DialogWindow;

// A modal dialog built from a dialog template: its controls are made from the template in dialog
// units, converted through the base units of the template's font. The dialog covers the main
// window, as the device's dialogs cover the screen, with its command bar below its client area.
// Values move between controls and members through ExchangeData.
class CDialog : public CWnd {
public:
    // templateId: the dialog resource; parent: the owner, or null for the main window.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the dialog, runs WM_INITDIALOG (OnInitDialog), and serves messages until EndDialog;
    // returns the value given to EndDialog (IDOK, IDCANCEL ...), or -1 when the template is missing.
    virtual int DoModal();
    // Ends the modal run with result once the current message is done.
    void EndDialog(int result);
    // saveAndValidate TRUE: controls to members; FALSE: members to controls. Through ExchangeData.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // The title of the modal window (the template's caption until set); may be set before DoModal.
    void SetTitle(const std::u16string& title);
    // Narrows the template's controls that reach into area (client coordinates) so they end short
    // of it: a tap there then reaches the dialog itself, above its content.
    void KeepControlsOutOf(const RECT& area);
    // The dialog's command bar, or null before initialisation; owned by the dialog.
    CCommandBar* GetCommandBar();

    // Dialog initialisation: gives the dialog its command bar with an OK button and moves the
    // members into the controls. TRUE: the focus goes to the first control with WS_TABSTOP.
    virtual BOOL OnInitDialog();

protected:
    // Moves values between controls and members; the base moves nothing.
    virtual void ExchangeData(CDataExchange* exchange);
    // IDOK: UpdateData(TRUE), then EndDialog(IDOK). IDCANCEL: EndDialog(IDCANCEL), nothing exchanged.
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;

    UINT m_nIDTemplate; // the template's id
    CWnd* m_pParentWnd; // the owner; not owned

private:
    bool CreateFromTemplate();

    DialogWindow* m_pWindow = nullptr;             // the modal window around the dialog; owned by Qt
    std::vector<std::unique_ptr<CWnd>> m_controls; // the objects of the template's controls
    CCommandBar m_commandBar;
    CFont m_dialogFont;
    std::u16string m_strTitle; // the window's title when set; empty: the template's caption
    bool m_bTitleSet = false;
    int m_nResult = IDCANCEL;
    bool m_bEnded = false; // EndDialog ran in this modal run
};
