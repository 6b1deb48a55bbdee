#include "tableview/PageReader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "tableview/GridReader.h"

namespace {

// Reader threads still running, their page gone or not; for WaitForAbandonedReaders.
std::mutex g_runningLock;
std::condition_variable g_runningEnded;
int g_running = 0;

std::atomic<long long> g_windowWaitMs{CPageReader::kWindowWait.count()};

// Rows that could not be read are tried again when asked for again, but not sooner than this after
// the failure: a provider call right after one that was cut short fails at once, so a retry on every
// repaint would never get through.
constexpr std::chrono::milliseconds kRetryPause{500};

// The most rows read ahead of a request.
constexpr int kAheadRows = 64;

// A move that ran past the last row: every later row of the request is past it too.
bool PastEnd(HRESULT hr)
{
    return hr == DB_S_ENDOFROWSET || hr == DB_E_DELETEDROW;
}

} // namespace

struct CPageReader::State {
    // Used by the reader's thread only; declared in this order so that they close source first.
    CDbConnection connection;
    CTableCursor cursor;
    CGridReader source;

    std::mutex mutex;
    std::condition_variable changed; // the open, a row or the end for the window; work for the reader
    // Guarded by mutex from here on.
    bool opened = false;
    HRESULT openResult = E_FAIL;
    const CColumnBinder* binder = nullptr; // &cursor's binder once the open succeeded
    int from = 0;                          // the current request: rows from to to
    int to = -1;
    unsigned generation = 0;
    int next = 0; // the next row of the request to read; rows before it are read
    // Rows after the request, read when it is done: one more screen of them, for a list scrolled on.
    int aheadNext = 0;
    int aheadEnd = -1;
    std::chrono::steady_clock::time_point lastFailure; // of a row that could not be read
    ULONGLONG lastVersion = 0; // of the last row read; used by the reader's thread only
    std::vector<ReadRow> read;
    std::vector<std::vector<BYTE>> spare; // copies the window is done with, for the next rows read
    std::deque<std::function<void(CGridReader&)>> jobs;
    bool abandoned = false;
    bool newsPending = false; // news ran and the window has not served it yet (NewsServed)
    std::function<void()> news;

    // Runs news unless the window has yet to take the last; called without the lock.
    void Tell()
    {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (newsPending || abandoned || !news)
                return;
            newsPending = true;
            call = news;
        }
        call();
    }

    void Open(const std::u16string& fileName, const std::u16string& tableName);
    void ReadRows();
    // Reads row into a ReadRow, with the version it was read from.
    ReadRow Read(int row, unsigned generation);
    // Reads the first row again from a restart, which makes the provider look at the file; true when
    // its data changed since the last row read, and row then holds the first row.
    bool FileChanged(ReadRow& row);
};

void CPageReader::State::Open(const std::u16string& fileName, const std::u16string& tableName)
{
    HRESULT hr = connection.Open(fileName.c_str(), nullptr, FALSE);
    if (SUCCEEDED(hr))
        hr = connection.OpenSession();
    if (SUCCEEDED(hr))
        hr = OpenTableRowsetForPage(connection.GetSession(), tableName.c_str(), cursor);
    if (hr == S_OK)
        source.AttachCursor(&cursor, false);
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        openResult = hr;
        binder = hr == S_OK ? &cursor.GetBinder() : nullptr;
    }
    changed.notify_all();
    Tell();
}

CPageReader::ReadRow CPageReader::State::Read(int row, unsigned generation)
{
    ReadRow read;
    read.row = row;
    read.generation = generation;
    {
        // A copy's block from before saves an allocation a row.
        std::lock_guard<std::mutex> lock(mutex);
        if (!spare.empty()) {
            read.copy = std::move(spare.back());
            spare.pop_back();
        }
    }
    read.result = source.ReadRowCopy(row, read.copy);
    if (SUCCEEDED(read.result) && read.result != DB_S_ENDOFROWSET && cursor.GetDataVersion(read.version))
        lastVersion = read.version;
    return read;
}

bool CPageReader::State::FileChanged(ReadRow& row)
{
    const ULONGLONG before = lastVersion;
    source.AttachCursor(&cursor, false);
    row = Read(0, row.generation);
    return before != 0 && row.version != 0 && row.version != before;
}

