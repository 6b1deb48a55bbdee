// quillory-dump [--password-stdin] [--encrypted] FILE
// quillory-dump [--password-stdin] [--encrypted] --rows TABLE [--first N] [--count K] [--stored] FILE
//
// Prints the schema tree of a database file with every table expanded, through the program's own
// readers and schema nodes; with --rows, the grid of one table as the table page reads it, or with
// --stored its stored values as the sqlite3 command line's tabs mode writes them. The
// password comes from the first line of standard input, never from the command line, so that it
// does not show in a process listing.

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "provider/Provider.h"
#include "quillory-dump/DumpRows.h"
#include "quillory-dump/DumpSession.h"
#include "quillory-dump/TreeDump.h"

namespace {

struct Options {
    bool passwordFromStdin = false;
    bool encrypted = false;
    std::string fileName;
    bool rowsMode = false;
    std::string table;
    long long first = 0;
    long long count = -1; // all rows from first on
    bool stored = false;
};

int Usage()
{
    std::fputs("usage: quillory-dump [--password-stdin] [--encrypted] FILE\n"
               "       quillory-dump [--password-stdin] [--encrypted] --rows TABLE [--first N] [--count K]\n"
               "                     [--stored] FILE\n",
               stderr);
    return kDumpExitUsage;
}

// A row number or count: decimal digits only, no sign, within long long.
bool ParseRowNumber(std::string_view text, long long& value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && text[0] != '-' && text[0] != '+';
}

// False on a usage error.
bool ParseArguments(int argc, char** argv, Options& options)
{
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == "--password-stdin") {
            options.passwordFromStdin = true;
        } else if (!optionsEnd && arg == "--encrypted") {
            options.encrypted = true;
        } else if (!optionsEnd && arg == "--rows" && i + 1 < argc && !options.rowsMode) {
            options.rowsMode = true;
            options.table = argv[++i];
        } else if (!optionsEnd && arg == "--first" && i + 1 < argc) {
            if (!ParseRowNumber(argv[++i], options.first))
                return false;
        } else if (!optionsEnd && arg == "--count" && i + 1 < argc) {
            if (!ParseRowNumber(argv[++i], options.count))
                return false;
        } else if (!optionsEnd && arg == "--stored") {
            options.stored = true;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.size() != 1)
        return false;
    // --first, --count and --stored belong to the rows mode.
    if (!options.rowsMode && (options.first != 0 || options.count != -1 || options.stored))
        return false;
    options.fileName = files.front();
    return true;
}

void WriteError(const char* text)
{
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

// The longest password line taken, in bytes, line end not counted.
constexpr std::size_t kPasswordLineLimit = 64 * 1024;

// A password and the bytes it was read from, wiped when it goes, whichever way the dump ends. Its
// buffers are allocated once at their full size, so no copy is ever left behind in freed memory.
class CPasswordLine {
public:
    CPasswordLine() : m_bytes(new char[kBytes]) {}
    ~CPasswordLine()
    {
        explicit_bzero(m_bytes.get(), kBytes);
        explicit_bzero(m_password.data(), m_password.size() * sizeof(char16_t));
    }
    CPasswordLine(const CPasswordLine&) = delete;
    CPasswordLine& operator=(const CPasswordLine&) = delete;

    // Reads the first line of standard input, without its line end (a newline, or a carriage return
    // and a newline), straight from the file descriptor, so that no buffer of the C library keeps a
    // copy, and never more than the longest line taken and its line end. A line that is too long or
    // holds a NUL byte is refused (kDumpExitUsage), and so is standard input that cannot be read
    // (kDumpExitFailure), with the message on standard error; kDumpExitSuccess otherwise.
    int Read()
    {
        std::size_t used = 0;
        std::size_t lineEnd = kBytes;
        while (used < kBytes && lineEnd == kBytes) {
            const ssize_t got = read(STDIN_FILENO, m_bytes.get() + used, kBytes - used);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                WriteError("Cannot read the password from standard input.");
                return kDumpExitFailure;
            }
            if (got == 0) {
                lineEnd = used;
                break;
            }
            const char* newline = static_cast<const char*>(std::memchr(m_bytes.get() + used, '\n', got));
            used += static_cast<std::size_t>(got);
            if (newline)
                lineEnd = static_cast<std::size_t>(newline - m_bytes.get());
        }
        std::string_view line(m_bytes.get(), std::min(lineEnd, used));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A buffer filled without a line end holds a line longer than the limit.
        if (lineEnd == kBytes || line.size() > kPasswordLineLimit) {
            WriteError("The password line is longer than 65536 bytes.");
            return kDumpExitUsage;
        }
        if (line.find('\0') != std::string_view::npos) {
            WriteError("The password line holds a NUL byte.");
            return kDumpExitUsage;
        }
        // The conversion reserves a unit a byte, all it can need, so its string never moves to a new
        // buffer.
        m_password = Utf8ToUtf16(line);
        return kDumpExitSuccess;
    }

    const std::u16string& Password() const { return m_password; }

private:
    // The longest line, a carriage return and the newline.
    static constexpr std::size_t kBytes = kPasswordLineLimit + 2;

    std::unique_ptr<char[]> m_bytes; // owned; kBytes bytes as read, wiped on destruction
    std::u16string m_password;       // the line as UTF-16, wiped on destruction
};

int Run(const Options& options)
{
    CPasswordLine password;
    if (options.passwordFromStdin) {
        if (const int read = password.Read(); read != kDumpExitSuccess)
            return read;
    }
    if (options.rowsMode)
        return RunRowsModeWithinDeadline(options.fileName, password.Password(), options.encrypted, options.table,
                                         options.first, options.count, options.stored, std::cout, std::cerr);
    return RunTreeMode(options.fileName, password.Password(), options.encrypted, std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options))
        return Usage();

    RegisterProvider();
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        WriteError("Cannot initialise COM.");
        return kDumpExitFailure;
    }
    const int result = Run(options);
    CoUninitialize();
    return result;
}
