#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "provider/Database.h"
#include "provider/KeySamples.h"
#include "provider/RowsetCore.h"

struct TableShape;

// Finds the rows of one table or view by position, in the table's natural order: rowid order for
// rowid tables, primary-key order for WITHOUT ROWID tables, the view's own order for views (and for
// the rare tables whose rows have no reachable key, such as virtual tables).
//
// Cost: a row is read in a batch of rows from its position (a screenful or so after a jump, more and
// more while rows are read in order, up to 1,024 rows or 8,192 values), so reading a table screen by
// screen costs about one statement per batch. A batch starts from the nearest row whose key
// is known (the current batch, a key remembered at intervals from one keys-only scan made on the
// first long skip, or the rowid itself when the rowids are dense), so reaching any row costs about a
// screenful of steps. Memory is bounded: one batch (also bounded in bytes; values longer than
// kMaxInlineBytes and those of long columns stay in the file until asked for) and a bounded number of
// remembered keys, whose interval widens for huge tables.
//
// Concurrency: every call works inside one read transaction that it ends before returning. What was
// learnt about the table (count, density, keys, the batch) belongs to the file's data version and is
// dropped when another connection has changed the file; but reading on in order goes on from the
// last row's key, never from its position, so a writer's inserts and deletes make no reader skip or
// repeat a row. A rowset without a key (a view) cannot do that: its place in order is the statement
// itself, kept mid-step between calls only where that holds back no writer (see KeepsPlace), and
// reading on in order after the file changed fails with DB_E_ROWSCHANGED instead of guessing.
class RowLocator {
public:
    // Looks the table (or view) up, named in UTF-8, and prepares what reading it needs.
    // DB_E_NOTABLE when there is no such table. *columns receives the columns after the bookmark,
    // typed by their declared types.
    static HRESULT Open(const DatabasePtr& db, const std::string& table, std::unique_ptr<RowLocator>* locator,
                        std::vector<RowsetColumn>* columns);
    ~RowLocator();
    RowLocator(const RowLocator&) = delete;
    RowLocator& operator=(const RowLocator&) = delete;

    // The number of rows now: the engine's own count, taken again only when the file changed.
    HRESULT Count(std::uint64_t* count);
    // The number of rows now, but at most limit: a look at the first limit rows only, so a large
    // table need not be counted to read its first rows (the count already known is used as is).
    HRESULT CountUpTo(std::uint64_t limit, std::uint64_t* count);

    // Whether a row follows at position, the count that Count or CountUpTo gave last, reading on in
    // order: only when the file changed since that count. (A damaged table may hold more rows than
    // its count says; they are not shown.)
    HRESULT RowAfterCount(std::uint64_t position, bool* there);

    // The row at position (from 0); the pointer is valid until the next call of Row. A row past the
    // end (rows deleted by another program since they were counted) is DB_E_DELETEDROW.
    HRESULT Row(std::uint64_t position, const RowData** row);

    // The whole of a deferred value of the row that the last Row call gave. DB_E_DELETEDROW when
    // that row is gone from the file, or the file has changed since the row was read (its key may
    // name another row now).
    HRESULT WholeValue(std::uint64_t position, std::size_t column, SqlValue* value);

    // A piece of a deferred value of the row that the last Row call gave: at most length bytes of it
    // from offset on (text: its stored UTF-8 bytes) into *piece, and the whole value's size in bytes
    // into *size unless size is null. Only the piece is read where the engine can read a value in parts (a text or blob
    // of a rowid table in a UTF-8 file); elsewhere the engine reads the value and the provider keeps
    // only the piece. DB_E_DELETEDROW as WholeValue.
    HRESULT ValuePiece(std::uint64_t position, std::size_t column, std::uint64_t offset, std::size_t length,
                       std::string* piece, std::uint64_t* size);

    // Hands the bytes of a deferred value of the row that the last Row call gave to take, a piece of
    // at most pieceBytes after another, in order, until take returns false or the value ends; the
    // provider never holds more than a piece (the engine holds the value where it cannot read it in
    // parts). DB_E_DELETEDROW as WholeValue.
    HRESULT ScanValue(std::uint64_t position, std::size_t column, std::size_t pieceBytes,
                      const std::function<bool(std::string_view)>& take);

    // A stamp of the version of the row that the last Row call gave: it changes whenever the row may
    // have been read again from a changed file, and no two locators share one.
    std::uint64_t GivenRowVersion() const { return m_givenEpoch; }

    // A real as the engine writes it as text.
    HRESULT RealText(double value, std::string* text);

private:
    enum class KeyKind { Rowid, PrimaryKey, None };
    enum class Density { Unknown, Dense, Sparse };

