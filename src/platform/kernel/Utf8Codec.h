#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The program's one reader and one writer of UTF-8 and UTF-16, a code point at a time, and the
// whole-string conversions built on them. Every loop that turns one form into the other is built on
// ReadUtf8Char/WriteUtf8Char and ReadUtf16Char/WriteUtf16Char, so valid text reads the same
// everywhere; each caller decides only what an invalid sequence becomes in its own output.

// What a whole-string conversion makes of what is not valid.
enum class Utf8Errors {
    // Each invalid UTF-8 sequence becomes one U+FFFD; a lone surrogate becomes U+FFFD.
    Replace,
    // Without loss, as file names need it: each byte of an invalid UTF-8 sequence (0x80 to 0xFF)
    // becomes the lone surrogate U+DC80 + (byte - 0x80), and those surrogates become their bytes
    // again. Another lone surrogate names no byte and becomes U+FFFD.
    KeepBytes,
};

// The lone surrogate that stands for a byte (0x80 to 0xFF) of an invalid sequence when bytes are
// kept, whether a code unit is one of them, and the byte it stands for.
constexpr char16_t KeptByteUnit(unsigned char byte)
{
    return static_cast<char16_t>(0xDC00 + byte);
}
constexpr bool IsKeptByteUnit(char32_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}
constexpr unsigned char KeptByte(char32_t unit)
{
    return static_cast<unsigned char>(unit - 0xDC00);
}

// One character read from UTF-8 or UTF-16.
struct TextChar {
    char32_t code;   // the code point; meaningless when !valid
    unsigned length; // code units read: the whole character, or the invalid sequence
    bool valid;      // false for a sequence that is no character
};

// The first character of the UTF-8 text p..end (p < end). An invalid sequence (a stray continuation
// byte, a byte that starts nothing, a sequence cut short, an overlong form, a surrogate, a code point
// beyond U+10FFFF) is read as its lead byte and the continuation bytes that follow it, as many as
// the lead byte asks for.
inline TextChar ReadUtf8Char(const unsigned char* p, const unsigned char* end)
{
    char32_t code = *p;
    if (code < 0x80)
        return {code, 1, true};
    unsigned extra;
    char32_t minimum;
    if ((code & 0xE0) == 0xC0)
        extra = 1, code &= 0x1F, minimum = 0x80;
    else if ((code & 0xF0) == 0xE0)
        extra = 2, code &= 0x0F, minimum = 0x800;
    else if ((code & 0xF8) == 0xF0)
        extra = 3, code &= 0x07, minimum = 0x10000;
    else
        return {0xFFFD, 1, false};
    unsigned taken = 0;
    while (taken < extra && p + 1 + taken < end && (p[1 + taken] & 0xC0) == 0x80) {
        code = (code << 6) | (p[1 + taken] & 0x3F);
        ++taken;
    }
    if (taken < extra || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0xFFFD, 1 + taken, false};
    return {code, 1 + extra, true};
}

// Writes code (at most U+10FFFF, no surrogate) as UTF-8 into out; returns the bytes written, 1 to 4.
inline unsigned WriteUtf8Char(char32_t code, unsigned char* out)
{
    if (code < 0x80) {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 4;
}

// The first character of the UTF-16 text p..end (p < end); a lone surrogate is one invalid unit,
// its code the surrogate itself.
inline TextChar ReadUtf16Char(const char16_t* p, const char16_t* end)
{
    const char32_t unit = *p;
    if (unit < 0xD800 || unit > 0xDFFF)
        return {unit, 1, true};
    if (unit <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
        return {0x10000 + ((unit - 0xD800) << 10) + (p[1] - 0xDC00u), 2, true};
    return {unit, 1, false};
}

// Writes code (at most U+10FFFF) as UTF-16 into out; returns the units written, 1 or 2.
inline unsigned WriteUtf16Char(char32_t code, char16_t* out)
{
    if (code < 0x10000) {
        out[0] = static_cast<char16_t>(code);
        return 1;
    }
    code -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (code >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    return 2;
}

// Whether none of the eight bytes of word has its high bit set or is zero.
inline bool IsPlainAsciiWord(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    return ((word | ((word - kOnes) & ~word)) & kHighs) == 0;
}

// The bytes at the start of p..end that are ASCII and not zero, looked at eight at a time: most
// stored text is plain ASCII, which the callers then copy in one run.
inline std::size_t PlainAsciiLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char* at = p;
    std::uint64_t word;
    while (end - at >= 8 && (std::memcpy(&word, at, 8), IsPlainAsciiWord(word)))
        at += 8;
    while (at < end && *at != 0 && *at < 0x80)
        ++at;
    return static_cast<std::size_t>(at - p);
}

// Whether text is all ASCII without a zero byte: eight bytes at a time, the last eight (when there
// are that many) overlapping the others.
inline bool IsPlainAscii(std::string_view text)
{
    const std::size_t n = text.size();
    if (n < 8) {
        for (char c : text)
            if (c == 0 || static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }
    std::uint64_t word;
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (!IsPlainAsciiWord(word))
            return false;
    }
    std::memcpy(&word, text.data() + n - 8, 8);
    return IsPlainAsciiWord(word);
}

// UTF-8 to UTF-16; what is not valid becomes what errors says.
std::u16string Utf8ToUtf16(std::string_view text, Utf8Errors errors = Utf8Errors::Replace);
// UTF-16 to UTF-8; what is not valid becomes what errors says.
std::string Utf16ToUtf8(std::u16string_view text, Utf8Errors errors = Utf8Errors::Replace);
