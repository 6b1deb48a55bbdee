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

enum class DecimalOutcome { Ok, Overflow, NotANumber };

// precision: 1..38 digits; scale: 0..precision.
DecimalOutcome ScaleInteger(std::int64_t value, int precision, int scale, ScaledDecimal* out);
// The double's exact binary value is scaled, so 0.1 is 0.1000000000000000055511151231257827...
DecimalOutcome ScaleReal(double value, int precision, int scale, ScaledDecimal* out);
// Decimal text: an optional sign, digits with an optional point, an optional exponent ("1.5e3");
// nothing else, not even spaces. NotANumber for anything else.
DecimalOutcome ScaleText(std::string_view text, int precision, int scale, ScaledDecimal* out);
