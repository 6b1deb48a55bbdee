#include "platform/kernel/WideString.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

std::size_t WideLength(const WCHAR* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

std::u16string FormatDecimal(long long value)
{
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", value);
    return std::u16string(digits, digits + n);
}

namespace {

// Widens the ASCII text printf wrote into the caller's buffer, cut to its capacity.
int WidenInto(const char* text, int length, WCHAR* buffer, int capacity)
{
    if (buffer == nullptr || capacity < 1)
        return 0;
    if (length < 0)
        length = 0;
    const int n = length < capacity - 1 ? length : capacity - 1;
    for (int i = 0; i < n; ++i)
        buffer[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    buffer[n] = 0;
    return n;
}

} // namespace

// Cells are written on every paint, so these use the library's locale-free conversions, which print
// exactly what printf's "%d" and "%g" print, without printf's parsing of a format.
int FormatDecimal(long long value, WCHAR* buffer, int capacity)
{
    if (buffer == nullptr || capacity < 1)
        return 0;
    // The magnitude as unsigned, so that the most negative value has one too.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Most cells hold small numbers: those that fit are written straight into the buffer.
    if (magnitude < 10000 && capacity > 5) {
        WCHAR* out = buffer;
        if (value < 0)
            *out++ = u'-';
        const auto m = static_cast<unsigned>(magnitude);
        if (m >= 1000)
            *out++ = static_cast<WCHAR>(u'0' + m / 1000);
        if (m >= 100)
            *out++ = static_cast<WCHAR>(u'0' + m / 100 % 10);
        if (m >= 10)
            *out++ = static_cast<WCHAR>(u'0' + m / 10 % 10);
        *out++ = static_cast<WCHAR>(u'0' + m % 10);
        *out = 0;
        return static_cast<int>(out - buffer);
    }
    WCHAR text[24];
    int start = 24;
    // Two digits a step.
    while (magnitude >= 100) {
        const auto pair = static_cast<unsigned>(magnitude % 100);
        magnitude /= 100;
        text[--start] = static_cast<WCHAR>(u'0' + pair % 10);
        text[--start] = static_cast<WCHAR>(u'0' + pair / 10);
    }
    text[--start] = static_cast<WCHAR>(u'0' + magnitude % 10);
    if (magnitude >= 10)
        text[--start] = static_cast<WCHAR>(u'0' + magnitude / 10);
    if (value < 0)
        text[--start] = u'-';
    const int length = 24 - start;
    const int n = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(buffer, text + start, static_cast<std::size_t>(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

namespace {

// 1e0 to 1e22: every power of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// "%g" of the common numbers, without the library's exact conversion: the value is scaled to six
// integer digits with one rounding (a product or a quotient by an exact power of ten), whose error is
// far below a thousandth of the last digit, so the rounding to six digits comes out as printf's
// unless the scaled value lies next to a half. Those, and values outside 1e-10 to 1e20 (zero, the
// non-numbers), return false and go the exact way. Writes at most 12 characters.
bool FormatGeneralFast(double value, WCHAR* text, int* length)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-10 && magnitude < 1e20))
        return false;
    // The decimal exponent: 10^exponent <= magnitude < 10^(exponent + 1), give or take the inexact
    // powers below 1; the scaled value's range check below corrects it.
    int exponent = 0;
    if (magnitude >= 1.0) {
        while (magnitude >= kPowersOfTen[exponent + 1])
            ++exponent;
    } else {
        while (magnitude * kPowersOfTen[-exponent] < 1.0)
            --exponent;
    }
    const auto scale = [magnitude](int e) {
        const int shift = 5 - e;
        return shift >= 0 ? magnitude * kPowersOfTen[shift] : magnitude / kPowersOfTen[-shift];
    };
    double scaled = scale(exponent);
    if (scaled < 1e5)
        scaled = scale(--exponent);
    else if (scaled >= 1e6)
        scaled = scale(++exponent);
    // scaled lies in [1e5, 1e6], so truncation is its floor.
    auto digits = static_cast<std::uint32_t>(scaled);
    const double fraction = scaled - digits;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return false;
    digits += fraction > 0.5 ? 1 : 0;
    if (digits == 1000000) {
        digits = 100000;
        ++exponent;
    }
    // The six digits, two at a time.
    const std::uint32_t high = digits / 10000, middle = digits / 100 % 100, low = digits % 100;
    const WCHAR d[6] = {static_cast<WCHAR>(u'0' + high / 10),   static_cast<WCHAR>(u'0' + high % 10),
                        static_cast<WCHAR>(u'0' + middle / 10), static_cast<WCHAR>(u'0' + middle % 10),
                        static_cast<WCHAR>(u'0' + low / 10),    static_cast<WCHAR>(u'0' + low % 10)};
    // Significant digits left once the trailing zeros are dropped.
    int kept = 6;
    while (kept > 1 && d[kept - 1] == u'0')
        --kept;

    WCHAR* out = text;
    if (value < 0)
        *out++ = u'-';
    if (exponent < -4 || exponent >= 6) {
        *out++ = d[0];
        if (kept > 1) {
            *out++ = u'.';
            for (int i = 1; i < kept; ++i)
                *out++ = d[i];
        }
        *out++ = u'e';
        *out++ = exponent < 0 ? u'-' : u'+';
        const int e = exponent < 0 ? -exponent : exponent;
        *out++ = static_cast<WCHAR>(u'0' + e / 10);
        *out++ = static_cast<WCHAR>(u'0' + e % 10);
    } else if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            *out++ = d[i];
        if (kept > exponent + 1) {
            *out++ = u'.';
            for (int i = exponent + 1; i < kept; ++i)
                *out++ = d[i];
        }
    } else {
        *out++ = u'0';
        *out++ = u'.';
        for (int i = -1; i > exponent; --i)
            *out++ = u'0';
        for (int i = 0; i < kept; ++i)
            *out++ = d[i];
    }
    *length = static_cast<int>(out - text);
    return true;
}

} // namespace

int FormatGeneral(double value, WCHAR* buffer, int capacity)
{
    // Six significant digits and a three-digit exponent at most: "-1.79769e+308" is 13 characters.
    WCHAR fast[16];
    int length;
    if (FormatGeneralFast(value, fast, &length)) {
        if (buffer == nullptr || capacity < 1)
            return 0;
        const int n = length < capacity - 1 ? length : capacity - 1;
        for (int i = 0; i < n; ++i)
            buffer[i] = fast[i];
        buffer[n] = 0;
        return n;
    }
    char text[32];
    if (std::isnan(value)) {
        length = std::snprintf(text, sizeof text, "%g", value);
    } else {
        const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
        length = end.ec == std::errc() ? static_cast<int>(end.ptr - text) : 0;
    }
    return WidenInto(text, length, buffer, capacity);
}

int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = fold(a[i]), y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
