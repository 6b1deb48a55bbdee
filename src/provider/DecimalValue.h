#pragma once

#include <cstdint>
#include <string_view>

// Exact fixed-point conversion for NUMERIC and money values: a value times 10^scale, rounded half away
// from zero to an integer, with at most `precision` decimal digits.

using UInt128 = unsigned __int128;

struct ScaledDecimal {
    UInt128 magnitude = 0; // |value| x 10^scale, rounded
    bool negative = false; // never set for a zero magnitude
};

// Rounded: the value fits, but its digits beyond the scale were rounded away (*out holds the rounded
// value). A real's digits are those of the shortest decimal text that reads back as the same double,
// so 0.1 keeps all of its digits at scale 1, and 0.125 loses one at scale 2.
enum class DecimalOutcome { Ok, Rounded, Overflow, NotANumber };

// precision: 1..38 digits; scale: 0..precision.
DecimalOutcome ScaleInteger(std::int64_t value, int precision, int scale, ScaledDecimal* out);
// A real is the number its shortest text writes (0.1 is 0.1000 at scale 4, not the digits of its
// binary value); one with more decimals than the scale is rounded from its exact binary value, so
// 2.675 (in binary 2.67499999...) gives 2.67 at scale 2.
DecimalOutcome ScaleReal(double value, int precision, int scale, ScaledDecimal* out);
// Decimal text: an optional sign, digits with an optional point, an optional exponent ("1.5e3");
// nothing else, not even spaces. NotANumber for anything else.
DecimalOutcome ScaleText(std::string_view text, int precision, int scale, ScaledDecimal* out);
