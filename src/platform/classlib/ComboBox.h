#pragma once

#include <string>

#include "platform/classlib/Wnd.h"

// A drop-down combo box with an edit field ("ComboBox", CBS_DROPDOWN; CBS_SORT keeps the entries
// sorted as they are added). It tells its parent CBN_SELCHANGE when the user picks an entry and
// CBN_EDITCHANGE when the user types into the field.
class CComboBox : public CWnd {
public:
    CComboBox();
    ~CComboBox() override;

    // Adds an entry (in sorted place with CBS_SORT, else at the end); its position or CB_ERR.
    int AddString(const WCHAR* text);
    int GetCount() const;
    // The selected entry, or CB_ERR.
    int GetCurSel() const;
    // Selects entry (CB_ERR clears the selection); the field shows its text. Returns entry, or
    // CB_ERR for a position that is not there.
    int SetCurSel(int entry);
    // The first entry after start (-1: from the first) that equals text, ignoring case; or CB_ERR.
    int FindStringExact(int start, const WCHAR* text) const;
    // Selects the first entry after start (-1: from the first) that begins with prefix, ignoring
    // case; its position, or CB_ERR with the selection left as it was.
    int SelectString(int start, const WCHAR* prefix);
    // The text of entry; empty when it is not there.
    std::u16string GetLBText(int entry) const;
};
