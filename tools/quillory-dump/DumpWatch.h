#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>

class CDumpOutput;
class CWorkerThread;

// A rows dump that never waits on the engine past its deadline. The provider stops the engine between
// its steps once a call has spent its budget, but one step (a single slow function call) runs as long
// as it runs. So the rows are read on a thread of their own, which tells the watch where it is, and
// the thread that started it waits with a deadline: when one row (or the table's opening) has been
// worked on for longer than the deadline, the watching thread writes out the whole rows read so far,
// says what was not read, and ends the process without waiting for the step.
//
// The reading thread calls Opening, Reading, Beat and Writing; the watching thread calls WaitFor.
class CDumpWatch {
public:
    // stuckAfter: how long one row's reading may take before the dump gives up on it.
    explicit CDumpWatch(std::chrono::milliseconds stuckAfter) : m_stuckAfter(stuckAfter) {}
    CDumpWatch(const CDumpWatch&) = delete;
    CDumpWatch& operator=(const CDumpWatch&) = delete;

    // The table is being opened and its first rows reached: giving up now says "Cannot open table: " +
    // table (as given on the command line) on err, with nothing on standard output, and exits 1.
    void Opening(const std::string& table, std::ostream& err);
    // Rows from nextRow on are being read, unreadable rows before them were printed empty, and output
    // holds every row before them whole (not owned; it must outlive the reading): giving up now writes
    // output, then "Some rows could not be read: " (unreadable + ", and ", when there are some) +
    // "an unknown number from row " + nextRow + " on", and exits 3.
    void Reading(long long nextRow, long long unreadable, CDumpOutput& output);
    // One more row (or value) is dealt with: the next one has the whole deadline.
    void Beat() { m_beats.fetch_add(1, std::memory_order_relaxed); }
    // The reading thread writes, or has ended: no deadline until the next Opening or Reading.
    void Writing();

    // Waits for reader, which runs the reading, to end. Gives up, as Opening and Reading say, when a
    // row has been read for longer than the deadline; the process then ends here, and the function
    // never returns.
    void WaitFor(CWorkerThread& reader);

private:
    enum class Phase { Unwatched, Opening, Reading };

    // Writes what the phase says and ends the process; called with m_mutex held, so the reading
    // thread never writes again.
    [[noreturn]] void GiveUp();

    const std::chrono::milliseconds m_stuckAfter;
    std::atomic<std::uint64_t> m_beats{0}; // rows dealt with, and phases begun
    std::mutex m_mutex;                    // guards what follows
    Phase m_phase = Phase::Unwatched;
    std::string m_table;           // the table as given, for Opening
    std::ostream* m_err = nullptr; // not owned
    long long m_nextRow = 0;       // for Reading
    long long m_unreadable = 0;
    CDumpOutput* m_output = nullptr; // not owned; for Reading
};
