#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One piece of work run on a thread of its own, for work that must not hold up the window's thread.
// The work shares nothing with the starting thread unless it brings its own locking; it hands its
// results back through what it was given. Start, WaitFor and Join are called by one thread only.
class CWorkerThread {
public:
    CWorkerThread() = default;
    // Waits for the work to end (Join).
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

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bEnded = false; // guarded by m_mutex
};
