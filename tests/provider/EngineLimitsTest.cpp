// Bounded work: a call that would run the engine without end fails once its budget is spent, holding
// no lock; work the engine does in one step is never cut; reading ahead stops at the budget; and a
// batch of rows read ahead holds no more bytes than its budget, however long the keys.

#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../support/EncryptedFixtureDb.h"
#include "../support/FixtureDb.h"
#include "../support/FixtureEngine.h"
#include "../support/SlowCost.h"
#include "../support/TempDir.h"
#include "platform/kernel/FileName.h"
#include "provider/Database.h"
#include "provider/EngineLimits.h"
#include "provider/RowLocator.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A shorter budget than the program's, so that no case waits seconds.
constexpr milliseconds kTestBudget{400};

// The budget for one test, restored when it goes.
class ShortBudget {
public:
    explicit ShortBudget(milliseconds time) { WorkBudget::SetTimeForTesting(time); }
    ~ShortBudget() { WorkBudget::SetTimeForTesting(milliseconds(0)); }
    ShortBudget(const ShortBudget&) = delete;
    ShortBudget& operator=(const ShortBudget&) = delete;
};

milliseconds Since(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// Every byte the process holds from the heap, mapped blocks included.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class EngineLimits : public ::testing::Test {
protected:
    void Create(const std::string& sql)
    {
        m_path = m_dir.File("limits.sdf");
        CreateDatabase(m_path, sql);
        ASSERT_EQ(Database::Open(*PlainEngine(), FileNameToUtf16(m_path), &m_db), S_OK);
    }

    HRESULT Locate(const std::string& table)
    {
        m_columns.clear();
        return RowLocator::Open(m_db, table, &m_locator, &m_columns);
    }

    // A writer that may not wait for a lock commits.
    void ExpectWriterCommits()
    {
        EXPECT_NE(m_db->engine().get_autocommit(m_db->handle()), 0) << "a transaction stayed open";
        ExecSql(m_path, "PRAGMA busy_timeout = 0; INSERT INTO w VALUES (1);");
    }

    TempDir m_dir;
    std::string m_path;
    DatabasePtr m_db;
    std::unique_ptr<RowLocator> m_locator;
    std::vector<RowsetColumn> m_columns;
};

struct EndlessCase {
    const char* name;
    const char* sql; // makes the table "endless" and a plain table "w" for the writer
};

void PrintTo(const EndlessCase& c, std::ostream* out)
{
    *out << c.name;
}

const EndlessCase kEndlessCases[] = {
    {"RecursiveView",
     "CREATE TABLE w (x); CREATE VIEW endless AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) "
     "SELECT n FROM c;"},
    {"SortedRecursiveView",
     "CREATE TABLE w (x); CREATE VIEW endless AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) "
     "SELECT n FROM c ORDER BY n DESC;"},
    {"Fts4OverAnEndlessView",
     "CREATE TABLE w (x);"
     "CREATE VIEW content AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) "
     "SELECT n AS docid, 'word ' || n AS body FROM c;"
     "CREATE VIRTUAL TABLE endless USING fts4(content='content', body);"},
    {"Fts5OverAnEndlessView",
     "CREATE TABLE w (x);"
     "CREATE VIEW content AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) "
     "SELECT n AS rowid, 'word ' || n AS body FROM c;"
     "CREATE VIRTUAL TABLE endless USING fts5(body, content='content', content_rowid='rowid');"},
};

class EndlessWork : public EngineLimits, public ::testing::WithParamInterface<EndlessCase> {};

