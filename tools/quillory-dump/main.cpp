// quillory-dump [--password-stdin] [--encrypted] FILE
// quillory-dump [--password-stdin] [--encrypted] --rows TABLE [--first N] [--count K] FILE
//
// Prints the schema tree of a database file with every table expanded, through the program's own
// readers and schema nodes; with --rows, the grid of one table as the table page reads it. The
// password comes from the first line of standard input, never from the command line, so that it
// does not show in a process listing.

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Com.h"
#include "platform/kernel/FileName.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "provider/Provider.h"
#include "quillory-dump/DumpRows.h"
#include "quillory-dump/TreeDump.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Options {
    bool passwordFromStdin = false;
    bool encrypted = false;
    std::string fileName;
    bool rowsMode = false;
    std::string table;
    long long first = 0;
    long long count = -1; // all rows from first on
};

int Usage()
{
    std::fputs("usage: quillory-dump [--password-stdin] [--encrypted] FILE\n"
               "       quillory-dump [--password-stdin] [--encrypted] --rows TABLE [--first N] [--count K] FILE\n",
               stderr);
    return kExitUsage;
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
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.size() != 1)
        return false;
    // --first and --count belong to the rows mode.
    if (!options.rowsMode && (options.first != 0 || options.count != -1))
        return false;
    options.fileName = files.front();
    return true;
}

// Overwrites a secret before its memory is given back.
template <class String>
void Wipe(String& text)
{
    volatile auto* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

// The first line of standard input, without its line end. Standard input is read unbuffered, so that
// no buffer of the C library keeps a copy of the password, and a longer line moves to a larger string
// only after its old one is wiped.
std::string ReadPasswordLine()
{
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::string line;
    line.reserve(256);
    for (int ch; (ch = std::getchar()) != EOF && ch != '\n';) {
        if (line.size() == line.capacity()) {
            std::string larger;
            larger.reserve(line.capacity() * 2);
            larger.append(line);
            Wipe(line);
            line.swap(larger);
        }
        line.push_back(static_cast<char>(ch));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void WriteError(const std::string& text)
{
    std::fputs((text + "\n").c_str(), stderr);
}

int Run(const Options& options)
{
    std::u16string password;
    if (options.passwordFromStdin) {
        std::string line = ReadPasswordLine();
        password = Utf8ToUtf16(line);
        Wipe(line);
    }
    if (options.rowsMode) {
        const int result =
            RunRowsMode(options.fileName, password, options.encrypted, options.table, options.first, options.count);
        Wipe(password);
        return result;
    }
    const std::u16string fileName = FileNameToUtf16(options.fileName);

    std::string out;
    {
        CDbConnection connection;
        HRESULT hr = connection.Open(fileName.c_str(), password.empty() ? nullptr : password.c_str(),
                                     options.encrypted ? TRUE : FALSE);
        Wipe(password);
        if (FAILED(hr)) {
            WriteError("Cannot open database file: " + options.fileName);
            return kExitFailure;
        }
        if (FAILED(connection.OpenSession())) {
            WriteError("Failed to open session.");
            return kExitFailure;
        }
        DumpTree(fileName, connection.GetSession(), out);
    }

    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return kExitFailure;
    return 0;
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
        return kExitFailure;
    }
    const int result = Run(options);
    CoUninitialize();
    return result;
}
