/*
 * Tests a row cache that keeps copies of table rows in three windows: a fixed head, a fixed tail
 * and a middle window that follows the rows asked for. Replaced array operators count live blocks,
 * and the tests compare that count with a baseline taken at their start. Stored rows carry their
 * row number and a version, so a lookup shows which read a copy came from. HintReader drives the
 * cache as a scrolling grid would, while ModelCache works out from the window positions which rows
 * should be held, and the two are compared after each hint.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tableview/RowCache.h"

// Row copies are the only array allocations the cache makes, so counting live arrays shows whether
// every copy the cache took was released.
namespace {
std::atomic<long> g_liveArrays{0};
}

void* operator new[](std::size_t size)
{
    // A zero-size request must still yield a non-null pointer, while malloc(0) may return null, so
    // one byte is asked for instead.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    ++g_liveArrays;
    return p;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow form reports failure by returning null, and a failed request is not counted, so
    // the counter stays equal to the blocks that delete[] will see.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p != nullptr)
        ++g_liveArrays;
    return p;
}

void operator delete[](void* p) noexcept
{
    // Deleting null is allowed and matches no counted allocation, so it must leave the counter
    // alone.
    if (p != nullptr) {
        --g_liveArrays;
        std::free(p);
    }
}

void operator delete[](void* p, std::size_t) noexcept
{
    // The sized and nothrow forms forward to the plain one, so each release lowers the counter
    // exactly once.
    operator delete[](p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    operator delete[](p);
}

namespace {

// Many expectations below are written as plain numbers that hold for a window of 64 rows, such as
// a tail at 936 = 1000 - 64. A change of the window size means working them out again.
constexpr int kWindow = CRowCache::kWindowRows;
// Four bytes of row number, four of version and sixteen of filler. TagOf reads back the first
// eight, so the offsets there and in RowBuffer must stay the same.
constexpr std::size_t kRowBytes = 24;

// What a copy says about itself: the row it was read for and the hint that read it.
struct RowTag {
    int row;
    int version;
    bool operator==(const RowTag&) const = default;
};

// A row buffer as the binder would leave it, marked with its row and version.
std::array<BYTE, kRowBytes> RowBuffer(int row, int version)
{
    std::array<BYTE, kRowBytes> buffer{};
    std::memcpy(buffer.data(), &row, sizeof row);
    std::memcpy(buffer.data() + 4, &version, sizeof version);
    std::fill(buffer.begin() + 8, buffer.end(), static_cast<BYTE>(row));
    return buffer;
}

// Stores that row buffer for its row, as the grid stores the binder's buffer.
BOOL StoreRow(CRowCache& cache, int row, int version)
{
    const std::array<BYTE, kRowBytes> buffer = RowBuffer(row, version);
    // The buffer is a local that dies on return, so a later lookup finds the right bytes only if
    // the cache took its own copy.
    return cache.StoreCopy(row, buffer.data(), buffer.size());
}

std::optional<RowTag> TagOf(const BYTE* copy)
{
    // A row that is not held becomes an empty optional, which lets tests compare "absent" and
    // "held with this tag" in one expression.
    if (copy == nullptr)
        return std::nullopt;
    RowTag tag{};
    std::memcpy(&tag.row, copy, sizeof tag.row);
    std::memcpy(&tag.version, copy + 4, sizeof tag.version);
    return tag;
}

// Both ends are included: {60, 75} is a screen of 16 rows.
struct Hint {
    int from;
    int to;
};

// Reads hinted rows the way the grid does: prepare the range, then read and store every row of what
// remains, in order.
class HintReader {
public:
    explicit HintReader(CRowCache& cache) : m_cache(cache) {}

    // Returns the rows read for the hint. Every copy carries the number of the hint that read it.
    std::vector<int> Read(Hint hint)
    {
        // Counted before reading, so the first hint is number 1, and counted even when the hint
        // needs no rows. Versions therefore match the position of the hint in the sequence.
        ++m_nHints;
        std::vector<int> read;
        int from = hint.from;
        int to = hint.to;
        // PrepareRange moves the middle window and narrows from and to in place, so it gets local
        // copies and must run before the rows are stored. Held rows at the ends are skipped, but a
        // held row between missing ones is read again and takes the new version.
        if (m_cache.PrepareRange(from, to) == TRUE) {
            for (int row = from; row <= to; ++row) {
                read.push_back(row);
                StoreRow(m_cache, row, m_nHints);
            }
        }
        return read;
    }

    int Hints() const { return m_nHints; }

private:
    CRowCache& m_cache;
    int m_nHints = 0;
};

::testing::AssertionResult HoldsEveryRow(CRowCache& cache, Hint hint)
{
    for (int row = hint.from; row <= hint.to; ++row) {
        // Checking the tag as well as the presence catches a copy that ended up under another
        // row's number when the window moved.
        const std::optional<RowTag> tag = TagOf(cache.Lookup(row));
        if (!tag)
            return ::testing::AssertionFailure() << "row " << row << " is not held";
        if (tag->row != row)
            return ::testing::AssertionFailure() << "row " << row << " holds row " << tag->row;
    }
    return ::testing::AssertionSuccess();
}

// The reference: which window a row belongs to, straight from the rule, and which rows are held,
// from what was read and from the windows before and after each hint.
struct Windows {
    int rowCount;
    int middleFirst;
    int middleRows;
    int tailFirst;
};

Windows WindowsOf(const CRowCache& cache)
{
    return {cache.GetRowCount(), cache.GetMiddleFirst(), cache.GetMiddleRows(), cache.GetTailFirst()};
}

enum class Owner { None, Head, Middle, Tail };

// The order of the tests decides who owns a row where windows overlap: head, then tail, then
// middle. With 129 rows, the middle at 64 and the tail at 65, row 65 belongs to the tail and row
// 64 alone to the middle.
Owner OwnerOf(const Windows& w, int row)
{
    if (row < 0 || row >= w.rowCount)
        return Owner::None;
    if (row < kWindow)
        return Owner::Head;
    if (w.tailFirst >= 0 && row >= w.tailFirst && row < w.tailFirst + kWindow)
        return Owner::Tail;
    if (w.middleFirst >= 0 && row >= w.middleFirst && row < w.middleFirst + w.middleRows)
        return Owner::Middle;
    return Owner::None;
}

// Predicts the cache's content with a plain map, without slots or blocks. It takes the window
// positions from the cache itself, so it checks what is held for given windows; where the windows
// should stand is checked by other tests.
class ModelCache {
public:
    // Head and tail never move, so a row is lost only when the middle window held it and no longer
    // does; a row read is held when some window owns it.
    void Apply(const Windows& before, const Windows& after, const std::vector<int>& read, int version)
    {
        for (auto it = m_held.begin(); it != m_held.end();) {
            // erase returns the following element, so the iterator is advanced by hand only when
            // nothing was erased.
            if (OwnerOf(before, it->first) == Owner::Middle && OwnerOf(after, it->first) != Owner::Middle)
                it = m_held.erase(it);
            else
                ++it;
        }
        // Rows read are added after the losses are taken out and are judged by the new windows,
        // because the cache moves its window before the rows are stored. Reading a held row again
        // overwrites its version.
        for (int row : read) {
            if (OwnerOf(after, row) != Owner::None)
                m_held[row] = version;
        }
    }

    std::optional<RowTag> Find(int row) const
    {
        const auto it = m_held.find(row);
        if (it == m_held.end())
            return std::nullopt;
        return RowTag{row, it->second};
    }

    int Count() const { return static_cast<int>(m_held.size()); }

private:
    std::map<int, int> m_held; // row -> number of the hint that read it
};

::testing::AssertionResult MatchesModel(CRowCache& cache, const ModelCache& model)
{
    // Every row of the table is looked up, not just those in a window, so a copy that should have
    // gone is noticed as well as one that is missing. Comparing versions also exposes a stale copy
    // of the right row.
    for (int row = 0; row < cache.GetRowCount(); ++row) {
        const std::optional<RowTag> got = TagOf(cache.Lookup(row));
        const std::optional<RowTag> want = model.Find(row);
        if (got != want) {
            return ::testing::AssertionFailure()
                << "row " << row << ": cache holds "
                << (got ? std::to_string(got->row) + "/" + std::to_string(got->version) : "nothing") << ", model holds "
                << (want ? std::to_string(want->row) + "/" + std::to_string(want->version) : "nothing");
        }
    }
    // Lookups cannot reveal a copy that no row number leads to, but the total can.
    if (cache.GetCopyCount() != model.Count())
        return ::testing::AssertionFailure() << cache.GetCopyCount() << " copies held, model holds " << model.Count();
    return ::testing::AssertionSuccess();
}

// Screens of `height` rows whose top row runs from firstTop to lastTop by step (either direction).
std::vector<Hint> Screens(int firstTop, int lastTop, int step, int height)
{
    std::vector<Hint> hints;
    const int dir = lastTop >= firstTop ? 1 : -1;
    // The step is positive and the direction comes from the two ends. lastTop is reached only if
    // the step divides the distance: from 5150 to 4900 by 7 the last screen starts at 4905.
    for (int top = firstTop; dir > 0 ? top <= lastTop : top >= lastTop; top += dir * step)
        hints.push_back({top, top + height - 1});
    return hints;
}

std::vector<Hint> Join(std::initializer_list<std::vector<Hint>> parts)
{
    std::vector<Hint> hints;
    for (const auto& part : parts)
        hints.insert(hints.end(), part.begin(), part.end());
    return hints;
}

} // namespace

// The tail exists from 65 rows on and starts at rowCount - 64, so with 65 rows it starts at 1 and
// overlaps the head. The middle exists from 129 rows on, when at least one row lies between head
// and tail. The window size reads 64 even when there is no middle window.
TEST(RowCacheTest, SetRowCountPlacesTheWindows)
{
    struct Case {
        const char* name;
        int rowCount;
        int middleFirst;
        int tailFirst;
    };
    const std::vector<Case> cases = {
        {"NoRows", 0, -1, -1},
        {"OneRow", 1, -1, -1},
        {"HeadOnly", 64, -1, -1},
        {"TailOverlapsHead", 65, -1, 1},
        {"TailRightAfterHead", 128, -1, 64},
        {"MiddleOverlapsTail", 129, 64, 65},
        {"LargeTable", 1000, 64, 936},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowCache cache;
        cache.SetRowCount(c.rowCount);
        EXPECT_EQ(cache.GetRowCount(), c.rowCount);
        EXPECT_EQ(cache.GetMiddleFirst(), c.middleFirst);
        EXPECT_EQ(cache.GetTailFirst(), c.tailFirst);
        EXPECT_EQ(cache.GetMiddleRows(), kWindow);
        EXPECT_EQ(cache.GetCopyCount(), 0);
    }
}

// Ownership cannot be asked for directly, so it is inferred from what survives a move. With the
// middle at 10, covering 10 to 73, row 63 must outlive the move because the head owns it. With the
// middle at 900, row 935 must go and row 950 must stay, since the tail starts at 936.
TEST(RowCacheTest, EachRowHasOneSlotWhereWindowsOverlap)
{
    // A row stored while the middle window stands at middleAt; after the middle window moves far
    // away, the row is still held only if the head or the tail window had it.
    struct Case {
        const char* name;
        int rowCount;
        int middleAt;
        int row;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"Row64Of129InMiddle", 129, 64, 64, false},    {"Row65Of129InTail", 129, 64, 65, true},
        {"Row127Of129InTail", 129, 64, 127, true},     {"Row63InHeadThoughMiddleCoversIt", 1000, 10, 63, true},
        {"MiddleRowBelowTail", 1000, 900, 935, false}, {"TailRowInsideMiddle", 1000, 900, 950, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowCache cache;
        cache.SetRowCount(c.rowCount);
        cache.MoveMiddleWindow(c.middleAt);
        ASSERT_EQ(StoreRow(cache, c.row, 1), TRUE);
        // Three windows further leaves no overlap with the old position. In a 129-row table the
        // target, 64 + 192 = 256, is past the last row, and row 64 must still be released.
        cache.MoveMiddleWindow(c.middleAt + 3 * kWindow);
        EXPECT_EQ(cache.Lookup(c.row) != nullptr, c.kept);
        EXPECT_EQ(cache.GetCopyCount(), c.kept ? 1 : 0);
    }
}

TEST(RowCacheTest, StoreRefusesRowsNoWindowHolds)
{
    struct Case {
        const char* name;
        int rowCount;
        int row;
    };
    // Row 500 lies between the middle, 64 to 127, and the tail at 936. Row 30 of a 10-row table
    // would fit in the head's 64 rows, so it is refused on the row count alone.
    const std::vector<Case> cases = {
        {"BetweenMiddleAndTail", 1000, 500}, {"NegativeRow", 1000, -1},      {"PastTheLastRow", 1000, 1000},
        {"FarPastTheLastRow", 1000, 5000},   {"RowPastASmallTable", 10, 30}, {"BeforeAnyRowCount", 0, 0},
    };
    const long baseline = g_liveArrays;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowCache cache;
        cache.SetRowCount(c.rowCount);
        EXPECT_EQ(StoreRow(cache, c.row, 1), FALSE);
        EXPECT_EQ(cache.Lookup(c.row), nullptr);
        EXPECT_EQ(cache.GetCopyCount(), 0);
    }
    // A refused store must not leave a block behind.
    EXPECT_EQ(g_liveArrays, baseline);
}

TEST(RowCacheTest, StoreRefusesAMissingRowBuffer)
{
    CRowCache cache;
    cache.SetRowCount(1000);
    EXPECT_EQ(cache.StoreCopy(5, nullptr, kRowBytes), FALSE);
    EXPECT_EQ(cache.GetCopyCount(), 0);
}

TEST(RowCacheTest, StoreReplacesTheHeldCopyInItsBlock)
{
    const long baseline = g_liveArrays;
    CRowCache cache;
    cache.SetRowCount(1000);
    ASSERT_EQ(StoreRow(cache, 5, 1), TRUE);
    ASSERT_EQ(StoreRow(cache, 5, 2), TRUE);
    EXPECT_EQ(TagOf(cache.Lookup(5)), (RowTag{5, 2}));
    EXPECT_EQ(cache.GetCopyCount(), 1);
    // One live array after two stores means that the first copy's block was written over or freed,
    // not kept beside the new one.
    EXPECT_EQ(g_liveArrays, baseline + 1) << "one block for the row";
}

TEST(RowCacheTest, LookupSeesEveryChangeToItsRow)
{
    // Row 100 of a 1000-row table lies in the middle window at 64. Each case looks the row up, then
    // changes the cache, then looks it up again: the remembered answer must never outlive the change.
    struct Case {
        const char* name;
        bool storedBefore;
        std::function<void(CRowCache&)> change;
        std::optional<RowTag> after;
    };
    // A window moved to 90 covers 90 to 153 and still holds row 100, while one moved to 500 does
    // not. SetRowCount with the same count must empty the cache too.
    const std::vector<Case> cases = {
        {"StoreAfterAMissedLookup", false, [](CRowCache& cache) { StoreRow(cache, 100, 2); }, RowTag{100, 2}},
        {"StoreReplacingTheCopyFound", true, [](CRowCache& cache) { StoreRow(cache, 100, 2); }, RowTag{100, 2}},
        {"MoveReleasingTheCopyFound", true, [](CRowCache& cache) { cache.MoveMiddleWindow(500); }, std::nullopt},
        {"MoveShiftingTheCopyFound", true, [](CRowCache& cache) { cache.MoveMiddleWindow(90); }, RowTag{100, 1}},
        {"PrepareRangeMovingTheWindowAway", true,
         [](CRowCache& cache) {
             // PrepareRange writes to its arguments, so it needs variables rather than literals.
             int from = 600;
             int to = 615;
             cache.PrepareRange(from, to);
         },
         std::nullopt},
        {"Clear", true, [](CRowCache& cache) { cache.Clear(); }, std::nullopt},
        {"SetRowCount", true, [](CRowCache& cache) { cache.SetRowCount(1000); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowCache cache;
        cache.SetRowCount(1000);
        if (c.storedBefore) {
            ASSERT_EQ(StoreRow(cache, 100, 1), TRUE);
        }
        // This first lookup is part of the test, not just a check: it gives the cache an answer to
        // remember, found or not found, which the change must then make invalid.
        EXPECT_EQ(cache.Lookup(100) != nullptr, c.storedBefore);
        c.change(cache);
        EXPECT_EQ(TagOf(cache.Lookup(100)), c.after);
    }
}

TEST(RowCacheTest, MoveMiddleWindowKeepsTheCopiesThatStayInIt)
{
    struct Case {
        const char* name;
        int startFirst;
        int moveTo;
    };
    // Every start lies clear of head and tail, so the middle window owns all 64 rows that are
    // stored. Moves of 63 and 64 rows are the edge: from 64 to 127 just row 127 stays, and from 64
    // to 128 none does.
    const std::vector<Case> cases = {
        {"SameFirst", 452, 452}, {"DownOne", 64, 65}, {"Down63", 64, 127}, {"Down64", 64, 128}, {"FarDown", 64, 500},
        {"UpOne", 452, 451},     {"Up63", 452, 389},  {"Up64", 452, 388},  {"FarUp", 452, 64},
    };
    const long baseline = g_liveArrays;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowCache cache;
        cache.SetRowCount(1000);
        cache.MoveMiddleWindow(c.startFirst);
        std::map<int, const BYTE*> stored;
        for (int row = c.startFirst; row < c.startFirst + kWindow; ++row) {
            ASSERT_EQ(StoreRow(cache, row, 1), TRUE);
            // The address is kept so that the later lookup can show that a staying copy is still
            // in the same block and was not copied again.
            stored[row] = cache.Lookup(row);
        }
        cache.MoveMiddleWindow(c.moveTo);
        EXPECT_EQ(cache.GetMiddleFirst(), c.moveTo);
        int kept = 0;
        for (const auto& [row, block] : stored) {
            const bool stays = row >= c.moveTo && row < c.moveTo + kWindow;
            kept += stays ? 1 : 0;
            EXPECT_EQ(cache.Lookup(row), stays ? block : nullptr) << "row " << row;
        }
        EXPECT_EQ(cache.GetCopyCount(), kept);
        EXPECT_EQ(cache.GetSpareBlockCount(), kWindow - kept) << "the copies that left keep their blocks for reuse";
        // Kept copies and spare blocks add up to 64 whatever the distance, so the move itself
        // neither frees nor allocates a block.
        EXPECT_EQ(g_liveArrays, baseline + kWindow);
    }
}

TEST(RowCacheTest, MoveMiddleWindowNeedsAMiddleWindowAndARow)
{
    CRowCache small;
    // With 100 rows the head and the tail, which starts at 36, cover the whole table, so there is
    // no middle window to move.
    small.SetRowCount(100);
    small.MoveMiddleWindow(10);
    EXPECT_EQ(small.GetMiddleFirst(), -1);

    CRowCache large;
    large.SetRowCount(1000);
    large.MoveMiddleWindow(-1);
    EXPECT_EQ(large.GetMiddleFirst(), 64) << "a negative first would remove the window";
}

TEST(RowCacheTest, PrepareRangePlacesTheMiddleWindowAndTrimsTheEnds)
{
    // `before` hints are read in full first; then the hint is prepared, and the rows it leaves are
    // read, after which every row of the hint must be held.
    struct Case {
        const char* name;
        int rowCount;
        std::vector<Hint> before;
        Hint hint;
        bool needsRows;
        int from; // the trimmed range, when rows are needed
        int to;
        int middleFirst;
        int middleRows;
    };
    // The middle window is fitted to the part of the hint between head and tail. Going down or
    // jumping, it ends at the last such row: {500, 515} gives 515 - 63 = 452, and {930, 945} stops
    // below the tail at 935, giving 872. Going up it starts at the top row, 440. A part taller
    // than 64 rows widens it: {9850, 9949} needs rows 9850 to 9935, which is 86, and {0, 299} of
    // 300 rows needs 64 to 235, which is 172.
    const std::vector<Case> cases = {
        {"AcrossHeadKeepsMiddleAt64", 1000, {}, {60, 75}, true, 60, 75, 64, 64},
        {"AcrossHeadTrimsHeldEnds", 1000, {{60, 62}, {73, 75}}, {60, 75}, true, 63, 72, 64, 64},
        {"HeldRowBetweenMissingOnesIsReadAgain", 1000, {{60, 61}, {65, 65}, {74, 75}}, {60, 75}, true, 62, 73, 64, 64},
        {"FarJumpRestartsMiddleEndingAtHint", 1000, {{60, 75}}, {500, 515}, true, 500, 515, 452, 64},
        {"AcrossTailPutsMiddleBelowTail", 1000, {}, {930, 945}, true, 930, 945, 872, 64},
        {"InsideTailLeavesMiddle", 1000, {{500, 515}}, {950, 965}, true, 950, 965, 452, 64},
        {"InsideMiddleLeavesIt", 1000, {{500, 515}}, {460, 470}, true, 460, 470, 452, 64},
        {"ScrollUpStartsMiddleAtTop", 1000, {{500, 515}}, {440, 455}, true, 440, 455, 440, 64},
        {"ScrollDownEndsMiddleAtBottom", 1000, {{500, 515}}, {510, 525}, true, 516, 525, 462, 64},
        {"HeadOnlyLeavesMiddle", 1000, {{500, 515}}, {10, 25}, true, 10, 25, 452, 64},
        {"AllHeldNeedsNothing", 1000, {{100, 115}}, {100, 115}, false, 0, 0, 64, 64},
        {"OneRowNotHeld", 1000, {}, {300, 300}, true, 300, 300, 237, 64},
        {"BelowTailOf129Rows", 129, {}, {64, 79}, true, 64, 79, 1, 64},
        {"NoMiddleIn128Rows", 128, {}, {60, 75}, true, 60, 75, -1, 64},
        {"TallHintAcrossHeadFitsMiddle", 10000, {}, {0, 99}, true, 0, 99, 64, 64},
        {"TallHintGrowsMiddle", 10000, {}, {5000, 5099}, true, 5000, 5099, 5000, 100},
        {"TallHintAcrossTailGrowsMiddleBelowTail", 10000, {}, {9850, 9949}, true, 9850, 9949, 9850, 86},
        {"TallHintAcrossAllWindows", 300, {}, {0, 299}, true, 0, 299, 64, 172},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowCache cache;
        cache.SetRowCount(c.rowCount);
        HintReader reader(cache);
        for (Hint before : c.before)
            reader.Read(before);
        int from = c.hint.from;
        int to = c.hint.to;
        const BOOL needsRows = cache.PrepareRange(from, to);
        EXPECT_EQ(needsRows, c.needsRows ? TRUE : FALSE);
        if (c.needsRows) {
            EXPECT_EQ(from, c.from);
            EXPECT_EQ(to, c.to);
        } else {
            // When every row is held, the range comes back empty, with from past to, so a loop
            // over it would read nothing.
            EXPECT_GT(from, to);
        }
        EXPECT_EQ(cache.GetMiddleFirst(), c.middleFirst);
        EXPECT_EQ(cache.GetMiddleRows(), c.middleRows);
        // The reader prepares the same hint a second time. Nothing was stored in between, so the
        // same rows are still missing and are now read.
        reader.Read(c.hint);
        EXPECT_TRUE(HoldsEveryRow(cache, c.hint));
    }
}

TEST(RowCacheTest, ScrollingOneRowSlidesTheMiddleWindow)
{
    // Sixteen-row screens down from the top to row 200 and back: the middle window waits at 64 until
    // the screen passes row 127, then follows the bottom row; on the way up it follows the top row.
    CRowCache cache;
    cache.SetRowCount(1000);
    HintReader reader(cache);
    const int height = 16;
    for (Hint hint : Screens(0, 184, 1, height)) {
        SCOPED_TRACE("down to " + std::to_string(hint.to));
        reader.Read(hint);
        // At bottom row 127 the window is still at 64. At 128 it moves to 65 and row 64 leaves it,
        // which the lookup of 128 - 64 checks.
        EXPECT_EQ(cache.GetMiddleFirst(), std::max(64, hint.to - 63));
        if (hint.to >= 128) {
            EXPECT_EQ(cache.Lookup(hint.to - 64), nullptr) << "the row that left at the top";
        }
        EXPECT_TRUE(HoldsEveryRow(cache, hint));
    }
    for (Hint hint : Screens(183, 0, 1, height)) {
        SCOPED_TRACE("up to " + std::to_string(hint.from));
        reader.Read(hint);
        // The way down ends with the window at 136 to 199. Going up it stays there until the top
        // row passes 136; at top row 135 it starts at 135 and row 199 leaves. It stops at 64,
        // where the head begins above it.
        const int middleFirst = std::clamp(hint.from, 64, 136);
        EXPECT_EQ(cache.GetMiddleFirst(), middleFirst);
        if (hint.from < 136 && hint.from >= 64) {
            EXPECT_EQ(cache.Lookup(hint.from + 64), nullptr) << "the row that left at the bottom";
        }
        EXPECT_TRUE(HoldsEveryRow(cache, hint));
    }
}

TEST(RowCacheTest, ScrollingOneRowReadsOnlyTheNewRow)
{
    struct Case {
        const char* name;
        int rowCount;
        int height;
        int firstTop;
        int lastTop;
    };
    // Each case runs in one direction on a fresh cache, so the row that enters has not been read
    // before. Coming back could find it still held in the head or tail, and then nothing would be
    // read.
    const std::vector<Case> cases = {
        {"ShortScreenDown", 1000, 16, 0, 300},
        {"ShortScreenUp", 1000, 16, 984, 0},
        {"TallScreenDownInMiddle", 10000, 100, 5000, 5200},
        {"TallScreenUpInMiddle", 10000, 100, 5200, 5000},
        {"TallScreenDownToTheEnd", 10000, 100, 9700, 9900},
        {"TallScreenUpFromTheTop", 10000, 100, 9900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowCache cache;
        cache.SetRowCount(c.rowCount);
        HintReader reader(cache);
        const std::vector<Hint> screens = Screens(c.firstTop, c.lastTop, 1, c.height);
        // The first screen is read whole, so the comparison starts with the second one.
        reader.Read(screens.front());
        const bool down = c.lastTop > c.firstTop;
        for (std::size_t i = 1; i < screens.size(); ++i) {
            const Hint hint = screens[i];
            const std::vector<int> read = reader.Read(hint);
            const std::vector<int> newRow = {down ? hint.to : hint.from};
            ASSERT_EQ(read, newRow) << "screen from " << hint.from;
        }
    }
}

TEST(RowCacheTest, TallHintIsHeldWhole)
{
    // A screen of 100 rows on 10,000 rows: every row of it is held, wherever it lies, and no more
    // than the head, the tail and one screen of copies are kept.
    const std::vector<Hint> hints = {
        {0, 99}, {64, 163}, {5000, 5099}, {5030, 5129}, {4990, 5089}, {9850, 9949}, {9900, 9999}, {2000, 2099},
    };
    const long baseline = g_liveArrays;
    CRowCache cache;
    cache.SetRowCount(10000);
    HintReader reader(cache);
    for (Hint hint : hints) {
        SCOPED_TRACE("hint " + std::to_string(hint.from));
        reader.Read(hint);
        EXPECT_TRUE(HoldsEveryRow(cache, hint));
        // The sum is head, tail and a middle window grown to the tallest hint, 228 copies in all.
        // A jump such as the one from 9900 to 2000 must therefore drop the old middle rows rather
        // than add to them.
        EXPECT_LE(cache.GetCopyCount(), 64 + 64 + 100);
        EXPECT_EQ(g_liveArrays, baseline + cache.GetCopyCount() + cache.GetSpareBlockCount());
    }
}

TEST(RowCacheTest, HeldRowsFollowTheReferenceModel)
{
    struct Scenario {
        const char* name;
        int rowCount;
        std::vector<Hint> hints;
    };
    // The tables of 65, 128 and 129 rows cover an overlapping tail, a tail right after the head
    // and a middle of one row. The tall and changing screens make the middle window grow and then
    // serve smaller hints.
    const std::vector<Scenario> scenarios = {
        {"ScrollPastRow127AndBack", 1000, Join({Screens(0, 200, 1, 16), Screens(199, 0, 1, 16)})},
        {"PageDownAndUp", 1000, Join({Screens(0, 984, 16, 16), Screens(984, 0, 16, 16)})},
        {"JumpsBetweenEnds",
         1000,
         {{0, 15}, {984, 999}, {930, 945}, {500, 515}, {440, 455}, {60, 75}, {0, 15}, {920, 935}}},
        {"TallScreen", 10000,
         Join({{{0, 99}},
               Screens(5000, 5150, 1, 100),
               Screens(5150, 4900, 7, 100),
               {{9850, 9949}, {9900, 9999}, {9800, 9899}, {100, 199}, {0, 99}}})},
        {"ScreenGrowsAndShrinks", 10000,
         Join({Screens(5000, 5020, 1, 16),
               Screens(5020, 5040, 1, 40),
               Screens(5040, 5000, 1, 100),
               Screens(5000, 4950, 1, 16),
               {{9930, 9945}, {9880, 9979}, {9900, 9915}}})},
        {"SmallTableWithMiddleAndTail", 129, Join({Screens(0, 113, 1, 16), Screens(113, 0, 1, 16)})},
        {"TailRightAfterHead", 128, Join({Screens(0, 112, 3, 16), Screens(112, 0, 5, 16)})},
        {"TailOverlapsHead", 65, Screens(0, 49, 1, 16)},
        {"TallScreenOnShortTable", 300, {{0, 99}, {150, 249}, {200, 299}, {0, 299}, {100, 115}, {60, 75}}},
    };
    const long baseline = g_liveArrays;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        {
            // The cache lives in its own block so that it is destroyed before the final count of
            // live arrays.
            CRowCache cache;
            cache.SetRowCount(s.rowCount);
            HintReader reader(cache);
            ModelCache model;
            int tallest = 0;
            for (Hint hint : s.hints) {
                SCOPED_TRACE("hint " + std::to_string(hint.from) + " to " + std::to_string(hint.to));
                // A window grown for an earlier, taller hint may keep its size, so the limits
                // below use the tallest screen so far and not the current one.
                tallest = std::max(tallest, hint.to - hint.from + 1);
                // The positions must be taken before the read, which moves the window. The model
                // needs both states to tell which rows the middle window lost.
                const Windows before = WindowsOf(cache);
                const std::vector<int> read = reader.Read(hint);
                model.Apply(before, WindowsOf(cache), read, reader.Hints());
                ASSERT_TRUE(HoldsEveryRow(cache, hint));
                ASSERT_TRUE(MatchesModel(cache, model));
                ASSERT_LE(cache.GetMiddleRows(), std::max(64, tallest));
                // Memory: the blocks of the copies and those kept for reuse, one a slot at most.
                ASSERT_EQ(g_liveArrays, baseline + cache.GetCopyCount() + cache.GetSpareBlockCount());
                ASSERT_LE(cache.GetCopyCount() + cache.GetSpareBlockCount(), 64 + 64 + std::max(64, tallest));
            }
        }
        EXPECT_EQ(g_liveArrays, baseline) << "every copy is released with the cache";
    }
}

// Reading screen after screen in order, the cache copies each row into the block of a copy it
// released, so once its windows are full it allocates nothing, and a released copy is never looked up.
TEST(RowCacheTest, ReadingInOrderReusesTheBlocksOfReleasedCopies)
{
    const long baseline = g_liveArrays;
    {
        CRowCache cache;
        cache.SetRowCount(10000);
        HintReader reader(cache);
        // Sixteen screens cover rows 0 to 255, which fills the head and the middle window and
        // already slides the middle several times.
        for (int first = 0; first < 256; first += 16)
            reader.Read({first, first + 15});
        const long warmed = g_liveArrays;
        EXPECT_EQ(warmed, baseline + cache.GetCopyCount() + cache.GetSpareBlockCount());
        for (int first = 256; first < 2000; first += 16) {
            reader.Read({first, first + 15});
            ASSERT_EQ(g_liveArrays, warmed) << "screen at " << first;
            // The screen at 256 ends at 271, so the window starts at 208 and row 192 has just
            // left. Its block may now hold another row and must not be found under the old number.
            ASSERT_EQ(cache.Lookup(first - 64), nullptr) << "a released copy is looked up";
            ASSERT_EQ(TagOf(cache.Lookup(first)), (RowTag{first, reader.Hints()}));
        }
        // Blocks of another size are not reused: the slot gets a new one and the old one goes.
        const std::array<BYTE, 3> small = {1, 2, 3};
        ASSERT_EQ(cache.StoreCopy(1990, small.data(), small.size()), TRUE);
        // The count stays the same because one block was allocated and one freed; had the old one
        // become a spare, the count would be one higher.
        EXPECT_EQ(g_liveArrays, warmed);
        EXPECT_EQ(std::memcmp(cache.Lookup(1990), small.data(), small.size()), 0);
        const int spares = cache.GetSpareBlockCount();
        cache.MoveMiddleWindow(5000);
        // The new window shares no row with the old one, so each middle copy turns into a spare
        // block, including the small one.
        EXPECT_EQ(cache.GetSpareBlockCount(), spares + cache.GetMiddleRows());
        EXPECT_EQ(cache.GetCopyCount(), kWindow) << "only the head's rows stay";
        EXPECT_EQ(g_liveArrays, baseline + cache.GetCopyCount() + cache.GetSpareBlockCount());
        // Clear frees the spare blocks as well as the copies.
        cache.Clear();
        EXPECT_EQ(cache.GetSpareBlockCount(), 0);
    }
    EXPECT_EQ(g_liveArrays, baseline);
}

TEST(RowCacheTest, SecondSetRowCountReleasesEveryCopy)
{
    const long baseline = g_liveArrays;
    CRowCache cache;
    cache.SetRowCount(10000);
    HintReader reader(cache);
    for (Hint hint : std::vector<Hint>{{0, 15}, {5000, 5099}, {9984, 9999}})
        reader.Read(hint);
    // The third hint lies wholly in the tail, so the middle window and its 100 rows stay as the
    // second hint left them.
    ASSERT_EQ(cache.GetCopyCount(), 16 + 100 + 16);
    ASSERT_EQ(cache.GetMiddleRows(), 100);

    cache.SetRowCount(50);
    EXPECT_EQ(cache.GetCopyCount(), 0);
    // The count is back at the baseline while the cache still exists, so no block was kept as a
    // spare for the new table.
    EXPECT_EQ(g_liveArrays, baseline);
    EXPECT_EQ(cache.GetRowCount(), 50);
    EXPECT_EQ(cache.GetMiddleFirst(), -1);
    EXPECT_EQ(cache.GetTailFirst(), -1);
    EXPECT_EQ(cache.GetMiddleRows(), kWindow) << "a new table starts with the usual middle window";
    EXPECT_EQ(cache.Lookup(5), nullptr);
}

TEST(RowCacheTest, ClearReturnsTheCacheToEmpty)
{
    const long baseline = g_liveArrays;
    CRowCache cache;
    cache.SetRowCount(1000);
    HintReader reader(cache);
    reader.Read({0, 15});
    // This hint crosses the tail's start at 936, so together with the first one it puts copies in
    // all three windows.
    reader.Read({930, 945});
    cache.Clear();
    EXPECT_EQ(g_liveArrays, baseline);
    EXPECT_EQ(cache.GetRowCount(), 0);
    EXPECT_EQ(cache.GetMiddleFirst(), -1);
    EXPECT_EQ(cache.GetTailFirst(), -1);
    // Clear sets the row count to 0, so even row 0 is out of range.
    EXPECT_EQ(StoreRow(cache, 0, 9), FALSE) << "no rows until the next SetRowCount";
}

TEST(RowCacheTest, DestroyingTheCacheReleasesEveryCopy)
{
    const long baseline = g_liveArrays;
    {
        CRowCache cache;
        cache.SetRowCount(10000);
        HintReader reader(cache);
        for (Hint hint : std::vector<Hint>{{0, 99}, {4000, 4099}, {9900, 9999}})
            reader.Read(hint);
        // Makes sure that blocks are held before the cache goes; otherwise the last check would
        // pass without showing any release.
        ASSERT_GT(g_liveArrays, baseline);
    }
    EXPECT_EQ(g_liveArrays, baseline);
}
