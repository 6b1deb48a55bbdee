/*
 * Runs one function on a thread and signals its end through a flag under a mutex, so a caller can
 * wait with a timeout before joining.
 */
#include "platform/kernel/WorkerThread.h"

#include <system_error>
#include <utility>

CWorkerThread::~CWorkerThread()
{
    Join();
}

bool CWorkerThread::Start(std::function<void()> work)
{
    // The thread stays joinable after its work ends, until Join.
    if (m_thread.joinable() || !work)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the thread exists, or quick work could have its end erased.
        m_bEnded = false;
    }
    try {
        m_thread = std::thread([this, work = std::move(work)] {
            work();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bEnded = true;
            m_ended.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CWorkerThread::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_ended.wait_for(lock, timeout, [this] { return m_bEnded; });
}

void CWorkerThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}
