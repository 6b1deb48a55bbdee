// reliability_writer MODE FILE SEED ROWS [closing|steady]
//
// Another program writing the database that the tests read: it opens FILE read-write in journal
// mode MODE ("delete", "wal", or "exclusive-wal": WAL in exclusive locking mode, which keeps the log's
// index in memory, makes no -shm and holds the file for as long as it runs), creates the changing tables if they are missing and fills them with
// ROWS items, and then takes one-byte commands on standard input, answering on standard output.
// With "closing" it closes the file after setting up and after every transaction, opening it again
// for the next, as a program does that opens its file only to save (in WAL mode each close, as the
// last connection's, checkpoints the log and removes it and its index). With "steady" it makes the
// steady tables instead (ChangingRows.h), ROWS rows each.
//
//
//   after start-up     'R' ready, or 'E' and exit status 1
//   'c'                one transaction of inserts, updates and deletes, committed: '+' when it
//                      committed, 'B' when the engine said the database was busy, 'E' on another error
//   'n'                as 'c', but without waiting for a lock: 'B' at once when another connection
//                      holds one that keeps the commit out
//   'f'                commits one transaction after another, answering each as 'c' does, until
//                      any byte arrives; then '.'. It pauses for a millisecond between two.
//   'h'                begins a transaction that holds the file's exclusive lock until the next
//                      byte arrives: 'H' once it holds it, 'E' when it could not; then '.' once
//                      committed
//   'g', 'G'           the steady writer: one transaction every kSteadyPauseMs that updates, inserts
//                      and deletes one row of each steady table, inserting after the last row ('g')
//                      or in front of the first ('G'), answering each as 'c' does, until any byte
//                      arrives; then '.'
//   'x'                begins a transaction that changes every item (label "torn", amount -1) on a
//                      cache so small that changed pages reach the file before the commit, then
//                      answers 'X' and dies without committing or closing, as a crash would
//   'q' or end of input   closes the connection and exits: status 0 when everything closed cleanly
//
// The writer waits up to kBusyTimeoutMs for a lock, as programs that share a file usually do; a
// reader that holds its locks only for the length of a call never makes it give up.

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "provider/Engine.h"
#include "writer/ChangingRows.h"

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Between two transactions of a free run: a program that writes all the time, but lets go of the file
// between its transactions for as long as it takes to prepare the next.
constexpr int kPauseMs = 1;
// Between two transactions of the steady writer.
constexpr int kSteadyPauseMs = 5;

const SqliteEngine* g_engine = nullptr;
sqlite3* g_db = nullptr;
bool g_closing = false;
int g_waitMs = kBusyTimeoutMs; // how long a connection waits for a lock
bool g_steady = false;

// The result of a statement that failed: busy (the engine could not get a lock) or another error.
struct Failure {
    int code = SQLITE_OK;
    bool busy() const { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }
};

