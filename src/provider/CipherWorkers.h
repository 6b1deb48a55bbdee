#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

// Threads of the process that check and decrypt pages read ahead (CipherReadAhead.h), so that the
// HMAC of the next pages is worked out while the engine goes through the pages before them, and many
// pages at once while it only counts them. One set for the process, started on first use and never
// stopped; with none (one processor, or no thread could start) nothing is handed over, and the reading
// thread does the work.
class CipherWorkers {
public:
    // A piece of work; Run is called once per TryPost that hands it over, on some thread, and must not
    // throw. Ended follows, with the workers' lock held (so it must not post or wait), before Wait sees
    // the job done and before it may be posted again.
    class Job {
    public:
        virtual void Run() = 0;
        virtual void Ended() {}

    protected:
        ~Job() = default;

    private:
        friend class CipherWorkers;
        bool m_pending = false; // posted and not yet run; guarded by the workers' mutex
    };

    static CipherWorkers& Instance();

    // Threads beside the callers'; 0 when none could start.
    int threads() const { return m_threads; }

    // Hands the count jobs at jobs, none of them pending, to the threads, each to live until it has
    // run; false, with none handed over, when another thread holds the workers' lock just now or memory
    // runs out. The caller then does the work itself: waiting for the lock could mean waiting for a
    // worker that the system has set aside while it held it.
    bool TryPost(Job* const* jobs, int count);

    // Returns once job is not pending, running queued jobs meanwhile (the jobs of other callers too).
    void Wait(Job* job);

private:
    CipherWorkers();
    void Work();
    void RunLocked(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_queued; // a job came
    std::condition_variable m_ran;    // a job ended
    std::deque<Job*> m_queue;
    int m_threads = 0;
};
