#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

// UTF-16 strings are the program's strings; UTF-8 appears only at the edges (files, the terminal).

// Characters before the terminating zero.
std::size_t WideLength(const WCHAR* text);

// Invalid UTF-8 sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The value as "%d" writes it: a minus sign for negative values, no grouping.
std::u16string FormatDecimal(long long value);

// Compares as _wcsicmp does: A to Z folded to a to z, then by UTF-16 code unit.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
