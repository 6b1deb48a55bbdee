// libFuzzer target: the bytes of a database file, read through the whole read path of quillory-dump
// (the tree with every table expanded, then every listed table's rows, forward and backward). A
// crash, a hang or a sanitizer report is a finding; so is an outcome the program must never give,
// which the checks below turn into a trap.
//
// Bytes in the form of an encrypted file's pages once decrypted (pages of 1024 bytes with 80 bytes
// kept back at the end of each for the IV and the HMAC) take the encrypted path: their whole pages are
// encrypted page for page with a fixed raw key, which needs no key derivation, and read with that key,
// so the fuzzer explores what the decrypting layer hands the engine, not the cipher.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/com/Com.h"
#include "provider/Provider.h"
#include "CipherWriter.h"
#include "ReadEverything.h"
#include "TempDir.h"

namespace {

std::string g_folder;
std::string g_path;

// The raw key, as the writer takes it and as it is typed.
constexpr char kRawKey[] = "0123456789abcdef0123456789abcdef";
constexpr char16_t kTypedKey[] = u"x'3031323334353637383961626364656630313233343536373839616263646566'";
constexpr std::size_t kPageBytes = 1024;
constexpr unsigned char kReserve = kCipherWriterReserve;

const CipherWriter* g_writer = nullptr;

bool InPageForm(const std::string& bytes)
{
    return bytes.size() >= kPageBytes && static_cast<unsigned char>(bytes[16]) == (kPageBytes >> 8) &&
        bytes[17] == 0 && static_cast<unsigned char>(bytes[20]) == kReserve;
}

// Writes the whole pages of the bytes to path, encrypted; false when the writer refuses them.
bool WriteEncrypted(std::string pages, const std::string& path)
{
    pages.resize(pages.size() / kPageBytes * kPageBytes);
    std::string encrypted;
    if (!g_writer->EncryptDatabase(pages, &encrypted))
        return false;
    WriteFileBytes(path, encrypted);
    return true;
}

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

// "Cannot open database file: " and the name, then at most one line that says why.
bool RefusedWithAtMostAReason(const std::string& err)
{
    const std::string first = "Cannot open database file: " + g_path + "\n";
    if (err.rfind(first, 0) != 0)
        return false;
    const std::string reason = err.substr(first.size());
    return reason.empty() || (reason.size() > 1 && Count(reason, '\n') == 1 && reason.back() == '\n');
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
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    });
    CipherWriterKey key;
    key.rawKey = kRawKey;
    // The salt stays the same, so that a finding reads again as it was found.
    key.salt = std::string(16, '\x5a');
    g_writer = new CipherWriter(key);
    if (!g_writer->ok())
        abort();
    RegisterProvider();
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool encrypted = InPageForm(bytes);
    if (!encrypted)
        WriteFileBytes(g_path, bytes);
    else if (!WriteEncrypted(bytes, g_path))
        return 0;
    const auto before = SnapshotFolder(g_folder);

    const Reading reading = ReadEverything(g_path, {}, encrypted ? kTypedKey : u"");

    // Nothing read changes the file or leaves anything beside it.
    Require(SnapshotFolder(g_folder) == before);
    if (reading.treeExit != 0) {
        Require(reading.treeExit == 1 && reading.treeOut.empty() &&
                (RefusedWithAtMostAReason(reading.treeErr) || reading.treeErr == "Failed to open session.\n"));
        return 0;
    }
    Require(reading.treeErr.empty() && reading.treeOut.rfind(g_path + "\n", 0) == 0 && reading.treeOut.back() == '\n');
    for (const TableReading& table : reading.tables)
        CheckTable(table);
    return 0;
}
