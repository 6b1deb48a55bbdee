#include "platform/kernel/FilePath.h"

#include <filesystem>
#include <system_error>

#include "platform/kernel/FileName.h"

bool AbsoluteFileName(std::u16string_view name, std::u16string* absolute)
{
    if (name.empty() || name.find(u'\0') != std::u16string_view::npos)
        return false;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(FileNameToBytes(name), error);
    if (error)
        return false;
    *absolute = FileNameToUtf16(path.native());
    return true;
}

std::u16string FullPathName(std::u16string_view name)
{
    // An empty name is the current folder; one that cannot be made absolute is only tidied.
    std::u16string absolute(name);
    AbsoluteFileName(name.empty() ? u"." : name, &absolute);
    std::string bytes = std::filesystem::path(FileNameToBytes(absolute)).lexically_normal().native();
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
