#include "provider/RowHandleTable.h"

#include <new>

bool RowHandleTable::NewSlot(std::uint32_t* index) noexcept
{
    // The last index is kept for "no slot", and index + 1 must fit the handle's low 32 bits.
    if (m_slots.size() >= kNoSlot - 1)
        return false;
    try {
        m_slots.emplace_back();
    } catch (const std::bad_alloc&) {
        return false;
    }
    *index = static_cast<std::uint32_t>(m_slots.size() - 1);
    return true;
}
