#pragma once

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/ListViewNotify.h"
#include "platform/oledb/OleDb.h"
#include "tableview/PageReader.h"
#include "tableview/RowCache.h"

class CColumnBinder;
class CTableCursor;
struct CellValue;
struct CValueShape;
struct CWholeValue;

// The reading half of the data grid: the row cache, the table cursor it fills the cache from, and
// the two list notifications that drive them. A cache hint positions the cursor and copies the
// hinted rows into the cache; a text request writes one cell from the cached copy and never goes
// to the provider. The grid window holds one and hands it the list's notifications; the dump tool
// and the benchmarks run it without a window.
//
// Instead of a cursor, the reader may read through a page reader (AttachPageReader), whose thread
// reads the rows: a hint then waits for them only up to the page reader's window wait, and a row
// not read by then is written as kReadingText until it arrives (TakeArrivedRows).
class CGridReader {
public:
    // The position of a cursor whose row is not known: the next seek restarts the rowset.
    static constexpr int kUnknownRow = -1;
    // What each cell of a row shows while the page reader reads it.
    static constexpr WCHAR kReadingText[] = u"...";

    CGridReader();
    // Releases every cached row; the cursor is not the reader's.
    ~CGridReader();
    CGridReader(const CGridReader&) = delete;
    CGridReader& operator=(const CGridReader&) = delete;

    // Opens the table for the grid: the table page's rowset properties, no index, then the count.
    // When the open returned exactly S_OK, the cache gets the row count (after a failed count, the
    // rows counted before the failure) and the reader reads from cursor (not owned; it must outlive
    // its use here) whatever the count returned; otherwise the reader is left without a cursor and
    // rows. session: the address of the connection's session member. openResult, when given,
    // receives the open's own result, so the caller can tell a failed open (no columns to show) from
    // a failed count. Returns the count's result, or the open's when no count was made.
    HRESULT OpenTable(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor,
                      HRESULT* openResult = nullptr);

