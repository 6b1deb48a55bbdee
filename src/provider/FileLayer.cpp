/*
 * Passes an open file's calls through to another file that lies behind it in the same block of
 * memory. OpenInner places and opens that inner file, and must run first, because the forwarders
 * follow the pointer it stores. ForwardingMethods then builds a method table from the inner file's
 * own, in which a layer can replace entries. Arguments and result codes pass through unchanged,
 * and no state is kept here beyond the layer object.
 */
#include "provider/FileLayer.h"

#include <algorithm>

namespace {

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    // The inner file itself must be passed on, not the outer one: its methods take the pointer for
    // their own file type.
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xRead(inner, buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xWrite(inner, buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xTruncate(inner, size);
}

int Sync(sqlite3_file* file, int flags)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xSync(inner, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xFileSize(inner, size);
}

int Lock(sqlite3_file* file, int level)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xLock(inner, level);
}

int Unlock(sqlite3_file* file, int level)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xUnlock(inner, level);
}

int CheckReservedLock(sqlite3_file* file, int* reserved)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xCheckReservedLock(inner, reserved);
}

int FileControl(sqlite3_file* file, int operation, void* argument)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xFileControl(inner, operation, argument);
}

int SectorSize(sqlite3_file* file)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xSectorSize(inner);
}

// The engine relies on these flags when it orders writes and syncs, so a layer that writes
// differently from the inner file needs its own answer.
int DeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xDeviceCharacteristics(inner);
}

int ShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** memory)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xShmMap(inner, region, regionSize, extend, memory);
}

int ShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xShmLock(inner, offset, count, flags);
}

void ShmBarrier(sqlite3_file* file)
{
    sqlite3_file* inner = InnerOf(file);
    inner->pMethods->xShmBarrier(inner);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xShmUnmap(inner, deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xFetch(inner, offset, amount, pointer);
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
{
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xUnfetch(inner, offset, pointer);
}

} // namespace

int OpenInner(sqlite3_vfs* under, sqlite3_filename name, FileLayer* layer, std::size_t layerSpace, int flags,
              int* outFlags)
{
    // With a layerSpace of 112, for an object of 100 bytes, the inner file starts at byte 112 of
    // the block.
    layer->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(layer) + layerSpace);
    // Cleared before the open, so that a failure before xOpen sets the methods reads as nothing to
    // close, not as a stray pointer.
    layer->inner->pMethods = nullptr;
    return under->xOpen(under, name, layer->inner, flags, outFlags);
}

sqlite3_io_methods ForwardingMethods(const sqlite3_io_methods& inner, int mostVersion)
{
    sqlite3_io_methods methods{};
    // An inner version of 3 with mostVersion 2 gives 2, so both fetch entries below stay null.
    methods.iVersion = std::min(inner.iVersion, mostVersion);
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xTruncate = Truncate;
    methods.xSync = Sync;
    methods.xFileSize = FileSize;
    methods.xLock = Lock;
    methods.xUnlock = Unlock;
    methods.xCheckReservedLock = CheckReservedLock;
    methods.xFileControl = FileControl;
    methods.xSectorSize = SectorSize;
    methods.xDeviceCharacteristics = DeviceCharacteristics;
    if (methods.iVersion >= 2) {
        // Tested one by one, since a forwarder over a null entry would promise shared memory to
        // the engine and then call through null.
        methods.xShmMap = inner.xShmMap ? ShmMap : nullptr;
        methods.xShmLock = inner.xShmLock ? ShmLock : nullptr;
        methods.xShmBarrier = inner.xShmBarrier ? ShmBarrier : nullptr;
        methods.xShmUnmap = inner.xShmUnmap ? ShmUnmap : nullptr;
    }
    if (methods.iVersion >= 3) {
        // Fetched pages bypass xRead, so a layer that changes content there must keep mostVersion
        // below 3.
        methods.xFetch = inner.xFetch ? Fetch : nullptr;
        methods.xUnfetch = inner.xUnfetch ? Unfetch : nullptr;
    }
    return methods;
}