    struct BatchRow {
        RowData data;
        std::vector<SqlValue> key; // the row's key: its rowid, or its primary-key values in key order
        std::size_t bytes = 0;     // bytes held on the heap by the key and the values
        // A row whose key is too long to keep or bind (over kMaxInlineBytes; empty key) is found again
        // by its place: offset rows on from the first row (anchored false), the row whose key is
        // anchorKey, or the rows after it (anchorAfter), as the anchor it was read from said.
        bool byPlace = false;
        bool anchored = false;
        bool anchorAfter = false;
        std::vector<SqlValue> anchorKey;
        std::uint64_t offset = 0;
    };
    // A statement stepped onto one row of the batch (StepOnRow), reset when this goes.
    struct OnRow {
        ~OnRow();
        Statement* statement = nullptr;    // the statement stepped; null when it could not be made
        std::unique_ptr<Statement> placed; // made for a row found by its place
        int rc = SQLITE_ERROR;             // its step's result
    };

    // A known row to start a batch from: its position and key (null: the first row). after: the
    // batch starts with the rows that follow key, the first of them at position.
    struct Anchor {
        std::uint64_t position = 0;
        const std::vector<SqlValue>* key = nullptr;
        bool after = false;
    };
    static constexpr std::uint64_t kNoPosition = static_cast<std::uint64_t>(-1);

    class Snapshot;

    explicit RowLocator(const DatabasePtr& db);

    HRESULT Describe(const std::string& table, std::vector<RowsetColumn>* columns);
    void ChooseKey(const TableShape& shape, const std::vector<std::string>& names);
    HRESULT PrepareStatements();
    // The statements that read by the key; false when one cannot be made, or the key's collation is one
    // the engine lacks (it would compare by a guess).
    bool PrepareKeyedStatements();
    // The rows at or after (inclusive) the key bound to ?3, ?4, ..., or after it, as SQL.
    std::string KeyFrom(bool inclusive) const;
    // Reads without a key from now on: the engine cannot order by the one chosen.
    void DropKey();
    Statement* Prepare(std::unique_ptr<Statement>& slot, const std::string& sql);

