/*
 * Converts file names between bytes and UTF-16 so that bytes which are not valid UTF-8 survive the
 * round trip. Going to UTF-16, a strict decoder takes one sequence at a time and each byte it
 * rejects becomes a lone low surrogate. Going back, those surrogates turn into single bytes again.
 * This works because the decoder refuses encoded surrogates, so an escape cannot be confused with
 * decoded text.
 */
#include "platform/kernel/FileName.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // U+DC80 stands for byte 0x80

// The length of the valid UTF-8 sequence at text[at] and its code point; 0 when it is invalid
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t DecodeOne(std::string_view text, std::size_t at, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only codes beyond
    // U+10FFFF, so they fall through to the invalid case.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: 0xC3 0xA9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule out overlong forms: 0xE0 0x80 0x80 decodes to 0, below the
    // minimum 0x800.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::u16string FileNameToUtf16(std::string_view bytes)
{
    std::u16string name;
    name.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeOne(bytes, at, code);
        if (length == 0) {
            // Bytes below 0x80 always decode, so this one is 0x80 or above.
            name.push_back(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            // Only one byte is skipped, so a valid character right after a broken lead is still
            // decoded: 0xE2 0x41 becomes U+DCE2, then "A".
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200, giving the pair 0xD83D
            // 0xDE00.
            code -= 0x10000;
            name.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            name.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            name.push_back(static_cast<char16_t>(code));
        }
        at += length;
    }
    return name;
}

std::string FileNameToBytes(std::u16string_view name)
{
    std::string bytes;
    bytes.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            AppendUtf8(bytes, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (name[i + 1] - 0xDC00));
            // Skips the low half; otherwise one in the range 0xDC80 to 0xDCFF would be written
            // again as an escaped byte.
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            // Must be tested before the general surrogate range below, which includes these units.
            bytes.push_back(static_cast<char>(unit - kEscapeBase));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}
