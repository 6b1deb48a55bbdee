// Small files made to run a reader away: work without end, rows that cost the engine a long time,
// keys of many megabytes, an encrypted file whose R-tree leads back to itself or whose view would
// show a library's address. Each is read through the dump's read path in a child process: it ends
// well within the hang guard with the outcome a failed call gives, holds the memory of one batch,
// writes no temporary file and leaves the file and its folder as they were; a writer in rollback
// mode commits while a call is being cut short.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "provider/EngineLimits.h"
#include "provider/Provider.h"
#include "ChildReading.h"
#include "EncryptedFixtureDb.h"
#include "FixtureDb.h"
#include "SlowCost.h"
#include "TempDir.h"
#include "WriterProcess.h"

namespace {

// A shorter budget than the program's 5 s, so that the cases take seconds; the cases scale with it.
constexpr std::chrono::milliseconds kBudget{1000};
constexpr int kHangSeconds = 120;
// The sanitized build runs several times slower, and its allocator keeps freed blocks in quarantine,
// so the memory a process holds says nothing there of what a reading keeps: that bound is the
// normal build's.
constexpr bool kSanitized = QUILLORY_SANITIZE;
// A reading makes a few calls that each may spend the budget, and the big keys take seconds of real
// reading on a busy machine: well under the guard all the same.
constexpr double kMostSeconds = kSanitized ? 90 : 40;
// The memory a reading may take beyond what the process had, whatever the machine's speed: the
// engine's heap at its bound, what the allocator adds to the engine's blocks (a third of the
// smallest ones, which a full-text index makes by the million), and the reader's own batch and the
// keys it remembers.
constexpr long long kMostGrowthBytes = kEngineHeapBytes * 3 / 2 + (32LL << 20);
constexpr char kPassword[] = "runaway";

enum class Outcome {
    Refused, // "Cannot open table: " and the name, exit 1
    Partly,  // the rows that could be read (some perhaps empty), then the rows-not-read line, exit 3
    Read,    // every row, exit 0
};

struct RunawayCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* table;  // the table or view the case is about
    bool listed = true; // the table list gives it (views it does not)
    bool encrypted = false;
    Outcome outcome = Outcome::Refused;
    const char* firstLines = ""; // for Partly: what the rows printed start with, the heading first
};

void PrintTo(const RunawayCase& c, std::ostream* out)
{
    *out << c.name;
}

std::function<void(const std::string&)> Plain(std::string sql)
{
    return [sql](const std::string& path) { CreateDatabase(path, sql); };
}

std::function<void(const std::string&)> Encrypted(std::string sql)
{
    return [sql](const std::string& path) { CreateEncryptedDatabase(path, kPassword, sql); };
}

constexpr const char* kEndless = "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c)";

const std::vector<RunawayCase>& Cases()
{
    static const std::vector<RunawayCase> cases = {
        {"Fts4OverAnEndlessView",
         Plain(std::string("CREATE VIEW content AS ") + kEndless +
               " SELECT n AS docid, 'word ' || n AS body FROM c;"
               "CREATE VIRTUAL TABLE docs USING fts4(content='content', body);"),
         "docs"},
        {"Fts5OverAnEndlessView",
         Plain(std::string("CREATE VIEW content AS ") + kEndless +
               " SELECT n AS rowid, 'word ' || n AS body FROM c;"
               "CREATE VIRTUAL TABLE docs USING fts5(body, content='content', content_rowid='rowid');"),
         "docs"},
        // The rows read in order before the budget runs out print; the dump then says it does not know
        // how many more there are.
        {"ViewWithoutEnd", Plain(std::string("CREATE VIEW endless AS ") + kEndless + " SELECT n FROM c;"), "endless",
         false, false, Outcome::Partly, "n\n1\n2\n3\n"},
        // One value of 160 MB made in one step, more than the engine may hold: refused at once, on any
        // machine, before the budget's time is up.
        {"ViewOfOneValueBeyondTheHeap", Plain("CREATE VIEW huge AS SELECT length(hex(zeroblob(80000000))) AS n;"),
         "huge", false},
        // Cheap when written, then made to cost a tenth of the budget a row on any machine: the call of
        // the virtual column is only in the schema's text, and sleeps in one engine step.
        {"GeneratedColumnCostingTimeARow",
         Plain("CREATE TABLE slow (id INTEGER PRIMARY KEY, n INT, cost AS (n * 4));"
               "INSERT INTO slow (n) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 40) "
               "SELECT 6000000 FROM c;"
               "PRAGMA writable_schema = ON;"
               "UPDATE sqlite_master SET sql = replace(sql, 'AS (n * 4)', 'AS (slow_cost(n))') WHERE name = 'slow';"),
         "slow", true, false, Outcome::Partly, "id\tn\tcost\n1\t6000000\t24000000\n"},
        {"KeysOfTwentyMegabytes",
         Plain("CREATE TABLE keyed (k TEXT PRIMARY KEY, v INT) WITHOUT ROWID;"
               "INSERT INTO keyed WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 10) "
               "SELECT printf('%02d', i) || hex(zeroblob(10000000)), i FROM c;"),
         "keyed", true, false, Outcome::Read},
        {"EncryptedRtreeLeadingBackToItself",
         Encrypted("CREATE VIRTUAL TABLE r USING rtree(id, x0, x1);"
                   "INSERT INTO r WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 200) "
                   "SELECT n, n, n + 1 FROM c;"
                   // The root claims the greatest depth, and both its cells lead back to it.
                   "UPDATE r_node SET data = CAST(x'00280002' || x'00000000000000013F80000041980000' || "
                   "x'00000000000000013F80000041980000' || substr(data, 37) AS BLOB) WHERE nodeno = 1;"),
         "r", true, true},
        {"EncryptedViewShowingATokenizerAddress",
         Encrypted("CREATE VIEW leak AS SELECT hex(fts3_tokenizer('simple')) AS p;"), "leak", false, true},
    };
    return cases;
}

