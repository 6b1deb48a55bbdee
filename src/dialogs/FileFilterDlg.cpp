#include "dialogs/FileFilterDlg.h"

#include "platform/classlib/DataExchange.h"
#include "platform/pocketpc/InputPanel.h"
#include "res/Resource.h"

CFileFilterDlg::CFileFilterDlg(CWnd* parent) : CPpcDialog(IDD_FILEFILTER, parent)
{
    // No close button is drawn, but a tap released where it would be still cancels.
    m_strCaption = u"Select File Filter";
}

CFileFilterDlg::~CFileFilterDlg() = default;

void CFileFilterDlg::ExchangeData(CDataExchange* exchange)
{
    CPpcDialog::ExchangeData(exchange);
    DDX_Text(exchange, IDC_FILTER, m_strFilter);
}

BOOL CFileFilterDlg::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CFileFilterDlg> kCommands[] = {
        {IDC_FILTER, EN_SETFOCUS, &CFileFilterDlg::OnSetFocusFilter},
        {IDC_FILTER, EN_KILLFOCUS, &CFileFilterDlg::OnKillFocusFilter},
        {IDC_FILTER_ALL, BN_CLICKED, &CFileFilterDlg::OnAllFiles},
    };
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CPpcDialog::OnCommandMap(id, code, extra, handlerInfo);
}

void CFileFilterDlg::OnSetFocusFilter()
{
    SHSipPreference(this, SIP_UP);
}

void CFileFilterDlg::OnKillFocusFilter()
{
    SHSipPreference(this, SIP_DOWN);
}

void CFileFilterDlg::OnAllFiles()
{
    if (CWnd* field = GetDlgItem(IDC_FILTER))
        field->SetWindowText(u"*.*");
    OnOK();
}
