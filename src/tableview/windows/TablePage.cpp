#include "tableview/windows/TablePage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <vector>

#include "platform/classlib/Accelerators.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/CmdUI.h"
#include "platform/classlib/DC.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/HeaderCtrl.h"
#include "platform/classlib/NumberText.h"
#include "platform/classlib/Rect.h"
#include "platform/classlib/WaitCursor.h"
#include "platform/classlib/WindowThread.h"
#include "db/DbConnection.h"
#include "db/DeclaredTypes.h"
#include "db/WholeValue.h"
#include "presentation/FontCommand.h"
#include "presentation/FontSettings.h"
#include "res/Resource.h"
#include "tableview/BackgroundCount.h"
#include "tableview/CopyText.h"
#include "tableview/PageReader.h"
#include "tableview/windows/CellViewerDlg.h"
#include "tableview/windows/GoToRowDlg.h"
#include "tableview/RowNumber.h"

namespace {

// Every list column is this wide, so no row is read to size one.
constexpr int kColumnWidth = 80;

// After the table's name in the caption strip when its count failed: the list then holds the rows
// counted before the failure, and the note keeps them from passing for the whole table.
constexpr char16_t kNotReadWholeNote[] = u" (not read whole)";
// After it when a row could not be read: its cells are drawn empty, and the note keeps them from
// passing for empty values.
constexpr char16_t kRowsNotReadNote[] = u" (rows not read)";

// The wait for a count made beside, in milliseconds: none unless a test set it.
std::atomic<long long> g_countWaitMs{0};

// The position stands this far from the strip's right edge and at least this far after the name.
constexpr int kPositionMargin = 6;
constexpr int kPositionGap = 12;

// How wide text is in font on dc, in pixels.
int TextWidth(CDC* dc, CFont& font, const std::u16string& text)
{
    HFONT previous = dc->SelectObject(&font);
    RECT extent{0, 0, 0, 0};
    dc->DrawText(text.c_str(), -1, &extent, DT_SINGLELINE | DT_CALCRECT);
    dc->SelectObject(previous);
    return extent.right - extent.left;
}

} // namespace

CTablePage::CTablePage(IOpenRowset** session, const std::u16string& tableName, CWnd* parent,
                       const CDbConnection* database)
    : CPpcDialog(IDD_TABLEPAGE, parent), m_session(session), m_pDatabase(database), m_strTableName(tableName)
{
    m_nMenuBarId = IDR_TABLEPAGE;
    const LOGFONTW logFont = CaptionLogFont(FW_NORMAL);
    m_positionFont.CreateFontIndirect(&logFont);
    m_pAlive = std::make_shared<CTablePage*>(this);
    m_grid.SetKeyFilter([this](WPARAM key) { return OnGridKey(key); });
}

CTablePage::~CTablePage()
{
    // What the reader and the count say from now on finds no page to tell; neither is waited for,
    // and their connections go once their threads are done with them.
    m_pAlive.reset();
    m_grid.GetReader().AttachCursor(nullptr);
    m_pReader.reset();
    m_pCount.reset();
    m_font.DeleteObject();
    m_positionFont.DeleteObject();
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
    if (!m_grid.GetSafeHwnd())
        return;
    m_grid.SetFont(&m_font, TRUE);
    if (CHeaderCtrl* header = m_grid.GetHeaderCtrl())
        header->SetFont(&m_font, TRUE);
}

BOOL CTablePage::OnInitDialog()
{
    CPpcDialog::OnInitDialog();
    AfxLoadAccelerators(this, IDR_TABLEPAGE);
    LoadTableFont();
    ApplyFont();
    {
        // Opening a table may take as long as a provider call's budget.
        CWaitCursor wait;
        OpenTable();
    }
    std::u16string searchFile;
    if (!m_pDatabase || !m_pDatabase->GetFileForSecondConnection(searchFile))
        searchFile.clear();
    m_find.SetTable(m_session, searchFile, m_strTableName);
    InsertColumns();
    return TRUE;
}

