#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/WorkerThread.h"
#include "platform/oledb/OleDb.h"

class CColumnBinder;
class CGridReader;

// Reads a table page's rows on a connection and a thread of its own, so that the window's thread
// never waits for the engine longer than it chooses to: one engine step (a slow function, a lock
// held by another program) cannot be cut short, so nothing on the window's thread may run it.
//
// The window asks for a range of rows (Request), waits for them as long as it likes (WaitForRows)
// and takes what was read (TakeRows); the reader reads the range in order and says when something
// new is in through the callback given to Start, on its own thread. A new request replaces the one
// before: the rows the window no longer shows are not read. Once a request is read, the reader
// reads on as many rows again after it (at most 64), for a list scrolled on. Other work on the table (a whole value
// for Copy) goes in as a job (Post) and runs on the reader's thread between two rows.
//
// The reader follows the file: with nothing asked of it, it looks at the first row again now and
// then, and hands it in when the provider says the file's data changed since the last row read
// (ReadRow::version), so that the window learns of the change.
//
// The reader never makes the window wait for it to go: the destructor abandons a thread that is
// still in an engine step, which then closes its connection once the step ends.
class CPageReader {
public:
    // How long the window waits at most for rows it is about to draw, before it draws what it has.
    static constexpr std::chrono::milliseconds kWindowWait{50};
    // How often an idle reader looks whether the file changed.
    static constexpr std::chrono::milliseconds kFollowInterval{1000};

    // The window's wait: kWindowWait unless a test set another.
    static std::chrono::milliseconds WindowWait();
    // Makes the window wait up to wait instead (0 restores kWindowWait): for a test that looks at
    // rows of a sound file as soon as the page shows, however slow the machine.
    static void SetWindowWaitForTesting(std::chrono::milliseconds wait);

    // One row as the reader read it.
    struct ReadRow {
        int row = 0;
        HRESULT result = E_FAIL; // the move's result; the copy holds the row when it landed
        std::vector<BYTE> copy;  // the row buffer, with the stored texts CGridReader keeps after it
        unsigned generation = 0; // the request's generation (Request)
        ULONGLONG version = 0;   // the file's data version it was read from; 0 when not known
    };

    CPageReader();
    // Abandons the reader: a thread still reading goes on alone to the end of its step.
    ~CPageReader();
    CPageReader(const CPageReader&) = delete;
    CPageReader& operator=(const CPageReader&) = delete;

    // Opens tableName's rowset in the database file fileName (without a password) on a thread of its
    // own, as the page opens it, uncounted. news, when given, runs on the reader's thread when
    // something new is in (the open, rows) and the news before it has been served (NewsServed), so
    // that one message at a time is on its way to the window. False when no thread could be started.
    bool Start(const std::u16string& fileName, const std::u16string& tableName, std::function<void()> news);
    // Waits up to timeout for the open; true when it is done (successful or not).
    bool WaitForOpen(std::chrono::milliseconds timeout);
    // The open's result once WaitForOpen said it is done: S_OK when the rows can be read.
    HRESULT GetOpenResult() const;
    // The layout of the rows read (columns, offsets, buffer size); null until the open succeeded. It
    // stays as it is while the reader lives.
    const CColumnBinder* GetBinder() const;

    // Asks for rows from to to (both included), replacing the rows asked for before; generation
    // marks what the rows are read for, and comes back with them.
    void Request(int from, int to, unsigned generation);
    // Waits until deadline for every row from to to of the current request to be read; true when
    // they are (or no such request is under way).
    bool WaitForRows(int from, int to, std::chrono::steady_clock::time_point deadline);
    // The rows read since the last call, in the order they were read.
    std::vector<ReadRow> TakeRows();
    // The window is about to look at what the last news announced: the next row read sends news
    // again.
    void NewsServed();
    // Hands rows taken back once their copies are stored, so that their memory serves again.
    void GiveBack(std::vector<ReadRow>& rows);
    // Whether row is asked for and not read yet.
    bool IsReading(int row) const;

    // Runs job on the reader's thread with the reader's own grid reader, before any further row; the
    // job hands its result back itself (news runs after it).
    void Post(std::function<void(CGridReader& source)> job);

    // Waits up to timeout for every abandoned reader of the process to end; true when none is left.
    // For tests, so that no reader outlives the run that made it.
    static bool WaitForAbandonedReaders(std::chrono::milliseconds timeout);

private:
    struct State;

    std::shared_ptr<State> m_pState; // shared with the reader's thread
    CWorkerThread m_thread;
};
