#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

// Text as the dump writes it: UTF-8, with tab, newline, carriage return and backslash written as
// \t, \n, \r and \\ so that every item or row stays on one line and the original can be read back.
// U+DC80 to U+DCFF alone stand for the bytes of a name that are not UTF-8 and are written as those
// bytes, so a name comes out as the file holds it; another unpaired surrogate is written as U+FFFD;
// everything else is written as it is.
std::string EscapeText(std::u16string_view text);

// The dump's output: text gathered in one large buffer, each cell escaped and turned into UTF-8 in
// one pass straight from the list's cell buffer, and written to the stream in big blocks.
class CDumpOutput {
public:
    // out: where the blocks go; not owned, it must outlive the output.
    explicit CDumpOutput(std::ostream& out);
    ~CDumpOutput();
    CDumpOutput(const CDumpOutput&) = delete;
    CDumpOutput& operator=(const CDumpOutput&) = delete;

    // Appends one line of cells: count cell buffers of capacity units each, one after another from
    // first, each escaped (its characters up to the terminating zero, never more than capacity of
    // them), a tab between two, and a newline.
    void AppendLine(const WCHAR* first, std::size_t count, std::size_t capacity);
    // Appends text (already UTF-8 and escaped) or one character as they are.
    void Append(std::string_view text);
    void Append(char ch)
    {
        if (m_used == kBlockBytes)
            WriteBlock();
        m_buffer[m_used++] = ch;
    }
    // Writes what is gathered and flushes the stream. False when the stream failed at any point.
    bool Finish();

private:
    static constexpr std::size_t kBlockBytes = 256 * 1024;

    // Writes the gathered bytes to the stream and empties the buffer.
    void WriteBlock();

    std::ostream& m_out;
    std::unique_ptr<char[]> m_buffer; // owned; kBlockBytes bytes
    std::size_t m_used = 0;           // bytes of m_buffer gathered and not yet written
};
