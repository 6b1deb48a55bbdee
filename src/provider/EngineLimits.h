#pragma once

#include <chrono>

#include "provider/Engine.h"

class Database;

// Bounded work. Every provider call that runs the engine runs within one budget of wall time, kept by
// the engine's progress handler, which looks at the clock every few thousand virtual machine steps:
// once the time is up (or the engine's heap holds more than kEngineHeapBytes) the statement being
// stepped fails with SQLITE_INTERRUPT, and so does every later one of the same call, which then ends
// as any failed call ends (statements reset, transaction ended). Work the engine does in one step,
// such as its b-tree count or reading one long value, is never cut.
//
// A lock another program holds (a long write transaction) is waited for up to kLockWaitTime once in
// a call: a call that waited that long in vain counts as cut short, so the rest of it, and the calls
// that follow it at once (the rest of a screen of rows, read one by one), fail without waiting again.

// How long a call waits, at most, for a lock held by another connection.
constexpr std::chrono::milliseconds kLockWaitTime{1000};

// What the progress handler knows of the call in progress on one connection.
struct CallBudget {
    int depth = 0;                                  // WorkBudget guards alive; 0: no call runs
    std::chrono::steady_clock::time_point deadline; // when the call's time is up
    bool lifted = false;                            // the rest of the call runs without a limit
    bool timeLifted = false;                        // runs without the time limit, the heap still bounded
    bool ranOut = false;                            // the engine was stopped in this call
    std::chrono::steady_clock::time_point waitFrom; // when the wait for the lock asked for last began
    const SqliteEngine* engine = nullptr;           // whose heap is looked at
};

// Installs the progress handler that keeps budget on the connection, and the busy handler that waits
// for locks as budget allows; budget must outlive the handle.
void LimitEngineWork(const SqliteEngine& engine, sqlite3* handle, CallBudget& budget);

// One call's budget, from the guard's making to its going. A guard made while another is alive on the
// same connection belongs to the same call and adds no time; Statement::Step makes one, so a
// statement stepped outside any call is bounded on its own.
class WorkBudget {
public:
    explicit WorkBudget(const Database& db);
    ~WorkBudget();
    WorkBudget(const WorkBudget&) = delete;
    WorkBudget& operator=(const WorkBudget&) = delete;

    // Lets the rest of the call run without a limit: for ending its transaction, which must not be
    // cut, or the lock would stay.
    void Lift();
    // Lets the work done while this guard lives run without the time limit, the heap bound kept: for
    // loading a schema, whose cost only the file's size bounds. The call's deadline then moves on by
    // the time spent, so the rest of the call keeps the time it had.
    void LiftTime();
    // Whether the engine was stopped because the call's budget ran out.
    bool ranOut() const;
    // Whether the call in progress on db has spent its budget (which then counts as run out): for
    // work between engine steps, such as reading ahead row by row, where a row may cost the engine
    // far more than the steps between two looks of the progress handler. Looks at the clock only:
    // the heap is the progress handler's to watch, as it grows only while the engine steps.
    static bool Spent(const Database& db);

    // After a call cut short, how long calls that follow at once (the rest of a screen of rows, read
    // one by one) fail at once instead of spending the budget again: a twentieth of the budget.
    static std::chrono::milliseconds PauseAfterCut();

    // The wall time of one call: 5 seconds unless a test shortened it.
    static std::chrono::milliseconds Time();
    // Shortens the wall time of one call for a test (0 restores the 5 seconds). The setting is for
    // the whole process and is read when a call starts.
    static void SetTimeForTesting(std::chrono::milliseconds time);
    // The heap the progress handler lets the engine hold, lower than kEngineHeapBytes for a test (0
    // restores it); the engine's own hard limit stays.
    static void SetHeapBoundForTesting(long long bytes);

private:
    CallBudget& m_budget;
    bool m_liftsTime = false;                         // this guard lifted the time limit
    std::chrono::steady_clock::time_point m_liftedAt; // when
};
