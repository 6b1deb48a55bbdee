/*
 * Lets the user pick a text and a column, then hands both back through public members. The combo
 * box lists "All columns" first and the headings after it in ordinal order, so an entry's index is
 * itself the ordinal and needs no lookup table. OnOK copies the fields in through ExchangeData,
 * checks them, and calls the base's OnOK only when both pass; otherwise Refuse leaves the dialog
 * open.
 */
#include "tableview/windows/FindDlg.h"

#include <utility>

#include "platform/classlib/DataExchange.h"
#include "platform/pocketpc/InputPanel.h"
#include "res/Resource.h"

CFindDlg::CFindDlg(std::vector<std::u16string> columns, CWnd* parent)
    : CPpcDialog(IDD_FIND, parent), m_columns(std::move(columns))
{
    m_strCaption = u"Find";
}

CFindDlg::~CFindDlg() = default;

BOOL CFindDlg::OnInitDialog()
{
    CPpcDialog::OnInitDialog();
    m_column.AddString(kAllColumns);
    for (const std::u16string& column : m_columns)
        m_column.AddString(column.c_str());
    // With three columns, ordinal 3 selects the last heading, while a leftover 4 falls back to
    // entry 0, every column.
    m_column.SetCurSel(m_nOrdinal <= m_columns.size() ? static_cast<int>(m_nOrdinal) : 0);
    if (CWnd* field = GetDlgItem(IDC_FIND_TEXT))
        field->SetFocus();
    return TRUE;
}

void CFindDlg::ExchangeData(CDataExchange* exchange)
{
    CPpcDialog::ExchangeData(exchange);
    DDX_Text(exchange, IDC_FIND_TEXT, m_strText);
    DDX_Control(exchange, IDC_FIND_COLUMN, m_column);
}

BOOL CFindDlg::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CFindDlg> kCommands[] = {
        {IDC_FIND_TEXT, EN_SETFOCUS, &CFindDlg::OnSetFocusText},
        {IDC_FIND_TEXT, EN_KILLFOCUS, &CFindDlg::OnKillFocusText},
    };
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CPpcDialog::OnCommandMap(id, code, extra, handlerInfo);
}

void CFindDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_strText.empty()) {
        Refuse(u"Type the text to find.", IDC_FIND_TEXT);
        return;
    }
    // The field may hold a typed name rather than a chosen entry.
    int entry = m_column.GetCurSel();
    const std::u16string typed = m_column.GetWindowText();
    // The selected entry stands while its text still matches the field, so of two columns with the
    // same heading the one picked is kept. After typing, the search runs from the top and takes
    // the first match.
    if (entry < 0 || m_column.GetLBText(entry) != typed)
        entry = m_column.FindStringExact(-1, typed.c_str());
    if (entry < 0) {
        Refuse(u"No such column; choose one from the list.", IDC_FIND_COLUMN);
        return;
    }
    m_nOrdinal = static_cast<DBORDINAL>(entry);
    CPpcDialog::OnOK();
}

void CFindDlg::Refuse(const char16_t* problem, UINT id)
{
    if (CWnd* line = GetDlgItem(IDC_FIND_MESSAGE))
        line->SetWindowText(problem);
    if (CWnd* control = GetDlgItem(id))
        control->SetFocus();
}

void CFindDlg::OnSetFocusText()
{
    SHSipPreference(this, SIP_UP);
}

void CFindDlg::OnKillFocusText()
{
    SHSipPreference(this, SIP_DOWN);
}
