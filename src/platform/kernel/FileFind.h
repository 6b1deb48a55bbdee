#pragma once

#include <cstdint>

#include "platform/com/ComTypes.h"
#include "platform/kernel/FileTime.h"

// Searching a folder for the entries whose names match a pattern, one entry at a time. Paths use
// "/" and the root is "/". The pattern's last part (after the last "/") is a list of patterns
// separated by ";" ("*.db;*.sqlite"), each matched against each name with fnmatch, ignoring case,
// and nothing else: it never reaches a shell or a glob. "*.*" matches every name. "." and
// ".." are never found. Entries come in name order (A to Z folded to a to z, then by bytes), not
// in the file system's storage order. Names are the file system's bytes turned into UTF-16
// losslessly (FileNameToUtf16), so an entry found can always be named again.

constexpr int MAX_PATH = 260;

// Entry attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x0001;  // the owner may not write it
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x0002;    // its name starts with "."
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x0010; // a folder, or a link to one
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x0080;    // none of the above

// One entry found.
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;    // FILE_ATTRIBUTE_* bits
    FILETIME ftCreationTime;   // the last change of the entry's status (the file system keeps no birth time)
    FILETIME ftLastAccessTime; // the last read
    FILETIME ftLastWriteTime;  // the last change of the contents
    DWORD nFileSizeHigh;       // high 32 bits of the size in bytes (0 for a folder)
    DWORD nFileSizeLow;        // low 32 bits of the size in bytes
    DWORD dwOID;               // object store id; always 0 here
    WCHAR cFileName[MAX_PATH]; // the name, zero-terminated, without the folder
};

// A search in progress; owned by the caller until FindClose.
using HANDLE = void*;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Starts a search with pattern (folder path + name pattern, "/data/*.sdf") and fills data with the
// first matching entry. INVALID_HANDLE_VALUE when the folder cannot be read or nothing matches;
// otherwise a handle that FindClose must end.
HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data);
// The next matching entry; FALSE when there is none more (or the folder cannot be read further).
// An entry that vanishes during the search is left out; a link that leads nowhere is found as a
// file of size 0 with the link's own times.
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
// Ends the search and frees the handle. FALSE for INVALID_HANDLE_VALUE or null.
BOOL FindClose(HANDLE search);

// The whole 64-bit size of a found entry.
constexpr ULONGLONG FindDataSize(const WIN32_FIND_DATAW& data)
{
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
