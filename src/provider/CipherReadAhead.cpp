#include "provider/CipherReadAhead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>

#include "provider/CipherKeys.h"

namespace {

// What one window holds: 64 pages of the common 4 KiB, a few of the largest. Two windows per open file.
constexpr int kWindowBytes = 256 << 10;
// Worker threads that check one window's pages beside the reading thread.
constexpr int kMostHelpers = 3;
// Reads in order, one after the other, before the next starts a window: a read that only passes through
// (page 1, then the root of a table) reads no window it would not use.
constexpr int kRunBeforeWindow = 2;
// How long the reading thread waits for a page that a worker is checking, about the time one check
// takes, before it reads and checks the page itself: a worker the system has set aside never holds
// the engine up.
constexpr auto kLongestWaitForAPage = std::chrono::microseconds(20);

enum PageState : unsigned char { kUnchecked, kSound, kDamaged };

} // namespace

struct CipherReadAhead::Window {
    // A worker's share of the window: it checks the pages it claims, one at a time, until none is left.
    struct Helper final : CipherWorkers::Job {
        Window* window = nullptr;
        PageCipher cipher;
        void Run() override { window->CheckClaimed(cipher); }
        // Once the workers are done with the job: the window may be filled again, or go.
        void Ended() override { window->running.fetch_sub(1, std::memory_order_acq_rel); }
    };

    std::unique_ptr<unsigned char[]> bytes;              // windowPages pages
    std::unique_ptr<std::atomic<unsigned char>[]> state; // per page: a PageState
    std::unique_ptr<Helper[]> helpers;
    int helperCount = 0;
    std::atomic<int> nextClaim{0}; // the first page nobody has claimed yet
    std::atomic<int> running{0};   // helpers posted that have not ended
    bool held = false;             // holds pages read from the file
    std::int64_t start = 0;        // of the first page, in bytes
    int pages = 0;
    std::uint32_t firstPgno = 0;
    unsigned pageBytes = 0;

    std::int64_t End() const { return start + std::int64_t(pages) * pageBytes; }

    void Check(int index, PageCipher& cipher)
    {
        const bool sound = cipher.Open(bytes.get() + std::size_t(index) * pageBytes, firstPgno + index);
        state[index].store(sound ? kSound : kDamaged, std::memory_order_release);
    }

    void CheckClaimed(PageCipher& cipher)
    {
        for (int index; (index = nextClaim.fetch_add(1, std::memory_order_acq_rel)) < pages;)
            Check(index, cipher);
    }

    // Stops the helpers from claiming more pages; true once none is at work, and the window's memory
    // is free to fill again.
    bool Release()
    {
        nextClaim.store(pages, std::memory_order_release);
        return running.load(std::memory_order_acquire) == 0;
    }
};

CipherReadAhead::CipherReadAhead(const CipherKeys& keys) : m_keys(keys) {}

CipherReadAhead::~CipherReadAhead()
{
    if (!m_windows)
        return;
    for (int w = 0; w < 2; ++w) {
        Window& window = m_windows[w];
        window.Release();
        for (int h = 0; h < window.helperCount; ++h)
            CipherWorkers::Instance().Wait(&window.helpers[h]);
    }
}

void CipherReadAhead::Forget()
{
    if (m_windows)
        for (int w = 0; w < 2; ++w) {
            m_windows[w].Release();
            m_windows[w].held = false;
        }
    m_nextInOrder = -1;
    m_run = 0;
    m_noWindowFrom = INT64_MAX;
}

// Makes the windows and their ciphers on first use; false, for good, when that fails.
bool CipherReadAhead::Prepare()
{
    if (m_windows)
        return true;
    if (m_failed)
        return false;
    m_failed = true;
    const CipherSettings& settings = m_keys.settings();
    m_pageBytes = settings.pageBytes;
    if (m_pageBytes == 0 || !m_own.Start(m_keys.key(), m_keys.hmacKey(), settings))
        return false;
    m_windowPages = std::max<int>(1, kWindowBytes / static_cast<int>(m_pageBytes));
    const int helpers = std::min(CipherWorkers::Instance().threads(), kMostHelpers);
    std::unique_ptr<Window[]> windows(new (std::nothrow) Window[2]);
    if (!windows)
        return false;
    for (int w = 0; w < 2; ++w) {
        Window& window = windows[w];
        window.pageBytes = m_pageBytes;
        window.bytes.reset(new (std::nothrow) unsigned char[std::size_t(m_windowPages) * m_pageBytes]);
        window.state.reset(new (std::nothrow) std::atomic<unsigned char>[std::size_t(m_windowPages)]);
        window.helpers.reset(new (std::nothrow) Window::Helper[std::size_t(helpers)]);
        if (!window.bytes || !window.state || !window.helpers)
            return false;
        window.helperCount = helpers;
        for (int h = 0; h < helpers; ++h) {
            window.helpers[h].window = &window;
            if (!window.helpers[h].cipher.Start(m_keys.key(), m_keys.hmacKey(), settings))
                return false;
        }
    }
    m_windows = std::move(windows);
    m_failed = false;
    return true;
}