// Counting the rows fails within the budget, no transaction stays open, a writer commits at once,
// and the connection serves the next call.
TEST_P(EndlessWork, FailsWithinTheBudgetAndHoldsNoLock)
{
    ShortBudget budget(kTestBudget);
    Create(GetParam().sql);
    ASSERT_EQ(Locate("endless"), S_OK);
    const auto start = Clock::now();
    std::uint64_t count = 0;
    EXPECT_TRUE(FAILED(m_locator->Count(&count)));
    const milliseconds took = Since(start);
    EXPECT_GE(took, kTestBudget / 2);
    EXPECT_LT(took, kTestBudget * 3);
    ExpectWriterCommits();

    ASSERT_EQ(Locate("w"), S_OK);
    ASSERT_EQ(m_locator->Count(&count), S_OK);
    EXPECT_EQ(count, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndlessWork, ::testing::ValuesIn(kEndlessCases),
                         [](const ::testing::TestParamInfo<EndlessCase>& info) { return info.param.name; });

// Work that fills the engine's heap (a sort of rows without end kept in memory, never in a file) is
// stopped once the heap holds more than its bound, long before the time is up.
// A schema's load costs time in proportion to the schema, so a large one is never refused for it,
// however short a call's budget; what the schema makes the engine do later stays bounded.
TEST_F(EngineLimits, ALargeSchemaLoadsWhateverTheBudgetAndItsViewsStayBounded)
{
    constexpr int kTables = 5000;
    std::string sql = "CREATE TABLE w (x); CREATE VIEW endless AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                      "SELECT n + 1 FROM c) SELECT n FROM c;";
    for (int i = 0; i < kTables; ++i)
        sql += "CREATE TABLE t" + std::to_string(i) + " (id INTEGER PRIMARY KEY, a TEXT, b REAL DEFAULT (1.5));";
    m_path = m_dir.File("tables.sdf");
    CreateDatabase(m_path, sql);
    // Far shorter than loading thousands of tables takes on any machine.
    ShortBudget budget(milliseconds(1));
    ASSERT_EQ(Database::Open(*PlainEngine(), FileNameToUtf16(m_path), &m_db), S_OK);
    const Clock::time_point start = Clock::now();
    const HRESULT located = Locate("endless");
    if (SUCCEEDED(located)) {
        std::uint64_t count = 0;
        EXPECT_TRUE(FAILED(m_locator->Count(&count)));
    }
    EXPECT_LT(Since(start), milliseconds(2000)) << "the view ran past the budget";
}

TEST_F(EngineLimits, FillingTheHeapEndsTheCall)
{
    Create("CREATE TABLE w (x); CREATE VIEW endless AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
           "FROM c) SELECT n, hex(randomblob(200)) AS filler FROM c ORDER BY n DESC;");
    ShortBudget budget(milliseconds(20000));
    WorkBudget::SetHeapBoundForTesting(m_db->engine().memory_used() + (48LL << 20));
    ASSERT_EQ(Locate("endless"), S_OK);
    const auto start = Clock::now();
    std::uint64_t count = 0;
    const HRESULT hr = m_locator->Count(&count);
    const milliseconds took = Since(start);
    WorkBudget::SetHeapBoundForTesting(0);
    // Stopped as work past its budget is, not by the engine's own limit on its heap (out of memory).
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_LT(took, milliseconds(10000));
    EXPECT_LT(m_db->engine().memory_used(), 48LL << 20) << "the sort's memory stayed";
    ExpectWriterCommits();
}

// With a budget far shorter than the work, what the engine does in one step still completes: its
// count of a large table, a jump to the last row, and a long value read whole.
TEST_F(EngineLimits, WorkOfOneEngineStepIsNeverCut)
{
    Create("CREATE TABLE big (id INTEGER PRIMARY KEY, v TEXT);"
           "INSERT INTO big WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 400000) "
           "SELECT n, 'v' || n FROM c;"
           "CREATE TABLE long (id INTEGER PRIMARY KEY, v BLOB);"
           "INSERT INTO long VALUES (1, zeroblob(24000000));");
    ShortBudget budget(milliseconds(1));
    ASSERT_EQ(Locate("big"), S_OK);
    std::uint64_t count = 0;
    ASSERT_EQ(m_locator->Count(&count), S_OK);
    EXPECT_EQ(count, 400000u);
    const RowData* row = nullptr;
    ASSERT_EQ(m_locator->Row(399999, &row), S_OK);
    EXPECT_EQ(row->values.at(1).bytes, "v400000");

    ASSERT_EQ(Locate("long"), S_OK);
    ASSERT_EQ(m_locator->Row(0, &row), S_OK);
    SqlValue value;
    ASSERT_EQ(m_locator->WholeValue(0, 1, &value), S_OK);
    EXPECT_EQ(value.bytes.size(), 24000000u);
}