void CTablePage::InsertColumns()
{
    // Only an open that failed (or is still under way) leaves the grid without rows to read; a count
    // that failed leaves the rows before the failure to show.
    const CColumnBinder* rows = m_grid.GetReader().GetBinder();
    if (!rows || !m_grid.GetSafeHwnd() || m_grid.GetColumnCount() > 0)
        return;
    const CColumnBinder& binder = *rows;
    for (DBORDINAL ordinal = 1; ordinal < binder.GetColumnCount(); ++ordinal) {
        DBORDINAL index = 0;
        const WCHAR* heading = nullptr;
        if (binder.GetColumnIndex(ordinal, index))
            heading = binder.GetColumn(index).pwszName;
        const int column = static_cast<int>(ordinal - 1);
        m_grid.InsertColumn(column, heading ? heading : u"", LVCFMT_LEFT, kColumnWidth, column == 0 ? -1 : column);
    }
}

HRESULT CTablePage::OpenTable()
{
    std::u16string fileName;
    if (!m_pDatabase || !m_pDatabase->GetFileForSecondConnection(fileName))
        return OpenAndCountTable();
    m_bCounted = false;
    m_strFileName = fileName;
    if (!StartReader(fileName))
        return OpenHereCountBeside(fileName);
    // The open and the first rows together keep to the window's wait.
    const auto deadline = std::chrono::steady_clock::now() + CPageReader::WindowWait();
    if (m_pReader->WaitForOpen(CPageReader::WindowWait()))
        return TakeOpenedReader(deadline);
    // Opening takes longer than the window waits (a lock, a slow schema): the page shows when it is in.
    m_bOpening = true;
    return S_OK;
}

std::function<void()> CTablePage::Messenger(void (CTablePage::*handler)()) const
{
    const std::weak_ptr<CTablePage*> page = m_pAlive;
    return [page, handler] {
        AfxPostToWindowThread([page, handler] {
            if (const std::shared_ptr<CTablePage*> alive = page.lock())
                ((*alive)->*handler)();
        });
    };
}

bool CTablePage::StartReader(const std::u16string& fileName)
{
    m_pReader = std::make_unique<CPageReader>();
    const bool started = m_pReader->Start(fileName, m_strTableName, Messenger(&CTablePage::OnReaderNews));
    if (!started)
        m_pReader.reset();
    return started;
}

HRESULT CTablePage::TakeOpenedReader(std::chrono::steady_clock::time_point deadline)
{
    m_bOpening = false;
    // The reader reads the file as it is now; a table it cannot open (gone from a file replaced
    // since, or kept from it by a lock) shows as a table that did not open, rather than have the
    // window's thread wait for the same file.
    const HRESULT opened = m_pReader->GetOpenResult();
    if (opened != S_OK) {
        m_pReader.reset();
        return opened;
    }
    m_grid.GetReader().AttachPageReader(m_pReader.get());
    if (!StartCount(m_strFileName)) {
        // Without a count the list holds the first rows only, and says so.
        m_grid.SetItemCount(m_grid.GetReader().ReadFirstRows(deadline), 0);
        MarkNotReadWhole();
        return E_FAIL;
    }
    if (g_countWaitMs.load() > 0 && m_pCount->WaitFor(std::chrono::milliseconds(g_countWaitMs.load())))
        return TakeCount();
    // The first rows show now, and the scroll bar grows when the count arrives.
    m_grid.SetItemCount(m_grid.GetReader().ReadFirstRows(deadline), 0);
    return S_OK;
}

