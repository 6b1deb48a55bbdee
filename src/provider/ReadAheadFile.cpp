#include "provider/ReadAheadFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "provider/FileLayer.h"
#include "provider/PrivateWalIndex.h"

namespace {

constexpr int kAheadBytes = 64 << 10;       // what one read of the system fetches
constexpr int kMostAsked = kAheadBytes / 4; // larger reads (pages of 32 or 64 KiB) are read as asked

// The wrapper, at the start of the space the engine reserves for a file; the engine's own file
// follows at kReadAheadFileSize.
struct AheadFile {
    FileLayer layer;             // first: the engine's sqlite3_file* of ours is an AheadFile*
    bool unchanging = false;     // opened immutable: the provider replaces the connection on a change
    int lock = SQLITE_LOCK_NONE; // the lock this connection holds on the file
    bool sharedMemory = false;   // the engine reads the file through shared memory (WAL)
    // The log's index lives in this connection's memory, and the file takes no locks (PrivateWalIndex.h).
    std::unique_ptr<PrivateWalIndex> privateIndex;
    // Reading ahead from here on reaches past the end of the file: it came short here.
    sqlite3_int64 shortFrom = std::numeric_limits<sqlite3_int64>::max();
    std::unique_ptr<char[]> ahead; // kAheadBytes read ahead, or null until first needed
    sqlite3_int64 aheadStart = 0;
    sqlite3_int64 aheadLength = 0;  // 0: nothing read ahead
    sqlite3_int64 nextInOrder = -1; // where a read that goes on from the last one starts

