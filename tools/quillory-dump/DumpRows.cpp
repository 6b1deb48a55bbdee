#include "quillory-dump/DumpRows.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/controls/ListViewNotify.h"
#include "platform/kernel/FileName.h"
#include "platform/kernel/WorkerThread.h"
#include "provider/Provider.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "db/WholeValue.h"
#include "tableview/GridReader.h"
#include "quillory-dump/DumpSession.h"
#include "quillory-dump/DumpText.h"
#include "quillory-dump/DumpWatch.h"

namespace {

// The headings the page gives its list columns: the names of ordinals 1 onwards, the bookmark left
// out; an ordinal without an entry has no heading.
void AppendHeadingLine(const CColumnBinder& binder, CDumpOutput& output)
{
    for (DBORDINAL ordinal = 1; ordinal < binder.GetColumnCount(); ++ordinal) {
        if (ordinal > 1)
            output.Append('\t');
        DBORDINAL index = 0;
        if (binder.GetColumnIndex(ordinal, index) && binder.GetColumn(index).pwszName)
            output.Append(EscapeText(binder.GetColumn(index).pwszName));
    }
    output.Append('\n');
}

// The headings as the sqlite3 command line writes them with its header on: the names as the file
// holds them, unescaped.
void AppendStoredHeadingLine(const CColumnBinder& binder, CDumpOutput& output)
{
    for (DBORDINAL ordinal = 1; ordinal < binder.GetColumnCount(); ++ordinal) {
        if (ordinal > 1)
            output.Append('\t');
        DBORDINAL index = 0;
        if (binder.GetColumnIndex(ordinal, index) && binder.GetColumn(index).pwszName)
            output.Append(FileNameToBytes(binder.GetColumn(index).pwszName));
    }
    output.Append('\n');
}

// The cell buffers of one row, one per list column, zero-filled once, so that the units after a
// cell's terminating zero always hold some text for the output's sixteen-unit loads.
class CRowTexts {
public:
    explicit CRowTexts(int columns) : m_texts(static_cast<std::size_t>(columns) * kCellTextCapacity) {}
    WCHAR* Cell(int column) { return m_texts.data() + static_cast<std::size_t>(column) * kCellTextCapacity; }

private:
    std::vector<WCHAR> m_texts;
};

// Where the rows read stop short of those asked for, if they do: the table has no more rows (or
// another program deleted them since), its rows read on in order no longer follow on from those
// before (a view whose file changed meanwhile), or a row could not be read.
struct RowsStop {
    enum class Why { None, End, Changed, Unreadable };
    long long row = -1; // the first row not printed
    Why why = Why::None;
};

// What the move to a row that it did not reach says. pastCount: the row lies past the rows counted
// (or none were), where a row that cannot be read may as well be one that is not there.
RowsStop::Why WhyMissed(HRESULT move, bool pastCount)
{
    if (move == DB_S_ENDOFROWSET || move == DB_E_DELETEDROW)
        return RowsStop::Why::End;
    if (move == DB_E_ROWSCHANGED)
        return RowsStop::Why::Changed;
    return pastCount ? RowsStop::Why::Unreadable : RowsStop::Why::None;
}

// One table's rows from first up to limit (exclusive), printed as they are read, with the stop and
// the rows-not-read line they end with. The rows are read without counting the table: in order from
// the first one asked for, to the end or the limit. Only a row that cannot be read makes the table
// counted, since only the count tells whether more rows follow it and where a damaged table's rows
// end.
class CRowsDump {
public:
    CRowsDump(CGridReader& grid, CTableCursor& cursor, bool stored, CDumpOutput& output, CDumpWatch* watch)
        : m_grid(grid), m_cursor(cursor), m_stored(stored), m_output(output), m_watch(watch),
          m_columns(ListColumns(cursor.GetBinder())), m_texts(m_columns)
    {
    }

    // Prints the heading line and the rows, as far as they can be read. kDumpExitFailure when the
    // table's rows cannot be reached at all (nothing is printed then), else kDumpExitSuccess; the
    // rest the ending says.
    int Run(long long first, long long limit);
    // Writes what the rows ended with to err and returns the exit code.
    int End(const std::string& table, std::ostream& err) const;

private:
    static int ListColumns(const CColumnBinder& binder)
    {
        return binder.GetColumnCount() > 1 ? static_cast<int>(binder.GetColumnCount() - 1) : 0;
    }
    // Reads the rows from to to (included) and says where they stop; the grid's are then in its cache,
    // a stored row's text in m_storedRow.
    RowsStop ReadScreen(long long from, long long to, bool pastCount);
    RowsStop ReadStoredRow(long long row, bool pastCount);
    // Appends the rows read from to to (included); counts those that could not be read.
    void AppendScreen(long long from, long long to);
    // Counts the table, after a row that could not be read, on the cursor the grid reads from.
    void CountTable();
    void AppendHeadingLine()
    {
        if (m_stored)
            AppendStoredHeadingLine(m_cursor.GetBinder(), m_output);
        else
            ::AppendHeadingLine(m_cursor.GetBinder(), m_output);
    }

