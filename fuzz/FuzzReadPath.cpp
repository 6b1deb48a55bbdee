// libFuzzer target: the bytes of a database file, read through the whole read path of quillory-dump
// (the tree with every table expanded, then every listed table's rows, forward and backward). A
// crash, a hang or a sanitizer report is a finding; so is an outcome the program must never give,
// which the checks below turn into a trap.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/com/Com.h"
#include "provider/Provider.h"
#include "ReadEverything.h"
#include "TempDir.h"

namespace {

std::string g_folder;
std::string g_path;

// A finding that is not a crash of its own.
void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

std::size_t Count(const std::string& text, char c)
{
    std::size_t n = 0;
    for (char ch : text)
        n += ch == c;
    return n;
}

void CheckTable(const TableReading& table)
{
    // Exit 3: the rows came out, those that could not be read drawn empty, and their count was said.
    const bool someUnread = table.rowsExit == 3;
    if (table.rowsExit != 0 && !someUnread) {
        Require(table.rowsExit == 1 && table.rowsOut.empty() &&
                table.rowsErr == "Cannot open table: " + table.name + "\n");
        return;
    }
    Require((someUnread ? table.rowsErr.rfind("Some rows could not be read: ", 0) == 0 : table.rowsErr.empty()) &&
            !table.rowsOut.empty() && table.rowsOut.back() == '\n');
    // One cell per heading on every line: the tabs of a line are the separators, never a value's.
    const std::size_t heading = table.rowsOut.find('\n');
    const std::size_t tabs = Count(table.rowsOut.substr(0, heading), '\t');
    std::size_t rows = 0;
    for (std::size_t at = heading + 1; at < table.rowsOut.size(); ++rows) {
        const std::size_t end = table.rowsOut.find('\n', at);
        Require(Count(table.rowsOut.substr(at, end - at), '\t') == tabs);
        at = end + 1;
    }
    if (table.backwardOpened) {
        Require(table.backward.size() == rows);
        for (const std::string& line : table.backward)
            Require(Count(line, '\t') == tabs && line.find('\n') == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("LC_ALL", "C", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "quillory-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        abort();
    g_folder = pattern;
    g_path = g_folder + "/input.sdf";
    RegisterProvider();
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WriteFileBytes(g_path, bytes);
    const auto before = SnapshotFolder(g_folder);

    const Reading reading = ReadEverything(g_path, {});

    // Nothing read changes the file or leaves anything beside it.
    Require(SnapshotFolder(g_folder) == before);
    if (reading.treeExit != 0) {
        Require(reading.treeExit == 1 && reading.treeOut.empty() &&
                (reading.treeErr == "Cannot open database file: " + g_path + "\n" ||
                 reading.treeErr == "Failed to open session.\n"));
        return 0;
    }
    Require(reading.treeErr.empty() && reading.treeOut.rfind(g_path + "\n", 0) == 0 && reading.treeOut.back() == '\n');
    for (const TableReading& table : reading.tables)
        CheckTable(table);
    return 0;
}
