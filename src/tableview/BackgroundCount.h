#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/kernel/WorkerThread.h"
#include "platform/oledb/OleDb.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"

// Counts the rows of one table as the table page counts them (its rowset properties, then a walk of
// every row handle), but on a second connection of its own and a thread of its own, so that the
// window's thread never waits for a large table's count. The connection and the counted cursor are
// used on that thread until the count ends, and by the caller's thread only after that: the cursor
// then stands as the page's own cursor stands after its count, and the caller may read through it.
class CBackgroundCount {
public:
    // What the count found.
    struct Result {
        HRESULT connected = E_FAIL; // opening the second connection and its session
        HRESULT opened = E_FAIL;    // opening the table's rowset there
        HRESULT counted = E_FAIL;   // the count's own result, as OpenTableForPage returns it
        DBCOUNTITEM rows = 0;       // rows counted; 0 when the count was not made
    };

    CBackgroundCount();
    // Abandons a count under way: it goes on alone and closes its cursor and connection when its
    // step ends, so that closing the page never waits for it.
    ~CBackgroundCount();
    CBackgroundCount(const CBackgroundCount&) = delete;
    CBackgroundCount& operator=(const CBackgroundCount&) = delete;

    // Starts counting tableName's rows in the database file fileName (opened without a password).
    // ended, when given, runs on the counting thread once the result is in. False when no thread
    // could be started; nothing then runs.
    bool Start(const std::u16string& fileName, const std::u16string& tableName, std::function<void()> ended);
    // Waits up to timeout for the count; true when it is in (Wait then returns at once).
    bool WaitFor(std::chrono::milliseconds timeout) { return m_thread.WaitFor(timeout); }
    // Waits for the count to end and returns it; at once once WaitFor said it is in.
    const Result& Wait()
    {
        m_thread.Join();
        return m_pState->result;
    }
    // The cursor the rows were counted with, on the second connection; only once Wait returned.
    CTableCursor& GetCursor() { return m_pState->cursor; }

private:
    // What the counting thread uses; shared with it, so that an abandoned count keeps it.
    struct State {
        Result result;            // written by the counting thread only, before it ends
        CDbConnection connection; // the second connection; goes after the cursor
        CTableCursor cursor;      // the counted table's rowset on it
    };

    std::shared_ptr<State> m_pState;
    CWorkerThread m_thread;
};