    CGridReader& m_grid;
    CTableCursor& m_cursor;
    const bool m_stored;
    CDumpOutput& m_output;
    CDumpWatch* m_watch; // not owned; may be null
    const int m_columns; // list columns
    CRowTexts m_texts;
    std::string m_storedRow; // the stored row read last, in the tabs mode's form
    bool m_storedRowWhole = false;

    long long m_rows = -1;    // the table's rows as counted; -1 while not counted
    HRESULT m_counted = S_OK; // the count's result
    long long m_unreadable = 0;
    RowsStop m_stop;
    bool m_unknownRest = false; // rows asked for lie past where a failed count stopped
    long long m_unknownFrom = 0;
};

int CRowsDump::Run(long long first, long long limit)
{
    bool opened = false;
    for (long long next = first; next < limit && next < INT_MAX;) {
        const bool counting = m_rows >= 0 && next < m_rows;
        if (!counting && m_rows >= 0 && FAILED(m_counted)) {
            // Past where a failed count stopped nothing is known: the rows before it name the place,
            // unless rows after it were printed.
            m_unknownRest = true;
            m_unknownFrom = m_rows < first ? m_rows : next;
            break;
        }
        const long long screen = m_stored ? 1 : kScreenRows;
        // Without a count the cache is made ready for every row asked for, so that its windows slide
        // over the rows read instead of being made again for every screen; the end of the rows ends
        // the hint.
        const long long rowCount = counting ? m_rows : limit;
        if (m_grid.GetRowCount() != std::min<long long>(rowCount, INT_MAX))
            m_grid.SetRowCount(static_cast<int>(std::min<long long>(rowCount, INT_MAX)));
        const long long to = std::min({next + screen, limit, static_cast<long long>(m_grid.GetRowCount())}) - 1;

        if (m_watch && opened)
            m_watch->Reading(next, m_unreadable, m_output);
        RowsStop stop = ReadScreen(next, to, !counting);
        if (stop.why == RowsStop::Why::Unreadable && m_rows < 0) {
            CountTable();
            // Not even the first row can be reached: the table's rows cannot be opened.
            if (!opened && stop.row == first && FAILED(m_counted) && !m_grid.SeekRow(0))
                return kDumpExitFailure;
            stop.why = stop.row < m_rows ? RowsStop::Why::None : RowsStop::Why::End;
            if (FAILED(m_counted) && stop.row >= m_rows)
                stop.why = RowsStop::Why::None; // the count's end names what is not known
        } else if (stop.why == RowsStop::Why::Unreadable) {
            // Past the rows counted only rows that follow are shown: one that cannot be read ends them.
            stop.why = RowsStop::Why::End;
        }
        if (m_watch)
            m_watch->Writing();
        if (!opened) {
            AppendHeadingLine();
            opened = true;
        }
        const long long last = stop.row >= 0 ? stop.row - 1 : to;
        AppendScreen(next, last);
        next = last + 1;
        if (stop.why == RowsStop::Why::End || stop.why == RowsStop::Why::Changed) {
            m_stop = stop;
            break;
        }
    }
    if (!opened) {
        if (m_watch)
            m_watch->Writing();
        AppendHeadingLine();
    }
    return kDumpExitSuccess;
}

RowsStop CRowsDump::ReadScreen(long long from, long long to, bool pastCount)
{
    if (m_stored)
        return ReadStoredRow(from, pastCount);
    NMLVCACHEHINT hint = {};
    hint.iFrom = static_cast<int>(from);
    hint.iTo = static_cast<int>(to);
    m_grid.OnCacheHint(hint);
    RowsStop stop;
    if (m_grid.GetFirstMissedRow() != CGridReader::kUnknownRow)
        stop.why = WhyMissed(m_grid.GetFirstMissedResult(), pastCount);
    if (stop.why != RowsStop::Why::None)
        stop.row = m_grid.GetFirstMissedRow();
    return stop;
}

RowsStop CRowsDump::ReadStoredRow(long long row, bool pastCount)
{
    m_storedRow.clear();
    m_storedRowWhole = m_grid.SeekRow(static_cast<int>(row));
    if (!m_storedRowWhole) {
        RowsStop stop;
        stop.why = WhyMissed(m_grid.GetLastMoveResult(), pastCount);
        if (stop.why != RowsStop::Why::None)
            stop.row = row;
        // A row that is there but cannot be read prints empty, as the grid leaves its cells.
        m_storedRow.assign(m_columns > 0 ? static_cast<std::size_t>(m_columns - 1) : 0, '\t');
        return stop;
    }
    const CColumnBinder& binder = m_cursor.GetBinder();
    CWholeValue value;
    for (DBORDINAL ordinal = 1; ordinal < binder.GetColumnCount(); ++ordinal) {
        if (ordinal > 1)
            m_storedRow += '\t';
        DBORDINAL index = 0;
        if (!binder.GetColumnIndex(ordinal, index))
            continue;
        // Each value may take a step of the engine of its own.
        if (m_cursor.GetWholeValue(index, false, value) == S_OK)
            m_storedRow += TabsModeText(value);
        else
            m_storedRowWhole = false;
        if (m_watch)
            m_watch->Beat();
    }
    return {};
}

void CRowsDump::AppendScreen(long long from, long long to)
{
    if (m_stored) {
        if (from > to)
            return;
        m_output.Append(m_storedRow);
        m_output.Append('\n');
        m_unreadable += m_storedRowWhole ? 0 : 1;
        return;
    }
    NMLVDISPINFOW info = {};
    info.item.mask = LVIF_TEXT;
    info.item.cchTextMax = kCellTextCapacity;
    for (long long row = from; row <= to; ++row) {
        if (m_grid.GetCache().Lookup(static_cast<int>(row)) == nullptr)
            ++m_unreadable;
        // The whole row is asked for before any of it is written out: reading a cell's text right
        // after the grid has written it, unit by unit, would wait for those stores every time.
        for (int column = 0; column < m_columns; ++column) {
            WCHAR* text = m_texts.Cell(column);
            // A cell the reader leaves untouched is empty.
            text[0] = 0;
            info.item.pszText = text;
            info.item.iItem = static_cast<int>(row);
            info.item.iSubItem = column;
            m_grid.OnGetDispInfo(info);
        }
        m_output.AppendLine(m_texts.Cell(0), static_cast<std::size_t>(m_columns), kCellTextCapacity);
    }
}

void CRowsDump::CountTable()
{
    DBCOUNTITEM count = 0;
    m_counted = m_cursor.CountRows(count);
    m_rows = static_cast<long long>(std::min<DBCOUNTITEM>(count, INT_MAX));
    // The count leaves the cursor on the first row when it landed there, else nowhere known.
    m_grid.AttachCursor(&m_cursor, SUCCEEDED(m_counted) && m_counted != DB_S_ENDOFROWSET);
}

int CRowsDump::End(const std::string& table, std::ostream& err) const
{
    if (m_stop.why == RowsStop::Why::Changed) {
        if (m_unreadable > 0)
            err << "Some rows could not be read: " << m_unreadable << '\n';
        err << table << " changed while it was read: rows from " << m_stop.row << " on were not read\n";
        return kDumpExitUnreadableRows;
    }
    if (m_unknownRest) {
        err << "Some rows could not be read: ";
        if (m_unreadable > 0)
            err << m_unreadable << ", and ";
        err << "an unknown number from row " << m_unknownFrom << " on\n";
        return kDumpExitUnreadableRows;
    }
    if (m_unreadable > 0) {
        err << "Some rows could not be read: " << m_unreadable << '\n';
        return kDumpExitUnreadableRows;
    }
    return kDumpExitSuccess;
}

} // namespace

