#include "quillory-dump/DumpWatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <ostream>

#include "platform/kernel/WorkerThread.h"
#include "quillory-dump/DumpSession.h"
#include "quillory-dump/DumpText.h"

namespace {

// How often the watching thread looks at the reader within one deadline.
constexpr int kLooksPerDeadline = 50;

} // namespace

void CDumpWatch::Opening(const std::string& table, std::ostream& err)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phase = Phase::Opening;
    m_table = table;
    m_err = &err;
    Beat();
}

void CDumpWatch::Reading(long long nextRow, long long unreadable, CDumpOutput& output)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phase = Phase::Reading;
    m_nextRow = nextRow;
    m_unreadable = unreadable;
    m_output = &output;
    Beat();
}

void CDumpWatch::Writing()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phase = Phase::Unwatched;
    Beat();
}

void CDumpWatch::WaitFor(CWorkerThread& reader)
{
    const auto look = std::max(m_stuckAfter / kLooksPerDeadline, std::chrono::milliseconds(1));
    std::uint64_t beats = m_beats.load(std::memory_order_relaxed);
    auto since = std::chrono::steady_clock::now();
    while (!reader.WaitFor(look)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        const std::uint64_t beatsNow = m_beats.load(std::memory_order_relaxed);
        // Writing may wait for whoever reads the output; only the engine's work has a deadline.
        if (beatsNow != beats || m_phase == Phase::Unwatched) {
            beats = beatsNow;
            since = now;
        } else if (now - since >= m_stuckAfter) {
            GiveUp();
        }
    }
    reader.Join();
}

void CDumpWatch::GiveUp()
{
    int exitCode = kDumpExitFailure;
    if (m_phase == Phase::Opening) {
        *m_err << "Cannot open table: " << m_table << '\n';
    } else {
        // The reading thread stands inside the engine, between two rows: the output holds whole rows.
        const bool written = m_output->Finish();
        *m_err << "Some rows could not be read: ";
        if (m_unreadable > 0)
            *m_err << m_unreadable << ", and ";
        *m_err << "an unknown number from row " << m_nextRow << " on\n";
        exitCode = written ? kDumpExitUnreadableRows : kDumpExitFailure;
    }
    m_err->flush();
    std::cout.flush();
    std::fflush(nullptr);
    // Not exit(): that would run the destructors of objects the stuck step still uses. Nothing is lost
    // by ending here: the dump has written everything to its output and error streams, flushed above,
    // it never writes the database, and the system closes the file and lets go of its locks.
    std::_Exit(exitCode);
}
