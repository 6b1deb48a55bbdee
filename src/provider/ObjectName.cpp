#include "provider/ObjectName.h"

#include <algorithm>

#include "platform/kernel/Utf8Codec.h"

std::u16string NameToUtf16(std::string_view stored)
{
    return Utf8ToUtf16(stored, Utf8Errors::KeepBytes);
}

bool NameToStored(std::u16string_view name, std::string* stored)
{
    *stored = Utf16ToUtf8(name, Utf8Errors::KeepBytes);
    // Without surrogates the bytes are plain UTF-8 and read back as name; otherwise ask the decoder.
    const bool plain =
        std::none_of(name.begin(), name.end(), [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; });
    return plain || NameToUtf16(*stored) == name;
}