    // Opens the table's rowset as OpenTable does, but does not count it: the reader then reads from
    // cursor with no rows known yet (ReadFirstRows, SetRowCount). Returns the open's result; on
    // anything but S_OK the reader is left without a cursor.
    HRESULT OpenTableUncounted(IOpenRowset** session, const OLECHAR* tableName, CTableCursor& cursor);
    // For a table whose count is not in yet: makes the cache ready for the head window's rows, reads
    // as many of them as the table has into it, and returns how many rows from the first were read.
    // Through the page reader it waits for them until deadline at most (or its window wait), and
    // counts the rows still being read as there.
    int ReadFirstRows(std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

    // Reads from cursor from now on (not owned; null detaches). standsOnFirstRow: the cursor holds
    // row 0 in its buffer, as a successful count leaves it; otherwise the first seek restarts.
    void AttachCursor(CTableCursor* cursor, bool standsOnFirstRow = true);
    // Reads through reader from now on (not owned; null detaches), whose binder gives the rows'
    // layout; no cursor is used. Rows read before for another file version (ForgetRows) are dropped.
    void AttachPageReader(CPageReader* reader);
    // Releases every cached row and makes the cache ready for rowCount rows (negative counts as 0).
    void SetRowCount(int rowCount) { m_cache.SetRowCount(rowCount < 0 ? 0 : rowCount); }
    // Stores the rows the page reader has read since the last call into the cache (those no window
    // holds are dropped). A row read from a later version of the file's data than the rows cached
    // drops them all first (keeping the row count), so that no row read before the file changed shows
    // beside one read after; one from an earlier version is dropped. True when a row of the last
    // hint was stored, or the cache was dropped: what the list shows then changed.
    bool TakeArrivedRows();
    // Whether the rows read show that the file changed since the last call: the cache then holds
    // only rows of the file as it is now, but the row count is the one from before.
    bool TakeFileChanged() { return std::exchange(m_bFileChanged, false); }
    // The first row the page reader found past the last row (INT_MAX when none), and whether a row
    // could not be read for another reason (a damaged table, a call over its budget).
    int GetFirstRowPastEnd() const { return m_firstRowPastEnd; }
    bool HasUnreadRows() const { return m_bUnreadRows; }
    // Whether row is asked of the page reader and not in yet.
    bool IsReading(int row) const;
    // The page reader rows are read through; not owned; null when none is attached.
    CPageReader* GetPageReader() const { return m_pPageReader; }
    // Whether rows can be read: a cursor or a page reader is attached.
    bool IsAttached() const { return m_binder != nullptr; }
    // The layout of the rows read; null when nothing is attached.
    const CColumnBinder* GetBinder() const { return m_binder; }

    // For the page reader's own thread: moves the cursor to row (SeekRow) and copies the row, with the
    // stored texts it needs, into copy. The move's result: the copy holds the row when it landed.
    HRESULT ReadRowCopy(int row, std::vector<BYTE>& copy);

    // Moves the cursor to row and reads it into the row buffer: nothing when it already stands there,
    // one skip forward to a later row, a restart and a skip to an earlier one. True when the buffer
    // now holds row. On a failed move the buffer still holds another row, so false, and the next seek
    // restarts from the first row.
    bool SeekRow(int row);

    // The whole stored value of list column (the rowset column of ordinal column + 1) of row: the
    // cursor is moved there (SeekRow) and the value read (CTableCursor::GetWholeValue). E_FAIL when
    // the row cannot be reached, E_INVALIDARG for a column that is not there, else the read's result.
    HRESULT ReadWholeValue(int row, int column, bool needClass, CWholeValue& value);

    // The stored value of list column column of row read in pieces, for a viewer of values of any
    // size: its shape (class, size in bytes, version), then any piece of its bytes, each read alone
    // (db/ValuePieces.h). The cursor is moved to row first, as for ReadWholeValue, with the same
    // results when that fails; DB_E_ROWSCHANGED from ReadValuePiece means the file changed since the
    // shape was read: read the shape again.
    HRESULT ReadValueShape(int row, int column, CValueShape& shape);
    HRESULT ReadValuePiece(int row, int column, const CValueShape& shape, std::uint64_t offset, std::size_t length,
                           std::string& piece);

    // LVN_ODCACHEHINT: copies the rows iFrom to iTo (cut to the table) that the cache does not hold
    // yet into it, in increasing order, up to the end of the rowset. A row that cannot be reached or
    // copied stays uncached and is drawn empty. A row holding values that their columns' types could
    // not hold (NeedsStoredValue) has the stored text of each of them read and kept with its copy.
    // Returns 0.
    LRESULT OnCacheHint(const NMLVCACHEHINT& hint);
    // LVN_GETDISPINFOW: writes the text of list column iSubItem (the rowset column of ordinal
    // iSubItem + 1) of row iItem into pszText, within cchTextMax, when LVIF_TEXT is asked for and the
    // cache holds the row; otherwise writes nothing. Reads the cache only: no provider call, no heap
    // allocation. Returns 0.
    LRESULT OnGetDispInfo(NMLVDISPINFOW& info);

    // The first row of the last cache hint that the cursor could not reach, and the result of that
    // move (DB_S_ENDOFROWSET or DB_E_DELETEDROW past the last row, DB_E_ROWSCHANGED where the rows read
    // on in order cannot follow on); kUnknownRow and S_OK when it reached every row hinted.
    int GetFirstMissedRow() const { return m_firstMissedRow; }
    HRESULT GetFirstMissedResult() const { return m_firstMissedResult; }

    // The result of the last move SeekRow made (S_OK when it needed none), so that a caller reading
    // row by row can tell the end of the rows from a row that could not be read.
    HRESULT GetLastMoveResult() const { return m_lastMove; }
    // Called after each row a cache hint has reached or given up on, for a caller on another thread
    // that watches how long each row takes; empty: nothing is called.
    void SetRowObserver(std::function<void()> observer) { m_rowObserver = std::move(observer); }

    // Rows the cache was made ready for.
    int GetRowCount() const { return m_cache.GetRowCount(); }
    // The row the cursor stands on, or kUnknownRow.
    int GetCurrentRow() const { return m_currentRow; }
    // The cursor read from; not owned; null when none is attached.
    CTableCursor* GetCursor() const { return m_cursor; }
    // The row copies; owned by the reader.
    CRowCache& GetCache() { return m_cache; }

private:
    // Moves the cursor to row and finds the column index of list column column: S_OK, E_FAIL when the
    // row cannot be reached, E_INVALIDARG for a column that is not there.
    HRESULT ReachValue(int row, int column, DBORDINAL& index);
    // Copies the row buffer, which holds row, into the cache, with the stored texts it needs.
    void StoreRow(int row);
    // The copy to keep of the row in the row buffer: the buffer itself, or m_storedCopy with the
    // stored texts it needs. False when memory ran out.
    bool MakeRowCopy(const BYTE*& copy, std::size_t& size);
    // MakeRowCopy for a row holding values that need their stored texts: reads them and keeps them
    // after the copy in m_storedCopy. Rare, and with a large frame, so out of line.
    [[gnu::noinline]] bool CopyRowWithStoredTexts();
    // OnCacheHint's reading through the page reader, for rows from to to that the cache lacks; it
    // waits for them until m_deadline, or the page reader's window wait from now.
    void ReadThroughPageReader(int from, int to);
    // Works out m_storedColumns for the binder's layout when it is not the one they were made for.
    void LearnStoredColumns();
    // The stored text kept with row's copy for column index, or null when there is none.
    const WCHAR* FindStoredText(int row, const BYTE* copy, DBORDINAL index, ULONG& characters);
    // Writes the cell of a value its type could not hold (value, of column index in the copy row):
    // its stored text, or what the value itself shows without one.
    void WriteStoredCell(LVITEMW& item, const BYTE* row, DBORDINAL index, const CellValue& value);

    CRowCache m_cache;
    std::vector<BYTE> m_storedCopy; // a row copy with stored texts, made for StoreRow; reused
    // The columns whose values may need their stored texts (ShowsStoredValues), by index, and the
    // binder's row buffer, column count and buffer size they were worked out for.
    std::vector<DBORDINAL> m_storedColumns;
    std::vector<DBBYTEOFFSET> m_storedStatusOffsets; // their status words in a row buffer
    const BYTE* m_pStoredLayout = nullptr;
    DBORDINAL m_cStoredLayoutColumns = 0;
    DBLENGTH m_cbStoredLayout = 0;
    int m_currentRow = 0;             // the row the cursor stands on; kUnknownRow when not known
    CTableCursor* m_cursor = nullptr; // not owned
    CPageReader* m_pPageReader = nullptr;  // not owned; reads instead of m_cursor when set
    const CColumnBinder* m_binder = nullptr; // the layout of the copies: m_cursor's or the page reader's
    unsigned m_generation = 0;             // rows read for another generation are not stored
    ULONGLONG m_fileVersion = 0;           // the data version of the rows cached; 0 before the first
    bool m_bFileChanged = false;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
    int m_firstRowPastEnd = INT_MAX;
    std::vector<CPageReader::ReadRow> m_aheadRows; // read ahead of the list, for its next window
    int m_hintFrom = 0; // the rows of the last hint, which the list shows
    int m_hintTo = -1;
    bool m_bUnreadRows = false;
    HRESULT m_lastMove = S_OK;        // the result of the last move SeekRow made
    int m_firstMissedRow = kUnknownRow;
    HRESULT m_firstMissedResult = S_OK;
    std::function<void()> m_rowObserver; // told of every row a hint has dealt with; may be empty
};
