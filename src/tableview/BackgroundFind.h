#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/kernel/WorkerThread.h"
#include "platform/oledb/OleDb.h"

// Runs one search for a text in a table's rows (CRowFinder) on a connection and a thread of its own,
// so that the window's thread keeps painting and scrolling while the engine searches. The thread
// holds one key and one step's work at a time, whatever the table's size.
class CBackgroundFind {
public:
    // What to find, where and from which row.
    struct Request {
        std::u16string fileName;  // the database file, opened without a password
        std::u16string tableName; //
        std::u16string text;      // not empty; data, never SQL
        DBORDINAL ordinal = 0;    // the column (the rowset's ordinal, from 1), or 0 for every column
        bool backward = false;    // towards the first row
        DBCOUNTITEM from = 0;     // the row examined first, from 0
    };
    // Told after every step, on the finding thread: the step's result (DB_S_STOPLIMITREACHED while the
    // search goes on, S_OK found, DB_S_ENDOFROWSET not found, negative failed, the connection's or
    // the search's) and its row (how far it got, the row found, or where it ended).
    using Report = std::function<void(HRESULT result, DBCOUNTITEM row)>;

    CBackgroundFind() = default;
    // Stops the search before its next step without waiting for it: the step under way ends alone
    // (it may be stuck in an engine step nobody can cut), and its connection goes with its thread.
    ~CBackgroundFind();
    CBackgroundFind(const CBackgroundFind&) = delete;
    CBackgroundFind& operator=(const CBackgroundFind&) = delete;

    // Starts the search. False when no thread could be started; nothing is then reported.
    bool Start(const Request& request, Report report);
    // Makes the search stop before its next step; the step under way (about a tenth of a second)
    // ends first, and no report follows it. Returns at once.
    void Cancel() { *m_pCancelled = true; }

private:
    // Shared with the thread, which owns everything else it touches.
    std::shared_ptr<std::atomic<bool>> m_pCancelled = std::make_shared<std::atomic<bool>>(false);
    CWorkerThread m_thread;
};
