#include "platform/kernel/WideString.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

std::size_t WideLength(const WCHAR* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        char32_t cp = *p;
        int extra = 0;
        char32_t minimum = 0;
        if (cp < 0x80) {
            extra = 0;
        } else if ((cp & 0xE0) == 0xC0) {
            extra = 1, cp &= 0x1F, minimum = 0x80;
        } else if ((cp & 0xF0) == 0xE0) {
            extra = 2, cp &= 0x0F, minimum = 0x800;
        } else if ((cp & 0xF8) == 0xF0) {
            extra = 3, cp &= 0x07, minimum = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        int taken = 0;
        while (taken < extra && p + 1 + taken < end && (p[1 + taken] & 0xC0) == 0x80) {
            cp = (cp << 6) | (p[1 + taken] & 0x3F);
            ++taken;
        }
        if (taken < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            p += 1 + taken;
            continue;
        }
        p += 1 + extra;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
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
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    return WidenInto(digits, static_cast<int>(end.ptr - digits), buffer, capacity);
}

int FormatGeneral(double value, WCHAR* buffer, int capacity)
{
    // Six significant digits and a three-digit exponent at most: "-1.79769e+308" is 13 characters.
    char text[32];
    int length;
    if (std::isnan(value)) {
        length = std::snprintf(text, sizeof text, "%g", value);
    } else {
        const std::to_chars_result end =
            std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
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
