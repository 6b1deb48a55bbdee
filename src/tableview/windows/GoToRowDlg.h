#pragma once

#include <string>

#include "presentation/PpcDialog.h"

// Asks for the number of the row to go to, from 1. OK with a text that is no row number keeps the
// dialog open and says so under the field; after DoModal returned IDOK, m_nNumber holds the number
// typed (past the end of the table when the user typed more than it has).
class CGoToRowDlg : public CPpcDialog {
public:
    // rowCount: the rows of the table, told to the user; counted: false while they are still being
    // counted (rowCount is then the rows known so far). parent: the owner, or null.
    CGoToRowDlg(int rowCount, bool counted, CWnd* parent = nullptr);
    ~CGoToRowDlg() override;

    BOOL OnInitDialog() override;

    std::u16string m_strNumber; // the field's text
    long long m_nNumber = 0;    // the number read from it, once OK took it

protected:
    void ExchangeData(CDataExchange* exchange) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    // Takes the number, or says why it cannot and stays.
    void OnOK() override;
    // The input panel is up while the number field has the focus.
    void OnSetFocusNumber();
    void OnKillFocusNumber();

private:
    // What the line under the field says: the rows there are, after problem when there is one.
    std::u16string RangeText(const std::u16string& problem) const;

    int m_nRowCount;
    bool m_bCounted;
};
