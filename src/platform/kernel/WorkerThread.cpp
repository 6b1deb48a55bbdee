/*
 * Runs a function on a thread and flags its end in a block both sides co-own, which allows a timed
 * wait where std::thread has only an untimed join.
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
    if (m_thread.joinable() || !work)
        return false;
    // A fresh block, since the old one may already say ended from an earlier run.
    m_pEnding = std::make_shared<Ending>();
    try {
        m_thread = std::thread([ending = m_pEnding, work = std::move(work)] {
            work();
            std::lock_guard<std::mutex> lock(ending->mutex);
            ending->bEnded = true;
            ending->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CWorkerThread::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_pEnding->mutex);
    // The predicate catches work that ended before the wait began, and spurious wakeups.
    return m_pEnding->ended.wait_for(lock, timeout, [this] { return m_pEnding->bEnded; });
}

void CWorkerThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CWorkerThread::Abandon()
{
    if (m_thread.joinable())
        m_thread.detach();
}
