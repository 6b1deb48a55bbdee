#include "platform/kernel/FileFind.h"

#include <algorithm>
#include <compare>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <fnmatch.h>
#include <sys/stat.h>

#include "platform/kernel/FileName.h"

namespace {

struct Search {
    std::string folder;                // file system bytes
    std::vector<std::string> patterns; // file system bytes of the name patterns; a name matches any
    std::vector<std::string> names; // the folder's entries, in name order
    std::size_t next = 0;           // the next entry to look at
};

unsigned char FoldAscii(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Name order as a listing reads: A to Z folded to a to z, then by bytes. The folder's own order is
// that of its file system's storage, which means nothing to a person.
bool NameBefore(const std::string& a, const std::string& b)
{
    const auto folded = std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return FoldAscii(x) <=> FoldAscii(y); });
    return folded != 0 ? folded < 0 : a < b;
}

// The patterns of a pattern list: "*.db;*.sqlite" is two, each trimmed of spaces. A ";" after a
// backslash is a character of the name, as fnmatch reads an escaped character. "*.*" is every name,
// as on the device, where a name without a dot still matches it.
std::vector<std::string> SplitPatterns(const std::string& list)
{
    std::vector<std::string> patterns;
    std::string current;
    const auto finish = [&] {
        const std::size_t first = current.find_first_not_of(' ');
        const std::size_t last = current.find_last_not_of(' ');
        if (first != std::string::npos)
            patterns.push_back(current.substr(first, last - first + 1));
        current.clear();
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == '\\' && i + 1 < list.size()) {
            current.push_back(list[i]);
            current.push_back(list[++i]);
        } else if (list[i] == ';') {
            finish();
        } else {
            current.push_back(list[i]);
        }
    }
    finish();
    for (std::string& pattern : patterns)
        if (pattern == "*.*")
            pattern = "*";
    return patterns;
}

bool Matches(const Search& search, const std::string& name)
{
    return std::any_of(search.patterns.begin(), search.patterns.end(), [&](const std::string& pattern) {
        return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    });
}

// Fills data from the named entry; false when it is gone or does not match.
bool Describe(const Search& search, const std::string& name, WIN32_FIND_DATAW* data)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (!Matches(search, name))
        return false;
    std::string path = search.folder;
    if (path.back() != '/')
        path.push_back('/');
    path += name;
    struct stat info {};
    bool dangling = false;
    if (::stat(path.c_str(), &info) != 0) {
        if (::lstat(path.c_str(), &info) != 0)
            return false;
        dangling = true;
    }
    const std::u16string wide = FileNameToUtf16(name);
    if (wide.size() >= static_cast<std::size_t>(MAX_PATH))
        return false;

    *data = WIN32_FIND_DATAW{};
    const bool folder = !dangling && S_ISDIR(info.st_mode);
    DWORD attributes = 0;
    if (folder)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (name[0] == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    data->dwFileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = FileTimeFromUnix(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    data->ftLastAccessTime = FileTimeFromUnix(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    data->ftLastWriteTime = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    const auto size = (folder || dangling || info.st_size < 0) ? 0ull : static_cast<ULONGLONG>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    wide.copy(data->cFileName, wide.size());
    data->cFileName[wide.size()] = 0;
    return true;
}

// Moves to the next entry that matches; false at the end.
bool Seek(Search& search, WIN32_FIND_DATAW* data)
{
    while (search.next < search.names.size())
        if (Describe(search, search.names[search.next++], data))
            return true;
    return false;
}

} // namespace

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data)
{
    if (!pattern || !data)
        return INVALID_HANDLE_VALUE;
    const std::string bytes = FileNameToBytes(pattern);
    auto search = std::make_unique<Search>();
    const std::size_t slash = bytes.rfind('/');
    std::string patterns;
    if (slash == std::string::npos) {
        search->folder = ".";
        patterns = bytes;
    } else {
        // "/x" searches the root: its folder part is the slash itself.
        search->folder.assign(bytes, 0, slash == 0 ? 1 : slash);
        patterns.assign(bytes, slash + 1);
    }
    // A name holds no zero byte; a pattern with one could only match a cut name.
    if (patterns.find('\0') != std::string::npos || search->folder.find('\0') != std::string::npos)
        return INVALID_HANDLE_VALUE;
    search->patterns = SplitPatterns(patterns);
    std::error_code error;
    std::filesystem::directory_iterator entries(search->folder, error);
    if (error)
        return INVALID_HANDLE_VALUE;
    // The names are read at once; each entry is looked at when the search reaches it, so one that
    // vanished by then is left out.
    const std::filesystem::directory_iterator end;
    while (entries != end) {
        search->names.push_back(entries->path().filename().native());
        entries.increment(error);
        if (error)
            break;
    }
    std::sort(search->names.begin(), search->names.end(), NameBefore);
    if (!Seek(*search, data))
        return INVALID_HANDLE_VALUE;
    return search.release();
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data)
{
    if (!search || search == INVALID_HANDLE_VALUE || !data)
        return FALSE;
    return Seek(*static_cast<Search*>(search), data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE search)
{
    if (!search || search == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<Search*>(search);
    return TRUE;
}
