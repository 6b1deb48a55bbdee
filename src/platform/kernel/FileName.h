#pragma once

#include <string>
#include <string_view>

// File names as the file system holds them (bytes, usually UTF-8) and as the program holds them
// (UTF-16), without loss: every byte string comes back exactly, so a name that is not valid UTF-8
// can still be shown, chosen and opened.

// Valid UTF-8 as usual; each byte of an invalid sequence (0x80 to 0xFF) becomes the lone surrogate
// U+DC80 + (byte - 0x80).
std::u16string FileNameToUtf16(std::string_view bytes);
// The reverse: U+DC80 to U+DCFF become the bytes 0x80 to 0xFF, everything else UTF-8. Another lone
// surrogate names no byte string and becomes U+FFFD's bytes.
std::string FileNameToBytes(std::u16string_view name);
