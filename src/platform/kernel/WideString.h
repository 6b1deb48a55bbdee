#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"
#include "platform/kernel/Utf8Codec.h"

// UTF-16 strings are the program's strings; UTF-8 appears only at the edges (files, the terminal).

// Characters before the terminating zero.
std::size_t WideLength(const WCHAR* text);

// The value as "%d" writes it: a minus sign for negative values, no grouping.
std::u16string FormatDecimal(long long value);

// The value as "%d" writes it, into buffer: at most capacity - 1 characters and a terminating zero
// (nothing at all for a capacity below 1). Returns the characters written. Allocates nothing.
int FormatDecimal(long long value, WCHAR* buffer, int capacity);
// The value as "%g" writes it: six significant digits, the exponent form (at least two exponent
// digits) below 1e-4 and from 1e6 on, no trailing zeros or point; "inf", "-inf" and "nan" for the
// values that are no numbers. Into buffer as FormatDecimal writes. Allocates nothing.
int FormatGeneral(double value, WCHAR* buffer, int capacity);

// Compares as _wcsicmp does: A to Z folded to a to z, then by UTF-16 code unit.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
