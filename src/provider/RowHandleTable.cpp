#include "provider/RowHandleTable.h"

namespace {

// A handle is the slot index + 1 in the low 32 bits and the slot's generation in the high 32 bits.
HROW MakeHandle(std::uint32_t index, std::uint32_t generation)
{
    return (static_cast<HROW>(generation) << 32) | (static_cast<HROW>(index) + 1);
}

} // namespace

HROW RowHandleTable::Add(std::uint64_t position)
{
    std::uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& slot = m_slots[index];
    // Generation 0 is never used, so a small made-up number is never a valid handle.
    if (++slot.generation == 0)
        slot.generation = 1;
    slot.position = position;
    slot.refs = 1;
    return MakeHandle(index, slot.generation);
}

const RowHandleTable::Slot* RowHandleTable::Lookup(HROW row) const
{
    const HROW low = row & 0xFFFFFFFFu;
    if (low == 0 || low > m_slots.size())
        return nullptr;
    const Slot& slot = m_slots[low - 1];
    if (slot.refs == 0 || slot.generation != static_cast<std::uint32_t>(row >> 32))
        return nullptr;
    return &slot;
}

bool RowHandleTable::Find(HROW row, std::uint64_t* position) const
{
    const Slot* slot = Lookup(row);
    if (!slot)
        return false;
    *position = slot->position;
    return true;
}

bool RowHandleTable::Release(HROW row, DBREFCOUNT* remaining)
{
    Slot* slot = const_cast<Slot*>(Lookup(row));
    *remaining = 0;
    if (!slot)
        return false;
    *remaining = --slot->refs;
    if (slot->refs == 0)
        m_free.push_back(static_cast<std::uint32_t>((row & 0xFFFFFFFFu) - 1));
    return true;
}
