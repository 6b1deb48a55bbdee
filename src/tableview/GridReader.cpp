#include "tableview/GridReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "db/TableCursor.h"
#include "tableview/CellText.h"
#include "tableview/PageReader.h"
#include "format/DateFormatter.h"

namespace {

// A move landed on its row when the row's data was fetched, even if some of its values could not be
// converted (DB_S_ERRORSOCCURRED: those cells show their stored values); the end of the rowset or a
// failure leaves the buffer holding another row.
bool Landed(HRESULT hr)
{
    return SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET;
}

// A row copy holding values that their columns' types could not hold carries, after the row buffer,
// the stored text of each: a record of the column's index and the text's characters (32 bits each),
// then the characters, the record padded to a multiple of 4 bytes. A value without a record could
// not be read as stored either.
struct StoredTextRecord {
    std::uint32_t index;
    std::uint32_t characters;
};

constexpr std::size_t RecordSize(std::size_t characters)
{
    return (sizeof(StoredTextRecord) + characters * sizeof(WCHAR) + 3) / 4 * 4;
}

// Whether the value of column index in row needs its stored text. Asked of every value of every
// row read, so the commonest status is tested here.
bool NeedsStoredText(const CColumnBinder& binder, const BYTE* row, DBORDINAL index)
{
    const DBSTATUS status = binder.GetStatus(row, index);
    return status != DBSTATUS_S_OK && NeedsStoredValue(binder.GetColumn(index).wType, status);
}

} // namespace

CGridReader::CGridReader()
{
    // The first formatter of the process loads the locale names; doing it here keeps that load,
    // and what it allocates, out of the first timestamp cell written.
    CDateFormatter loadLocaleNames;
}

CGridReader::~CGridReader() = default;

HRESULT CGridReader::OpenTable(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor,
                               HRESULT* openResult)
{
    // The cursor is reopened below, so nothing cached from it or read through it stays.
    AttachCursor(nullptr);
    m_cache.Clear();

    DBCOUNTITEM count = 0;
    HRESULT opened = E_FAIL;
    const HRESULT hr = OpenTableForPage(session, tableName, cursor, count, &opened);
    if (openResult)
        *openResult = opened;
    if (opened != S_OK)
        return hr;
    SetRowCount(count > static_cast<DBCOUNTITEM>(INT_MAX) ? INT_MAX : static_cast<int>(count));
    AttachCursor(&cursor, Landed(hr));
    return hr;
}

HRESULT CGridReader::OpenTableUncounted(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor)
{
    AttachCursor(nullptr);
    m_cache.Clear();
    const HRESULT hr = OpenTableRowsetForPage(session, tableName, cursor);
    if (hr == S_OK)
        AttachCursor(&cursor, false);
    return hr;
}

int CGridReader::ReadFirstRows(std::chrono::steady_clock::time_point deadline)
{
    SetRowCount(CRowCache::kWindowRows);
    m_deadline = deadline;
    OnCacheHint(NMLVCACHEHINT{{}, 0, CRowCache::kWindowRows - 1});
    m_deadline = std::chrono::steady_clock::time_point::max();
    int rows = 0;
    while (rows < CRowCache::kWindowRows && m_cache.Lookup(rows) != nullptr)
        ++rows;
    // Rows the page reader has not read yet may well be there: the head window shows them as being
    // read until they are in.
    if (rows < CRowCache::kWindowRows && IsReading(rows))
        return CRowCache::kWindowRows;
    return rows;
}

void CGridReader::AttachCursor(CTableCursor* cursor, bool standsOnFirstRow)
{
    m_cursor = cursor;
    m_pPageReader = nullptr;
    m_binder = cursor ? &cursor->GetBinder() : nullptr;
    m_currentRow = standsOnFirstRow ? 0 : kUnknownRow;
}

void CGridReader::AttachPageReader(CPageReader* reader)
{
    m_cursor = nullptr;
    m_pPageReader = reader;
    m_binder = reader ? reader->GetBinder() : nullptr;
    m_currentRow = kUnknownRow;
    m_fileVersion = 0;
    ++m_generation;
}

