/*
 * Runs the table page from its creation to its closing. OnInitDialog sets the font, opens the
 * table through the grid's reader and only then builds the list columns, because their headings
 * come from the binder of the opened cursor. After that the page reacts to two events: a size
 * change moves the grid below the caption strip, and the font command changes m_font and applies
 * it again.
 */
#include "tableview/TablePage.h"

#include "platform/classlib/DataExchange.h"
#include "platform/classlib/HeaderCtrl.h"
#include "presentation/FontCommand.h"
#include "presentation/FontSettings.h"
#include "res/Resource.h"

namespace {

// Every list column is this wide, so no row is read to size one.
constexpr int kColumnWidth = 80;

} // namespace

CTablePage::CTablePage(IOpenRowset** session, const std::u16string& tableName, CWnd* parent)
    : CPpcDialog(IDD_TABLEPAGE, parent), m_session(session), m_strTableName(tableName)
{
    m_nMenuBarId = IDR_TABLEPAGE;
}

CTablePage::~CTablePage()
{
    m_font.DeleteObject();
    m_cursor.Close();
}

void CTablePage::ExchangeData(CDataExchange* exchange)
{
    CPpcDialog::ExchangeData(exchange);
    DDX_Control(exchange, IDC_TABLE_GRID, m_grid);
}

void CTablePage::LoadTableFont()
{
    ReadFontSettings(kTableFontSection, m_logFont);
    m_font.CreateFontIndirect(&m_logFont);
}

void CTablePage::ApplyFont()
{
    // Without a grid window there is nothing to send the font to.
    if (!m_grid.GetSafeHwnd())
        return;
    // A control keeps the font's handle, not a copy, so m_font must live as long as the windows
    // using it.
    m_grid.SetFont(&m_font, TRUE);
    if (CHeaderCtrl* header = m_grid.GetHeaderCtrl())
        header->SetFont(&m_font, TRUE);
}

BOOL CTablePage::OnInitDialog()
{
    CPpcDialog::OnInitDialog();
    LoadTableFont();
    ApplyFont();
    if (FAILED(OpenTable()))
        return TRUE;
    const CColumnBinder& binder = m_cursor.GetBinder();
    // Ordinal 0 is OLE DB's bookmark column and gets no list column, so ordinal 1 becomes list
    // column 0, ordinal 2 column 1 and so on.
    for (DBORDINAL ordinal = 1; ordinal < binder.GetColumnCount(); ++ordinal) {
        DBORDINAL index = 0;
        const WCHAR* heading = nullptr;
        if (binder.GetColumnIndex(ordinal, index))
            heading = binder.GetColumn(index).pwszName;
        const int column = static_cast<int>(ordinal - 1);
        m_grid.InsertColumn(column, heading ? heading : u"", LVCFMT_LEFT, kColumnWidth, column == 0 ? -1 : column);
    }
    return TRUE;
}

HRESULT CTablePage::OpenTable()
{
    // Starts as a failure, so the item count is set only if the reader reports S_OK for the open
    // itself, apart from the count's result in hr.
    HRESULT opened = E_FAIL;
    const HRESULT hr = m_grid.GetReader().OpenTable(m_session, m_strTableName.c_str(), m_cursor, &opened);
    if (opened != S_OK)
        return hr;
    m_grid.SetItemCount(m_grid.GetReader().GetRowCount(), 0);
    return hr;
}

void CTablePage::OnSize(UINT, int cx, int cy)
{
    Default();
    // WM_SIZE can arrive before the grid is attached to its control.
    if (m_grid.GetSafeHwnd())
        m_grid.MoveWindow(0, m_nCaptionHeight + 1, cx, cy - m_nCaptionHeight, TRUE);
}

void CTablePage::OnViewFont()
{
    ChangeFont(kTableFontSection, m_logFont, m_font, [this] { ApplyFont(); });
}

BOOL CTablePage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_SIZE) {
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        *result = 0;
        return TRUE;
    }
    return CPpcDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CTablePage::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CTablePage> kCommands[] = {
        {ID_VIEW_FONT, CN_COMMAND, &CTablePage::OnViewFont},
    };
    // The page's own commands are tried first; the base class sees only those not handled here.
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CPpcDialog::OnCommandMap(id, code, extra, handlerInfo);
}

void RunTablePage(IOpenRowset** session, const std::u16string& tableName)
{
    CTablePage page(session, tableName, nullptr);
    page.SetCaption(tableName);
    page.DoModal();
}
