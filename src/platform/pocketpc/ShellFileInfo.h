#pragma once

#include "platform/classlib/WinDef.h"

// What the shell knows of a file: its place in the system's small-icon image list. That list is
// one list for the whole program, made on first use from the platform's folder and file icons and
// owned by the shell: callers may hand its handle to controls but never free it.

constexpr UINT SHGFI_SMALLICON = 0x000001;         // the small icons (the only ones there are)
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000010; // take dwFileAttributes instead of looking at the path
constexpr UINT SHGFI_SYSICONINDEX = 0x004000;      // fill iIcon and return the system image list

// The positions of the system image list, one per kind of entry.
constexpr int kSystemIconFile = 0;
constexpr int kSystemIconFolder = 1;

// FILE_ATTRIBUTE_DIRECTORY for SHGFI_USEFILEATTRIBUTES.
constexpr DWORD kShellAttributeDirectory = 0x0010;

struct SHFILEINFOW {
    HICON hIcon;              // not filled: null
    int iIcon;                // position in the system image list
    DWORD dwAttributes;       // not filled: 0
    WCHAR szDisplayName[260]; // not filled: empty
    WCHAR szTypeName[80];     // not filled: empty
};

// With SHGFI_SYSICONINDEX: fills info->iIcon with the icon of path (a folder's for a folder, a
// file's for anything else, also for a path that does not exist; with SHGFI_USEFILEATTRIBUTES the
// attributes decide instead of the file system) and returns the system image list's handle,
// owned by the shell. 0 without SHGFI_SYSICONINDEX or without info. The path is a file system
// path in "/" form, its name converted to bytes losslessly.
DWORD_PTR SHGetFileInfo(const WCHAR* path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags);
