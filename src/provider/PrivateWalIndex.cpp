/*
 * Serves wal-index regions from zeroed heap blocks, each allocated when Map is first asked to
 * extend to it.
 */
#include "provider/PrivateWalIndex.h"

#include <atomic>
#include <cstring>
#include <new>

#include "provider/Engine.h"

int PrivateWalIndex::Map(int region, int regionSize, bool extend, void volatile** memory)
{
    *memory = nullptr;
    // The first valid call fixes the region size; another size then fails until Unmap sets it back
    // to 0.
    if (region < 0 || regionSize <= 0 || (m_regionSize != 0 && regionSize != m_regionSize))
        return SQLITE_IOERR_SHMMAP;
    m_regionSize = regionSize;
    const auto index = static_cast<std::size_t>(region);
    if (index < m_regions.size() && m_regions[index]) {
        *memory = m_regions[index].get();
        return SQLITE_OK;
    }
    // As the engine's own file system answers for a region past the end of the -shm.
    if (!extend)
        return SQLITE_OK;
    // Gaps count too: with 32 KiB regions, region 2047 ends exactly at 64 MiB and passes, 2048 is
    // refused.
    if ((static_cast<long long>(region) + 1) * regionSize > kMostBytes)
        return SQLITE_NOMEM;
    try {
        // Growing moves only the pointers, so addresses already handed out stay valid.
        if (index >= m_regions.size())
            m_regions.resize(index + 1);
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    m_regions[index].reset(new (std::nothrow) char[static_cast<std::size_t>(regionSize)]);
    // The slot stays null, so a later call can try again.
    if (!m_regions[index])
        return SQLITE_NOMEM;
    std::memset(m_regions[index].get(), 0, static_cast<std::size_t>(regionSize));
    *memory = m_regions[index].get();
    return SQLITE_OK;
}

int PrivateWalIndex::Lock(int, int, int)
{
    return SQLITE_OK;
}

void PrivateWalIndex::Barrier()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void PrivateWalIndex::Unmap()
{
    m_regions.clear();
    m_regionSize = 0;
}
