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

bool CipherWorkers::TryPost(Job* const* jobs, int count)
{
    if (m_threads == 0)
        return false;
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        const std::size_t before = m_queue.size();
        try {
            for (int i = 0; i < count; ++i)
                m_queue.push_back(jobs[i]);
        } catch (const std::bad_alloc&) {
            m_queue.resize(before);
            return false;
        }
        for (int i = 0; i < count; ++i)
            jobs[i]->m_pending = true;
    }
    // One thread per job at most.
    for (int i = 0; i < std::min(count, m_threads); ++i)
        m_queued.notify_one();
    return true;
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
