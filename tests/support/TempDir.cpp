/*
 * Gives a test a folder of its own, and reads, writes and snapshots files as raw bytes. A test can
 * take a snapshot before and after the code it runs and compare the two maps. Files are opened in
 * binary mode, so that contents come back byte for byte.
 */
#include "TempDir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillory-test-XXXXXX").string();
    // mkdtemp replaces the six X in place and creates the folder. On failure m_path stays empty,
    // and the destructor then removes nothing.
    if (char* made = mkdtemp(pattern.data()))
        m_path = made;
}

TempDir::~TempDir()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    // Tests may have taken read permission away from entries; give it back so they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, FileState> SnapshotFolder(const std::string& path)
{
    std::map<std::string, FileState> entries;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
        struct stat info {};
        const std::string name = entry.path().filename().string();
        if (stat(entry.path().c_str(), &info) != 0)
            continue;
        FileState state;
        state.size = info.st_size;
        // Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2000000005.
        state.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        // Entries that are not regular files, such as subfolders, keep empty bytes; the walk does
        // not go into them.
        if (S_ISREG(info.st_mode))
            state.bytes = ReadFileBytes(entry.path().string());
        entries[name] = state;
    }
    return entries;
}
