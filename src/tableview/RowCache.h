#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/com/ComTypes.h"

// Byte copies of rows already read, so that drawing a cell never goes back to the provider, whose
// rowset only reads forward. Three windows decide what is kept: the first 64 rows (head), the last
// 64 rows (tail) and a middle window that slides with the rows being viewed. The middle window holds
// 64 rows until a hint needs more of it at once; it then grows to that many rows and keeps that
// size until Clear, so a tall screen never leaves rows in no window. At most 64 + 64 + the middle
// window's rows are held.
//
// Row indexes run from 0; a row outside 0 to row count - 1 is in no window. Used on the user-interface
// thread only.
class CRowCache {
public:
    // Rows of the head and tail windows, and the least rows of the middle window.
    static constexpr int kWindowRows = 64;

    CRowCache();
    // Releases every copy (Clear).
    ~CRowCache();
    CRowCache(const CRowCache&) = delete;
    CRowCache& operator=(const CRowCache&) = delete;

    // Makes the cache ready for a rowset of rowCount rows: releases every copy, then places the tail
    // window at rowCount - 64 when rowCount > 64 and the middle window at 64 when rowCount > 128.
    void SetRowCount(int rowCount);
    // The copy held for the row, or null when none is. The cache keeps owning it; the pointer stays
    // valid until the next StoreCopy, PrepareRange, MoveMiddleWindow, SetRowCount or Clear. Constant
    // time; repeated lookups of one row cost a comparison.
    const BYTE* Lookup(int row)
    {
        // A row is drawn one column at a time, so the same row is asked for many times running.
        return row == m_nLastRow ? m_pLastCopy : LookupSlot(row);
    }
    // Bytes of the copy held for the row, or 0 when none is. A copy may be longer than the row buffer
    // it was made from (the grid reader appends to some).
    std::size_t GetCopySize(int row);
    // Stores a copy of rowBuffer (cbRow bytes, read only: the binder's row buffer as it stood right
    // after the row was read) for the row, in the block the row's slot already has when it is of that
    // size: a slot whose copy was released keeps its block for the next copy, so reading rows in order
    // allocates nothing once the windows are full. FALSE when no window holds the row, rowBuffer is
    // null or memory runs out; the slot then holds what it held, and the row simply stays uncached.
    BOOL StoreCopy(int row, const BYTE* rowBuffer, std::size_t cbRow);
    // Prepares the cache for a hint of rows from to to (both included): places the middle window over
    // the rows no other window holds (growing it when the hint needs more than it has), then narrows
    // from and to past the rows already held at either end. TRUE when rows from to to remain to be
    // read and stored; rows held between two missing ones are read again.
    BOOL PrepareRange(int& from, int& to);
    // Slides the middle window to start at row first, releasing the copies that leave it; copies that
    // stay keep their rows. Nothing happens without a middle window, for the row it already starts
    // at, or for a negative first.
    void MoveMiddleWindow(int first);
    // Releases every copy, removes the middle and tail windows, shrinks the middle window back to 64
    // rows and sets the row count to 0.
    void Clear();

    // Rows in the rowset; 0 after Clear.
    int GetRowCount() const { return m_nRowCount; }
    // First row of the middle window; -1 when there is none.
    int GetMiddleFirst() const { return m_nMiddleFirst; }
    // First row of the tail window; -1 when there is none.
    int GetTailFirst() const { return m_nTailFirst; }
    // Rows the middle window spans (64, or the most a hint has needed of it since Clear).
    int GetMiddleRows() const { return static_cast<int>(m_middle.size()); }
    // Copies held in all three windows.
    int GetCopyCount() const;
    // Blocks kept by slots whose copy was released, for StoreCopy to reuse.
    int GetSpareBlockCount() const;

private:
    // One row's place in a window. A released copy leaves its block in the slot (held false), since
    // the copies of one rowset mostly have the row buffer's size.
    struct Slot {
        std::unique_ptr<BYTE[]> block; // owned; the copy when held, else null or a spare block
        std::size_t cbBlock = 0;       // bytes of block
        bool held = false;             // block is the row's copy

        const BYTE* Copy() const { return held ? block.get() : nullptr; }
        // Releases the copy, keeping its block.
        void Release() { held = false; }
        // Releases the copy and its block.
        void Free()
        {
            held = false;
            cbBlock = 0;
            block.reset();
        }
    };

    // The slot that holds the row, or null when no window does.
    Slot* FindSlot(int row);
    // The middle window's slot for its row m_nMiddleFirst + offset (0 <= offset < its rows).
    Slot& MiddleSlot(int offset);
    // Lookup of a row other than the last one looked up; remembers it.
    const BYTE* LookupSlot(int row);
    // Widens the middle window to rows slots when it is narrower; new slots are empty and at its end.
    void GrowMiddleWindow(int rows);
    void ForgetLastLookup();

    std::array<Slot, kWindowRows> m_head; // rows 0 to 63
    std::vector<Slot> m_middle;           // rows m_nMiddleFirst onwards, a ring from m_nMiddleBase
    int m_nMiddleBase = 0;                // slot of row m_nMiddleFirst in m_middle
    std::array<Slot, kWindowRows> m_tail; // rows m_nTailFirst to m_nTailFirst + 63
    int m_nMiddleFirst = -1;              // first row of the middle window; -1 when none
    int m_nTailFirst = -1;                // first row of the tail window; -1 when none
    int m_nRowCount = 0;                  // rows in the rowset; 0 when reset
    int m_nLastRow = -1;                  // row of the last Lookup; -1 when none
    const BYTE* m_pLastCopy = nullptr;    // what the last Lookup returned; not owned
};
