#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/Utf8Codec.h"

// File names as the file system holds them (bytes, usually UTF-8) and as the program holds them
// (UTF-16), without loss: every byte string comes back exactly, so a name that is not valid UTF-8
// can still be shown, chosen and opened.

// Valid UTF-8 as usual; each byte of an invalid sequence (0x80 to 0xFF) becomes the lone surrogate
// U+DC80 + (byte - 0x80).
inline std::u16string FileNameToUtf16(std::string_view bytes)
{
    return Utf8ToUtf16(bytes, Utf8Errors::KeepBytes);
}

// The reverse: U+DC80 to U+DCFF become the bytes 0x80 to 0xFF, everything else UTF-8. Another lone
// surrogate names no byte string and becomes U+FFFD's bytes.
inline std::string FileNameToBytes(std::u16string_view name)
{
    return Utf16ToUtf8(name, Utf8Errors::KeepBytes);
}