// Rows that cost the engine a long time each: the asked row comes, reading ahead stops when the
// budget is spent, the calls that follow at once fail at once, and after a pause rows are read again.
// The rows cost far more than the budget together (60 of them, six budgets), however quick the machine;
// the budget is long enough that its pause (a twentieth) outlasts the few calls that follow the cut.
TEST_F(EngineLimits, ReadingAheadStopsAtTheBudget)
{
    const milliseconds budgetTime{1000};
    SlowCostFunction slowCost;
    ASSERT_TRUE(slowCost.added());
    // Cheap when written: the call is put into the schema's text afterwards.
    Create("CREATE TABLE w (x);"
           "CREATE TABLE slow (id INTEGER PRIMARY KEY, n INT, cost INT AS (n * 4));"
           "INSERT INTO slow (n) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 60) "
           "SELECT 1500000 FROM c;"
           "PRAGMA writable_schema = ON;"
           "UPDATE sqlite_master SET sql = replace(sql, 'AS (n * 4)', 'AS (slow_cost(n))') WHERE name = 'slow';");
    ShortBudget budget(budgetTime);
    ASSERT_EQ(Locate("slow"), S_OK);
    const RowData* row = nullptr;
    auto start = Clock::now();
    ASSERT_EQ(m_locator->Row(0, &row), S_OK);
    EXPECT_EQ(row->values.at(2).integer, 6000000);
    EXPECT_LT(Since(start), budgetTime * 3);
    ExpectWriterCommits();

    // The rows read ahead came with the first; the next one past them is not read now.
    std::uint64_t next = 1;
    while (next < 60 && m_locator->Row(next, &row) == S_OK)
        ++next;
    ASSERT_LT(next, 60u) << "the whole table was read ahead";
    start = Clock::now();
    EXPECT_TRUE(FAILED(m_locator->Row(next, &row)));
    EXPECT_LT(Since(start), budgetTime / 4);

    std::this_thread::sleep_for(budgetTime * 3 / 10);
    ASSERT_EQ(m_locator->Row(next, &row), S_OK);
    EXPECT_EQ(row->values.at(0).integer, static_cast<std::int64_t>(next + 1));
}

// A table too long to scan its keys within one call: the first far jump fails, and the scan goes on
// with each later call from where it was cut short, until the jump lands on the right row.
TEST_F(EngineLimits, AKeyScanCutShortGoesOnWithTheNextCall)
{
    Create("CREATE TABLE w (x);"
           "CREATE TABLE sparse (id INTEGER PRIMARY KEY, v TEXT);"
           "INSERT INTO sparse WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 300000) "
           "SELECT n * 3, 'v' || n FROM c;");
    ShortBudget budget(milliseconds(2));
    ASSERT_EQ(Locate("sparse"), S_OK);
    std::uint64_t count = 0;
    ASSERT_EQ(m_locator->Count(&count), S_OK);
    const RowData* row = nullptr;
    int attempts = 1;
    for (; attempts < 1000 && FAILED(m_locator->Row(299990, &row)); ++attempts)
        std::this_thread::sleep_for(milliseconds(1));
    ASSERT_LT(attempts, 1000) << "the scan never reached the row";
    EXPECT_GT(attempts, 1) << "the scan was not cut short: the table is too small to show anything";
    EXPECT_EQ(row->values.at(1).bytes, "v299991");
    ASSERT_EQ(m_locator->Row(150000, &row), S_OK);
    EXPECT_EQ(row->values.at(1).bytes, "v150001");
}

// Keys of megabytes: a batch holds about its budget of bytes (4 MB), not a screenful of keys.
TEST_F(EngineLimits, LongKeysStayWithinTheBatchBytes)
{
    Create("CREATE TABLE w (x);"
           "CREATE TABLE keyed (k TEXT PRIMARY KEY, v INT) WITHOUT ROWID;"
           "INSERT INTO keyed WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 24) "
           "SELECT printf('%02d', i) || hex(zeroblob(1000000)), i FROM c;");
    ASSERT_EQ(Locate("keyed"), S_OK);
    const std::size_t before = HeapInUse();
    const RowData* row = nullptr;
    for (std::uint64_t position : {0u, 10u, 23u}) {
        ASSERT_EQ(m_locator->Row(position, &row), S_OK);
        EXPECT_EQ(row->values.at(1).integer, static_cast<std::int64_t>(position + 1));
        EXPECT_LT(HeapInUse(), before + (12u << 20)) << "at row " << position;
    }
}