    // Prepares the statements again when the database replaced the connection they were prepared on,
    // and forgets what was learnt about the table there.
    HRESULT FollowConnection();
    // Runs work inside one Snapshot, as one guarded read of the file (Database::Read): work may run
    // more than once, each time after the snapshot forgot what an earlier run read.
    HRESULT ReadInSnapshot(const std::function<HRESULT()>& work);
    HRESULT CheckVersion();
    void ForgetTable();
    HRESULT CountNow();
    HRESULT MeasureDensity();
    HRESULT RememberKeys();
    void ForgetKeys();
    // Whether the remembered keys give a start for a batch at position: the scan is complete, or
    // has gone past position before it was cut short.
    bool KeysReach(std::uint64_t position) const;
    HRESULT FetchBatch(std::uint64_t position);
    // FetchBatch of a rowset without a key: from its kept place, or its statement run again.
    HRESULT FetchKeylessBatch(std::uint64_t position);
    // Takes candidate for *best when it starts nearer before position: the nearest known row wins.
    static void Consider(const Anchor& candidate, std::uint64_t position, Anchor* best);
    // Considers the row of the batch nearest before position (or the place it was found from).
    void ConsiderBatch(std::uint64_t position, Anchor* best) const;
    // Considers the remembered key nearest before position.
    void ConsiderKeys(std::uint64_t position, Anchor* best) const;
    bool InBatch(std::uint64_t position) const;
    // Whether the row read ahead at position (InBatch) left a value of an ordinary column in the
    // file because it was too long.
    bool HoldsLongValue(std::uint64_t position) const;
    // Steps a statement selecting what (SQL of quoted names) of row onto it: by the row's key through
    // keyed (prepared from what on first use), or, for a row found by its place, through one made now.
    void StepOnRow(const BatchRow& row, std::unique_ptr<Statement>& keyed, const std::string& what, OnRow& on);
    // StepOnRow for a value left in the file: DB_E_DELETEDROW when its row has gone.
    HRESULT StepOnValue(const BatchRow& row, std::unique_ptr<Statement>& keyed, const std::string& what, OnRow& on);
    HRESULT ReadWholeValue(const BatchRow& row, std::size_t column, SqlValue* value);
    HRESULT ReadPiece(const BatchRow& row, std::size_t column, std::uint64_t offset, std::size_t length,
                      std::string* piece, std::uint64_t* size);
    // Runs use on the bytes of the value (text as UTF-8) as the engine holds them, with no copy.
    HRESULT UseWholeValue(const BatchRow& row, std::size_t column, const std::function<HRESULT(std::string_view)>& use);
    // ReadPiece through the engine's incremental reading; S_FALSE when the engine cannot read this
    // value so (a generated column, a value that is no text or blob), and the statement must.
    HRESULT ReadPieceInPlace(std::int64_t rowid, std::size_t column, std::uint64_t offset, std::size_t length,
                             std::string* piece, std::uint64_t* size);
    HRESULT RunBatch(const Anchor& anchor, std::uint64_t position);
    // Binds a statement of rows (or keys) from an anchor to give at most rows of them from position on:
    // those after the first row (key null) or at or after key, anchor's own or a copy of it.
    bool BindFromAnchor(Statement& statement, std::size_t rows, const Anchor& anchor, std::uint64_t position,
                        const std::vector<SqlValue>* key);
    // The batch of the one row at position, found from anchor as RunBatch finds it, that holds a value
    // too long to be read with its row: its key first, then each of its values on its own, those too
    // long to read ahead left in the file.
    HRESULT ReadRowAlone(const Anchor& anchor, std::uint64_t position);
    // The key of that row into row, or, when the key is too long to hold, the place it is found again
    // by: from anchor, whose key is anchorKey.
    HRESULT ReadAloneRowKey(const Anchor& anchor, const std::vector<SqlValue>& anchorKey, std::uint64_t position,
                            BatchRow& row);
    // The values of that row, found by its key or place: each on its own, a long one left in the file.
    HRESULT ReadAloneRowValues(BatchRow& row);
    // One value of that row, of an ordinary data column and not null; *deferred when it is too long to
    // read with its row and stays in the file.
    HRESULT ReadAloneValue(const BatchRow& row, std::size_t column, SqlValue* value, bool* deferred);
    // Reads one selected value of a batch's row (column of statement) into value: the engine's text
    // of a real as well for a string column.
    HRESULT ReadSelectedValue(Statement& statement, int column, std::size_t valueColumn, SqlValue* value);
    // How a batch left its statement: still before a row, run to its end, cut by the budget, or
    // stopped before a row holding a value too long to read with it.
    enum class StatementEnd { MidStep, Done, Abandoned, TooLong };
    // Reads the batch at position from statement, already bound, up to m_batchRows rows.
    HRESULT ReadBatchRows(Statement& statement, std::uint64_t position, StatementEnd* end);
    // Whether the row the statement stands on has the columns the batch statements were made for.
    bool SelectsBatchColumns(Statement& statement) const;
    // Reads the row the statement stands on into row: its key, its values, those too long to read
    // ahead flagged as left in the file, and the bytes it holds.
    HRESULT ReadBatchRow(Statement& statement, BatchRow& row);
    // A batch of a rowset without a key, from the statement that keeps its place when position is
    // where that stands, else from a fresh run of it that skips to position.
    HRESULT ReadFromPlace(std::uint64_t position);
    // Whether the place may stay mid-step between calls on this connection (PrepareStatements).
    bool KeepsPlace();
    void DropPlace();
    // Remembers the key of the last row handed out, so that reading on from it needs no position.
    void KeepResumeKey();
    // Frees the rows of the batch from kept on, so that none holds memory past the batch's own.
    void ReleaseBatchRows(std::size_t kept);
    bool BindKey(Statement& statement, int firstParameter, const std::vector<SqlValue>& key);
    HRESULT ReadKey(Statement& statement, std::vector<SqlValue>* key);

    DatabasePtr m_db; // first, so that the statements below go before the connection

    // One column of the key a batch is ordered and found by.
    struct KeyTerm {
        std::string term; // its quoted name, with the key's collation
        bool descending = false;
        std::string collation; // the key's collation; empty for the rowid
    };
    // One data column of the rowset.
    struct ValueColumn {
        std::string name;            // its name, as the engine gives it
        std::string term;            // its quoted name
        bool deferredByType = false; // a long column: a batch selects only its typeof()
        bool textReals = false;      // a string column, whose reals need the engine's text
        // Worked out as it is read (a VIRTUAL generated column): a statement's length limit would stop
        // its working, not a long value, so it is read without one.
        bool computed = false;
    };

