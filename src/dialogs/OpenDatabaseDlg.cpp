/*
 * Collects a database file's name, its password and an encryption flag in one dialog. ExchangeData
 * ties the three members to their controls, while OnBrowse writes only to the file name control,
 * so a browsed path reaches m_strFileName with the next exchange from the controls. Focus changes
 * in either text field raise or lower the input panel.
 */
#include "dialogs/OpenDatabaseDlg.h"

#include "dialogs/FileBrowserDlg.h"
#include "platform/classlib/DataExchange.h"
#include "platform/pocketpc/InputPanel.h"
#include "res/Resource.h"

COpenDatabaseDlg::COpenDatabaseDlg(CWnd* parent) : CPpcDialog(IDD_OPENDATABASE, parent)
{
    m_strCaption = u"Open Database";
    m_nCloseBitmapId = IDB_CLOSE;
}

COpenDatabaseDlg::~COpenDatabaseDlg()
{
    // The volatile pointer keeps the compiler from dropping these writes as dead stores, since
    // nothing reads the string again before it is destroyed.
    volatile char16_t* secret = m_strPassword.data();
    for (std::size_t i = 0; i < m_strPassword.size(); ++i)
        secret[i] = 0;
}

BOOL COpenDatabaseDlg::OnInitDialog()
{
    CPpcDialog::OnInitDialog();
    ApplyCaptionFont(IDC_FILE_NAME_LABEL);
    ApplyCaptionFont(IDC_PASSWORD_LABEL);
    return TRUE;
}

void COpenDatabaseDlg::ExchangeData(CDataExchange* exchange)
{
    CPpcDialog::ExchangeData(exchange);
    DDX_Text(exchange, IDC_FILE_NAME, m_strFileName);
    DDX_Text(exchange, IDC_PASSWORD, m_strPassword);
    DDX_Check(exchange, IDC_ENCRYPTED, m_bEncrypted);
}

BOOL COpenDatabaseDlg::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<COpenDatabaseDlg> kCommands[] = {
        {IDC_BROWSE, BN_CLICKED, &COpenDatabaseDlg::OnBrowse},
        {IDC_FILE_NAME, EN_SETFOCUS, &COpenDatabaseDlg::OnSetFocusField},
        {IDC_FILE_NAME, EN_KILLFOCUS, &COpenDatabaseDlg::OnKillFocusField},
        {IDC_PASSWORD, EN_SETFOCUS, &COpenDatabaseDlg::OnSetFocusField},
        {IDC_PASSWORD, EN_KILLFOCUS, &COpenDatabaseDlg::OnKillFocusField},
    };
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CPpcDialog::OnCommandMap(id, code, extra, handlerInfo);
}

void COpenDatabaseDlg::OnBrowse()
{
    CFileBrowserDlg browser(nullptr);
    browser.m_strFilter = u"*.sdf";
    if (browser.DoModal() != IDOK)
        return;
    // The folder already ends with "/", so plain joining gives the path: "/docs/" and "a.sdf"
    // become "/docs/a.sdf".
    const std::u16string path = browser.m_strFolder + browser.m_strFile;
    if (CWnd* field = GetDlgItem(IDC_FILE_NAME))
        field->SetWindowText(path.c_str());
}

void COpenDatabaseDlg::OnSetFocusField()
{
    SHSipPreference(this, SIP_UP);
}

void COpenDatabaseDlg::OnKillFocusField()
{
    SHSipPreference(this, SIP_DOWN);
}
