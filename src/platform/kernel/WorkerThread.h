#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One piece of work run on a thread of its own, for work that must not hold up the window's thread.
// The work shares nothing with the starting thread unless it brings its own locking; it hands its
// results back through what it was given. Start, WaitFor, Join and Abandon are called by one thread
// only.
class CWorkerThread {
public:
    CWorkerThread() = default;
    // Waits for the work to end (Join), unless it was abandoned.
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs work on a new thread. False when a thread is already started or none can be made; the
    // work has then not run.
    bool Start(std::function<void()> work);
    // Waits up to timeout for the work to end; true when it has ended (at once when it has).
    // Everything the work wrote before it ended is then visible to the caller.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Waits for the work to end and the thread to go; nothing when no thread was started.
    void Join();
    // Lets the work run on to its end without anyone waiting for it: for work that may be stuck in
    // a call nobody can cut short. The work must then own (share) everything it still touches.
    void Abandon();

private:
    // What the thread and its starter share, so that an abandoned thread outlives this object.
    struct Ending {
        std::mutex mutex;
        std::condition_variable ended;
        bool bEnded = false; // guarded by mutex
    };

    std::thread m_thread;
    std::shared_ptr<Ending> m_pEnding = std::make_shared<Ending>();
};
