/*
 * Converts whole strings between UTF-8 and UTF-16 in one pass; invalid bytes kept by the first
 * function come back unchanged from the second when both get KeepBytes.
 */
#include "platform/kernel/Utf8Codec.h"

std::u16string Utf8ToUtf16(std::string_view text, Utf8Errors errors)
{
    std::u16string out;
    // Enough for any input, since no UTF-8 byte yields more than one unit.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (const std::size_t ascii = PlainAsciiLength(p, end)) {
            out.append(p, p + ascii);
            p += ascii;
            continue;
        }
        const TextChar c = ReadUtf8Char(p, end);
        if (c.valid) {
            char16_t units[2];
            out.append(units, WriteUtf16Char(c.code, units));
            p += c.length;
        } else if (errors == Utf8Errors::Replace) {
            out.push_back(0xFFFD);
            p += c.length;
        } else {
            // Bytes below 0x80 are always valid, so this one is 0x80 or above.
            out.push_back(KeptByteUnit(*p));
            // One byte, not c.length: the continuation bytes are then read as strays and kept too,
            // so E2 82 becomes DCE2 DC82.
            ++p;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text, Utf8Errors errors)
{
    std::string out;
    out.reserve(text.size());
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    while (p < end) {
        const TextChar c = ReadUtf16Char(p, end);
        p += c.length;
        // An invalid code is the surrogate itself, so 0xDC82 gives back byte 0x82.
        if (!c.valid && errors == Utf8Errors::KeepBytes && IsKeptByteUnit(c.code)) {
            out.push_back(static_cast<char>(KeptByte(c.code)));
            continue;
        }
        unsigned char bytes[4];
        const unsigned n = WriteUtf8Char(c.valid ? c.code : 0xFFFD, bytes);
        out.append(reinterpret_cast<const char*>(bytes), n);
    }
    return out;
}
