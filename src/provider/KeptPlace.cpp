// RowLocator: a rowset without a key read in order from its statement kept mid-step between calls.

#include "provider/RowLocator.h"

// Where a rowset without a key may keep its statement mid-step from one call to the next, so that
// reading it in order costs one run of it instead of one run per batch. A statement mid-step holds a
// read transaction open:
// - on a connection that takes no locks (an immutable one, or one through its own wal-index) it blocks
//   no one; a change of the file replaces the connection (Database::Read), which finalizes the
//   statement and so ends the place;
// - in WAL mode it holds one snapshot of the file, which no writer waits for: commits go on into the
//   log, and only a checkpoint cannot copy past that snapshot until the place ends;
// - in rollback-journal mode it holds the shared lock, which keeps every writer from committing: there
//   the place ends with every call, and each batch runs the statement again from the start.
// The place also ends with a call the budget cut (the engine abandons an interrupted statement) and
// whenever the rows are read other than in order; the next batch then runs the statement again and
// skips to its position, which is right only while the file's data version is the one the rows before
// were read at (FetchBatch checks that).
bool RowLocator::KeepsPlace()
{
    if (m_db->guarded())
        return true;
    Statement mode(*m_db, "PRAGMA journal_mode");
    return mode.ok() && mode.Step() == SQLITE_ROW && SameName(mode.ColumnText(0), "wal");
}

void RowLocator::DropPlace()
{
    if (m_place)
        m_place->Reset();
    m_placeActive = false;
}

HRESULT RowLocator::ReadFromPlace(std::uint64_t position)
{
    Statement& place = *m_place;
    m_batchCount = 0;
    const bool inOrder = m_lastGiven != kNoPosition && position == m_lastGiven + 1;
    const bool placed = m_placeActive && m_placeNext == position;
    const bool ended = m_placeEnded && m_placeNext == position && (inOrder || m_placeEpoch == m_epoch);
    if (!placed && !ended) {
        DropPlace();
        m_placeEnded = false;
        if (m_db->engine().bind_int64(place.get(), 1, static_cast<std::int64_t>(position)) != SQLITE_OK)
            return E_FAIL;
        m_placeActive = true;
        m_placeNext = position;
        m_placeEpoch = m_epoch;
    }
    if (!placed && ended) {
        m_batchStart = position; // it has no more rows
        return S_OK;
    }
    StatementEnd end = StatementEnd::MidStep;
    HRESULT hr = ReadBatchRows(place, position, &end);
    if (FAILED(hr) && placed && m_batchCount == 0) {
        // The engine gave up the statement kept mid-step (a rollback of the connection aborts it): run
        // it again to the same place, which holds only in the version the rows before were read in.
        DropPlace();
        if (m_placeEpoch != m_epoch)
            return DB_E_ROWSCHANGED;
        m_placeActive = true;
        if (m_db->engine().bind_int64(place.get(), 1, static_cast<std::int64_t>(position)) != SQLITE_OK)
            return E_FAIL;
        hr = ReadBatchRows(place, position, &end);
    }
    if (FAILED(hr) || end != StatementEnd::MidStep) {
        DropPlace();
        m_placeEnded = SUCCEEDED(hr) && end == StatementEnd::Done;
    }
    m_placeNext = position + m_batchCount;
    m_placeEpoch = m_epoch;
    return hr;
}
