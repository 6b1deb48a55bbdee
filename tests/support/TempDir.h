#pragma once

#include <filesystem>
#include <map>
#include <string>

// A folder of its own for one test, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // The path of an entry of the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The current folder set to a folder for the life of the guard (so that relative names resolve there),
// then the one before again.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& dir) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// What a test compares to prove that nothing in a folder changed: every entry's name with its size,
// modification time and bytes.
struct FileState {
    long long size = 0;
    long long modifiedNs = 0;
    std::string bytes;
    bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> SnapshotFolder(const std::string& path);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