    void Forget()
    {
        aheadLength = 0;
        shortFrom = std::numeric_limits<sqlite3_int64>::max();
        nextInOrder = -1;
    }
    // While this connection holds its lock in rollback mode nobody else writes the file.
    bool MayReadAhead() const { return (unchanging || lock >= SQLITE_LOCK_SHARED) && !sharedMemory; }
};

AheadFile* Self(sqlite3_file* file)
{
    return reinterpret_cast<AheadFile*>(file);
}

int Close(sqlite3_file* file)
{
    sqlite3_file* inner = InnerOf(file);
    const int rc = inner->pMethods->xClose(inner);
    Self(file)->~AheadFile();
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    AheadFile* self = Self(file);
    sqlite3_file* inner = InnerOf(file);
    if (!self->MayReadAhead())
        return inner->pMethods->xRead(inner, buffer, amount, offset);
    if (self->aheadLength > 0 && offset >= self->aheadStart &&
        offset + amount <= self->aheadStart + self->aheadLength) {
        std::memcpy(buffer, self->ahead.get() + (offset - self->aheadStart), static_cast<std::size_t>(amount));
        self->nextInOrder = offset + amount;
        return SQLITE_OK;
    }
    const bool inOrder = offset == self->nextInOrder;
    self->nextInOrder = offset + amount;
    if (inOrder && amount <= kMostAsked && offset < self->shortFrom) {
        if (!self->ahead)
            self->ahead.reset(new (std::nothrow) char[kAheadBytes]);
        if (self->ahead) {
            self->aheadLength = 0;
            const int rc = inner->pMethods->xRead(inner, self->ahead.get(), kAheadBytes, offset);
            if (rc == SQLITE_OK) {
                self->aheadStart = offset;
                self->aheadLength = kAheadBytes;
                std::memcpy(buffer, self->ahead.get(), static_cast<std::size_t>(amount));
                return SQLITE_OK;
            }
            // Near the end of the file, or failing: the rest is read as asked, which reports what
            // the engine's own read reports.
            self->shortFrom = offset;
        }
    }
    return inner->pMethods->xRead(inner, buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    Self(file)->Forget();
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xWrite(inner, buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    Self(file)->Forget();
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xTruncate(inner, size);
}

// Taking or giving up a lock ends what was read under the one before: another connection may have
// written the file in between.
int Lock(sqlite3_file* file, int level)
{
    AheadFile* self = Self(file);
    self->Forget();
    if (self->privateIndex) {
        self->lock = std::max(self->lock, level);
        return SQLITE_OK;
    }
    sqlite3_file* inner = InnerOf(file);
    const int rc = inner->pMethods->xLock(inner, level);
    if (rc == SQLITE_OK)
        self->lock = std::max(self->lock, level);
    return rc;
}

int Unlock(sqlite3_file* file, int level)
{
    AheadFile* self = Self(file);
    self->Forget();
    if (self->privateIndex) {
        self->lock = std::min(self->lock, level);
        return SQLITE_OK;
    }
    sqlite3_file* inner = InnerOf(file);
    const int rc = inner->pMethods->xUnlock(inner, level);
    // Whatever the result, the lock may be lower now: read as if it were.
    self->lock = std::min(self->lock, level);
    return rc;
}

// Without locks, no other connection's lock can be seen either: a journal beside the file counts as
// hot, and the connection refuses it as it refuses any hot journal.
int CheckReservedLock(sqlite3_file* file, int* reserved)
{
    if (Self(file)->privateIndex) {
        *reserved = 0;
        return SQLITE_OK;
    }
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xCheckReservedLock(inner, reserved);
}

// A checkpoint of another connection writes the file while this one holds its lock: from the first
// use of shared memory on, nothing is read ahead.
int ShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** memory)
{
    AheadFile* self = Self(file);
    // A file read through a private index goes on reading ahead: the provider replaces the connection
    // when the file changes.
    if (self->privateIndex)
        return self->privateIndex->Map(region, regionSize, extend != 0, memory);
    self->sharedMemory = true;
    self->Forget();
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xShmMap(inner, region, regionSize, extend, memory);
}

int ShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    if (PrivateWalIndex* index = Self(file)->privateIndex.get())
        return index->Lock(offset, count, flags);
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xShmLock(inner, offset, count, flags);
}

void ShmBarrier(sqlite3_file* file)
{
    if (PrivateWalIndex* index = Self(file)->privateIndex.get()) {
        index->Barrier();
        return;
    }
    sqlite3_file* inner = InnerOf(file);
    inner->pMethods->xShmBarrier(inner);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    if (PrivateWalIndex* index = Self(file)->privateIndex.get()) {
        index->Unmap();
        return SQLITE_OK;
    }
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xShmUnmap(inner, deleteFlag);
}

// Our methods, of the inner file's version: the engine calls only what that version has. A private
// index needs the shared-memory calls, whatever the inner file offers.
sqlite3_io_methods MethodsLike(const sqlite3_io_methods& inner, bool privateIndex)
{
    sqlite3_io_methods methods = ForwardingMethods(inner, 3);
    if (privateIndex)
        methods.iVersion = std::max(methods.iVersion, 2);
    methods.xClose = Close;
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xTruncate = Truncate;
    methods.xLock = Lock;
    methods.xUnlock = Unlock;
    methods.xCheckReservedLock = CheckReservedLock;
    if (methods.iVersion >= 2) {
        methods.xShmMap = inner.xShmMap || privateIndex ? ShmMap : nullptr;
        methods.xShmLock = inner.xShmLock || privateIndex ? ShmLock : nullptr;
        methods.xShmBarrier = inner.xShmBarrier || privateIndex ? ShmBarrier : nullptr;
        methods.xShmUnmap = inner.xShmUnmap || privateIndex ? ShmUnmap : nullptr;
    }
    return methods;
}

} // namespace

const std::size_t kReadAheadFileSize = LayerSpace(sizeof(AheadFile));

int OpenReadAhead(sqlite3_vfs* base, sqlite3_filename name, bool unchanging, bool privateIndex, sqlite3_file* file,
                  int flags, int* outFlags)
{
    AheadFile* self = new (file) AheadFile{};
    // A file read through a private index is checked around every call as an immutable one is.
    self->unchanging = unchanging || privateIndex;
    if (privateIndex) {
        self->privateIndex.reset(new (std::nothrow) PrivateWalIndex);
        if (!self->privateIndex) {
            self->~AheadFile();
            file->pMethods = nullptr;
            return SQLITE_NOMEM;
        }
    }
    const int rc = OpenInner(base, name, &self->layer, kReadAheadFileSize, flags, outFlags);
    // The engine closes a file whose methods are set even when opening failed; ours pass that on.
    if (!self->layer.inner->pMethods) {
        self->~AheadFile();
        file->pMethods = nullptr;
        return rc;
    }
    self->layer.methods = MethodsLike(*self->layer.inner->pMethods, privateIndex);
    file->pMethods = &self->layer.methods;
    return rc;
}
