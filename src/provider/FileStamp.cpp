#include "provider/FileStamp.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// Longer than the clock tick of the file systems' times on Linux (1 to 10 ms).
constexpr long long kClockTickNs = 20'000'000;

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

long long Nanoseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// Whether something, of any kind, is at name (a dangling link too).
bool Exists(const std::string& name)
{
    struct stat info {};
    return lstat(name.c_str(), &info) == 0;
}

} // namespace

bool SameStamp(const FileStamp& a, const FileStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified) &&
        SameTime(a.changed, b.changed) && a.log == b.log && a.logIndex == b.logIndex && a.logInode == b.logInode &&
        a.logSize == b.logSize && SameTime(a.logModified, b.logModified) && SameTime(a.logChanged, b.logChanged);
}

bool TakeStamp(const std::string& path, FileStamp* stamp)
{
    // The clock and the neighbours first: a writer makes its log before it writes the database and
    // removes it after, so one that comes between these looks and the database's changes its times
    // after the moment the stamp gives.
    clock_gettime(CLOCK_REALTIME, &stamp->takenAt);
    stamp->log = Exists(path + "-wal");
    stamp->logIndex = Exists(path + "-shm");
    struct stat info {};
    if (stamp->log && stat((path + "-wal").c_str(), &info) == 0) {
        stamp->logInode = info.st_ino;
        stamp->logSize = info.st_size;
        stamp->logModified = info.st_mtim;
        stamp->logChanged = info.st_ctim;
    }
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp->device = info.st_dev;
    stamp->inode = info.st_ino;
    stamp->size = info.st_size;
    stamp->modified = info.st_mtim;
    stamp->changed = info.st_ctim;
    return true;
}

bool MayHideAChange(const FileStamp& stamp)
{
    const auto near = [&](const timespec& changed) {
        const long long since = Nanoseconds(stamp.takenAt) - Nanoseconds(changed);
        return since > -kClockTickNs && since < kClockTickNs;
    };
    return near(stamp.changed) || (stamp.log && near(stamp.logChanged));
}

bool NeighboursAreFiles(const std::string& path)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string name = path + suffix;
        struct stat info {};
        if (lstat(name.c_str(), &info) != 0) {
            if (errno == ENOENT)
                continue;
            return false;
        }
        if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
    }
    return true;
}
