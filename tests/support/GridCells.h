#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/controls/ListViewNotify.h"
#include "tableview/GridReader.h"

// The grid as the list asks it for cells: a cache hint for a screen, then one request a cell into
// the list's text buffer.

// Announces the rows from to to (both included) as the list does before it draws them.
inline void HintRows(CGridReader& grid, int from, int to)
{
    NMLVCACHEHINT hint = {};
    hint.iFrom = from;
    hint.iTo = to;
    EXPECT_EQ(grid.OnCacheHint(hint), 0);
}

// Asks the grid for one cell as the list does, into the list's buffer (kCellTextCapacity characters).
inline void AskCell(CGridReader& grid, int row, int column, UINT mask, WCHAR* buffer)
{
    NMLVDISPINFOW info = {};
    info.item.mask = mask;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = buffer;
    info.item.cchTextMax = kCellTextCapacity;
    EXPECT_EQ(grid.OnGetDispInfo(info), 0);
}

// The text of one cell, the list's buffer holding `before` when it asks.
inline std::u16string CellText(CGridReader& grid, int row, int column, UINT mask = LVIF_TEXT,
                               const std::u16string& before = u"")
{
    WCHAR buffer[kCellTextCapacity] = {};
    before.copy(buffer, kCellTextCapacity - 1);
    AskCell(grid, row, column, mask, buffer);
    return buffer;
}
