/*
 * Turns a stored value's facts and bytes into the short texts a viewer shows, with functions that
 * keep no state and share just the digit table. The three hex functions each make one column of
 * the same line.
 */
#include "tableview/ValueFacts.h"

#include <charconv>

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

} // namespace

const char16_t* StorageClassName(CWholeValue::Kind kind)
{
    switch (kind) {
    case CWholeValue::Kind::Integer: return u"integer";
    case CWholeValue::Kind::Real: return u"real";
    case CWholeValue::Kind::Text: return u"text";
    case CWholeValue::Kind::Blob: return u"blob";
    case CWholeValue::Kind::Null: break;
    }
    return u"null";
}

std::u16string ExactRealText(double value)
{
    // The longest shortest-form double takes 24 characters, as -2.2250738585072014e-308 does, so
    // 32 are enough; to_chars writes no terminator, hence the end pointer below.
    char buffer[32];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, written.ptr);
}

bool StartsAsPicture(std::string_view start)
{
    const auto startsWith = [start](std::string_view signature, std::size_t at = 0) {
        return start.size() >= at + signature.size() && start.substr(at, signature.size()) == signature;
    };
    return startsWith("\x89PNG\r\n\x1a\n") || startsWith("\xFF\xD8\xFF") || startsWith("GIF87a") ||
        startsWith("GIF89a") || startsWith("BM") || (startsWith("RIFF") && startsWith("WEBP", 8));
}

std::u16string HexOffsetText(std::uint64_t offset)
{
    std::u16string text;
    // Goes from the top digit down: shift 28 gives 8 digits, so 0x1F8 becomes 000001F8, and from 4
    // GiB on shift 60 gives 16.
    for (int shift = offset >> 32 ? 60 : 28; shift >= 0; shift -= 4)
        text += kHexDigits[(offset >> shift) & 0xF];
    return text;
}

std::u16string HexBytesText(std::string_view bytes, std::size_t bytesPerLine)
{
    std::u16string text;
    for (std::size_t i = 0; i < bytesPerLine; ++i) {
        if (i > 0)
            text += u' ';
        if (i < bytes.size()) {
            // Unsigned, since a negative char would index before the digit table.
            const auto byte = static_cast<unsigned char>(bytes[i]);
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0xF];
        } else {
            text += u"  ";
        }
    }
    return text;
}

std::u16string HexCharactersText(std::string_view bytes)
{
    std::u16string text;
    for (const char c : bytes)
        text += c >= 0x20 && c < 0x7F ? static_cast<char16_t>(c) : u'.';
    return text;
}
