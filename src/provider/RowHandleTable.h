#pragma once

#include <cstdint>
#include <vector>

#include "platform/oledb/OleDbTypes.h"

// The row handles a rowset has handed out. A handle stands for a row position (from 0); the row's
// data is looked up only when it is asked for. Handles are slots reused through a free list, each
// with a generation, so that handing out and releasing one costs no search and no allocation, and a
// released handle is never taken for a later one.
class RowHandleTable {
public:
    // A new handle, held once, for the row at position. Never 0.
    HROW Add(std::uint64_t position);

    // The position of a held handle; false for a handle not held.
    bool Find(HROW row, std::uint64_t* position) const;

    // Drops one reference of a held handle; false for a handle not held. *remaining gets the
    // references left (0 when the handle is gone).
    bool Release(HROW row, DBREFCOUNT* remaining);

    // Handles held now.
    std::size_t HeldCount() const { return m_slots.size() - m_free.size(); }

private:
    struct Slot {
        std::uint64_t position = 0;
        std::uint32_t generation = 0; // of the handle that holds the slot now
        DBREFCOUNT refs = 0;          // 0 while the slot is free
    };

    const Slot* Lookup(HROW row) const;

    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free; // indexes of free slots
};
