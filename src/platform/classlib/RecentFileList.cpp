/*
 * Keeps a list of distinct file paths, newest first and at most m_nSize long, and moves it to and
 * from the application's profile. ReadList replaces the whole list, so it belongs before the first
 * Add; changes reach the profile only through WriteList.
 */
#include "platform/classlib/RecentFileList.h"

#include <algorithm>

#include "platform/classlib/WinApp.h"
#include "platform/kernel/FilePath.h"

namespace {

// Profile entries count from 1: index 0 is "File1".
std::u16string Entry(int index)
{
    const std::string digits = std::to_string(index + 1);
    return u"File" + std::u16string(digits.begin(), digits.end());
}

} // namespace

CRecentFileList::CRecentFileList(const WCHAR* section, int size) : m_strSection(section), m_nSize(std::max(0, size))
{
}

void CRecentFileList::Add(const std::u16string& fileName)
{
    if (fileName.empty() || m_nSize == 0)
        return;
    const std::u16string path = FullPathName(fileName);
    // Removing the path before inserting it moves a known file to the front without using a second
    // place. Paths are compared exactly, letter case included.
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    m_files.insert(m_files.begin(), path);
    if (static_cast<int>(m_files.size()) > m_nSize)
        m_files.resize(static_cast<std::size_t>(m_nSize));
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < GetCount())
        m_files.erase(m_files.begin() + index);
}

std::u16string CRecentFileList::operator[](int index) const
{
    return index >= 0 && index < GetCount() ? m_files[static_cast<std::size_t>(index)] : std::u16string();
}

std::u16string CRecentFileList::GetDisplayName(int index) const
{
    const std::u16string path = (*this)[index];
    const std::u16string name = FileNamePart(path);
    const bool shared = std::any_of(m_files.begin(), m_files.end(),
                                    [&](const std::u16string& other) { return other != path && FileNamePart(other) == name; });
    return shared ? path : name;
}

void CRecentFileList::ReadList(CWinApp& app)
{
    m_files.clear();
    // Empty and repeated entries are skipped, so later ones move up.
    for (int i = 0; i < m_nSize; ++i) {
        std::u16string path = app.GetProfileString(m_strSection.c_str(), Entry(i).c_str());
        if (!path.empty() && std::find(m_files.begin(), m_files.end(), path) == m_files.end())
            m_files.push_back(std::move(path));
    }
}

void CRecentFileList::WriteList(CWinApp& app) const
{
    // Goes through every place, not just the used ones: with two files and size 4, "File3" and
    // "File4" are written as null.
    for (int i = 0; i < m_nSize; ++i) {
        const std::u16string path = (*this)[i];
        app.WriteProfileString(m_strSection.c_str(), Entry(i).c_str(), path.empty() ? nullptr : path.c_str());
    }
}
