#pragma once

#include <string>
#include <vector>

// A table "t" with a column of every kind the grid writes (numbers, money, booleans, fixed-point,
// dates and times, GUIDs, inline bytes, cut text, stream columns, nulls, and values that their
// column's type cannot hold, shown as stored), and, built from the same values, the texts the grid
// must show for it: the reference the grid tests compare against.
struct MixedTable {
    std::string sql;                                // CREATE TABLE t and its rows
    std::vector<std::u16string> headings;           // the column names, in list-column order
    std::vector<std::vector<std::u16string>> texts; // [row][list column]: the cell's text
};

// The table with `rows` rows; row r holds values derived from r alone.
MixedTable BuildMixedTable(int rows);
