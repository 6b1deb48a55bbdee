#include "provider/DecimalValue.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int kMaxDigits = 38;
// Significant digits kept from decimal text: more than any result has, plus the rounding digit.
constexpr std::size_t kKeptDigits = 2 * kMaxDigits + 2;

UInt128 PowerOfTen(int n)
{
    UInt128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// An unsigned 256-bit integer, little-endian 64-bit limbs: room for a 53-bit mantissa times 2^127 times
// 10^38, the largest product a real needs before the overflow check.
struct UInt256 {
    std::uint64_t limb[4] = {0, 0, 0, 0};

    void MultiplySmall(std::uint64_t factor)
    {
        UInt128 carry = 0;
        for (auto& l : limb) {
            const UInt128 product = static_cast<UInt128>(l) * factor + carry;
            l = static_cast<std::uint64_t>(product);
            carry = product >> 64;
        }
    }

    void ShiftLeft(int bits)
    {
        while (bits >= 64) {
            limb[3] = limb[2], limb[2] = limb[1], limb[1] = limb[0], limb[0] = 0;
            bits -= 64;
        }
        if (bits == 0)
            return;
        for (int i = 3; i > 0; --i)
            limb[i] = (limb[i] << bits) | (limb[i - 1] >> (64 - bits));
        limb[0] <<= bits;
    }

    bool Bit(int index) const
    {
        if (index < 0 || index >= 256)
            return false;
        return (limb[index / 64] >> (index % 64)) & 1;
    }

    // Shifts right by bits (any count), dropping the low bits.
    void ShiftRight(int bits)
    {
        if (bits >= 256) {
            *this = UInt256{};
            return;
        }
        while (bits >= 64) {
            limb[0] = limb[1], limb[1] = limb[2], limb[2] = limb[3], limb[3] = 0;
            bits -= 64;
        }
        if (bits == 0)
            return;
        for (int i = 0; i < 3; ++i)
            limb[i] = (limb[i] >> bits) | (limb[i + 1] << (64 - bits));
        limb[3] >>= bits;
    }

    void Increment()
    {
        for (auto& l : limb)
            if (++l != 0)
                break;
    }

    // The value when it is below 2^128.
    bool Fits128(UInt128* out) const
    {
        if (limb[2] != 0 || limb[3] != 0)
            return false;
        *out = (static_cast<UInt128>(limb[1]) << 64) | limb[0];
        return true;
    }
};

DecimalOutcome Finish(UInt128 magnitude, bool negative, int precision, ScaledDecimal* out, bool rounded = false)
{
    if (magnitude >= PowerOfTen(precision))
        return DecimalOutcome::Overflow;
    out->magnitude = magnitude;
    out->negative = negative && magnitude != 0;
    return rounded ? DecimalOutcome::Rounded : DecimalOutcome::Ok;
}

// The shortest text that reads back as value (finite), in the exponent form: "-4.99e+01".
std::string_view ShortestText(double value, char (&text)[40])
{
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    return std::string_view(text, static_cast<std::size_t>(result.ptr - text));
}

// Decimals after the point of a number in the exponent form: "4.99e+01" has one, "5e-324" 324.
long long DecimalsOf(std::string_view shortest)
{
    const std::size_t e = shortest.find('e');
    const std::size_t point = shortest.find('.');
    const long long fraction = point < e ? static_cast<long long>(e - point - 1) : 0;
    long long exponent = 0;
    const std::size_t digits = e + (shortest[e + 1] == '+' ? 2 : 1);
    std::from_chars(shortest.data() + digits, shortest.data() + shortest.size(), exponent);
    return fraction > exponent ? fraction - exponent : 0;
}

} // namespace

DecimalOutcome ScaleInteger(std::int64_t value, int precision, int scale, ScaledDecimal* out)
{
    const bool negative = value < 0;
    // The magnitude of INT64_MIN does not fit in int64, but it does in the unsigned type.
    const std::uint64_t absolute = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    UInt256 n;
    n.limb[0] = absolute;
    for (int i = 0; i < scale; ++i)
        n.MultiplySmall(10);
    UInt128 magnitude;
    if (!n.Fits128(&magnitude))
        return DecimalOutcome::Overflow;
    return Finish(magnitude, negative, precision, out);
}