// An encrypted file gets the limits a plain one has: a view may call only functions without side
// effects that show nothing of the process's memory, and the budget ends work without end.
struct EncryptedCase {
    const char* name;
    const char* sql;   // run on a fresh encrypted file, which also gets a plain table "w"
    const char* table; // read through the provider
    bool reads;        // its rows can be read; otherwise opening or counting it fails
    const char* first; // the text of the first row's first value, when it reads
};

void PrintTo(const EncryptedCase& c, std::ostream* out)
{
    *out << c.name;
}

// A root node that claims the greatest depth and has two cells that both lead back to itself: a walk
// of every leaf would take two to the fortieth steps.
constexpr const char* kSelfListingRtree =
    "CREATE VIRTUAL TABLE r USING rtree(id, x0, x1);"
    "INSERT INTO r WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 200) "
    "SELECT n, n, n + 1 FROM c;"
    "UPDATE r_node SET data = CAST(x'00280002' || x'00000000000000013F80000041980000' || "
    "x'00000000000000013F80000041980000' || substr(data, 37) AS BLOB) WHERE nodeno = 1;";

const EncryptedCase kEncryptedCases[] = {
    {"ViewShowingATokenizerAddress", "CREATE VIEW leak AS SELECT hex(fts3_tokenizer('simple')) AS p;", "leak", false,
     nullptr},
    {"ViewOfHarmlessFunctions", "CREATE VIEW calm AS SELECT upper('a') || printf('%d', 5) || length('xyz') AS p;",
     "calm", true, "A53"},
    {"Fts4Table",
     "CREATE VIRTUAL TABLE docs USING fts4(body); INSERT INTO docs VALUES ('first words'), ('second words');", "docs",
     true, "first words"},
    {"RtreeWhoseRootListsItself", kSelfListingRtree, "r", false, nullptr},
    {"EndlessView",
     "CREATE VIEW endless AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c;",
     "endless", false, nullptr},
};

class EncryptedLimits : public EngineLimits, public ::testing::WithParamInterface<EncryptedCase> {};

TEST_P(EncryptedLimits, ViewsCallOnlyHarmlessFunctionsAndWorkIsBounded)
{
    const EncryptedCase& c = GetParam();
    ShortBudget budget(kTestBudget);
    m_path = m_dir.File("secret.sdf");
    const std::string key = "open sesame";
    CreateEncryptedDatabase(m_path, key, std::string("CREATE TABLE w (x);") + c.sql);
    ASSERT_EQ(Database::OpenEncrypted(*PlainEngine(), FileNameToUtf16(m_path),
                                      reinterpret_cast<const unsigned char*>(key.data()), key.size(), &m_db),
              S_OK);

    const auto start = Clock::now();
    HRESULT hr = Locate(c.table);
    std::uint64_t count = 0;
    if (SUCCEEDED(hr))
        hr = m_locator->Count(&count);
    const RowData* row = nullptr;
    if (SUCCEEDED(hr))
        hr = m_locator->Row(0, &row);
    EXPECT_LT(Since(start), kTestBudget * 3);
    ASSERT_EQ(SUCCEEDED(hr), c.reads) << std::hex << hr;
    if (c.reads) {
        EXPECT_EQ(row->values.at(0).bytes, c.first);
    }
    EXPECT_NE(m_db->engine().get_autocommit(m_db->handle()), 0) << "a transaction stayed open";
}

INSTANTIATE_TEST_SUITE_P(Cases, EncryptedLimits, ::testing::ValuesIn(kEncryptedCases),
                         [](const ::testing::TestParamInfo<EncryptedCase>& info) { return info.param.name; });

} // namespace
