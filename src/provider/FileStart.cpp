#include "provider/FileStart.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>

#include "provider/ReadOnlyVfs.h"

namespace {

// A file opened through a file system layer, closed when the guard goes. The name stays valid for as
// long as the file is open, as the layer may keep it.
class LayerFile {
public:
    LayerFile(const SqliteEngine& engine, sqlite3_vfs* vfs, const std::string& path) : m_engine(engine)
    {
        m_name = engine.create_filename(path.c_str(), "", "", 0, nullptr);
        // Aligned for any object, as operator new's memory is.
        m_space.reset(new (std::nothrow) char[static_cast<std::size_t>(vfs->szOsFile)]);
        if (!m_name || !m_space)
            return;
        m_file = reinterpret_cast<sqlite3_file*>(m_space.get());
        m_file->pMethods = nullptr;
        // As the engine opens a database file, so that the layer counts it among the file's others and
        // defers closing it while the file is locked.
        int flags = 0;
        m_opened = vfs->xOpen(vfs, m_name, m_file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) == SQLITE_OK;
    }
    ~LayerFile()
    {
        // A file whose methods are set is closed even when opening failed.
        if (m_file && m_file->pMethods)
            m_file->pMethods->xClose(m_file);
        m_engine.free_filename(m_name);
    }
    LayerFile(const LayerFile&) = delete;
    LayerFile& operator=(const LayerFile&) = delete;

    // Null unless the file opened.
    sqlite3_file* get() const { return m_opened ? m_file : nullptr; }

private:
    const SqliteEngine& m_engine;
    sqlite3_filename m_name = nullptr; // the engine's; freed with free_filename
    std::unique_ptr<char[]> m_space;   // the layer's szOsFile bytes
    sqlite3_file* m_file = nullptr;    // in m_space
    bool m_opened = false;
};

} // namespace

bool ReadFileStart(const SqliteEngine& engine, const std::string& path, std::size_t most, FileStart* start)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The read-only layer, whose registration also keeps the engine's own from waiting in open.
    const char* name = ReadOnlyVfsName(engine);
    sqlite3_vfs* vfs = name ? engine.vfs_find(name) : nullptr;
    if (!vfs)
        return false;
    LayerFile file(engine, vfs, path);
    sqlite3_file* opened = file.get();
    sqlite3_int64 size = 0;
    if (!opened || opened->pMethods->xFileSize(opened, &size) != SQLITE_OK || size < 0)
        return false;
    start->size = size;
    start->bytes.assign(static_cast<std::size_t>(std::min<sqlite3_int64>(size, static_cast<sqlite3_int64>(most))), 0);
    // A file that came short since its size was taken is not read as if it were whole.
    return start->bytes.empty() ||
        opened->pMethods->xRead(opened, start->bytes.data(), static_cast<int>(start->bytes.size()), 0) == SQLITE_OK;
}
