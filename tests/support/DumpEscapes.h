#pragma once

#include <string>
#include <string_view>

// The dump's escapes of a text (tab, newline, carriage return and backslash), written out here so
// that what a test expects does not come from the tool itself. Bytes pass through as they are.
inline std::string DumpEscaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out.push_back(c); break;
        }
    }
    return out;
}
