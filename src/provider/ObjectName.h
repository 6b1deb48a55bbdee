#pragma once

#include <string>
#include <string_view>

// Names of tables, columns, indexes and constraints as the engine stores them (bytes, UTF-8 as a rule
// but not always) and as consumers get them (UTF-16), without loss: valid UTF-8 as usual, and each byte
// of an invalid sequence as the lone surrogate U+DC80 + (byte - 0x80), as file names are carried. So
// two stored names never read as one, and a name handed back reaches the object it came from.

// The UTF-16 form of a stored name.
std::u16string NameToUtf16(std::string_view stored);

// The stored bytes a consumer's name stands for, into *stored. False when no stored name reads as
// name (a lone surrogate that stands for no byte, or byte units that together are valid UTF-8): such
// a name names nothing, and must not reach an object whose name merely looks like it.
bool NameToStored(std::u16string_view name, std::string* stored);
