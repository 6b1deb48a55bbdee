#include "ReadEverything.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <sstream>

#include "platform/controls/ListViewNotify.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "db/TableListReader.h"
#include "tableview/GridReader.h"
#include "GridCells.h"
#include "quillory-dump/DumpRows.h"
#include "quillory-dump/DumpSession.h"
#include "quillory-dump/DumpText.h"
#include "quillory-dump/TreeDump.h"

namespace {

// One screen of the grid, and the list's buffer for one cell, as the dump uses them.
// Jumps to random screens after the backward reading.
constexpr int kJumps = 8;

// The password as the Open command hands it on: none when nothing was typed.
const WCHAR* PasswordOrNull(const std::u16string& password)
{
    return password.empty() ? nullptr : password.c_str();
}

// The tree as the dump's tree mode writes it, and the names of the tables it lists.
void ReadTree(const std::string& path, const std::u16string& password, Reading& reading,
              std::vector<std::string>& tables)
{
    const std::u16string fileName = Utf8ToUtf16(path);
    CDbConnection connection;
    std::ostringstream err;
    if (OpenDumpSession(connection, path, password, false, err) != kDumpExitSuccess) {
        reading.treeExit = 1;
        reading.treeErr = err.str();
        return;
    }
    DumpTree(fileName, connection.GetSession(), reading.treeOut);

    CTableListReader list;
    if (SUCCEEDED(list.Open(connection.GetSession(), nullptr, nullptr, nullptr, u"TABLE"))) {
        while (list.MoveNext() == S_OK)
            tables.push_back(Utf16ToUtf8(list.GetTableName()));
        list.Close();
    }
}

std::string RowLine(CGridReader& grid, int row, int columns)
{
    std::string line;
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            line.push_back('\t');
        line += EscapeText(CellText(grid, row, column));
    }
    return line;
}

// The screen of rows from..to, announced by one cache hint, into lines.
void ReadScreen(CGridReader& grid, int from, int to, int columns, std::vector<std::pair<int, std::string>>& lines)
{
    HintRows(grid, from, to);
    for (int row = from; row <= to; ++row)
        lines.emplace_back(row, RowLine(grid, row, columns));
}

// A small generator of row numbers, the same for the same seed on every machine.
std::uint64_t NextRandom(std::uint64_t& state)
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The rows from the last screen up to the first, as a grid scrolled up from the end reads them;
// then screens after jumps to rows picked at random, on a grid opened afresh.
void ReadBackwardAndJumping(const std::string& path, const std::u16string& password, TableReading& table)
{
    // Rows the dump could not open (not even the first row of a table whose count failed) are not
    // read again.
    if (table.rowsExit == kDumpExitFailure)
        return;
    CDbConnection connection;
    const std::u16string fileName = Utf8ToUtf16(path);
    if (FAILED(connection.Open(fileName.c_str(), PasswordOrNull(password), FALSE)) || FAILED(connection.OpenSession()))
        return;
    const std::u16string name = Utf8ToUtf16(table.name);
    {
        CTableCursor cursor;
        CGridReader grid;
        // A count that failed still leaves the rows before the failure to read, as the page does.
        HRESULT opened = E_FAIL;
        grid.OpenTable(connection.GetSession(), name.c_str(), cursor, &opened);
        if (opened != S_OK)
            return;
        table.backwardOpened = true;
        const CColumnBinder& binder = cursor.GetBinder();
        const int columns = binder.GetColumnCount() > 1 ? static_cast<int>(binder.GetColumnCount() - 1) : 0;
        const int rows = grid.GetRowCount();
        table.backward.resize(static_cast<std::size_t>(rows));
        std::vector<std::pair<int, std::string>> lines;
        for (int to = rows - 1; to >= 0; to -= kScreenRows) {
            lines.clear();
            ReadScreen(grid, std::max(0, to - kScreenRows + 1), to, columns, lines);
            for (auto& [row, line] : lines)
                table.backward[static_cast<std::size_t>(row)] = std::move(line);
        }
    }
    CTableCursor cursor;
    CGridReader grid;
    HRESULT opened = E_FAIL;
    grid.OpenTable(connection.GetSession(), name.c_str(), cursor, &opened);
    if (opened != S_OK || grid.GetRowCount() == 0)
        return;
    const CColumnBinder& binder = cursor.GetBinder();
    const int columns = binder.GetColumnCount() > 1 ? static_cast<int>(binder.GetColumnCount() - 1) : 0;
    const int rows = grid.GetRowCount();
    // FNV-1a of the name, so that every machine picks the same rows.
    std::uint64_t state = 0xCBF29CE484222325ull ^ static_cast<std::uint64_t>(rows);
    for (unsigned char c : table.name)
        state = (state ^ c) * 0x100000001B3ull;
    for (int jump = 0; jump < kJumps; ++jump) {
        const int from = static_cast<int>(NextRandom(state) % static_cast<std::uint64_t>(rows));
        ReadScreen(grid, from, std::min(rows - 1, from + kScreenRows - 1), columns, table.jumps);
    }
}

} // namespace

Reading ReadEverything(const std::string& path, const std::vector<std::string>& extraTables,
                       const std::u16string& password)
{
    Reading reading;
    std::vector<std::string> names;
    ReadTree(path, password, reading, names);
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
        table.rowsExit = RunRowsMode(path, password, false, name, 0, -1, false, out, err);
        table.rowsOut = out.str();
        table.rowsErr = err.str();
        ReadBackwardAndJumping(path, password, table);
        reading.tables.push_back(std::move(table));
    }
    return reading;
}

std::vector<std::string> RowLinesOf(const std::string& rowsOut)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = rowsOut.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(rowsOut.substr(start, at - start));
    if (!lines.empty())
        lines.erase(lines.begin());
    return lines;
}

std::string RowLineOf(const EngineRow& row)
{
    constexpr std::size_t kCellCharacters = 259; // a cell's buffer less its terminator
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const EngineValue& value = row[i];
        if (i > 0)
            line += '\t';
        if (value.type == 1)
            line += std::to_string(value.integer);
        else if (value.type == 3)
            line += EscapeText(Utf8ToUtf16(value.bytes).substr(0, kCellCharacters));
        else
            line += "(null)";
    }
    return line;
}
