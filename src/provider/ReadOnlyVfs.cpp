#include "provider/ReadOnlyVfs.h"

#include <fcntl.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>

#include "provider/ReadAheadFile.h"

namespace {

constexpr char kVfsName[] = "quillory-readonly";

// The layer: a copy of the engine's default file system with opening and deleting replaced. The copy
// keeps the default's pAppData, which its own functions read, so the methods we do not replace can be
// called with our object as theirs.
struct ReadOnlyVfs {
    sqlite3_vfs vfs;                           // first, so that a sqlite3_vfs* of ours is a ReadOnlyVfs*
    sqlite3_vfs* base;                         // the engine's default file system; owned by the engine
    decltype(&sqlite3_uri_boolean) uriBoolean; // the engine's, for the parameters of a file's name
};

int OpenReadOnly(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* self = reinterpret_cast<ReadOnlyVfs*>(vfs);
    constexpr int kNamedFiles =
        SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;
    if (name && (flags & kNamedFiles)) {
        flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE);
        flags |= SQLITE_OPEN_READONLY;
    }
    if (name && (flags & SQLITE_OPEN_MAIN_DB)) {
        const bool unchanging = self->uriBoolean(name, "immutable", 0) != 0;
        const bool privateIndex = self->uriBoolean(name, kPrivateIndexParameter, 0) != 0;
        return OpenReadAhead(self->base, name, unchanging, privateIndex, file, flags, outFlags);
    }
    return self->base->xOpen(self->base, name, file, flags, outFlags);
}

int RefuseDelete(sqlite3_vfs*, const char*, int)
{
    return SQLITE_IOERR_DELETE;
}

// Stands in for fchown in the engine's file system. A process running as root hands every journal,
// -wal and -shm file it opens, even read-only, to the database file's owner; for a reader that
// changes the files beside a database (their owner, or at least their status time), and can lock
// the owner of a log out of it. Nothing in this process creates such files, so nothing needs them
// handed over.
int KeepOwner(int, uid_t, gid_t)
{
    return 0;
}

// Stands in for open in the engine's file system. Opening a FIFO waits until someone opens its other
// end, so a FIFO put where a journal, -wal or -shm file would be (after the database was opened and
// checked) would stop the engine for ever; with O_NONBLOCK the open returns at once and the reads
// that follow fail or find nothing. The flag changes nothing for regular files.
int OpenWithoutWaiting(const char* name, int flags, int mode)
{
    return open(name, flags | O_NONBLOCK, static_cast<mode_t>(mode));
}

// Replaces one system call of the engine's own file system. SQLITE_NOTFOUND: the engine does not
// make that call.
bool Replace(sqlite3_vfs* base, const char* call, sqlite3_syscall_ptr with)
{
    const int rc = base->xSetSystemCall(base, call, with);
    return rc == SQLITE_OK || rc == SQLITE_NOTFOUND;
}

// Makes the engine's own file system leave the owners of files alone and never wait in open. An
// engine without replaceable system calls is refused: it could block on a FIFO.
bool MakeSystemCallsSafe(sqlite3_vfs* base)
{
    if (base->iVersion < 3 || !base->xSetSystemCall)
        return false;
    return Replace(base, "fchown", reinterpret_cast<sqlite3_syscall_ptr>(&KeepOwner)) &&
        Replace(base, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenWithoutWaiting));
}

} // namespace

const char* ReadOnlyVfsName(const SqliteEngine& engine)
{
    static std::mutex lock;
    // Never freed: the engine keeps pointing at a registered layer until the process ends.
    static auto* registered = new std::map<const SqliteEngine*, ReadOnlyVfs*>;
    std::lock_guard<std::mutex> guard(lock);
    if (registered->count(&engine))
        return kVfsName;
    sqlite3_vfs* base = engine.vfs_find(nullptr);
    if (!base || base->iVersion < 1 || !base->xOpen || !MakeSystemCallsSafe(base))
        return nullptr;
    auto layer = std::make_unique<ReadOnlyVfs>();
    layer->vfs = *base;
    // Only the version-1..3 members we copied are meaningful; do not announce more than the base has.
    layer->vfs.iVersion = base->iVersion < 3 ? base->iVersion : 3;
    layer->vfs.pNext = nullptr;
    layer->vfs.zName = kVfsName;
    layer->vfs.xOpen = OpenReadOnly;
    layer->vfs.szOsFile = static_cast<int>(kReadAheadFileSize) + base->szOsFile;
    layer->vfs.xDelete = RefuseDelete;
    layer->base = base;
    layer->uriBoolean = engine.uri_boolean;
    if (engine.vfs_register(&layer->vfs, 0) != SQLITE_OK)
        return nullptr;
    registered->emplace(&engine, layer.release());
    return kVfsName;
}