DecimalOutcome ScaleReal(double value, int precision, int scale, ScaledDecimal* out)
{
    if (std::isnan(value))
        return DecimalOutcome::NotANumber;
    const bool negative = std::signbit(value);
    const double absolute = std::fabs(value);
    // 2^127 x 10^scale already has more than 38 digits; this also keeps infinities out.
    if (!(absolute < 0x1p127))
        return DecimalOutcome::Overflow;
    if (absolute == 0)
        return Finish(0, false, precision, out);
    // A real written with no more decimals than the scale is those digits, padded: 0.1 is 0.10 at
    // scale 2 and 0.1000 at scale 4, never the digits of its binary value.
    char text[40];
    const std::string_view shortest = ShortestText(value, text);
    if (DecimalsOf(shortest) <= scale)
        return ScaleText(shortest, precision, scale, out);
    // More decimals than the scale: the binary value itself is rounded.
    int exponent = 0;
    const double fraction = std::frexp(absolute, &exponent); // absolute = fraction x 2^exponent
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int binaryExponent = exponent - 53; // absolute = mantissa x 2^binaryExponent exactly

    UInt256 n;
    n.limb[0] = mantissa;
    for (int i = 0; i < scale; ++i)
        n.MultiplySmall(10);
    if (binaryExponent >= 0) {
        n.ShiftLeft(binaryExponent);
    } else {
        const int drop = -binaryExponent;
        // The highest dropped bit is the half: set means at least half, which rounds away from zero.
        const bool roundUp = n.Bit(drop - 1);
        n.ShiftRight(drop);
        if (roundUp)
            n.Increment();
    }
    UInt128 magnitude;
    if (!n.Fits128(&magnitude))
        return DecimalOutcome::Overflow;
    return Finish(magnitude, negative, precision, out, true);
}

DecimalOutcome ScaleText(std::string_view text, int precision, int scale, ScaledDecimal* out)
{
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Significant digits (leading zeros dropped) and the power of ten of the last one.
    std::string digits;
    long long exponent = 0;
    bool sawDigit = false;
    bool sawPoint = false;
    bool droppedDigit = false; // a digit other than 0 beyond those kept, after the point
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            if (digits.empty() && c == '0') {
                if (sawPoint)
                    --exponent;
            } else if (digits.size() < kKeptDigits) {
                digits.push_back(c);
                if (sawPoint)
                    --exponent;
            } else if (!sawPoint) {
                // A digit past those kept: before the point it still scales the value up; after the
                // point it lies beyond the rounding digit and changes nothing but whether the value
                // was rounded.
                ++exponent;
            } else {
                droppedDigit = droppedDigit || c != '0';
            }
        } else if (c == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    if (!sawDigit)
        return DecimalOutcome::NotANumber;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        const std::size_t start = pos;
        long long e = 0;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
            if (e < 1000000000LL)
                e = e * 10 + (text[pos] - '0');
        if (pos == start)
            return DecimalOutcome::NotANumber;
        exponent += negativeExponent ? -e : e;
    }
    if (pos != text.size())
        return DecimalOutcome::NotANumber;
    if (digits.empty())
        return Finish(0, false, precision, out);

    // value = digits x 10^exponent; the result is digits x 10^(exponent + scale), rounded.
    const long long shift = exponent + scale;
    const long long count = static_cast<long long>(digits.size());
    if (shift >= 0) {
        if (count + shift > kMaxDigits)
            return DecimalOutcome::Overflow;
        UInt128 magnitude = 0;
        for (char c : digits)
            magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        magnitude *= PowerOfTen(static_cast<int>(shift));
        return Finish(magnitude, negative, precision, out);
    }
    const long long keep = count + shift; // digits left of the rounding point
    if (keep > kMaxDigits)
        return DecimalOutcome::Overflow;
    UInt128 magnitude = 0;
    for (long long i = 0; i < keep; ++i)
        magnitude = magnitude * 10 + static_cast<unsigned>(digits[static_cast<std::size_t>(i)] - '0');
    if (keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5')
        ++magnitude;
    // The digits from keep on are rounded away (all of them when keep is below 0).
    const std::size_t from = keep > 0 ? static_cast<std::size_t>(keep) : 0;
    const bool rounded = droppedDigit || digits.find_first_not_of('0', from) != std::string::npos;
    return Finish(magnitude, negative, precision, out, rounded);
}
