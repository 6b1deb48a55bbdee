#pragma once

#include <string>

#include "platform/classlib/WinDef.h"

class CWnd;

// One run of a dialog's data exchange: which way values move.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate; // TRUE: from the controls into the members
    CWnd* m_pDlgWnd;         // the dialog; not owned
};

// The text of control id and a string member.
void DDX_Text(CDataExchange* exchange, int id, std::u16string& value);
// The check state of check box id and a BOOL member (TRUE when checked).
void DDX_Check(CDataExchange* exchange, int id, BOOL& value);
// Lets the program object control handle control id from then on (once).
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