void CTablePage::OnReaderNews()
{
    if (!m_pReader)
        return;
    m_pReader->NewsServed();
    if (m_bOpening) {
        if (!m_pReader->WaitForOpen(std::chrono::milliseconds(0)))
            return;
        TakeOpenedReader();
        InsertColumns();
        InvalidateCaption();
        return;
    }
    CGridReader& reader = m_grid.GetReader();
    const bool stored = reader.TakeArrivedRows();
    if (reader.TakeFileChanged())
        OnFileChanged();
    if (reader.HasUnreadRows())
        MarkRowsNotRead();
    // Before the count, the rows read so far may show that the table ends sooner than the head
    // window the list was given.
    if (!m_bCounted && reader.GetFirstRowPastEnd() < m_grid.GetItemCount()) {
        const int focused = m_grid.GetNextItem(-1, LVNI_FOCUSED);
        m_grid.SetItemCount(reader.GetFirstRowPastEnd(), 0);
        if (focused >= 0 && focused < m_grid.GetItemCount())
            m_grid.SetItemState(focused, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        InvalidateCaption();
    }
    if (stored && m_grid.GetSafeHwnd())
        m_grid.Invalidate(FALSE);
}

HRESULT CTablePage::OpenHereCountBeside(const std::u16string& fileName)
{
    const HRESULT hr = m_grid.GetReader().OpenTableUncounted(m_session, m_strTableName.c_str(), m_cursor);
    if (hr != S_OK)
        return hr;
    if (!StartCount(fileName))
        return CountHere();
    if (m_pCount->WaitFor(std::chrono::milliseconds(g_countWaitMs.load())))
        return TakeCount();
    // A large table: its first rows show now, and the scroll bar grows when the count arrives.
    m_grid.SetItemCount(m_grid.GetReader().ReadFirstRows(), 0);
    return hr;
}

void CTablePage::SetCountWaitForTesting(std::chrono::milliseconds wait)
{
    g_countWaitMs = wait.count() > 0 ? wait.count() : 0;
}

HRESULT CTablePage::OpenAndCountTable()
{
    HRESULT opened = E_FAIL;
    const HRESULT hr = m_grid.GetReader().OpenTable(m_session, m_strTableName.c_str(), m_cursor, &opened);
    if (opened != S_OK)
        return hr;
    m_grid.SetItemCount(m_grid.GetReader().GetRowCount(), 0);
    m_bCounted = true;
    if (FAILED(hr))
        MarkNotReadWhole();
    return hr;
}

bool CTablePage::StartCount(const std::u16string& fileName)
{
    m_pCount = std::make_unique<CBackgroundCount>();
    const bool started = m_pCount->Start(fileName, m_strTableName, Messenger(&CTablePage::OnCountEnded));
    if (!started)
        m_pCount.reset();
    return started;
}

void CTablePage::OnFileChanged()
{
    // The rows are read again as they are drawn; the count is made again, and until it is in the
    // list keeps the old one, as the count of a page just opened is provisional.
    m_pCount.reset();
    m_bCounted = false;
    if (!StartCount(m_strFileName))
        MarkNotReadWhole();
    InvalidateCaption();
    if (m_grid.GetSafeHwnd())
        m_grid.Invalidate(FALSE);
}

void CTablePage::OnCountEnded()
{
    // A count abandoned for a later one may still say it ended: only the current one's end counts.
    if (m_bCounted || !m_pCount || !m_pCount->WaitFor(std::chrono::milliseconds(0)))
        return;
    TakeCount();
    if (m_nPendingRowNumber != 0) {
        const long long number = m_nPendingRowNumber;
        m_nPendingRowNumber = 0;
        GoToRowNumber(number);
    }
}

HRESULT CTablePage::TakeCount()
{
    const CBackgroundCount::Result& result = m_pCount->Wait();
    // A second connection that could not open the table (the file was replaced, or the table is
    // gone there) leaves the count to the page's own cursor.
    if (FAILED(result.connected) || result.opened != S_OK)
        return CountHere();
    // The counted cursor reads from now on, standing where a count leaves the page's own; the
    // first one, which was never counted, goes. The cache holds nothing read through it. A count
    // that failed before reaching the rows already shown leaves them in the list.
    DBCOUNTITEM rows = result.rows;
    if (FAILED(result.counted))
        rows = std::max(rows, static_cast<DBCOUNTITEM>(std::max(m_grid.GetItemCount(), 0)));
    TakeRowCount(rows);
    // The page reader reads on; without one, the counted cursor reads from now on.
    if (!m_pReader) {
        m_grid.GetReader().AttachCursor(&m_pCount->GetCursor(),
                                        SUCCEEDED(result.counted) && result.counted != DB_S_ENDOFROWSET);
        m_cursor.Close();
    }
    if (FAILED(result.counted))
        MarkNotReadWhole();
    return result.counted;
}

HRESULT CTablePage::CountHere()
{
    DBCOUNTITEM rows = 0;
    const HRESULT hr = m_cursor.CountRows(rows);
    // The count leaves the cursor on row 0 when its restart landed.
    m_grid.GetReader().AttachCursor(&m_cursor, SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET);
    TakeRowCount(rows);
    if (FAILED(hr))
        MarkNotReadWhole();
    return hr;
}

void CTablePage::TakeRowCount(DBCOUNTITEM rowCount)
{
    const int rows = rowCount > static_cast<DBCOUNTITEM>(INT_MAX) ? INT_MAX : static_cast<int>(rowCount);
    // The current row stays current: the count changes how far the list goes, not where the user is.
    // A list scrolled to the end of the rows known (the thumb dragged to the bottom) was on its way
    // to the end of the table, and goes there.
    const int focused = m_grid.GetSafeHwnd() ? m_grid.GetNextItem(-1, LVNI_FOCUSED) : -1;
    const bool toEnd = !m_bCounted && ScrolledToEnd();
    m_grid.GetReader().SetRowCount(rows);
    m_grid.SetItemCount(rows, 0);
    if (focused >= 0 && focused < rows)
        m_grid.SetItemState(focused, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    if (toEnd && rows > 0)
        m_grid.EnsureVisible(rows - 1, FALSE);
    m_bCounted = true;
    InvalidateCaption();
}

bool CTablePage::ScrolledToEnd() const
{
    const int rows = m_grid.GetItemCount();
    RECT first{}, last{}, client{};
    if (!m_grid.GetSafeHwnd() || rows <= 1 || !m_grid.GetItemRect(rows - 1, &last, 0))
        return false;
    m_grid.GetClientRect(&client);
    // A row out of view has no rectangle, or one above the client area.
    const bool firstGone = !m_grid.GetItemRect(0, &first, 0) || first.top < 0;
    return firstGone && last.top >= 0 && last.top < client.bottom;
}

void CTablePage::MarkNotReadWhole()
{
    if (m_bNotReadWhole)
        return;
    m_bNotReadWhole = true;
    AddCaptionNote(kNotReadWholeNote);
}

void CTablePage::MarkRowsNotRead()
{
    if (m_bRowsNotRead)
        return;
    m_bRowsNotRead = true;
    AddCaptionNote(kRowsNotReadNote);
}

void CTablePage::AddCaptionNote(const char16_t* note)
{
    m_strCaption += note;
    SetTitle(m_strCaption);
    InvalidateCaption();
}

void CTablePage::InvalidateCaption()
{
    if (!GetSafeHwnd())
        return;
    CRect strip;
    GetClientRect(&strip);
    strip.bottom = m_nCaptionHeight;
    InvalidateRect(&strip);
}

void CTablePage::OnViewGoToRow()
{
    CGoToRowDlg dialog(m_grid.GetItemCount(), m_bCounted, this);
    if (dialog.DoModal() == IDOK)
        GoToRowNumber(dialog.m_nNumber);
}

void CTablePage::OnUpdateViewGoToRow(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_grid.GetReader().IsAttached() && (!m_bCounted || m_grid.GetItemCount() > 0));
}

void CTablePage::ReadWholeValues(int row, std::vector<int> columns, bool needClass,
                                 std::function<void(std::vector<CWholeValue>&)> done)
{
    // A value that cannot be read leaves done uncalled rather than hand it another.
    const auto read = [row, columns, needClass](CGridReader& source, std::vector<CWholeValue>& values) {
        values.resize(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (source.ReadWholeValue(row, columns[i], needClass, values[i]) != S_OK)
                return false;
        return true;
    };
    if (!m_pReader) {
        std::vector<CWholeValue> values;
        if (read(m_grid.GetReader(), values))
            done(values);
        return;
    }
    // The reader reads the values in its turn; the page, if it is still there, gets them then.
    const std::weak_ptr<CTablePage*> page = m_pAlive;
    m_pReader->Post([page, read, done = std::move(done)](CGridReader& source) {
        auto values = std::make_shared<std::vector<CWholeValue>>();
        if (!read(source, *values))
            return;
        AfxPostToWindowThread([page, values, done] {
            if (page.lock())
                done(*values);
        });
    });
}

void CTablePage::OnViewFind()
{
    m_find.Find();
}

void CTablePage::OnViewFindNext()
{
    m_find.FindAgain(false);
}

void CTablePage::OnViewFindPrevious()
{
    m_find.FindAgain(true);
}

void CTablePage::OnFindCancel()
{
    m_find.Cancel();
}

void CTablePage::OnUpdateViewFind(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_grid.GetReader().IsAttached() && (!m_bCounted || m_grid.GetItemCount() > 0));
}

void CTablePage::OnCancel()
{
    if (m_find.IsRunning()) {
        m_find.Cancel();
        return;
    }
    CPpcDialog::OnCancel();
}

void CTablePage::LayOutFindLine()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    OnSize(0, client.Width(), client.Height());
    InvalidateRect(nullptr, FALSE);
}

