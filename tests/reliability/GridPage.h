#pragma once

#include <string>
#include <vector>

#include "platform/controls/ListViewNotify.h"
#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDb.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "provider/Provider.h"
#include "tableview/GridReader.h"
#include "GridCells.h"

// The program's read path without a window, for the reliability tests: a database opened as the Open
// command opens it, and tables opened as the table page opens them and read as the list reads them
// (cache hints, then one cell request per cell into the list's 260-character buffer).

// Registers the provider and initialises COM, once per process, as the program does at start-up.
inline bool StartProvider()
{
    static const bool ready = [] {
        RegisterProvider();
        return SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    }();
    return ready;
}

// Opens the file through the program's connection: false when the Open command would report
// "Cannot open database file: " or "Failed to open session.".
inline bool OpenDatabase(CDbConnection& connection, const std::string& path)
{
    if (!StartProvider())
        return false;
    const std::u16string name = Utf8ToUtf16(path);
    return SUCCEEDED(connection.Open(name.c_str(), nullptr, FALSE)) && SUCCEEDED(connection.OpenSession());
}

class GridPage {
public:
    GridPage(IOpenRowset** session, const std::u16string& table)
    {
        m_grid.OpenTable(session, table.c_str(), m_cursor, &m_openResult);
    }
    GridPage(const GridPage&) = delete;
    GridPage& operator=(const GridPage&) = delete;

    // Whether the table opened (the page then shows its columns).
    bool opened() const { return m_openResult == S_OK; }
    int rows() const { return m_grid.GetRowCount(); }
    int columns() const
    {
        const DBORDINAL count = m_cursor.GetBinder().GetColumnCount();
        return opened() && count > 1 ? static_cast<int>(count - 1) : 0;
    }

    // The list columns' headings, as the page inserts them.
    std::vector<std::u16string> Headings() const
    {
        std::vector<std::u16string> headings;
        const CColumnBinder& binder = m_cursor.GetBinder();
        for (int c = 0; c < columns(); ++c) {
            DBORDINAL index = 0;
            const bool found = binder.GetColumnIndex(static_cast<DBORDINAL>(c) + 1, index);
            headings.push_back(found && binder.GetColumn(index).pwszName ? binder.GetColumn(index).pwszName : u"");
        }
        return headings;
    }

    void Hint(int from, int to) { HintRows(m_grid, from, to); }

    // The texts the list draws for a row, one per list column.
    std::vector<std::u16string> Cells(int row)
    {
        std::vector<std::u16string> cells;
        for (int c = 0; c < columns(); ++c) {
            cells.push_back(CellText(m_grid, row, c));
        }
        return cells;
    }

    CGridReader& grid() { return m_grid; }

private:
    HRESULT m_openResult = E_FAIL;
    CTableCursor m_cursor; // before the grid, so that the grid and its row copies go first
    CGridReader m_grid;
};