int RunRowsMode(const std::string& file, const std::u16string& password, bool encrypted, const std::string& table,
                long long first, long long count, bool stored, std::ostream& out, std::ostream& err, CDumpWatch* watch)
{
    if (first < 0)
        return kDumpExitUsage;

    CDbConnection connection;
    if (const int opened = OpenDumpSession(connection, file, password, encrypted, err); opened != kDumpExitSuccess)
        return opened;

    if (watch)
        watch->Opening(table, err);
    // Destroyed in reverse order: the grid first, then the cursor, which closes the rowset before the
    // connection releases the session.
    CTableCursor cursor;
    CGridReader grid;
    if (watch)
        grid.SetRowObserver([watch] { watch->Beat(); });
    // As a file name is taken: bytes that are not UTF-8 name the table whose name holds them.
    const std::u16string tableName = FileNameToUtf16(table);
    CDumpOutput output(out);
    const long long limit = count < 0 || count > LLONG_MAX - first ? LLONG_MAX : first + count;
    const bool opened = grid.OpenTableUncounted(connection.GetSession(), tableName.c_str(), cursor) == S_OK;
    // Made once the table is open: the rows take their columns from it.
    std::optional<CRowsDump> rows;
    if (opened)
        rows.emplace(grid, cursor, stored, output, watch);
    if (!opened || rows->Run(first, limit) != kDumpExitSuccess) {
        if (watch)
            watch->Writing();
        err << "Cannot open table: " << table << '\n';
        return kDumpExitFailure;
    }
    if (!output.Finish())
        return kDumpExitFailure;
    return rows->End(table, err);
}

int RunRowsModeWithinDeadline(const std::string& file, const std::u16string& password, bool encrypted,
                              const std::string& table, long long first, long long count, bool stored,
                              std::ostream& out, std::ostream& err)
{
    CDumpWatch watch(2 * ProviderCallBudget());
    int result = kDumpExitFailure;
    CWorkerThread reader;
    const auto read = [&](CDumpWatch* watching) {
        return RunRowsMode(file, password, encrypted, table, first, count, stored, out, err, watching);
    };
    // Without a thread of its own the dump reads here, and waits for every step.
    if (!reader.Start([&] { result = read(&watch); }))
        return read(nullptr);
    watch.WaitFor(reader);
    return result;
}
