#include "ReadEverything.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "platform/classlib/ListViewNotify.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "db/TableListReader.h"
#include "tableview/GridReader.h"
#include "quillory-dump/DumpRows.h"
#include "quillory-dump/DumpText.h"
#include "quillory-dump/TreeDump.h"

namespace {

// One screen of the grid, and the list's buffer for one cell, as the dump uses them.
constexpr int kScreenRows = 16;
constexpr int kCellCapacity = 260;

template <std::size_t N>
std::u16string FieldText(const WCHAR (&field)[N])
{
    const WCHAR* end = std::find(std::begin(field), std::end(field), u'\0');
    return std::u16string(field, static_cast<std::size_t>(end - std::begin(field)));
}

// The tree as the dump's tree mode writes it, and the names of the tables it lists.
void ReadTree(const std::string& path, Reading& reading, std::vector<std::string>& tables)
{
    const std::u16string fileName = Utf8ToUtf16(path);
    CDbConnection connection;
    if (FAILED(connection.Open(fileName.c_str(), nullptr, FALSE))) {
        reading.treeExit = 1;
        reading.treeErr = "Cannot open database file: " + path + "\n";
        return;
    }
    if (FAILED(connection.OpenSession())) {
        reading.treeExit = 1;
        reading.treeErr = "Failed to open session.\n";
        return;
    }
    DumpTree(fileName, connection.GetSession(), reading.treeOut);

    CTableListReader list;
    if (SUCCEEDED(list.Open(connection.GetSession(), nullptr, nullptr, nullptr, u"TABLE"))) {
        while (list.MoveNext() == S_OK)
            tables.push_back(Utf16ToUtf8(FieldText(list.GetRecord().TABLE_NAME)));
        list.Close();
    }
}

std::string RowLine(CGridReader& grid, int row, int columns)
{
    std::string line;
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            line.push_back('\t');
        WCHAR text[kCellCapacity] = {};
        NMLVDISPINFOW info = {};
        info.item.mask = LVIF_TEXT;
        info.item.iItem = row;
        info.item.iSubItem = column;
        info.item.pszText = text;
        info.item.cchTextMax = kCellCapacity;
        grid.OnGetDispInfo(info);
        line += EscapeText(text);
    }
    return line;
}

// The rows from the last screen up to the first, each screen announced by one cache hint, as a
// grid scrolled up from the end reads them.
void ReadBackward(const std::string& path, TableReading& table)
{
    CDbConnection connection;
    const std::u16string fileName = Utf8ToUtf16(path);
    if (FAILED(connection.Open(fileName.c_str(), nullptr, FALSE)) || FAILED(connection.OpenSession()))
        return;
    CTableCursor cursor;
    CGridReader grid;
    const std::u16string name = Utf8ToUtf16(table.name);
    if (FAILED(grid.OpenTable(connection.GetSession(), name.c_str(), cursor)))
        return;
    table.backwardOpened = true;
    const CColumnBinder& binder = cursor.GetBinder();
    const int columns = binder.GetColumnCount() > 1 ? static_cast<int>(binder.GetColumnCount() - 1) : 0;
    const int rows = grid.GetRowCount();
    table.backward.resize(static_cast<std::size_t>(rows));
    for (int to = rows - 1; to >= 0; to -= kScreenRows) {
        const int from = std::max(0, to - kScreenRows + 1);
        NMLVCACHEHINT hint = {};
        hint.iFrom = from;
        hint.iTo = to;
        grid.OnCacheHint(hint);
        for (int row = from; row <= to; ++row)
            table.backward[static_cast<std::size_t>(row)] = RowLine(grid, row, columns);
    }
}

} // namespace

Reading ReadEverything(const std::string& path, const std::vector<std::string>& extraTables)
{
    Reading reading;
    std::vector<std::string> names;
    ReadTree(path, reading, names);
    if (reading.treeExit != 0)
        return reading;
    reading.listed = names.size();
    for (const std::string& extra : extraTables)
        if (std::find(names.begin(), names.end(), extra) == names.end())
            names.push_back(extra);
    for (const std::string& name : names) {
        TableReading table;
        table.name = name;
        std::ostringstream out, err;
        table.rowsExit = RunRowsMode(path, u"", false, name, 0, -1, out, err);
        table.rowsOut = out.str();
        table.rowsErr = err.str();
        ReadBackward(path, table);
        reading.tables.push_back(std::move(table));
    }
    return reading;
}
