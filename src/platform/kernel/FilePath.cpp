#include "platform/kernel/FilePath.h"

#include <filesystem>
#include <system_error>

#include "platform/kernel/FileName.h"

std::u16string FullPathName(std::u16string_view name)
{
    std::error_code error;
    std::filesystem::path path(FileNameToBytes(name));
    if (path.is_relative()) {
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (!error)
            path = current / path;
    }
    std::string bytes = path.lexically_normal().native();
    // A trailing slash names a folder; a file's full path has none (the root keeps its one).
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    return FileNameToUtf16(bytes);
}

std::u16string FolderPart(std::u16string_view path)
{
    const std::size_t slash = path.rfind(u'/');
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash + 1));
}

std::u16string FileNamePart(std::u16string_view path)
{
    const std::size_t slash = path.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool IsFolder(std::u16string_view path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(FileNameToBytes(path), error);
}

bool PathExists(std::u16string_view path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(FileNameToBytes(path), error);
}