// Reads the window of whole pages from start into window and hands it to the helpers; false when
// helpers are still at work in it, not even one whole page lies there, or the read fails.
bool CipherReadAhead::Fill(Window& window, sqlite3_file* inner, std::int64_t start)
{
    if (!window.Release())
        return false;
    window.held = false;
    if (start >= m_noWindowFrom)
        return false;
    sqlite3_int64 size = 0;
    if (inner->pMethods->xFileSize(inner, &size) != SQLITE_OK)
        return false;
    const int pages = static_cast<int>(std::clamp<std::int64_t>((size - start) / m_pageBytes, 0, m_windowPages));
    if (pages == 0 || inner->pMethods->xRead(inner, window.bytes.get(), pages * static_cast<int>(m_pageBytes),
                                             start) != SQLITE_OK) {
        m_noWindowFrom = start;
        return false;
    }
    window.start = start;
    window.pages = pages;
    window.firstPgno = static_cast<std::uint32_t>(start / m_pageBytes + 1);
    window.held = true;
    for (int i = 0; i < pages; ++i)
        window.state[i].store(kUnchecked, std::memory_order_relaxed);
    const int helpers = std::min(window.helperCount, pages);
    CipherWorkers::Job* jobs[kMostHelpers];
    for (int h = 0; h < helpers; ++h)
        jobs[h] = &window.helpers[h];
    window.running.store(helpers, std::memory_order_relaxed);
    window.nextClaim.store(0, std::memory_order_release);
    // Without helpers this time, the reading thread checks the window's pages as it reads them.
    if (!CipherWorkers::Instance().TryPost(jobs, helpers))
        window.running.store(0, std::memory_order_release);
    return true;
}

CipherReadAhead::Window* CipherReadAhead::Holding(std::int64_t pageOffset)
{
    for (int w = 0; w < 2; ++w) {
        Window& window = m_windows[w];
        if (window.held && pageOffset >= window.start && pageOffset < window.End())
            return &window;
    }
    return nullptr;
}

// The state of page index of window once checked: by this thread when nobody has claimed it yet, or
// by the helper that did within about one check's time, meanwhile checking the pages after it that
// nobody has claimed; kUnchecked otherwise.
unsigned char CipherReadAhead::Checked(Window& window, int index)
{
    unsigned char state = window.state[index].load(std::memory_order_acquire);
    if (state != kUnchecked)
        return state;
    int next = index;
    if (window.nextClaim.compare_exchange_strong(next, index + 1, std::memory_order_acq_rel)) {
        window.Check(index, m_own);
        return window.state[index].load(std::memory_order_relaxed);
    }
    // Claimed already, or pages before it are still unclaimed (the engine skipped them).
    if (next <= index)
        return kUnchecked;
    const auto until = std::chrono::steady_clock::now() + kLongestWaitForAPage;
    while ((state = window.state[index].load(std::memory_order_acquire)) == kUnchecked) {
        next = window.nextClaim.load(std::memory_order_acquire);
        if (next < window.pages && window.nextClaim.compare_exchange_strong(next, next + 1, std::memory_order_acq_rel))
            window.Check(next, m_own);
        else if (std::chrono::steady_clock::now() >= until)
            break;
    }
    return state;
}

bool CipherReadAhead::Read(sqlite3_file* inner, std::int64_t pageOffset, bool wholePage, unsigned char* page,
                           int* rc)
{
    if (!Prepare())
        return false;
    // Only the engine's reads of whole pages tell how it goes through the file; a read of part of a
    // page (page 1's header, at the start of every transaction) does not.
    bool startsWindow = false;
    if (wholePage) {
        m_run = pageOffset == m_nextInOrder ? m_run + 1 : 0;
        m_nextInOrder = pageOffset + m_pageBytes;
        startsWindow = m_run >= kRunBeforeWindow;
    }
    Window* window = Holding(pageOffset);
    if (!window) {
        if (!startsWindow)
            return false;
        if (Fill(m_windows[0], inner, pageOffset))
            window = &m_windows[0];
        else if (Fill(m_windows[1], inner, pageOffset))
            window = &m_windows[1];
        else
            return false;
    }
    Window& other = window == &m_windows[0] ? m_windows[1] : m_windows[0];
    // Reading in the later window: the one after it is read and checked while the engine goes on here.
    if (!(other.held && other.start > window->start))
        Fill(other, inner, window->End());
    const int index = static_cast<int>((pageOffset - window->start) / m_pageBytes);
    const unsigned char state = Checked(*window, index);
    if (state == kUnchecked)
        return false;
    if (state == kDamaged) {
        *rc = SQLITE_CORRUPT;
        return true;
    }
    std::memcpy(page, window->bytes.get() + std::size_t(index) * m_pageBytes, m_pageBytes);
    *rc = SQLITE_OK;
    return true;
}