void CPageReader::State::ReadRows()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        const auto work = [this] { return abandoned || !jobs.empty() || next <= to || aheadNext <= aheadEnd; };
        if (!changed.wait_for(lock, kFollowInterval, work)) {
            ReadRow first;
            first.generation = generation;
            lock.unlock();
            const bool changedFile = FileChanged(first);
            lock.lock();
            if (changedFile && !abandoned) {
                read.push_back(std::move(first));
                lock.unlock();
                changed.notify_all();
                Tell();
                lock.lock();
            }
            continue;
        }
        if (abandoned)
            return;
        if (!jobs.empty()) {
            std::function<void(CGridReader&)> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job(source);
            lock.lock();
            continue;
        }
        const bool ahead = next > to;
        const int wanted = ahead ? aheadNext : next;
        const unsigned wantedFor = generation;
        lock.unlock();
        ReadRow row = Read(wanted, wantedFor);
        lock.lock();
        // A request made meanwhile starts where it starts; this row still counts as read.
        const bool current = row.generation == generation;
        const bool landed = SUCCEEDED(row.result) && row.result != DB_S_ENDOFROWSET;
        if (current && !ahead && row.row == next)
            next = PastEnd(row.result) ? to + 1 : next + 1;
        // Reading ahead stops at the end, and at a row that cannot be read, which nobody asked for.
        if (current && (PastEnd(row.result) || (ahead && row.row == aheadNext)))
            aheadNext = landed ? aheadNext + 1 : aheadEnd + 1;
        if (ahead && !landed)
            continue;
        if (FAILED(row.result) && !PastEnd(row.result))
            lastFailure = std::chrono::steady_clock::now();
        read.push_back(std::move(row));
        // The window waits for a request's last row (WaitForRows); rows before it and rows ahead
        // wake nobody.
        const bool requestDone = current && !ahead && next > to;
        lock.unlock();
        if (requestDone)
            changed.notify_all();
        Tell();
        lock.lock();
    }
}

std::chrono::milliseconds CPageReader::WindowWait()
{
    return std::chrono::milliseconds(g_windowWaitMs.load());
}

void CPageReader::SetWindowWaitForTesting(std::chrono::milliseconds wait)
{
    g_windowWaitMs = wait.count() > 0 ? wait.count() : kWindowWait.count();
}

CPageReader::CPageReader() : m_pState(std::make_shared<State>()) {}

CPageReader::~CPageReader()
{
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        m_pState->abandoned = true;
        m_pState->news = nullptr;
    }
    m_pState->changed.notify_all();
    m_thread.Abandon();
}

bool CPageReader::Start(const std::u16string& fileName, const std::u16string& tableName, std::function<void()> news)
{
    m_pState->news = std::move(news);
    {
        std::lock_guard<std::mutex> lock(g_runningLock);
        ++g_running;
    }
    const bool started = m_thread.Start([state = m_pState, fileName, tableName]() mutable {
        state->Open(fileName, tableName);
        if (state->binder != nullptr)
            state->ReadRows();
        // The connection closes here when the page has let the state go already.
        state.reset();
        {
            std::lock_guard<std::mutex> lock(g_runningLock);
            --g_running;
        }
        g_runningEnded.notify_all();
    });
    if (!started) {
        std::lock_guard<std::mutex> lock(g_runningLock);
        --g_running;
    }
    return started;
}

bool CPageReader::WaitForOpen(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_pState->mutex);
    return m_pState->changed.wait_for(lock, timeout, [this] { return m_pState->opened; });
}

HRESULT CPageReader::GetOpenResult() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->opened ? m_pState->openResult : E_FAIL;
}

const CColumnBinder* CPageReader::GetBinder() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->binder;
}

void CPageReader::Request(int from, int to, unsigned generation)
{
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        State& state = *m_pState;
        // The same rows asked for again while they are read (a repaint) go on where they are; asked
        // for once read, they are rows that could not be read, tried again.
        if (from == state.from && to == state.to && generation == state.generation &&
            (state.next <= state.to || std::chrono::steady_clock::now() - state.lastFailure < kRetryPause))
            return;
        state.from = from;
        state.to = to;
        state.next = from;
        state.aheadNext = to + 1;
        state.aheadEnd = std::max(to + std::min(to - from + 1, kAheadRows), from + kAheadRows - 1);
        state.generation = generation;
    }
    m_pState->changed.notify_all();
}

bool CPageReader::WaitForRows(int from, int to, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_pState->mutex);
    const State& state = *m_pState;
    return m_pState->changed.wait_until(lock, deadline, [&] {
        const bool asked = state.from <= from && to <= state.to;
        return !asked || state.next > to;
    });
}

std::vector<CPageReader::ReadRow> CPageReader::TakeRows()
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    std::vector<ReadRow> rows;
    rows.swap(m_pState->read);
    return rows;
}

void CPageReader::NewsServed()
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->newsPending = false;
}

void CPageReader::GiveBack(std::vector<ReadRow>& rows)
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    for (ReadRow& row : rows) {
        if (m_pState->spare.size() >= static_cast<std::size_t>(kAheadRows))
            break;
        m_pState->spare.push_back(std::move(row.copy));
    }
    rows.clear();
}

bool CPageReader::IsReading(int row) const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    const State& state = *m_pState;
    return state.from <= row && row <= state.to && row >= state.next;
}

void CPageReader::Post(std::function<void(CGridReader& source)> job)
{
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        m_pState->jobs.push_back(std::move(job));
    }
    m_pState->changed.notify_all();
}

bool CPageReader::WaitForAbandonedReaders(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(g_runningLock);
    return g_runningEnded.wait_for(lock, timeout, [] { return g_running == 0; });
}
