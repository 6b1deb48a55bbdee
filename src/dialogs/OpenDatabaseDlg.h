#pragma once

#include <string>

#include "presentation/PpcDialog.h"

// Asks for a database file's name, its password and whether it is encrypted. Read the three
// members after DoModal returned IDOK; they are exactly what the user left in the fields.
class COpenDatabaseDlg : public CPpcDialog {
public:
    explicit COpenDatabaseDlg(CWnd* parent = nullptr);
    // Overwrites the password before its memory goes.
    ~COpenDatabaseDlg() override;

    BOOL OnInitDialog() override;

    std::u16string m_strFileName; // the text of the file name field
    std::u16string m_strPassword; // the text of the password field
    BOOL m_bEncrypted = FALSE;    // the "Encrypted" check box

protected:
    void ExchangeData(CDataExchange* exchange) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    // Browse: the file browser over the names of database files, opened at the folder of the name
    // typed so far; its choice, folder and name, replaces the file name field's text. Cancelling
    // it leaves the field as it was.
    void OnBrowse();
    // The folder of the name in the file name field, ending with "/"; empty when the field is
    // empty or names no folder that is there.
    std::u16string TypedFolder() const;
    void OnSetFocusField();
    void OnKillFocusField();
};
