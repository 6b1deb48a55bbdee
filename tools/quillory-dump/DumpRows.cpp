#include "quillory-dump/DumpRows.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/controls/ListViewNotify.h"
#include "platform/kernel/FileName.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "db/WholeValue.h"
#include "tableview/GridReader.h"
#include "quillory-dump/DumpSession.h"
#include "quillory-dump/DumpText.h"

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

// One row's stored values in the tabs mode's form. Returns whether every value could be read; one
// that could not is left empty, as the grid leaves a cell it cannot read.
bool AppendStoredRow(CGridReader& grid, CTableCursor& cursor, int row, CDumpOutput& output)
{
    const CColumnBinder& binder = cursor.GetBinder();
    const bool reached = grid.SeekRow(row);
    bool whole = reached;
    CWholeValue value;
    for (DBORDINAL ordinal = 1; ordinal < binder.GetColumnCount(); ++ordinal) {
        if (ordinal > 1)
            output.Append('\t');
        DBORDINAL index = 0;
        if (!reached || !binder.GetColumnIndex(ordinal, index))
            continue;
        if (cursor.GetWholeValue(index, false, value) == S_OK)
            output.Append(TabsModeText(value));
        else
            whole = false;
    }
    output.Append('\n');
    return whole;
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

// Why the rows of a screen stop short of its end, if they do: the table has no more rows (another
// program deleted some since they were counted), or its rows read on in order no longer follow on from
// those before (a view whose file changed meanwhile).
struct ScreenStop {
    int row = CGridReader::kUnknownRow; // the first row not printed
    bool changed = false;
};

// pastCount: the rows lie past those counted, where only rows that follow are shown, and any row that
// cannot be read ends them.
ScreenStop StopOf(const CGridReader& grid, bool pastCount)
{
    const HRESULT why = grid.GetFirstMissedResult();
    if (grid.GetFirstMissedRow() == CGridReader::kUnknownRow ||
        (!pastCount && why != DB_S_ENDOFROWSET && why != DB_E_DELETEDROW && why != DB_E_ROWSCHANGED))
        return {};
    return {grid.GetFirstMissedRow(), why == DB_E_ROWSCHANGED};
}

// The rows from to to (both included) as the list draws them after its cache hint: every list column
// of every row asked for in turn, up to a row where the rows stop (*stop). Returns how many of them
// could not be read, which the list draws empty.
int AppendScreen(CGridReader& grid, int from, int to, bool pastCount, int columns, CRowTexts& texts,
                 CDumpOutput& output, ScreenStop* stop)
{
    NMLVCACHEHINT hint = {};
    hint.iFrom = from;
    hint.iTo = to;
    grid.OnCacheHint(hint);
    *stop = StopOf(grid, pastCount);
    if (stop->row != CGridReader::kUnknownRow)
        to = stop->row - 1;

    int unreadable = 0;
    NMLVDISPINFOW info = {};
    info.item.mask = LVIF_TEXT;
    info.item.cchTextMax = kCellTextCapacity;
    for (int row = from; row <= to; ++row) {
        if (grid.GetCache().Lookup(row) == nullptr)
            ++unreadable;
        // The whole row is asked for before any of it is written out: reading a cell's text right
        // after the grid has written it, unit by unit, would wait for those stores every time.
        for (int column = 0; column < columns; ++column) {
            WCHAR* text = texts.Cell(column);
            // A cell the reader leaves untouched is empty.
            text[0] = 0;
            info.item.pszText = text;
            info.item.iItem = row;
            info.item.iSubItem = column;
            grid.OnGetDispInfo(info);
        }
        output.AppendLine(texts.Cell(0), static_cast<std::size_t>(columns), kCellTextCapacity);
    }
    return unreadable;
}

} // namespace

int RunRowsMode(const std::string& file, const std::u16string& password, bool encrypted, const std::string& table,
                long long first, long long count, bool stored, std::ostream& out, std::ostream& err)
{
    if (first < 0)
        return kDumpExitUsage;

    CDbConnection connection;
    if (const int opened = OpenDumpSession(connection, file, password, encrypted, err); opened != kDumpExitSuccess)
        return opened;

    // Destroyed in reverse order: the grid first, then the cursor, which closes the rowset before the
    // connection releases the session.
    CTableCursor cursor;
    CGridReader grid;
    // As a file name is taken: bytes that are not UTF-8 name the table whose name holds them.
    const std::u16string tableName = FileNameToUtf16(table);
    HRESULT opened = E_FAIL;
    const HRESULT counted = grid.OpenTable(connection.GetSession(), tableName.c_str(), cursor, &opened);
    // A count that failed leaves the rows before the failure to print, but only when the first of
    // them can be reached at all; otherwise the table's rows cannot be opened.
    if (opened != S_OK || (FAILED(counted) && !grid.SeekRow(0))) {
        err << "Cannot open table: " << table << '\n';
        return kDumpExitFailure;
    }

    const CColumnBinder& binder = cursor.GetBinder();
    const int columns = binder.GetColumnCount() > 1 ? static_cast<int>(binder.GetColumnCount() - 1) : 0;
    // After a failed count the grid holds the rows counted before the failure, and nothing is known
    // of the rows after them.
    const long long rows = grid.GetRowCount();
    const bool reachesPastCount = count < 0 || count > rows - first;
    const long long limit = count < 0 || count > LLONG_MAX - first ? LLONG_MAX : first + count;

    CDumpOutput output(out);
    long long unreadable = 0;
    ScreenStop stop;
    if (stored) {
        AppendStoredHeadingLine(binder, output);
        const long long end = reachesPastCount ? rows : first + count;
        for (long long row = first; row < end; ++row)
            unreadable += AppendStoredRow(grid, cursor, static_cast<int>(row), output) ? 0 : 1;
    } else {
        AppendHeadingLine(binder, output);
        CRowTexts texts(columns);
        for (long long screen = first; screen < limit && stop.row == CGridReader::kUnknownRow;) {
            const bool pastCount = screen >= rows;
            if (screen >= grid.GetRowCount()) {
                // Past the rows counted, reading on in order finds those another program added meanwhile.
                if (screen == first || FAILED(counted) || screen >= INT_MAX)
                    break;
                grid.SetRowCount(
                    static_cast<int>(std::min({screen + kScreenRows, limit, static_cast<long long>(INT_MAX)})));
            }
            const long long end = std::min({screen + kScreenRows, limit, static_cast<long long>(grid.GetRowCount())});
            unreadable += AppendScreen(grid, static_cast<int>(screen), static_cast<int>(end - 1), pastCount, columns,
                                       texts, output, &stop);
            screen = end;
        }
    }
    if (!output.Finish())
        return kDumpExitFailure;
    if (stop.changed) {
        if (unreadable > 0)
            err << "Some rows could not be read: " << unreadable << '\n';
        err << table << " changed while it was read: rows from " << stop.row << " on were not read\n";
        return kDumpExitUnreadableRows;
    }
    // Rows asked for lie past where the count stopped: how many is not known.
    if (FAILED(counted) && reachesPastCount) {
        err << "Some rows could not be read: ";
        if (unreadable > 0)
            err << unreadable << ", and ";
        err << "an unknown number from row " << rows << " on\n";
        return kDumpExitUnreadableRows;
    }
    if (unreadable > 0) {
        err << "Some rows could not be read: " << unreadable << '\n';
        return kDumpExitUnreadableRows;
    }
    return kDumpExitSuccess;
}
