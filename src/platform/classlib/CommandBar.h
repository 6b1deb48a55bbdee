#pragma once

#include "platform/classlib/Wnd.h"

// The command bar of a frame or a dialog: drop-down buttons that open the menus of a menu bar,
// toolbar buttons with pictures, and adornments (the OK button of a dialog). Buttons and menu items
// send WM_COMMAND to the bar's owner; their enabled and checked states come from the owner's
// command-update handlers, asked before a menu opens and whenever UpdateButtons runs. A toolbar
// button also takes the check state TB_CHECKBUTTON gives it, until a handler sets another.
class CCommandBar : public CWnd {
public:
    static constexpr int kHeight = 26; // pixels

    CCommandBar();
    ~CCommandBar() override;

    // Creates the bar in owner (a frame, or a dialog, whose bar sits below its client area).
    BOOL Create(CWnd* owner, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, UINT id = AFX_IDW_TOOLBAR);
    // Adds the buttons of menu bar resource id at buttonPosition (0xFFFF: at the end).
    BOOL InsertMenuBar(UINT menuBarId, UINT buttonPosition = 0xFFFF);
    // Adds the standard adornments: CMDBAR_OK an OK button at the right end, sending IDOK.
    BOOL AddAdornments(DWORD flags = 0);
    // Adds the buttons of toolbar resource id at the end.
    BOOL LoadToolBar(UINT id);

    // Asks the owner's command-update handlers for every toolbar button's state and shows it.
    void UpdateButtons();

    // The window the bar's commands go to; not owned.
    CWnd* GetOwner() const { return m_pOwner; }

private:
    CWnd* m_pOwner = nullptr;
};