void CTablePage::OnViewCell()
{
    const int row = m_grid.GetNextItem(-1, LVNI_FOCUSED);
    if (row < 0 || !m_grid.GetReader().IsAttached())
        return;
    // The headings name the columns; the definition adds the types declared for them.
    std::vector<CDeclaredColumn> declared;
    ReadDeclaredTypes(m_session, m_strTableName, declared);
    std::vector<CDeclaredColumn> columns(static_cast<std::size_t>(m_grid.GetColumnCount()));
    CHeaderCtrl* header = m_grid.GetHeaderCtrl();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columns[c].name = header ? header->GetItemText(static_cast<int>(c)) : std::u16string();
        if (c < declared.size() && declared[c].name == columns[c].name)
            columns[c].type = declared[c].type;
    }
    CCellViewerDlg viewer(m_grid.GetReader(), [this] { return m_grid.GetItemCount(); }, std::move(columns), row,
                          std::max(m_grid.GetCurrentColumn(), 0), this);
    viewer.DoModal();
    ShowRow(viewer.GetRow());
}

void CTablePage::OnGridDoubleTap(const NMITEMACTIVATE& tap)
{
    if (tap.iItem >= 0)
        OnViewCell();
}

void CTablePage::OnEditCopy()
{
    const int row = m_grid.GetNextItem(-1, LVNI_FOCUSED);
    if (row < 0)
        return;
    ReadWholeValues(row, {std::max(m_grid.GetCurrentColumn(), 0)}, true,
                    [](std::vector<CWholeValue>& values) { AfxSetClipboardText(CopyTextOf(values.front())); });
}