// A prepared statement, finalized when it goes.
class Stmt {
public:
    explicit Stmt(const std::string& sql)
    {
        m_rc = g_engine->prepare_v2(g_db, sql.c_str(), -1, &m_stmt, nullptr);
        if (m_rc != SQLITE_OK) {
            std::fprintf(stderr, "writer: cannot prepare (%d): %s\n", m_rc, sql.c_str());
            if (m_stmt)
                g_engine->finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~Stmt()
    {
        if (m_stmt)
            g_engine->finalize(m_stmt);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Int(int index, std::int64_t value)
    {
        if (m_stmt)
            g_engine->bind_int64(m_stmt, index, value);
        return *this;
    }
    Stmt& Text(int index, const std::string& value)
    {
        if (m_stmt)
            g_engine->bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Steps once: SQLITE_ROW, SQLITE_DONE or the error.
    int Step()
    {
        if (!m_stmt)
            return m_rc != SQLITE_OK ? m_rc : SQLITE_ERROR;
        return g_engine->step(m_stmt);
    }
    std::int64_t Column(int column) const { return g_engine->column_int64(m_stmt, column); }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// Runs a statement to its end; the failure, if any, lands in failure (the first one is kept).
void Run(Stmt& stmt, Failure& failure)
{
    if (failure.code != SQLITE_OK)
        return;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE)
        failure.code = rc;
}

void Run(const std::string& sql, Failure& failure)
{
    Stmt stmt(sql);
    Run(stmt, failure);
}

// A single integer a query gives, or fallback when it gives no row.
std::int64_t QueryInt(const std::string& sql, std::int64_t fallback, Failure& failure)
{
    if (failure.code != SQLITE_OK)
        return fallback;
    Stmt stmt(sql);
    const int rc = stmt.Step();
    if (rc == SQLITE_ROW)
        return stmt.Column(0);
    if (rc != SQLITE_DONE)
        failure.code = rc;
    return fallback;
}

// A small deterministic generator, so that a seed gives the same changes each run.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed * 2654435761u + 1) {}
    std::uint64_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    std::int64_t Below(std::int64_t n)
    {
        return n <= 0 ? 0 : static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t m_state;
};

std::int64_t g_nextSerial = 1;

// A new item under the next key, which is the key of the last item deleted when that was the highest.
void InsertItem(Failure& failure)
{
    const std::int64_t serial = g_nextSerial++;
    Stmt insert("INSERT INTO items(serial, ver, label, amount, note) VALUES (?1, 0, ?2, ?3, ?4)");
    insert.Int(1, serial)
        .Text(2, changing_rows::Label(serial, 0))
        .Int(3, changing_rows::Amount(serial, 0))
        .Text(4, changing_rows::Note(serial, 0));
    Run(insert, failure);
}

void InsertPair(const std::string& group, std::int64_t b, Failure& failure)
{
    const std::int64_t serial = g_nextSerial++;
    Stmt insert("INSERT OR REPLACE INTO pairs(a, b, serial, ver, payload) VALUES (?1, ?2, ?3, 0, ?4)");
    insert.Text(1, group).Int(2, b).Int(3, serial).Text(4, changing_rows::Payload(serial, 0));
    Run(insert, failure);
}

// Steps pick (its ?1 an OFFSET) to a row chosen among count; false when none was reached, with
// failure set on an engine error.
bool StepToRandomRow(Stmt& pick, std::int64_t count, Random& random, Failure& failure)
{
    pick.Int(1, random.Below(count));
    const int rc = pick.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failure.code = rc;
    return rc == SQLITE_ROW;
}

// Updates the item at a chosen position to its next version, every value at once.
void UpdateItem(Random& random, Failure& failure)
{
    const std::int64_t count = QueryInt("SELECT count(*) FROM items", 0, failure);
    if (count == 0 || failure.code != SQLITE_OK)
        return;
    Stmt pick("SELECT k, serial, ver FROM items ORDER BY k LIMIT 1 OFFSET ?1");
    if (!StepToRandomRow(pick, count, random, failure))
        return;
    const std::int64_t key = pick.Column(0), serial = pick.Column(1), ver = pick.Column(2) + 1;
    Stmt update("UPDATE items SET ver = ?2, label = ?3, amount = ?4, note = ?5 WHERE k = ?1");
    update.Int(1, key)
        .Int(2, ver)
        .Text(3, changing_rows::Label(serial, ver))
        .Int(4, changing_rows::Amount(serial, ver))
        .Text(5, changing_rows::Note(serial, ver));
    Run(update, failure);
}

void UpdatePair(Random& random, Failure& failure)
{
    const std::int64_t count = QueryInt("SELECT count(*) FROM pairs", 0, failure);
    if (count == 0 || failure.code != SQLITE_OK)
        return;
    Stmt pick("SELECT b, serial, ver FROM pairs ORDER BY a, b LIMIT 1 OFFSET ?1");
    if (!StepToRandomRow(pick, count, random, failure))
        return;
    const std::int64_t b = pick.Column(0), serial = pick.Column(1), ver = pick.Column(2) + 1;
    Stmt update("UPDATE pairs SET ver = ?2, payload = ?3 WHERE b = ?1");
    update.Int(1, b).Int(2, ver).Text(3, changing_rows::Payload(serial, ver));
    Run(update, failure);
}

// Deletes the item at a chosen position, or the last one so that its key is taken again.
void DeleteItem(Random& random, bool last, Failure& failure)
{
    if (last) {
        Run("DELETE FROM items WHERE k = (SELECT max(k) FROM items)", failure);
        return;
    }
    const std::int64_t count = QueryInt("SELECT count(*) FROM items", 0, failure);
    if (count == 0)
        return;
    Stmt erase("DELETE FROM items WHERE k = (SELECT k FROM items ORDER BY k LIMIT 1 OFFSET ?1)");
    erase.Int(1, random.Below(count));
    Run(erase, failure);
}

// A pair row is replaced by a new row (a new serial) under the same key, or deleted and a new key made.
void ReplacePair(Random& random, Failure& failure)
{
    const std::int64_t count = QueryInt("SELECT count(*) FROM pairs", 0, failure);
    if (count == 0)
        return;
    const std::int64_t b = QueryInt(
        "SELECT b FROM pairs ORDER BY a, b LIMIT 1 OFFSET " + std::to_string(random.Below(count)), -1, failure);
    if (b < 0 || failure.code != SQLITE_OK)
        return;
    if (random.Below(2) == 0) {
        InsertPair(changing_rows::PairGroup(b), b, failure);
    } else {
        Run("DELETE FROM pairs WHERE b = " + std::to_string(b), failure);
        const std::int64_t fresh = QueryInt("SELECT coalesce(max(b), 0) + 1 FROM pairs", 1, failure);
        InsertPair(changing_rows::PairGroup(fresh), fresh, failure);
    }
}

// Commits the transaction in progress, or rolls it back when it failed; its answer byte.
char EndTransaction(Failure& failure)
{
    Run("COMMIT", failure);
    if (failure.code == SQLITE_OK)
        return '+';
    Failure ignored;
    if (g_engine->get_autocommit(g_db) == 0)
        Run("ROLLBACK", ignored);
    if (!failure.busy())
        std::fprintf(stderr, "writer: transaction failed with %d\n", failure.code);
    return failure.busy() ? 'B' : 'E';
}

// One transaction; its answer byte.
char Commit(Random& random)
{
    Failure failure;
    Run("BEGIN IMMEDIATE", failure);
    const int inserts = 1 + static_cast<int>(random.Below(3));
    const int updates = 3 + static_cast<int>(random.Below(6));
    const int deletes = 1 + static_cast<int>(random.Below(3));
    for (int i = 0; i < deletes; ++i)
        DeleteItem(random, i == 0 && random.Below(3) == 0, failure);
    for (int i = 0; i < inserts; ++i)
        InsertItem(failure);
    for (int i = 0; i < updates; ++i)
        UpdateItem(random, failure);
    UpdatePair(random, failure);
    ReplacePair(random, failure);
    return EndTransaction(failure);
}

// One row of table at a chosen position: updated to its next version, or deleted.
void ChangeSteadyRow(const std::string& table, const std::string& key, bool erase, Random& random, Failure& failure)
{
    const std::int64_t count = QueryInt("SELECT count(*) FROM " + table, 0, failure);
    if (count == 0 || failure.code != SQLITE_OK)
        return;
    const std::string row = "(" + key + ") = (SELECT " + key + " FROM " + table + " ORDER BY " + key +
        " LIMIT 1 OFFSET " + std::to_string(random.Below(count)) + ")";
    Run(erase ? "DELETE FROM " + table + " WHERE " + row
              : "UPDATE " + table + " SET ver = ver + 1, body = 'b' || serial || 'v' || (ver + 1) WHERE " + row,
        failure);
}

void InsertSteadyRows(bool front, Failure& failure)
{
    const std::int64_t serial = g_nextSerial++;
    Stmt ledger(front ? "INSERT INTO ledger VALUES ((SELECT min(id) - 1 FROM ledger), ?1, 0, ?2)"
                      : "INSERT INTO ledger VALUES ((SELECT coalesce(max(id), 0) + 1 FROM ledger), ?1, 0, ?2)");
    ledger.Int(1, serial).Text(2, changing_rows::Body(serial, 0));
    Run(ledger, failure);
    const std::int64_t tagSerial = g_nextSerial++;
    Stmt tags(front ? "INSERT INTO tags VALUES ('a', (SELECT coalesce(min(n), 0) - 1 FROM tags WHERE grp = 'a'), ?1, 0, ?2)"
                    : "INSERT INTO tags VALUES ('k', (SELECT coalesce(max(n), 0) + 1 FROM tags WHERE grp = 'k'), ?1, 0, ?2)");
    tags.Int(1, tagSerial).Text(2, changing_rows::Body(tagSerial, 0));
    Run(tags, failure);
}

char CommitSteady(Random& random, bool front)
{
    Failure failure;
    Run("BEGIN IMMEDIATE", failure);
    ChangeSteadyRow("ledger", "id", false, random, failure);
    ChangeSteadyRow("tags", "grp, n", false, random, failure);
    InsertSteadyRows(front, failure);
    ChangeSteadyRow("ledger", "id", true, random, failure);
    ChangeSteadyRow("tags", "grp, n", true, random, failure);
    return EndTransaction(failure);
}

bool Connect(const char* path)
{
    if (g_engine->open_v2(path, &g_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    return g_engine->busy_timeout(g_db, g_waitMs) == SQLITE_OK &&
        g_engine->extended_result_codes(g_db, 1) == SQLITE_OK;
}

// Sets how long the writer waits for a lock, on its connection and on any it opens later.
void WaitForLocks(int ms)
{
    g_waitMs = ms;
    if (g_db)
        g_engine->busy_timeout(g_db, ms);
}

bool Disconnect()
{
    const int rc = g_engine->close_v2(g_db);
    g_db = nullptr;
    return rc == SQLITE_OK;
}

// One transaction, on a connection of its own when the writer closes the file between two.
char CommitOnce(const char* path, Random& random)
{
    if (!g_closing)
        return Commit(random);
    if (!Connect(path))
        return 'E';
    const char answer = Commit(random);
    return Disconnect() ? answer : 'E';
}

bool Answer(char byte)
{
    return write(STDOUT_FILENO, &byte, 1) == 1;
}

[[noreturn]] void DieMidTransaction()
{
    Failure failure;
    Run("PRAGMA cache_size=2", failure);
    Run("BEGIN IMMEDIATE", failure);
    Run("UPDATE items SET label = 'torn', amount = -1", failure);
    Run("UPDATE items SET note = note || ' torn'", failure);
    Answer(failure.code == SQLITE_OK ? 'X' : 'E');
    _exit(0);
}

bool SetupSteady(int rows, Failure& failure)
{
    for (const char* statement : changing_rows::kSteadySchema)
        Run(statement, failure);
    g_nextSerial = QueryInt("SELECT max((SELECT coalesce(max(serial), 0) FROM ledger),"
                            " (SELECT coalesce(max(serial), 0) FROM tags)) + 1",
                            1, failure);
    if (QueryInt("SELECT count(*) FROM ledger", 0, failure) == 0) {
        Run("BEGIN", failure);
        for (int i = 0; i < rows; ++i)
            InsertSteadyRows(false, failure);
        Run("COMMIT", failure);
    }
    if (failure.code != SQLITE_OK)
        std::fprintf(stderr, "writer: setting up failed with %d\n", failure.code);
    return failure.code == SQLITE_OK;
}

bool Setup(const std::string& mode, int rows)
{
    Failure failure;
    if (mode == "exclusive-wal") {
        Run("PRAGMA locking_mode=EXCLUSIVE", failure);
        Run("PRAGMA journal_mode=WAL", failure);
    } else {
        Run("PRAGMA journal_mode=" + mode, failure);
    }
    if (g_steady)
        return SetupSteady(rows, failure);
    for (const char* statement : changing_rows::kSchema)
        Run(statement, failure);
    g_nextSerial = QueryInt("SELECT max((SELECT coalesce(max(serial), 0) FROM items),"
                            " (SELECT coalesce(max(serial), 0) FROM pairs)) + 1",
                            1, failure);
    if (QueryInt("SELECT count(*) FROM items", 0, failure) == 0) {
        Run("BEGIN", failure);
        for (int i = 0; i < rows; ++i)
            InsertItem(failure);
        for (int i = 1; i <= rows / 2; ++i)
            InsertPair(changing_rows::PairGroup(i), i, failure);
        Run("COMMIT", failure);
    }
    if (failure.code != SQLITE_OK)
        std::fprintf(stderr, "writer: setting up failed with %d\n", failure.code);
    return failure.code == SQLITE_OK;
}

// Whether a byte arrives on standard input (end of input counts) within waitMs.
bool InputWaiting(int waitMs)
{
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    return poll(&in, 1, waitMs) > 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && !(argc == 6 && (std::string(argv[5]) == "closing" || std::string(argv[5]) == "steady"))) {
        std::fputs("usage: reliability_writer delete|wal|exclusive-wal FILE SEED ROWS [closing|steady]\n", stderr);
        return 2;
    }
    g_closing = argc == 6 && std::string(argv[5]) == "closing";
    g_steady = argc == 6 && std::string(argv[5]) == "steady";
    const char* path = argv[2];
    const std::string mode = argv[1];
    Random random(std::strtoull(argv[3], nullptr, 10));
    const int rows = std::atoi(argv[4]);
    g_engine = PlainEngine();
    if (!g_engine || !Connect(path) || !Setup(mode, rows) || (g_closing && !Disconnect())) {
        Answer('E');
        return 1;
    }
    Answer('R');

    int status = 0;
    char command = 0;
    while (read(STDIN_FILENO, &command, 1) == 1 && command != 'q') {
        if (command == 'c') {
            if (!Answer(CommitOnce(path, random)))
                break;
        } else if (command == 'n') {
            WaitForLocks(0);
            const char answer = CommitOnce(path, random);
            WaitForLocks(kBusyTimeoutMs);
            if (!Answer(answer))
                break;
        } else if (command == 'x') {
            if (g_closing && !Connect(path)) {
                Answer('E');
                return 1;
            }
            DieMidTransaction();
        } else if (command == 'h') {
            Failure failure;
            Run("BEGIN EXCLUSIVE", failure);
            if (!Answer(failure.code == SQLITE_OK ? 'H' : 'E'))
                break;
            char release = 0;
            const bool released = read(STDIN_FILENO, &release, 1) == 1;
            Run("COMMIT", failure);
            if (!released || !Answer('.'))
                break;
        } else if (command == 'g' || command == 'G') {
            bool answered = true;
            while (answered && !InputWaiting(kSteadyPauseMs))
                answered = Answer(CommitSteady(random, command == 'G'));
            char stop = 0;
            if (read(STDIN_FILENO, &stop, 1) != 1 || !Answer('.'))
                break;
        } else if (command == 'f') {
            bool answered = true;
            while (answered && !InputWaiting(kPauseMs))
                answered = Answer(CommitOnce(path, random));
            char stop = 0;
            if (read(STDIN_FILENO, &stop, 1) != 1 || !Answer('.'))
                break;
        }
    }
    if (g_db && !Disconnect())
        status = 3;
    return status;
}
