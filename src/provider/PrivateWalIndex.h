#pragma once

#include <memory>
#include <vector>

// A wal-index kept in one connection's own memory, for a log that has no -shm beside it: a copy of a
// running program's files, or the files of a program that keeps its index in memory (exclusive
// locking mode). The engine builds the index from the log the first time it reads, as it would
// recover a -shm, and checks every frame's checksum on the way, so torn frames are left out. No file
// is created, and nobody else sees the index or its locks: such a connection takes no locks at all,
// and the provider checks before and after every call that the database and its -wal are as they
// were when it opened (Database.h).
class PrivateWalIndex {
public:
    PrivateWalIndex() = default;
    PrivateWalIndex(const PrivateWalIndex&) = delete;
    PrivateWalIndex& operator=(const PrivateWalIndex&) = delete;

    // The engine's xShmMap: *memory receives region (from 0) of regionSize bytes, zeroed when it is
    // new, owned by the index until Unmap; null when the region does not exist yet and extend is
    // false. SQLITE_NOMEM when it cannot be allocated or the index would grow past kMostBytes.
    int Map(int region, int regionSize, bool extend, void volatile** memory);
    // The engine's xShmLock: every lock is granted, since this connection is the index's only user.
    int Lock(int offset, int count, int flags);
    // The engine's xShmBarrier.
    void Barrier();
    // The engine's xShmUnmap: frees every region (nothing is deleted, whatever deleteFlag says).
    void Unmap();

    // The most the index may hold: 32 KiB indexes 4,096 frames, so this reaches logs of tens of
    // gigabytes, and a hostile log cannot take the process's memory.
    static constexpr long long kMostBytes = 64LL << 20;

private:
    std::vector<std::unique_ptr<char[]>> m_regions; // null where a region was not asked for
    int m_regionSize = 0;                           // bytes of every region
};