void CTablePage::OnEditCopyRow()
{
    const int row = m_grid.GetNextItem(-1, LVNI_FOCUSED);
    if (row < 0)
        return;
    std::vector<int> columns(static_cast<std::size_t>(m_grid.GetColumnCount()));
    for (int column = 0; column < m_grid.GetColumnCount(); ++column)
        columns[column] = column;
    ReadWholeValues(row, std::move(columns), false,
                    [](std::vector<CWholeValue>& values) { AfxSetClipboardText(CopyRowTextOf(values)); });
}

void CTablePage::OnUpdateEditCopy(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_grid.GetReader().IsAttached() && m_grid.GetNextItem(-1, LVNI_FOCUSED) >= 0);
}

bool CTablePage::OnGridKey(WPARAM key)
{
    if (m_bCounted || !m_pCount || !m_grid.GetReader().IsAttached())
        return false;
    const int rows = m_grid.GetItemCount();
    // Numbers from 1; a move held already goes on from where it will land.
    const long long from = m_nPendingRowNumber != 0 ? m_nPendingRowNumber
                                                    : static_cast<long long>(std::max(m_grid.GetNextItem(-1, LVNI_FOCUSED), 0)) + 1;
    long long target = 0;
    switch (key) {
    case VK_END: target = LLONG_MAX; break;
    case VK_NEXT: target = from + std::max(m_grid.GetCountPerPage(), 1); break;
    case VK_DOWN: target = from + 1; break;
    default: return false;
    }
    // Within the rows known, the list moves as it always does.
    if (m_nPendingRowNumber == 0 && target <= rows)
        return false;
    m_nPendingRowNumber = std::min(target, LLONG_MAX - 1);
    InvalidateCaption();
    return true;
}

void CTablePage::GoToRowNumber(long long number)
{
    const int rows = m_grid.GetItemCount();
    // The rows read before the count are the first ones; a row past them waits for the count, which
    // is on its way.
    if (!m_bCounted && m_pCount && number > rows) {
        m_nPendingRowNumber = number;
        return;
    }
    m_nPendingRowNumber = 0;
    const int row = RowOfNumber(number, rows);
    if (row >= 0)
        ShowRow(row);
}

