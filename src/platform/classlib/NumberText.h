#pragma once

#include <string>

// A count as the user's locale writes it, digits grouped ("1,234,567" in English, "1.234.567" in
// German; the C locale groups nothing): for texts that the user reads, never for texts a program
// parses.
std::u16string AfxFormatCount(long long value);
