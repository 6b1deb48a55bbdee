#include "dialogs/OpenDatabaseDlg.h"

#include "dialogs/FileBrowserDlg.h"
#include "platform/classlib/DataExchange.h"
#include "platform/kernel/FilePath.h"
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
    // With the name given (the command line's encrypted file, or a name typed before), what the
    // user types next is the password.
    if (!m_strFileName.empty())
        if (CWnd* password = GetDlgItem(IDC_PASSWORD)) {
            password->SetFocus();
            return FALSE;
        }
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
    // The names SQLite files go by in the wild; "*.*" in the filter dialog shows every file.
    browser.m_strFilter = u"*.sdf;*.sqlite;*.sqlite3;*.db;*.db3";
    browser.m_strStartFolder = TypedFolder();
    if (browser.DoModal() != IDOK)
        return;
    const std::u16string path = browser.m_strFolder + browser.m_strFile;
    if (CWnd* field = GetDlgItem(IDC_FILE_NAME))
        field->SetWindowText(path.c_str());
}

std::u16string COpenDatabaseDlg::TypedFolder() const
{
    CWnd* field = GetDlgItem(IDC_FILE_NAME);
    const std::u16string typed = field ? field->GetWindowText() : std::u16string();
    if (typed.empty())
        return {};
    const std::u16string full = FullPathName(typed);
    if (IsFolder(full))
        return full == u"/" ? full : full + u"/";
    const std::u16string folder = FolderPart(full);
    return IsFolder(folder) ? folder : std::u16string();
}

void COpenDatabaseDlg::OnSetFocusField()
{
    SHSipPreference(this, SIP_UP);
}

void COpenDatabaseDlg::OnKillFocusField()
{
    SHSipPreference(this, SIP_DOWN);
}
