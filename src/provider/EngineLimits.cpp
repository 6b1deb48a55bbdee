#include "provider/EngineLimits.h"

#include <time.h>

#include <algorithm>
#include <iterator>
#include <thread>
#include <atomic>

#include "provider/Database.h"

namespace {

// The wall time of one call, and how many virtual machine steps the engine takes between two looks
// at the clock (a look costs far less than those steps).
constexpr std::chrono::milliseconds kWorkTime{5000};
constexpr int kStepsBetweenChecks = 4000;
std::atomic<long long> g_workTimeMs{kWorkTime.count()};
std::atomic<long long> g_heapBytes{kEngineHeapBytes};

// The monotonic clock at the resolution of the kernel's tick, which costs a few nanoseconds to read:
// the budget is seconds, and the clock is read once a row.
std::chrono::steady_clock::time_point Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) +
                                                 std::chrono::nanoseconds(now.tv_nsec));
}

// Whether the call may go on; once it may not, it never may again. The engine's heap grows only while
// it steps, so a look between two steps (withHeap false) need not ask the engine, which takes a lock
// of the whole process for it.
bool WithinBudget(CallBudget& budget, bool withHeap = true)
{
    if (budget.depth == 0 || budget.lifted)
        return true;
    if (!budget.ranOut && (budget.timeLifted || Now() < budget.deadline) &&
        (!withHeap || budget.engine->memory_used() <= g_heapBytes.load()))
        return true;
    budget.ranOut = true;
    return false;
}

// The engine's progress handler: non-zero stops the statement being stepped.
int KeepWithinBudget(void* state)
{
    // Outside a call only the provider's own fixed pragmas run, which WithinBudget lets through.
    return WithinBudget(*static_cast<CallBudget*>(state)) ? 0 : 1;
}

// The engine's busy handler: non-zero tries the lock again. It waits as the engine's own busy timeout
// waits, at growing intervals, up to kLockWaitTime, unless the call has waited in vain already.
int WaitForLock(void* state, int count)
{
    static constexpr int kPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    auto& budget = *static_cast<CallBudget*>(state);
    const auto now = Now();
    if (count == 0)
        budget.waitFrom = now;
    const bool inCall = budget.depth > 0 && !budget.lifted;
    if (inCall && budget.ranOut)
        return 0;
    const auto waited = now - budget.waitFrom;
    if (waited >= kLockWaitTime) {
        if (inCall)
            budget.ranOut = true;
        return 0;
    }
    const int last = static_cast<int>(std::size(kPausesMs)) - 1;
    const auto pause = std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(kPausesMs[std::min(count, last)]),
                                                                     kLockWaitTime - waited);
    std::this_thread::sleep_for(pause);
    return 1;
}

} // namespace

void LimitEngineWork(const SqliteEngine& engine, sqlite3* handle, CallBudget& budget)
{
    budget.engine = &engine;
    engine.progress_handler(handle, kStepsBetweenChecks, &KeepWithinBudget, &budget);
    engine.busy_handler(handle, &WaitForLock, &budget);
}

WorkBudget::WorkBudget(const Database& db) : m_budget(db.budget())
{
    if (m_budget.depth++ > 0)
        return;
    m_budget.deadline = Now() + std::chrono::milliseconds(g_workTimeMs.load());
    m_budget.lifted = false;
    m_budget.timeLifted = false;
    m_budget.ranOut = false;
}

WorkBudget::~WorkBudget()
{
    if (m_liftsTime) {
        m_budget.timeLifted = false;
        m_budget.deadline += Now() - m_liftedAt;
    }
    --m_budget.depth;
}

void WorkBudget::LiftTime()
{
    if (m_budget.timeLifted)
        return;
    m_budget.timeLifted = true;
    m_liftsTime = true;
    m_liftedAt = Now();
}

void WorkBudget::Lift()
{
    m_budget.lifted = true;
}

bool WorkBudget::ranOut() const
{
    return m_budget.ranOut;
}

bool WorkBudget::Spent(const Database& db)
{
    return !WithinBudget(db.budget(), false);
}

std::chrono::milliseconds WorkBudget::PauseAfterCut()
{
    return std::chrono::milliseconds(g_workTimeMs.load() / 20);
}

std::chrono::milliseconds WorkBudget::Time()
{
    return std::chrono::milliseconds(g_workTimeMs.load());
}

void WorkBudget::SetTimeForTesting(std::chrono::milliseconds time)
{
    g_workTimeMs = time.count() > 0 ? time.count() : kWorkTime.count();
}

void WorkBudget::SetHeapBoundForTesting(long long bytes)
{
    g_heapBytes = bytes > 0 && bytes < kEngineHeapBytes ? bytes : kEngineHeapBytes;
}