void CTablePage::ShowRow(int row)
{
    // The list reads the rows it shows with the provider's keyed jumps, as for the thumb.
    m_grid.SetItemState(row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    m_grid.EnsureVisible(row, FALSE);
    m_grid.SetFocus();
}

std::vector<std::u16string> CTablePage::PositionTexts() const
{
    if (!m_grid.GetReader().IsAttached())
        return {};
    const int rows = m_grid.GetItemCount();
    if (m_bCounted && rows == 0)
        return {u"No rows"};
    const int current = std::max(m_grid.GetNextItem(-1, LVNI_FOCUSED), 0);
    const std::u16string row = AfxFormatCount(static_cast<long long>(current) + 1);
    const std::u16string count = m_bCounted ? AfxFormatCount(rows) : std::u16string(u"...");
    return {u"Row " + row + u" of " + count, row + u" of " + count, row + u"/" + count};
}

std::u16string CTablePage::GetPositionText() const
{
    const std::vector<std::u16string> texts = PositionTexts();
    return texts.empty() ? std::u16string() : texts.front();
}

void CTablePage::DrawExtras(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    m_find.Draw(dc, client, &m_positionFont);
    if (m_strCaption.empty())
        return;
    // The name keeps the strip's left; the position takes the longest form that fits after it.
    const int nameEnd = 8 + TextWidth(dc, m_captionFont, m_strCaption);
    const int room = client.right - kPositionMargin - nameEnd - kPositionGap;
    for (const std::u16string& text : PositionTexts()) {
        if (TextWidth(dc, m_positionFont, text) > room)
            continue;
        HFONT previous = dc->SelectObject(&m_positionFont);
        dc->SetTextColor(CaptionColor());
        RECT area{nameEnd + kPositionGap, 0, client.right - kPositionMargin, m_nCaptionHeight};
        dc->DrawText(text.c_str(), -1, &area, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        dc->SelectObject(previous);
        return;
    }
}

BOOL CTablePage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->hwndFrom == &m_grid && header->code == NM_DBLCLK) {
        OnGridDoubleTap(*reinterpret_cast<const NMITEMACTIVATE*>(header));
        *result = 0;
        return TRUE;
    }
    if (header && header->hwndFrom == &m_grid && header->code == LVN_ITEMCHANGED) {
        InvalidateCaption();
        m_find.OnRowChanged();
        *result = 0;
        return TRUE;
    }
    return CPpcDialog::OnNotify(wParam, lParam, result);
}

void CTablePage::OnSize(UINT, int cx, int cy)
{
    Default();
    if (m_grid.GetSafeHwnd())
        m_grid.MoveWindow(0, m_nCaptionHeight + 1, cx, cy - m_nCaptionHeight - m_find.GetLineHeight(), TRUE);
    m_find.LayOut(cx, cy);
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
        {ID_VIEW_GOTOROW, CN_COMMAND, &CTablePage::OnViewGoToRow, &CTablePage::OnUpdateViewGoToRow},
        {ID_VIEW_CELL, CN_COMMAND, &CTablePage::OnViewCell, &CTablePage::OnUpdateEditCopy},
        {ID_EDIT_COPY, CN_COMMAND, &CTablePage::OnEditCopy, &CTablePage::OnUpdateEditCopy},
        {ID_EDIT_COPYROW, CN_COMMAND, &CTablePage::OnEditCopyRow, &CTablePage::OnUpdateEditCopy},
        {ID_VIEW_FIND, CN_COMMAND, &CTablePage::OnViewFind, &CTablePage::OnUpdateViewFind},
        {ID_VIEW_FINDNEXT, CN_COMMAND, &CTablePage::OnViewFindNext, &CTablePage::OnUpdateViewFind},
        {ID_VIEW_FINDPREVIOUS, CN_COMMAND, &CTablePage::OnViewFindPrevious, &CTablePage::OnUpdateViewFind},
        {IDC_FIND_CANCEL, BN_CLICKED, &CTablePage::OnFindCancel},
    };
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CPpcDialog::OnCommandMap(id, code, extra, handlerInfo);
}

void RunTablePage(CDbConnection& connection, const std::u16string& tableName)
{
    CTablePage page(connection.GetSession(), tableName, nullptr, &connection);
    page.SetCaption(tableName);
    page.DoModal();
}
