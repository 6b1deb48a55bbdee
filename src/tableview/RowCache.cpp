#include "tableview/RowCache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

CRowCache::CRowCache() : m_middle(kWindowRows)
{
}

CRowCache::~CRowCache()
{
    Clear();
}

void CRowCache::SetRowCount(int rowCount)
{
    Clear();
    m_nRowCount = rowCount;
    if (rowCount > 2 * kWindowRows)
        m_nMiddleFirst = kWindowRows;
    if (rowCount > kWindowRows)
        m_nTailFirst = rowCount - kWindowRows;
}

CRowCache::Slot* CRowCache::FindSlot(int row)
{
    if (row < 0 || row >= m_nRowCount)
        return nullptr;
    if (row < kWindowRows)
        return &m_head[row];
    if (m_nTailFirst >= 0 && row >= m_nTailFirst && row - m_nTailFirst < kWindowRows)
        return &m_tail[row - m_nTailFirst];
    if (m_nMiddleFirst >= 0 && row >= m_nMiddleFirst && row - m_nMiddleFirst < GetMiddleRows())
        return &MiddleSlot(row - m_nMiddleFirst);
    return nullptr;
}

CRowCache::Slot& CRowCache::MiddleSlot(int offset)
{
    const int rows = GetMiddleRows();
    const int at = m_nMiddleBase + offset;
    return m_middle[static_cast<std::size_t>(at < rows ? at : at - rows)];
}

const BYTE* CRowCache::LookupSlot(int row)
{
    Slot* slot = FindSlot(row);
    m_nLastRow = row;
    m_pLastCopy = slot != nullptr ? slot->Copy() : nullptr;
    return m_pLastCopy;
}

std::size_t CRowCache::GetCopySize(int row)
{
    const Slot* slot = FindSlot(row);
    return slot != nullptr && slot->held ? slot->cbBlock : 0;
}

BOOL CRowCache::StoreCopy(int row, const BYTE* rowBuffer, std::size_t cbRow)
{
    if (rowBuffer == nullptr)
        return FALSE;
    Slot* slot = FindSlot(row);
    if (slot == nullptr)
        return FALSE;
    // Only a block of this size is written over.
    if (!slot->block || slot->cbBlock != cbRow) {
        std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[cbRow]);
        if (!block)
            return FALSE;
        slot->block = std::move(block);
        slot->cbBlock = cbRow;
    }
    std::memcpy(slot->block.get(), rowBuffer, cbRow);
    slot->held = true;
    ForgetLastLookup();
    return TRUE;
}

void CRowCache::GrowMiddleWindow(int rows)
{
    if (rows <= GetMiddleRows())
        return;
    try {
        // The new slots go after the window's last row, so the ring first starts at its first slot.
        std::rotate(m_middle.begin(), m_middle.begin() + m_nMiddleBase, m_middle.end());
        m_nMiddleBase = 0;
        m_middle.resize(static_cast<std::size_t>(rows));
    } catch (const std::bad_alloc&) {
        // The window keeps its size; the rows past it stay uncached and are read again next time.
        return;
    }
    ForgetLastLookup();
}

BOOL CRowCache::PrepareRange(int& from, int& to)
{
    if (m_nMiddleFirst >= 0) {
        // A middle window exists only beside a tail window. The rows of the hint that neither the
        // head nor the tail holds must all fit into the middle window at once.
        const int needFirst = std::max(from, kWindowRows);
        const int needLast = std::min(to, m_nTailFirst - 1);
        if (needFirst <= needLast)
            GrowMiddleWindow(needLast - needFirst + 1);

        const int rows = GetMiddleRows();
        if (from < kWindowRows) {
            if (to >= kWindowRows)
                MoveMiddleWindow(kWindowRows);
        } else if (to >= m_nTailFirst) {
            // Right below the tail window; nothing when the whole hint lies in the tail.
            if (from < m_nTailFirst)
                MoveMiddleWindow(m_nTailFirst - rows);
        } else if (from >= m_nMiddleFirst && to - m_nMiddleFirst < rows) {
            // Already inside the middle window.
        } else if (to - m_nMiddleFirst >= rows) {
            MoveMiddleWindow(to - rows + 1);
        } else {
            MoveMiddleWindow(from);
        }
    }

    while (from <= to && Lookup(from) != nullptr)
        ++from;
    while (to >= from && Lookup(to) != nullptr)
        --to;
    return from <= to ? TRUE : FALSE;
}

void CRowCache::MoveMiddleWindow(int first)
{
    if (m_nMiddleFirst < 0 || first < 0 || first == m_nMiddleFirst)
        return;
    const int rows = GetMiddleRows();
    const int d = first - m_nMiddleFirst;
    // The window is a ring: sliding it moves where its first row is, not the copies.
    if (d >= rows || d <= -rows) {
        for (Slot& slot : m_middle)
            slot.Release();
    } else if (d > 0) {
        // Toward later rows: the first d copies leave; their slots become the last d.
        for (int i = 0; i < d; ++i)
            MiddleSlot(i).Release();
        m_nMiddleBase = (m_nMiddleBase + d) % rows;
    } else {
        // Toward earlier rows: the last k copies leave; their slots become the first k.
        const int k = -d;
        for (int i = rows - k; i < rows; ++i)
            MiddleSlot(i).Release();
        m_nMiddleBase = (m_nMiddleBase + rows - k) % rows;
    }
    m_nMiddleFirst = first;
    ForgetLastLookup();
}

void CRowCache::Clear()
{
    for (Slot& slot : m_head)
        slot.Free();
    for (Slot& slot : m_middle)
        slot.Free();
    for (Slot& slot : m_tail)
        slot.Free();
    if (m_middle.size() > static_cast<std::size_t>(kWindowRows)) {
        // The next table starts with the usual window; its own tall hints grow it again.
        m_middle.resize(kWindowRows);
        m_middle.shrink_to_fit();
    }
    m_nMiddleBase = 0;
    m_nMiddleFirst = -1;
    m_nTailFirst = -1;
    m_nRowCount = 0;
    ForgetLastLookup();
}

int CRowCache::GetCopyCount() const
{
    const auto held = [](const Slot& slot) { return slot.held; };
    return static_cast<int>(std::count_if(m_head.begin(), m_head.end(), held) +
                            std::count_if(m_middle.begin(), m_middle.end(), held) +
                            std::count_if(m_tail.begin(), m_tail.end(), held));
}

int CRowCache::GetSpareBlockCount() const
{
    const auto spare = [](const Slot& slot) { return !slot.held && slot.block != nullptr; };
    return static_cast<int>(std::count_if(m_head.begin(), m_head.end(), spare) +
                            std::count_if(m_middle.begin(), m_middle.end(), spare) +
                            std::count_if(m_tail.begin(), m_tail.end(), spare));
}

void CRowCache::ForgetLastLookup()
{
    m_nLastRow = -1;
    m_pLastCopy = nullptr;
}