    // What the SQL is built from; every name in it is a quoted identifier.
    std::string m_table;    // the table's name, as stored
    std::string m_from;     // "FROM \"table\""
    std::string m_scanFrom; // m_from for reading a table in the order it is stored
    KeyKind m_keyKind = KeyKind::None;
    std::vector<KeyTerm> m_key;
    std::string m_whereAtOrAfter; // the rows at or after the key bound to ?3, ?4, ...
    std::string m_whereAfter;     // the rows after it
    std::string m_orderBy;        // " ORDER BY" the key
    std::string m_kindsOf;        // typeof() of every data column
    std::vector<ValueColumn> m_values;
    static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
    std::size_t m_aliasValue = kNoColumn; // the data column that is the rowid alias, or kNoColumn
    bool m_utf8 = true;                   // the file keeps its text as UTF-8, so a text's bytes are ours
    bool m_hasComputed = false;           // a data column is computed (ValueColumn::computed)

    std::unique_ptr<Statement> m_begin;
    std::unique_ptr<Statement> m_commit;
    std::unique_ptr<Statement> m_rollback;
    std::unique_ptr<Statement> m_versionQuery;
    std::unique_ptr<Statement> m_countQuery;
    std::unique_ptr<Statement> m_minRowid;
    std::unique_ptr<Statement> m_maxRowid;
    std::unique_ptr<Statement> m_batchFromStart;
    std::unique_ptr<Statement> m_batchFromKey;
    std::unique_ptr<Statement> m_batchAfterKey; // the rows after ?3, ?4, ... in key order
    std::unique_ptr<Statement> m_place;         // without a key: every row in order, from OFFSET ?1
    std::unique_ptr<Statement> m_keyScan;
    std::unique_ptr<Statement> m_keyScanFromKey; // the keys at or after ?3, ?4, ... in key order
    std::unique_ptr<Statement> m_realText;
    std::unique_ptr<Statement> m_keyFromStart; // the key of the row at OFFSET ?2 (LIMIT ?1), as m_batchFromStart
    std::unique_ptr<Statement> m_keyFromKey;   // as m_batchFromKey
    std::unique_ptr<Statement> m_keyAfterKey;  // as m_batchAfterKey
    std::unique_ptr<Statement> m_kinds;        // typeof() of every data column of the row whose key is ?1, ...
    std::vector<std::unique_ptr<Statement>> m_wholeValue; // per data column, prepared on first use
    std::vector<std::unique_ptr<Statement>> m_valueSize;  // per data column, prepared on first use
    std::uint64_t m_generation;                           // the database's connection the statements are on

    // What is known of the table, for the data version m_version.
    bool m_haveVersion = false;
    std::int64_t m_version = 0;
    bool m_countKnown = false;
    std::uint64_t m_count = 0;
    Density m_density = Density::Unknown;
    std::int64_t m_minRowidValue = 0;
    bool m_keysRemembered = false;   // m_keys holds the keys of one whole scan
    bool m_keysTooLong = false;      // the table holds keys too long to remember: rows are found by place
    std::uint64_t m_keysScanned = 0; // rows a scan cut short had passed; m_keys holds their keys
    KeySamples m_keys;

    std::vector<BatchRow> m_batch; // rows read ahead; the first m_batchCount are in use
    std::size_t m_batchRows = 0;   // rows the next batch reads at most
    std::size_t m_batchCount = 0;
    std::uint64_t m_batchStart = 0;  // position of m_batch[0]
    std::uint64_t m_inOrderFrom = 0; // where the rows being read in order began: the last jump

    // What has changed: raised whenever what was learnt about the table is dropped. The batch was read
    // at m_batchEpoch, the last row handed out (m_lastGiven) at m_givenEpoch.
    std::uint64_t m_epoch = 0;
    std::uint64_t m_batchEpoch = 0;
    std::uint64_t m_lastGiven = kNoPosition;
    std::uint64_t m_givenEpoch = 0;
    std::uint64_t m_countedEpoch = 0; // when Count or CountUpTo last answered
    bool m_positionsDrifted = false;  // rows were read on by key across a change since the last jump
    // The key of the row handed out at m_resumePosition, kept through changes of the file (keyed only).
    bool m_haveResume = false;
    std::uint64_t m_resumePosition = 0;
    std::vector<SqlValue> m_resumeKey;
    // Without a key: m_place stands before the row at m_placeNext (m_placeActive), or has given its
    // last row there (m_placeEnded), both read at m_placeEpoch.
    bool m_keepPlace = false;
    bool m_placeActive = false;
    bool m_placeEnded = false;
    std::uint64_t m_placeNext = 0;
    std::uint64_t m_placeEpoch = 0;

    // Whether the last call that ran the engine was cut short by its budget, and when it ended.
    bool m_cut = false;
    std::chrono::steady_clock::time_point m_lastCall;
};
