#pragma once

#include <string>
#include <vector>

#include "platform/classlib/ComboBox.h"
#include "platform/oledb/OleDbTypes.h"
#include "presentation/PpcDialog.h"

// Asks for the text to find and where to look: every column, or one of them. OK with an empty text
// or a column that is not in the list keeps the dialog open and says so under the fields; after
// DoModal returned IDOK, m_strText holds the text and m_nOrdinal the column.
class CFindDlg : public CPpcDialog {
public:
    // columns: the table's column headings in ordinal order (ordinal 1 first). parent: the owner, or
    // null.
    explicit CFindDlg(std::vector<std::u16string> columns, CWnd* parent = nullptr);
    ~CFindDlg() override;

    BOOL OnInitDialog() override;

    // The text field's text; set before DoModal to offer the last search's text.
    std::u16string m_strText;
    // The column to look in, as the rowset's ordinal (from 1), or 0 for every column; set before
    // DoModal to offer the last search's choice.
    DBORDINAL m_nOrdinal = 0;

    // The first entry of the column list.
    static constexpr char16_t kAllColumns[] = u"All columns";

protected:
    void ExchangeData(CDataExchange* exchange) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    // Takes the text and the column, or says what is wrong and stays.
    void OnOK() override;
    // The input panel is up while the text field has the focus.
    void OnSetFocusText();
    void OnKillFocusText();

private:
    // Says problem on the line under the fields and puts the focus on control id.
    void Refuse(const char16_t* problem, UINT id);

    std::vector<std::u16string> m_columns;
    CComboBox m_column;
};
