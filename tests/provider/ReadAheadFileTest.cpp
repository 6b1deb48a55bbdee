// The database file reads ahead, but only what this connection may trust: a writer that changes
// every row between two reads is seen whole by the second read, in rollback mode (where the lock is
// given up between reads), in WAL mode, also when a checkpoint writes the file itself while the
// reader keeps its lock on it, and in a WAL database that the writer closes after each change (read
// without locks, through a connection that is replaced when the file changes).

#include <string>

#include <gtest/gtest.h>

#include "../support/FixtureEngine.h"
#include "../support/TempDir.h"
#include "platform/kernel/WideString.h"
#include "provider/Database.h"
#include "provider/Engine.h"

namespace {

constexpr int kRows = 3000; // of about 200 bytes each: some 150 pages, many reads ahead

struct WriterMode {
    const char* name;
    const char* journal;
    bool checkpoint; // the writer copies its log into the file after each change
    bool closes;     // the writer closes the file after each change, which leaves no -wal or -shm
};

const WriterMode kModes[] = {
    {"rollback", "DELETE", false, false},
    {"wal", "WAL", false, false},
    {"wal, checkpointed", "WAL", true, false},
    {"wal, closed after each change", "WAL", false, true},
};

// The rows from..to (by id) whose every value is 200 times letter, read through the provider's
// connection as each provider call reads (Database::Read): a read that ends in the middle of the
// file, where a read ahead may be left.
std::int64_t RowsOf(Database& db, char letter, int from, int to)
{
    std::int64_t rows = -1;
    const HRESULT hr = db.Read([&] {
        Statement count(db,
                        "SELECT count(*) FROM t WHERE id BETWEEN " + std::to_string(from) + " AND " +
                            std::to_string(to) + " AND v = printf('%.*c', 200, '" + letter + "')");
        if (!count.ok() || count.Step() != SQLITE_ROW)
            return E_FAIL;
        rows = count.ColumnInt(0);
        return S_OK;
    });
    EXPECT_EQ(hr, S_OK);
    return rows;
}

TEST(ReadAheadFile, EveryReadSeesTheWriterBeforeItWhole)
{
    const FixtureEngine& fixture = LoadFixtureEngine("libsqlite3.so.0");
    ASSERT_TRUE(fixture.Ready());
    const SqliteEngine* engine = PlainEngine();
    ASSERT_NE(engine, nullptr);
    for (const WriterMode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        TempDir dir;
        const std::string path = dir.File("test.db");
        // The writer stays open throughout, so a WAL database is read through its log and shared memory.
        sqlite3* writer = nullptr;
        ASSERT_EQ(fixture.open(path.c_str(), &writer, kFixtureOpenFlags, nullptr), 0);
        std::string message;
        ASSERT_EQ(fixture.Exec(writer,
                               std::string("PRAGMA journal_mode=") + mode.journal +
                                   // A table before, so that t's first page is not the file's second one.
                                   ";CREATE TABLE before(b BLOB); INSERT INTO before VALUES (zeroblob(40000));"
                                   "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                   std::to_string(kRows) + ") INSERT INTO t SELECT i, printf('%.*c', 200, 'a') FROM n;",
                               &message),
                  0)
            << message;

        if (mode.closes)
            fixture.close(writer);

        DatabasePtr db;
        ASSERT_EQ(Database::Open(*engine, Utf8ToUtf16(path), &db), S_OK);
        EXPECT_EQ(RowsOf(*db, 'a', 1000, 1400), 401);
        for (const char letter : {'b', 'c', 'd'}) {
            SCOPED_TRACE(letter);
            // Every row changes in place: the same pages hold other bytes, among them the pages
            // just after the rows read last, which that read may have read ahead.
            const std::string change = std::string("UPDATE t SET v = printf('%.*c', 200, '") + letter + "');" +
                (mode.checkpoint ? "PRAGMA wal_checkpoint(TRUNCATE);" : "");
            if (mode.closes) {
                ASSERT_EQ(fixture.open(path.c_str(), &writer, kFixtureOpenFlags, nullptr), 0);
            }
            ASSERT_EQ(fixture.Exec(writer, change, &message), 0) << message;
            if (mode.closes)
                fixture.close(writer);
            EXPECT_EQ(RowsOf(*db, letter, 1401, 1450), 50);
            EXPECT_EQ(RowsOf(*db, letter, 1000, 1400), 401);
        }
        EXPECT_EQ(RowsOf(*db, 'd', 1, kRows), kRows);
        db.reset();
        if (!mode.closes)
            fixture.close(writer);
    }
}

} // namespace
