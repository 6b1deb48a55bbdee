#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

// Paths as the program holds them (UTF-16, "/" between folders; see FileName.h), worked out from
// the file system's bytes so that no name is changed on the way.

// The name as an absolute path, as the file system reads it: a relative name is taken from the
// current folder, nothing else changes. False for a name no file can have (empty, or with an
// embedded NUL, which the file system would read as a shorter name) and when the current folder
// cannot be read.
bool AbsoluteFileName(std::u16string_view name, std::u16string* absolute);
// The absolute path of name, to show and to remember: AbsoluteFileName, then "." and ".." parts and
// doubled slashes go. The file need not exist.
std::u16string FullPathName(std::u16string_view name);
// The folder part of a path, ending with "/" ("/data/" for "/data/a.sdf"); empty for a bare name.
std::u16string FolderPart(std::u16string_view path);
// The part after the last "/".
std::u16string FileNamePart(std::u16string_view path);
// Whether the path names an existing folder (or a link to one).
bool IsFolder(std::u16string_view path);
// Whether something is there under the path (a link counts by what it leads to).
bool PathExists(std::u16string_view path);
