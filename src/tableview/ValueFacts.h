#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/WholeValue.h"

// The storage class as the engine names it: "integer", "real", "text", "blob", "null".
const char16_t* StorageClassName(CWholeValue::Kind kind);

// A double in the shortest form that reads back as the same double ("0.1", "6378137", "1e+300").
std::u16string ExactRealText(double value);

// Whether a blob that starts with start (its first kPictureSignatureBytes bytes, or all of a shorter
// one) is a picture file the viewer tries to show: PNG, JPEG, GIF, BMP or WebP, the forms a
// GeoPackage tile takes among them.
constexpr std::size_t kPictureSignatureBytes = 12;
bool StartsAsPicture(std::string_view start);

// The parts of one line of a hex view of bytesPerLine bytes: the offset of its first byte as eight
// hex digits (more past 4 GiB), its bytes in hex with a space between two, padded to a whole line,
// and its bytes as characters (printable ASCII as itself, any other byte as a dot).
std::u16string HexOffsetText(std::uint64_t offset);
std::u16string HexBytesText(std::string_view bytes, std::size_t bytesPerLine);
std::u16string HexCharactersText(std::string_view bytes);
