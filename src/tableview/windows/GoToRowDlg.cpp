/*
 * Reads a row number from a text field and leaves it in m_nNumber for the caller. OnInitDialog and
 * a refused OK write to the same message line through RangeText, so the user sees which rows exist
 * in both cases. Row count and counted flag are copied at construction, so a count that finishes
 * while the dialog is open does not change the text.
 */
#include "tableview/windows/GoToRowDlg.h"

#include "platform/classlib/DataExchange.h"
#include "platform/classlib/NumberText.h"
#include "platform/pocketpc/InputPanel.h"
#include "res/Resource.h"
#include "tableview/RowNumber.h"

CGoToRowDlg::CGoToRowDlg(int rowCount, bool counted, CWnd* parent)
    : CPpcDialog(IDD_GOTOROW, parent), m_nRowCount(rowCount), m_bCounted(counted)
{
    m_strCaption = u"Go to Row";
}

CGoToRowDlg::~CGoToRowDlg() = default;

BOOL CGoToRowDlg::OnInitDialog()
{
    CPpcDialog::OnInitDialog();
    if (CWnd* line = GetDlgItem(IDC_ROW_MESSAGE))
        line->SetWindowText(RangeText(u"").c_str());
    return TRUE;
}

std::u16string CGoToRowDlg::RangeText(const std::u16string& problem) const
{
    // The problem text brings its own trailing space. With 250 rows counted, a refusal reads "Not
    // a row number. Rows 1 to 250."; with an empty problem only the second sentence shows.
    std::u16string text = problem;
    if (!m_bCounted)
        text += u"Rows from 1; the rest are still being counted.";
    else if (m_nRowCount == 1)
        text += u"The table has 1 row.";
    else
        text += u"Rows 1 to " + AfxFormatCount(m_nRowCount) + u".";
    return text;
}

void CGoToRowDlg::ExchangeData(CDataExchange* exchange)
{
    CPpcDialog::ExchangeData(exchange);
    DDX_Text(exchange, IDC_ROW_NUMBER, m_strNumber);
}

BOOL CGoToRowDlg::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CGoToRowDlg> kCommands[] = {
        {IDC_ROW_NUMBER, EN_SETFOCUS, &CGoToRowDlg::OnSetFocusNumber},
        {IDC_ROW_NUMBER, EN_KILLFOCUS, &CGoToRowDlg::OnKillFocusNumber},
    };
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CPpcDialog::OnCommandMap(id, code, extra, handlerInfo);
}

void CGoToRowDlg::OnOK()
{
    UpdateData(TRUE);
    // Only the text's form is checked here, not m_nRowCount: the table may still be being counted,
    // and the page decides what a number past the known rows means.
    if (!ParseRowNumber(m_strNumber, m_nNumber)) {
        if (CWnd* line = GetDlgItem(IDC_ROW_MESSAGE))
            line->SetWindowText(RangeText(u"Not a row number. ").c_str());
        if (CWnd* field = GetDlgItem(IDC_ROW_NUMBER))
            field->SetFocus();
        return;
    }
    CPpcDialog::OnOK();
}

void CGoToRowDlg::OnSetFocusNumber()
{
    SHSipPreference(this, SIP_UP);
}

void CGoToRowDlg::OnKillFocusNumber()
{
    SHSipPreference(this, SIP_DOWN);
}
