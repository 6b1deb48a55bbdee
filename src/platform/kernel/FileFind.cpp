#include "platform/kernel/FileFind.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <fnmatch.h>
#include <sys/stat.h>

#include "platform/kernel/FileName.h"

namespace {

struct Search {
    std::string folder;  // file system bytes
    std::string pattern; // file system bytes of the name pattern
    std::filesystem::directory_iterator entries;
};

// Fills data from the entry at the iterator; false when it is gone or does not match.
bool Describe(const Search& search, const std::filesystem::directory_entry& entry, WIN32_FIND_DATAW* data)
{
    const std::string name = entry.path().filename().native();
    if (name.empty() || name == "." || name == "..")
        return false;
    if (::fnmatch(search.pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
        return false;
    const std::string path = entry.path().native();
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

// Moves to the next entry that matches, starting with the current one; false at the end.
bool Seek(Search& search, WIN32_FIND_DATAW* data)
{
    std::error_code error;
    const std::filesystem::directory_iterator end;
    while (search.entries != end) {
        const bool found = Describe(search, *search.entries, data);
        search.entries.increment(error);
        if (error)
            search.entries = end;
        if (found)
            return true;
    }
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
    if (slash == std::string::npos) {
        search->folder = ".";
        search->pattern = bytes;
    } else {
        // "/x" searches the root: its folder part is the slash itself.
        search->folder.assign(bytes, 0, slash == 0 ? 1 : slash);
        search->pattern.assign(bytes, slash + 1);
    }
    // A name holds no zero byte; a pattern with one could only match a cut name.
    if (search->pattern.find('\0') != std::string::npos || search->folder.find('\0') != std::string::npos)
        return INVALID_HANDLE_VALUE;
    std::error_code error;
    search->entries = std::filesystem::directory_iterator(search->folder, error);
    if (error)
        return INVALID_HANDLE_VALUE;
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
