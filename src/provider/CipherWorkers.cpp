#include "provider/CipherWorkers.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

namespace {

// Three threads and the reading one check pages about as fast as the engine counts them; more gained
// nothing measurable and take processors from the rest of the machine.
constexpr unsigned kMostThreads = 3;

} // namespace

CipherWorkers& CipherWorkers::Instance()
{
    // Never destroyed: its threads wait for work until the process ends.
    static CipherWorkers* const workers = new CipherWorkers;
    return *workers;
}

CipherWorkers::CipherWorkers()
{
    const unsigned processors = std::thread::hardware_concurrency();
    const unsigned wanted = processors > 1 ? std::min(processors - 1, kMostThreads) : 0;
    for (unsigned i = 0; i < wanted; ++i) {
        try {
            std::thread(&CipherWorkers::Work, this).detach();
            ++m_threads;
        } catch (const std::system_error&) {
            break;
        }
    }
}

void CipherWorkers::Post(Job* const* jobs, int count)
{
    int queued = 0;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        try {
            for (; queued < count; ++queued) {
                m_queue.push_back(jobs[queued]);
                jobs[queued]->m_pending = true;
            }
        } catch (const std::bad_alloc&) {
        }
    }
    // One thread per job at most: the one that waits takes the rest.
    for (int i = 0; i < std::min(queued, m_threads); ++i)
        m_queued.notify_one();
    for (int i = queued; i < count; ++i) {
        jobs[i]->Run();
        std::lock_guard<std::mutex> guard(m_mutex);
        jobs[i]->Ended();
    }
}

void CipherWorkers::RunLocked(std::unique_lock<std::mutex>& lock)
{
    Job* const next = m_queue.front();
    m_queue.pop_front();
    lock.unlock();
    next->Run();
    lock.lock();
    next->Ended();
    next->m_pending = false;
    m_ran.notify_all();
}

void CipherWorkers::Wait(Job* job)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (job->m_pending) {
        if (!m_queue.empty())
            RunLocked(lock);
        else
            m_ran.wait(lock);
    }
}

void CipherWorkers::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return !m_queue.empty(); });
        RunLocked(lock);
    }
}
