#pragma once

#include <string>

#include "platform/classlib/WinDef.h"

// The request to bring one command's user interface up to date: an update handler says whether the
// command is enabled and whether it carries a check mark. The menu or the toolbar that asked then
// shows what the handler set.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}

    // Enables or disables the command.
    void Enable(BOOL enable = TRUE)
    {
        m_bEnabled = enable != FALSE;
        m_bEnableChanged = true;
    }
    // 0 clears the check mark, 1 sets it.
    void SetCheck(int check = 1)
    {
        m_nCheck = check;
        m_bCheckChanged = true;
    }

    // The menu item's text (a toolbar button keeps its picture).
    void SetText(const WCHAR* text)
    {
        m_strText = text ? text : u"";
        m_bTextChanged = true;
    }
    // Shows or hides the menu item or button.
    void Show(BOOL show = TRUE)
    {
        m_bVisible = show != FALSE;
        m_bVisibleChanged = true;
    }

    UINT m_nID;                    // the command
    bool m_bEnabled = true;        // what Enable set last
    bool m_bEnableChanged = false; // whether a handler called Enable
    int m_nCheck = 0;              // what SetCheck set last
    bool m_bCheckChanged = false;  // whether a handler called SetCheck
    std::u16string m_strText;      // what SetText set last
    bool m_bTextChanged = false;   // whether a handler called SetText
    bool m_bVisible = true;        // what Show set last
    bool m_bVisibleChanged = false; // whether a handler called Show
};
