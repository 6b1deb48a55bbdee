#include "provider/CipherReadAhead.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "provider/CipherKeys.h"

namespace {

// What one window holds: 64 pages of the common 4 KiB, a few of the largest. Two windows per open file.
constexpr int kWindowBytes = 256 << 10;
// A window is checked in up to this many parts, one per thread.
constexpr int kMostParts = 4;
// Reads in order, one after the other, before the next starts a window: a read that only passes through
// (page 1, then the root of a table) reads no window it would not use.
constexpr int kRunBeforeWindow = 2;

} // namespace

// One part of a window, checked and decrypted by one thread with a cipher of its own.
struct CipherReadAheadPart final : CipherWorkers::Job {
    PageCipher cipher;
    unsigned char* pages = nullptr; // the part's first page in the window's bytes
    unsigned char* sound = nullptr; // per page: 1 when it passed its check and was decrypted
    int count = 0;
    std::uint32_t firstPgno = 0;
    bool checked = false; // known to have run, by the thread that reads the window

    void Run() override
    {
        const unsigned pageBytes = cipher.settings().pageBytes;
        for (int i = 0; i < count; ++i)
            sound[i] = cipher.Open(pages + static_cast<std::size_t>(i) * pageBytes, firstPgno + i) ? 1 : 0;
    }
};

struct CipherReadAhead::Window {
    std::unique_ptr<unsigned char[]> bytes; // windowPages pages
    std::unique_ptr<unsigned char[]> sound; // per page
    std::unique_ptr<CipherReadAheadPart[]> parts;
    int partCount = 0;      // of the parts, those in use
    bool held = false;      // holds pages read from the file
    std::int64_t start = 0; // of the first page, in bytes
    int pages = 0;

    std::int64_t End(unsigned pageBytes) const { return start + std::int64_t(pages) * pageBytes; }

    // Returns once no part is being checked: the window's memory is free to fill again, or to go.
    void Settle()
    {
        for (int p = 0; p < partCount; ++p)
            CipherWorkers::Instance().Wait(&parts[p]);
    }
};

CipherReadAhead::CipherReadAhead(const CipherKeys& keys) : m_keys(keys) {}

CipherReadAhead::~CipherReadAhead()
{
    if (m_windows)
        for (int w = 0; w < 2; ++w)
            m_windows[w].Settle();
}

void CipherReadAhead::Forget()
{
    if (m_windows)
        for (int w = 0; w < 2; ++w)
            m_windows[w].held = false;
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
    if (m_pageBytes == 0)
        return false;
    m_windowPages = std::max<int>(1, kWindowBytes / static_cast<int>(m_pageBytes));
    m_parts = std::min({CipherWorkers::Instance().threads() + 1, kMostParts, m_windowPages});
    std::unique_ptr<Window[]> windows(new (std::nothrow) Window[2]);
    if (!windows)
        return false;
    for (int w = 0; w < 2; ++w) {
        Window& window = windows[w];
        window.bytes.reset(new (std::nothrow) unsigned char[std::size_t(m_windowPages) * m_pageBytes]);
        window.sound.reset(new (std::nothrow) unsigned char[std::size_t(m_windowPages)]);
        window.parts.reset(new (std::nothrow) CipherReadAheadPart[std::size_t(m_parts)]);
        if (!window.bytes || !window.sound || !window.parts)
            return false;
        for (int p = 0; p < m_parts; ++p)
            if (!window.parts[p].cipher.Start(m_keys.key(), m_keys.hmacKey(), settings))
                return false;
    }
    m_windows = std::move(windows);
    m_failed = false;
    return true;
}

// Reads the window of whole pages from start into window and hands its parts to the workers; false
// when not even one whole page lies there or the read fails.
bool CipherReadAhead::Fill(Window& window, sqlite3_file* inner, std::int64_t start)
{
    window.Settle();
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
    window.held = true;
    window.partCount = std::min(m_parts, pages);
    const auto firstPgno = static_cast<std::uint32_t>(start / m_pageBytes + 1);
    CipherWorkers::Job* jobs[kMostParts];
    for (int p = 0, from = 0; p < window.partCount; ++p) {
        const int count = (pages - from) / (window.partCount - p);
        CipherReadAheadPart& part = window.parts[p];
        part.pages = window.bytes.get() + std::size_t(from) * m_pageBytes;
        part.sound = window.sound.get() + from;
        part.count = count;
        part.firstPgno = firstPgno + static_cast<std::uint32_t>(from);
        part.checked = false;
        jobs[p] = &part;
        from += count;
    }
    CipherWorkers::Instance().Post(jobs, window.partCount);
    return true;
}

CipherReadAhead::Window* CipherReadAhead::Holding(std::int64_t pageOffset)
{
    for (int w = 0; w < 2; ++w) {
        Window& window = m_windows[w];
        if (window.held && pageOffset >= window.start && pageOffset < window.End(m_pageBytes))
            return &window;
    }
    return nullptr;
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
        if (!startsWindow || !Fill(m_windows[0], inner, pageOffset))
            return false;
        window = &m_windows[0];
    }
    Window& other = window == &m_windows[0] ? m_windows[1] : m_windows[0];
    // Reading in the later window: the one after it is read and checked while the engine goes on here.
    if (!(other.held && other.start > window->start))
        Fill(other, inner, window->End(m_pageBytes));
    const int index = static_cast<int>((pageOffset - window->start) / m_pageBytes);
    int part = 0;
    for (int first = 0; part + 1 < window->partCount && index >= first + window->parts[part].count; ++part)
        first += window->parts[part].count;
    CipherReadAheadPart& holding = window->parts[part];
    if (!holding.checked) {
        CipherWorkers::Instance().Wait(&holding);
        holding.checked = true;
    }
    if (!window->sound[index]) {
        *rc = SQLITE_CORRUPT;
        return true;
    }
    std::memcpy(page, window->bytes.get() + std::size_t(index) * m_pageBytes, m_pageBytes);
    *rc = SQLITE_OK;
    return true;
}
