#pragma once

#include <string_view>

// Reads a row number as the user types it: decimal digits, with spaces around them allowed. A
// number too large to hold becomes the largest one, which any table ends before. False for
// anything else (an empty text, a sign, letters, a fraction), and number is left as it was.
bool ParseRowNumber(std::u16string_view text, long long& number);

// The row, from 0, that row number number (from 1) names in a table of rowCount rows: row number 0
// names the first row as 1 does, and a number past the end the last row. -1 when the table has no
// rows.
int RowOfNumber(long long number, int rowCount);
