#pragma once

#include <cstdint>
#include <vector>

#include "platform/oledb/OleDbTypes.h"

// The row handles a rowset has handed out. A handle stands for a row position (from 0); the row's
// data is looked up only when it is asked for. Handles are slots reused through a free list kept in
// the free slots themselves, each slot with a generation, so that handing out and releasing one
// costs no search and no allocation (a count walks every row's handle), and a released handle is
// never taken for a later one. The operations are inline for the same reason.
class RowHandleTable {
public:
    // A new handle, held once, for the row at position; 0 when a new slot is needed and memory runs
    // out (the table is then as it was).
    HROW Add(std::uint64_t position) noexcept
    {
        if (const HROW row = Reuse(position))
            return row;
        std::uint32_t index;
        if (!NewSlot(&index))
            return 0;
        return Hand(index, position);
    }

    // Add when a released slot is there to take, which a walk that releases each handle before it
    // asks for the next always finds: a few instructions and no call. 0 when there is none.
    HROW Reuse(std::uint64_t position) noexcept
    {
        const std::uint32_t index = m_freeHead;
        if (index == kNoSlot)
            return 0;
        m_freeHead = static_cast<std::uint32_t>(m_slots[index].position);
        return Hand(index, position);
    }

    // The position of a held handle; false for a handle not held.
    bool Find(HROW row, std::uint64_t* position) const
    {
        const Slot* slot = Lookup(row);
        if (!slot)
            return false;
        *position = slot->position;
        return true;
    }

    // Drops one reference of a held handle; false for a handle not held. *remaining gets the
    // references left (0 when the handle is gone).
    bool Release(HROW row, DBREFCOUNT* remaining)
    {
        Slot* slot = const_cast<Slot*>(Lookup(row));
        *remaining = 0;
        if (!slot)
            return false;
        *remaining = --slot->refs;
        if (slot->refs == 0) {
            // A free slot's position is the index of the next free slot.
            slot->position = m_freeHead;
            m_freeHead = static_cast<std::uint32_t>((row & 0xFFFFFFFFu) - 1);
        }
        return true;
    }

private:
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

    struct Slot {
        std::uint64_t position = 0;   // the row's position; in a free slot, the next free slot's index
        std::uint32_t generation = 0; // of the handle that holds the slot now
        DBREFCOUNT refs = 0;          // 0 while the slot is free
    };

    // Gives the free slot at index to a new handle for position, held once.
    HROW Hand(std::uint32_t index, std::uint64_t position) noexcept
    {
        Slot& slot = m_slots[index];
        // Generation 0 is never used, so a small made-up number is never a valid handle.
        if (++slot.generation == 0)
            slot.generation = 1;
        slot.position = position;
        slot.refs = 1;
        return (static_cast<HROW>(slot.generation) << 32) | (static_cast<HROW>(index) + 1);
    }

    // Appends a free slot; false when memory runs out or the handles' 32 bits of index are used up.
    bool NewSlot(std::uint32_t* index) noexcept;

    // A handle is the slot index + 1 in the low 32 bits and the slot's generation in the high 32 bits.
    const Slot* Lookup(HROW row) const
    {
        const HROW low = row & 0xFFFFFFFFu;
        if (low == 0 || low > m_slots.size())
            return nullptr;
        const Slot& slot = m_slots[low - 1];
        if (slot.refs == 0 || slot.generation != static_cast<std::uint32_t>(row >> 32))
            return nullptr;
        return &slot;
    }

    std::vector<Slot> m_slots;
    std::uint32_t m_freeHead = kNoSlot; // first free slot, kNoSlot when none
};