bool CGridReader::TakeArrivedRows()
{
    if (m_pPageReader == nullptr)
        return false;
    bool stored = false;
    // Rows read ahead that no window held when they came may be held now.
    std::vector<CPageReader::ReadRow> rows;
    rows.swap(m_aheadRows);
    for (CPageReader::ReadRow& read : m_pPageReader->TakeRows())
        rows.push_back(std::move(read));
    for (CPageReader::ReadRow& read : rows) {
        if (read.generation != m_generation)
            continue;
        if (Landed(read.result) && read.version != 0 && read.version != m_fileVersion) {
            if (read.version < m_fileVersion)
                continue;
            if (m_fileVersion != 0) {
                m_cache.SetRowCount(m_cache.GetRowCount());
                m_aheadRows.clear();
                m_firstRowPastEnd = INT_MAX;
                m_bFileChanged = true;
                stored = true;
            }
            m_fileVersion = read.version;
        }
        if (Landed(read.result)) {
            const bool held = m_cache.StoreCopy(read.row, read.copy.data(), read.copy.size()) != FALSE;
            stored |= held && m_hintFrom <= read.row && read.row <= m_hintTo;
            // A row after the screen comes before the window that will hold it: it waits for it.
            if (!held && read.row > m_hintTo && m_aheadRows.size() < static_cast<std::size_t>(CRowCache::kWindowRows))
                m_aheadRows.push_back(std::move(read));
        } else if (read.result == DB_S_ENDOFROWSET || read.result == DB_E_DELETEDROW)
            m_firstRowPastEnd = std::min(m_firstRowPastEnd, read.row);
        else
            m_bUnreadRows = true;
    }
    m_pPageReader->GiveBack(rows);
    return stored;
}

bool CGridReader::IsReading(int row) const
{
    return m_pPageReader != nullptr && m_pPageReader->IsReading(row);
}