class RunawayFiles : public ::testing::TestWithParam<RunawayCase> {
protected:
    static void SetUpTestSuite()
    {
        RegisterProvider();
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        WorkBudget::SetTimeForTesting(kBudget);
    }
    static void TearDownTestSuite()
    {
        WorkBudget::SetTimeForTesting(std::chrono::milliseconds(0));
        CoUninitialize();
    }
};

const TableReading* Find(const Reading& reading, const std::string& name)
{
    for (const TableReading& table : reading.tables)
        if (table.name == name)
            return &table;
    return nullptr;
}

TEST_P(RunawayFiles, EndWithinTheBudgetAndLeaveNothingBehind)
{
    const RunawayCase& c = GetParam();
    // Costs nothing unless a case's schema calls it.
    SlowCostFunction slowCost;
    ASSERT_TRUE(slowCost.added());
    TempDir folder;
    const std::string path = folder.File("runaway.sdf");
    c.make(path);
    const auto before = SnapshotFolder(folder.path());

    const std::vector<std::string> extra = c.listed ? std::vector<std::string>{} : std::vector<std::string>{c.table};
    const ChildReading child = ReadInChild(path, extra, kHangSeconds, c.encrypted ? Utf8ToUtf16(kPassword) : u"");

    EXPECT_TRUE(SnapshotFolder(folder.path()) == before) << "the file or its folder changed";
    ASSERT_EQ(child.end, ChildReading::End::Finished) << "status " << child.status << "\n" << child.log;
    EXPECT_EQ(child.log, "");
    std::cout << c.name << ": " << child.seconds << " s, memory grew " << (child.peakGrowthBytes >> 20) << " MB\n";
    EXPECT_LT(child.seconds, kMostSeconds);
    if (!kSanitized) {
        EXPECT_LT(child.peakGrowthBytes, kMostGrowthBytes);
    }
    EXPECT_EQ(child.largestUnlinkedBytes, 0) << "a temporary file was written";

    const Reading& r = child.reading;
    ASSERT_EQ(r.treeExit, 0) << r.treeErr;
    const TableReading* table = Find(r, c.table);
    ASSERT_NE(table, nullptr) << "the table list lacks " << c.table;
    switch (c.outcome) {
    case Outcome::Refused:
        EXPECT_EQ(table->rowsExit, 1);
        EXPECT_EQ(table->rowsErr, "Cannot open table: " + table->name + "\n");
        EXPECT_EQ(table->rowsOut, "");
        break;
    case Outcome::Partly: {
        EXPECT_EQ(table->rowsExit, 3);
        EXPECT_EQ(table->rowsErr.rfind("Some rows could not be read: ", 0), 0u) << table->rowsErr;
        // The first row is the one asked for first, and always comes.
        EXPECT_EQ(table->rowsOut.rfind(c.firstLines, 0), 0u) << table->rowsOut.substr(0, 200);
        break;
    }
    case Outcome::Read:
        EXPECT_EQ(table->rowsExit, 0) << table->rowsErr;
        EXPECT_EQ(table->rowsErr, "");
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunawayFiles, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RunawayCase>& info) { return info.param.name; });

// A program writing the file in rollback mode commits while the reader's call is being cut short:
// the reader holds its lock only until its budget is spent.
TEST_F(RunawayFiles, AWriterCommitsWhileACallIsCutShort)
{
    TempDir folder;
    const std::string path = folder.File("shared.sdf");
    CreateDatabase(path,
                   std::string("CREATE VIEW content AS ") + kEndless +
                       " SELECT n AS rowid, 'word ' || n AS body FROM c;"
                       "CREATE VIRTUAL TABLE docs USING fts5(body, content='content', content_rowid='rowid');");
    WriterProcess writer("delete", path, 7, 20);
    ASSERT_TRUE(writer.ready());

    char answer = 0;
    std::chrono::milliseconds waited{0};
    std::thread commit;
    const ChildReading child = ReadInChild(path, {}, kHangSeconds, u"", [&] {
        commit = std::thread([&] {
            // By then the reader is counting the endless table, holding its lock.
            std::this_thread::sleep_for(kBudget / 3);
            const auto start = std::chrono::steady_clock::now();
            answer = writer.CommitOnce();
            waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        });
    });
    if (commit.joinable())
        commit.join();

    ASSERT_EQ(child.end, ChildReading::End::Finished) << child.log;
    const TableReading* docs = Find(child.reading, "docs");
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->rowsErr, "Cannot open table: docs\n");
    EXPECT_EQ(answer, '+') << "the writer did not commit";
    EXPECT_LT(waited, kBudget * 2);
    EXPECT_TRUE(writer.Quit());
}

} // namespace
