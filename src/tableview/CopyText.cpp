/*
 * Turns stored values into UTF-16 text, either one value by its kind or a whole row joined as
 * bytes and converted once at the end.
 */
#include "tableview/CopyText.h"

#include "platform/kernel/Utf8Codec.h"

std::u16string CopyTextOf(const CWholeValue& value)
{
    if (value.kind != CWholeValue::Kind::Blob)
        return Utf8ToUtf16(value.bytes);
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string hex;
    hex.reserve(value.bytes.size() * 2);
    for (const char byte : value.bytes) {
        // A plain char may be negative and would index before kDigits; as unsigned, 0xAF gives 10
        // and 15, so "AF".
        const auto b = static_cast<unsigned char>(byte);
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

std::u16string CopyRowTextOf(const std::vector<CWholeValue>& values)
{
    std::string row;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            row += '\t';
        row += TabsModeText(values[i]);
    }
    return Utf8ToUtf16(row);
}
