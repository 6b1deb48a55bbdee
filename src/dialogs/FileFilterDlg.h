#pragma once

#include <string>

#include "presentation/PpcDialog.h"

// Asks for the file browser's name pattern ("*", "*.sdf" ...). The caller sets m_strFilter before
// the run and, after DoModal returned IDOK, reads it exactly as typed; nothing is validated.
class CFileFilterDlg : public CPpcDialog {
public:
    explicit CFileFilterDlg(CWnd* parent = nullptr);
    ~CFileFilterDlg() override;

    std::u16string m_strFilter; // the pattern

protected:
    void ExchangeData(CDataExchange* exchange) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    // The input panel is up while the pattern field has the focus.
    void OnSetFocusFilter();
    void OnKillFocusFilter();
    // "All Files": every file, "*.*", at one tap, as OK would take it typed.
    void OnAllFiles();
};
