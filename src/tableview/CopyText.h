#pragma once

#include <string>
#include <vector>

#include "db/WholeValue.h"

// What Copy puts on the clipboard for one stored value: text as it is (bytes that are not UTF-8 as
// U+FFFD), a blob as upper-case hex digits, as the engine's hex() writes it, a number as the
// engine's own text of it, and nothing for a null.
std::u16string CopyTextOf(const CWholeValue& value);

// What Copy Row puts on the clipboard: the values as the sqlite3 shell's tabs mode writes a row
// (TabsModeText), a tab between two, without a line end.
std::u16string CopyRowTextOf(const std::vector<CWholeValue>& values);
