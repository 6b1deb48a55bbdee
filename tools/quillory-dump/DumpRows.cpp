#include "quillory-dump/DumpRows.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "platform/classlib/ListViewNotify.h"
#include "platform/kernel/FileName.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "tableview/GridReader.h"
#include "quillory-dump/DumpText.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// One screen of the grid: the rows a cache hint announces at a time.
constexpr int kScreenRows = 16;
// The list's text buffer for one cell, terminating zero included.
constexpr int kCellCapacity = 260;

// The headings the page gives its list columns: the names of ordinals 1 onwards, the bookmark left
// out; an ordinal without an entry has no heading.
std::string HeadingLine(const CColumnBinder& binder)
{
    std::string line;
    for (DBORDINAL ordinal = 1; ordinal < binder.GetColumnCount(); ++ordinal) {
        if (ordinal > 1)
            line.push_back('\t');
        DBORDINAL index = 0;
        if (binder.GetColumnIndex(ordinal, index) && binder.GetColumn(index).pwszName)
            line += EscapeText(binder.GetColumn(index).pwszName);
    }
    line.push_back('\n');
    return line;
}

// The row as the list draws it: every list column asked for in turn, each into a fresh buffer.
void AppendRowLine(CGridReader& grid, int row, int columns, std::string& out)
{
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            out.push_back('\t');
        WCHAR text[kCellCapacity] = {};
        NMLVDISPINFOW info = {};
        info.item.mask = LVIF_TEXT;
        info.item.iItem = row;
        info.item.iSubItem = column;
        info.item.pszText = text;
        info.item.cchTextMax = kCellCapacity;
        grid.OnGetDispInfo(info);
        out += EscapeText(text);
    }
    out.push_back('\n');
}

} // namespace

int RunRowsMode(const std::string& file, const std::u16string& password, bool encrypted, const std::string& table,
                long long first, long long count, std::ostream& out, std::ostream& err)
{
    if (first < 0)
        return kExitUsage;

    CDbConnection connection;
    const std::u16string fileName = FileNameToUtf16(file);
    if (FAILED(connection.Open(fileName.c_str(), password.empty() ? nullptr : password.c_str(),
                               encrypted ? TRUE : FALSE))) {
        err << "Cannot open database file: " << file << '\n';
        return kExitFailure;
    }
    if (FAILED(connection.OpenSession())) {
        err << "Failed to open session.\n";
        return kExitFailure;
    }

    // Destroyed in reverse order: the grid first, then the cursor, which closes the rowset before the
    // connection releases the session.
    CTableCursor cursor;
    CGridReader grid;
    const std::u16string tableName = Utf8ToUtf16(table);
    if (FAILED(grid.OpenTable(connection.GetSession(), tableName.c_str(), cursor))) {
        err << "Cannot open table: " << table << '\n';
        return kExitFailure;
    }

    const CColumnBinder& binder = cursor.GetBinder();
    const int columns = binder.GetColumnCount() > 1 ? static_cast<int>(binder.GetColumnCount() - 1) : 0;
    const long long rows = grid.GetRowCount();
    const long long end = count < 0 || count > rows - first ? rows : first + count;

    std::string text = HeadingLine(binder);
    for (long long screen = first; screen < end; screen += kScreenRows) {
        const int from = static_cast<int>(screen);
        const int to = static_cast<int>(std::min(screen + kScreenRows, end) - 1);
        NMLVCACHEHINT hint = {};
        hint.iFrom = from;
        hint.iTo = to;
        grid.OnCacheHint(hint);
        for (int row = from; row <= to; ++row)
            AppendRowLine(grid, row, columns, text);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return out ? 0 : kExitFailure;
}

int RunRowsMode(const std::string& file, const std::u16string& password, bool encrypted, const std::string& table,
                long long first, long long count)
{
    return RunRowsMode(file, password, encrypted, table, first, count, std::cout, std::cerr);
}
