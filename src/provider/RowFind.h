#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/oledb/OleDbFind.h"
#include "provider/ComObject.h"
#include "provider/Database.h"
#include "provider/SqlValue.h"

// One search for a text in the rows of a table (IFindStep), run in the engine a bounded step at a
// time. Rows are examined in the table rowset's order, from a start row in either direction.
//
// A table is searched in key order (its rowid, or the primary key of a WITHOUT ROWID table whose key
// columns are ascending, in collations the engine has) by statements that start at the last key
// examined: one skips a chunk of rows to find the chunk's last key, one finds the first row of the
// chunk that holds the text (the engine stops at it), and one counts the rows before it to give its
// position. So a step costs the same wherever the search stands, and memory holds one key. Other
// rowsets (views, virtual tables, keys with a descending column) are examined in their own order
// from an offset, the engine telling for each row whether it holds the text.
//
// Each step works for about kStepTime (or kShortStepTime), the chunks growing or shrinking to fit
// it, and always within the call's work budget; between steps no statement is left mid-step and no
// transaction stays open.
class RowFind final : public ComObject<IFindStep> {
public:
    // How long one step works, about: short enough for a caller to show progress and stop between
    // steps, long enough that the statements' own cost is small beside the rows examined.
    static constexpr std::chrono::milliseconds kStepTime{100};
    // How long one short step works (FINDROWS_SHORTSTEPS).
    static constexpr std::chrono::milliseconds kShortStepTime{20};
    // Makes every step from now on do exactly one chunk of rows rows (0: work for kStepTime again,
    // in chunks that fit it): for a test that must see a search go step by step, however quick the
    // machine.
    static void SetChunkForTesting(std::uint64_t rows);

    // Starts a search in table (UTF-8 as stored) of db; see IFindRows::StartFind (shortSteps: steps of
    // kShortStepTime). *ppFind receives an owned reference.
    static HRESULT Create(const DatabasePtr& db, const std::string& table, const std::u16string& text,
                          DBORDINAL ordinal, bool backward, DBCOUNTITEM from, bool shortSteps, IFindStep** ppFind);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT Step(DBCOUNTITEM* piRow) override;

private:
    explicit RowFind(const DatabasePtr& db) : m_db(db) {}
    ~RowFind() override = default;

    HRESULT Prepare(const std::string& table, DBORDINAL ordinal);
    // One chunk of the search from m_place; ends the search (End) when it found the text or reached
    // the table's end.
    HRESULT Chunk();
    HRESULT KeyedChunk();
    HRESULT OffsetChunk();
    // Skips rows towards the start row until its key is known (keyed search).
    HRESULT SeekChunk();
    void End(HRESULT result, std::uint64_t row);
    // The SQL of a statement over the rowset's rows: "SELECT what FROM ... WHERE where ...".
    std::string Select(const std::string& what, const std::string& where, const std::string& tail) const;
    // The key's columns as a select list ("a, b"), as a value to compare ("a" or "(a, b)"), and as
    // parameters from first ("?101" or "(?101, ?102)").
    std::string KeyColumns() const;
    std::string KeyTuple() const;
    std::string KeyParameters(int first) const;
    // "ORDER BY" the key, each column descending when the search goes backward.
    std::string KeyOrder() const;
    // Runs sql with ?1 the text, ?3 number, the key at ?101 on and bound at ?201 on (each where the
    // statement has it). *row receives its first row's columns, empty when it gives none.
    HRESULT FirstRow(const std::string& sql, std::int64_t number, const std::vector<SqlValue>& key,
                     const std::vector<SqlValue>& bound, std::vector<SqlValue>* row);

    DatabasePtr m_db;
    std::string m_text;             // UTF-8, bound as ?1
    std::string m_from;             // "FROM \"table\"", with NOT INDEXED for a table with rows
    std::vector<std::string> m_key; // the key's quoted column names; empty for a rowset searched by offset
    std::string m_predicate;        // true for a row that holds ?1, over the searched columns
    bool m_backward = false;
    std::chrono::milliseconds m_stepTime = kStepTime;

    // Where the search stands; a chunk that Database::Read runs again starts from the same place.
    struct Place {
        std::uint64_t next = 0;        // the next row to examine
        bool seeking = true;           // keyed: the start row's key is not known yet
        bool haveKey = false;          // lastKey holds a key (while seeking: of the last row skipped)
        bool atStart = true;           // keyed: lastKey is the start row's own key, still to be examined
        std::vector<SqlValue> lastKey; // the key the next chunk starts from
        std::uint64_t seekLeft = 0;    // keyed: rows still to skip to reach the start row
    };
    Place m_place;
    std::uint64_t m_chunk = 4096; // rows one chunk examines; adapted to the step's time

    bool m_ended = false;
    HRESULT m_endResult = S_OK;
    std::uint64_t m_endRow = 0;
};
