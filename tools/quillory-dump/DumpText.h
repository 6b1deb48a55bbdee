#pragma once

#include <string>
#include <string_view>

// Text as the dump writes it: UTF-8, with tab, newline, carriage return and backslash written as
// \t, \n, \r and \\ so that every item or row stays on one line and the original can be read back.
// Everything else is written as it is.
std::string EscapeText(std::u16string_view text);