HRESULT CGridReader::ReadRowCopy(int row, std::vector<BYTE>& copy)
{
    copy.clear();
    if (!SeekRow(row))
        return FAILED(m_lastMove) || m_lastMove != S_OK ? m_lastMove : E_FAIL;
    const BYTE* data = nullptr;
    std::size_t size = 0;
    try {
        LearnStoredColumns();
        if (!MakeRowCopy(data, size))
            return E_OUTOFMEMORY;
        copy.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return m_lastMove;
}

bool CGridReader::SeekRow(int row)
{
    m_lastMove = E_UNEXPECTED;
    if (m_cursor == nullptr || row < 0)
        return false;
    m_lastMove = S_OK;
    if (row == m_currentRow)
        return true;
    HRESULT hr;
    if (m_currentRow != kUnknownRow && row > m_currentRow) {
        hr = m_cursor->MoveNext(static_cast<DBROWOFFSET>(row - m_currentRow - 1));
    } else {
        // Back, or from an unknown place: restart, and skip only when the restart landed on row 0.
        hr = m_cursor->MoveFirst();
        if (Landed(hr) && row > 0)
            hr = m_cursor->MoveNext(static_cast<DBROWOFFSET>(row) - 1);
    }
    // After a failed move the buffer still holds the last row fetched, which is some other row.
    m_lastMove = hr;
    m_currentRow = Landed(hr) ? row : kUnknownRow;
    return Landed(hr);
}

HRESULT CGridReader::ReachValue(int row, int column, DBORDINAL& index)
{
    if (!SeekRow(row))
        return E_FAIL;
    if (column < 0 || !m_cursor->GetBinder().GetColumnIndex(static_cast<DBORDINAL>(column) + 1, index))
        return E_INVALIDARG;
    return S_OK;
}

HRESULT CGridReader::ReadWholeValue(int row, int column, bool needClass, CWholeValue& value)
{
    DBORDINAL index = 0;
    const HRESULT hr = ReachValue(row, column, index);
    return FAILED(hr) ? hr : m_cursor->GetWholeValue(index, needClass, value);
}

HRESULT CGridReader::ReadValueShape(int row, int column, CValueShape& shape)
{
    DBORDINAL index = 0;
    const HRESULT hr = ReachValue(row, column, index);
    return FAILED(hr) ? hr : m_cursor->GetValueShape(index, shape);
}

HRESULT CGridReader::ReadValuePiece(int row, int column, const CValueShape& shape, std::uint64_t offset,
                                    std::size_t length, std::string& piece)
{
    piece.clear();
    DBORDINAL index = 0;
    const HRESULT hr = ReachValue(row, column, index);
    return FAILED(hr) ? hr : m_cursor->GetValuePiece(index, shape, offset, length, piece);
}

LRESULT CGridReader::OnCacheHint(const NMLVCACHEHINT& hint)
{
    m_firstMissedRow = kUnknownRow;
    m_firstMissedResult = S_OK;
    if (m_pPageReader == nullptr && (m_cursor == nullptr || !m_cursor->IsOpen()))
        return 0;
    int from = std::max(hint.iFrom, 0);
    int to = std::min(hint.iTo, GetRowCount() - 1);
    m_hintFrom = from;
    m_hintTo = to;
    if (from > to || !m_cache.PrepareRange(from, to))
        return 0;
    if (m_pPageReader) {
        ReadThroughPageReader(from, to);
        return 0;
    }
    // The layout stays while the cursor does; a hint is the place to see that it still does.
    try {
        LearnStoredColumns();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int row = from; row <= to; ++row) {
        if (SeekRow(row)) {
            StoreRow(row);
        } else if (m_firstMissedRow == kUnknownRow) {
            m_firstMissedRow = row;
            m_firstMissedResult = m_lastMove;
        }
        if (m_rowObserver)
            m_rowObserver();
        // Past the last row every later one is past it too: seeking them would restart the rowset
        // and jump for each.
        if (m_lastMove == DB_S_ENDOFROWSET)
            break;
    }
    return 0;
}

void CGridReader::ReadThroughPageReader(int from, int to)
{
    // What came in since the last hint may be what this one needs.
    TakeArrivedRows();
    while (from <= to && m_cache.Lookup(from) != nullptr)
        ++from;
    while (to >= from && m_cache.Lookup(to) != nullptr)
        --to;
    if (from > to)
        return;
    m_pPageReader->Request(from, to, m_generation);
    m_pPageReader->WaitForRows(from, to, std::min(m_deadline, std::chrono::steady_clock::now() + CPageReader::WindowWait()));
    TakeArrivedRows();
}

void CGridReader::LearnStoredColumns()
{
    const CColumnBinder& binder = m_cursor->GetBinder();
    if (binder.GetRowBufferData() == m_pStoredLayout && binder.GetColumnCount() == m_cStoredLayoutColumns &&
        binder.GetRowBufferSize() == m_cbStoredLayout)
        return;
    m_storedColumns.clear();
    m_storedStatusOffsets.clear();
    // The bookmark is the reader's own number of the row.
    for (DBORDINAL index = 0; index < binder.GetColumnCount(); ++index) {
        if (binder.GetColumn(index).iOrdinal != 0 && ShowsStoredValues(binder.GetColumn(index).wType)) {
            m_storedColumns.push_back(index);
            m_storedStatusOffsets.push_back(binder.GetStatusOffset(index));
        }
    }
    m_pStoredLayout = binder.GetRowBufferData();
    m_cStoredLayoutColumns = binder.GetColumnCount();
    m_cbStoredLayout = binder.GetRowBufferSize();
}

void CGridReader::StoreRow(int row)
{
    const BYTE* copy = nullptr;
    std::size_t size = 0;
    // A refused or failed copy leaves the row uncached.
    if (MakeRowCopy(copy, size))
        m_cache.StoreCopy(row, copy, size);
}

bool CGridReader::MakeRowCopy(const BYTE*& copy, std::size_t& size)
{
    const CColumnBinder& binder = m_cursor->GetBinder();
    const BYTE* buffer = binder.GetRowBufferData();
    // Most rows hold only values that fit: the buffer itself is the copy. Only the statuses a value
    // its type could not hold is given ask for a closer look; a null, the commonest other status,
    // does not.
    bool mayNeedStoredText = false;
    for (DBBYTEOFFSET offset : m_storedStatusOffsets) {
        DBSTATUS status;
        std::memcpy(&status, buffer + offset, sizeof status);
        mayNeedStoredText |= (status == DBSTATUS_E_CANTCONVERTVALUE) | (status == DBSTATUS_E_DATAOVERFLOW) |
            (status == DBSTATUS_S_TRUNCATED);
    }
    bool needsStoredText = false;
    for (std::size_t i = 0; mayNeedStoredText && i < m_storedColumns.size() && !needsStoredText; ++i)
        needsStoredText = NeedsStoredText(binder, buffer, m_storedColumns[i]);
    if (!needsStoredText) {
        copy = buffer;
        size = static_cast<std::size_t>(binder.GetRowBufferSize());
        return true;
    }
    if (!CopyRowWithStoredTexts())
        return false;
    copy = m_storedCopy.data();
    size = m_storedCopy.size();
    return true;
}

bool CGridReader::CopyRowWithStoredTexts()
{
    const CColumnBinder& binder = m_cursor->GetBinder();
    const BYTE* buffer = binder.GetRowBufferData();
    try {
        m_storedCopy.assign(buffer, buffer + binder.GetRowBufferSize());
        // Each value that needs it gets its stored text; one that could not be read gets none.
        for (DBORDINAL index : m_storedColumns) {
            if (!NeedsStoredText(binder, buffer, index))
                continue;
            VARIANT value;
            DBSTATUS status = DBSTATUS_S_OK;
            WCHAR text[kCellTextCapacity];
            int characters = -1;
            if (SUCCEEDED(m_cursor->GetStoredValue(index, value, status)))
                characters = WriteStoredValueText(value, status, text, kCellTextCapacity);
            VariantClear(&value);
            if (characters < 0)
                continue;
            const std::size_t at = m_storedCopy.size();
            m_storedCopy.resize(at + RecordSize(static_cast<std::size_t>(characters)), 0);
            const StoredTextRecord record = {static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(characters)};
            std::memcpy(&m_storedCopy[at], &record, sizeof record);
            std::memcpy(&m_storedCopy[at + sizeof record], text, static_cast<std::size_t>(characters) * sizeof(WCHAR));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const WCHAR* CGridReader::FindStoredText(int row, const BYTE* copy, DBORDINAL index, ULONG& characters)
{
    const std::size_t end = m_cache.GetCopySize(row);
    std::size_t at = m_binder->GetRowBufferSize();
    while (at + sizeof(StoredTextRecord) <= end) {
        StoredTextRecord record;
        std::memcpy(&record, copy + at, sizeof record);
        const std::size_t size = RecordSize(record.characters);
        if (size > end - at)
            break;
        if (record.index == index) {
            characters = record.characters;
            return reinterpret_cast<const WCHAR*>(copy + at + sizeof record);
        }
        at += size;
    }
    return nullptr;
}

LRESULT CGridReader::OnGetDispInfo(NMLVDISPINFOW& info)
{
    LVITEMW& item = info.item;
    if ((item.mask & LVIF_TEXT) == 0 || m_binder == nullptr || item.iSubItem < 0)
        return 0;
    const BYTE* row = m_cache.Lookup(item.iItem);
    if (row == nullptr) {
        if (IsReading(item.iItem))
            WriteCellText({DBTYPE_WSTR, reinterpret_cast<const BYTE*>(kReadingText), sizeof kReadingText - sizeof(WCHAR),
                           sizeof kReadingText - sizeof(WCHAR), DBSTATUS_S_OK},
                          item.pszText, item.cchTextMax);
        return 0;
    }
    const CColumnBinder& binder = *m_binder;
    DBORDINAL index = 0;
    if (!binder.GetColumnIndex(static_cast<DBORDINAL>(item.iSubItem) + 1, index))
        return 0;
    const DBCOLUMNINFO& column = binder.GetColumn(index);
    const CellValue value = {column.wType, binder.GetValue(row, index), column.ulColumnSize,
                             binder.GetLength(row, index), binder.GetStatus(row, index)};
    if (value.dwStatus != DBSTATUS_S_OK && NeedsStoredValue(value.wType, value.dwStatus))
        WriteStoredCell(item, row, index, value);
    else
        WriteCellText(value, item.pszText, item.cchTextMax);
    return 0;
}

void CGridReader::WriteStoredCell(LVITEMW& item, const BYTE* row, DBORDINAL index, const CellValue& value)
{
    // The stored text shows as a string shows; without one the value could not be read at all.
    ULONG characters = 0;
    const WCHAR* stored = FindStoredText(item.iItem, row, index, characters);
    if (stored == nullptr) {
        WriteCellText(value, item.pszText, item.cchTextMax);
        return;
    }
    const ULONG bytes = characters * static_cast<ULONG>(sizeof(WCHAR));
    WriteCellText({DBTYPE_WSTR, reinterpret_cast<const BYTE*>(stored), bytes, bytes, DBSTATUS_S_OK}, item.pszText,
                  item.cchTextMax);
}
