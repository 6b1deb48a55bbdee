#pragma once

#include <string>
#include <vector>

#include "platform/classlib/WinDef.h"

class CWinApp;

// The files opened last, newest first, kept in the profile (section "Recent File List", entries
// "File1" to "FileN", full paths). The File menu shows them as the commands ID_FILE_MRU_FILE1 and
// on.
class CRecentFileList {
public:
    // section: the profile section; size: how many files are kept.
    CRecentFileList(const WCHAR* section, int size);

    // Puts the file first (as a full path), dropping an older entry of the same file and the oldest
    // beyond the size.
    void Add(const std::u16string& fileName);
    void Remove(int index);
    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_files.size()); }
    // The full path of entry index, or an empty string.
    std::u16string operator[](int index) const;
    // What the menu shows for entry index: the file's own name, or its full path while another
    // entry has the same name.
    std::u16string GetDisplayName(int index) const;

    void ReadList(CWinApp& app);
    void WriteList(CWinApp& app) const;

private:
    std::u16string m_strSection;
    int m_nSize;
    std::vector<std::u16string> m_files; // full paths, newest first
};
