// Files as programs leave them beside a database: a WAL database's -wal empty, with frames or torn,
// with its -shm or without, its writer running, gone or holding the file in exclusive locking mode;
// a rollback journal hot, cold or empty. Each state is read through the real provider in a child with
// a hang guard, and either reads every row as the engine reads a copy of the files (recovered as a
// writer would recover them) or is refused with the reason a user can act on. No file changes, and
// nothing appears beside the database.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "provider/EngineLimits.h"
#include "quillory-dump/DumpText.h"
#include "ChildReading.h"
#include "EngineFile.h"
#include "GridPage.h"
#include "TempDir.h"
#include "WriterProcess.h"

extern char** environ;

namespace {

constexpr int kHangSeconds = 60;

const std::string kInUse = "The file is in use by another program.";
const std::string kMidChange = "A program stopped in the middle of changing the file. Open it once with that program, "
                               "or with sqlite3, to finish the change.";

// The rows every WAL case starts from, checkpointed into the file and closed by the command line.
const char kBase[] = "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE notes(id INTEGER PRIMARY KEY, title TEXT, stars INTEGER);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                     " INSERT INTO notes(title, stars) SELECT 'note ' || i, i % 5 FROM n;";
// Rows that then live only in the -wal: a new table among them, so the schema is in the log too.
const char kInLog[] = "UPDATE notes SET title = 'changed ' || id WHERE id % 3 = 0;"
                      "CREATE TABLE later(k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;"
                      "INSERT INTO later VALUES ('a', 1), ('b', NULL);"
                      "INSERT INTO notes(title) VALUES ('last in the log');";

// Runs the sqlite3 command line on the file with its arguments, its input empty; its exit status,
// or -1 when it could not be started or was killed.
int RunCommandLine(const std::string& path, const std::vector<std::string>& arguments, bool* killed = nullptr)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> words = {"sqlite3", path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    if (killed)
        *killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The WAL database with its base rows, closed: no -wal, no -shm.
std::string ClosedWal(const TempDir& dir)
{
    const std::string path = dir.File("left.db");
    EXPECT_EQ(RunCommandLine(path, {kBase}), 0);
    return path;
}

// The command line writes sql and is killed before it closes the file, as a crash would end it:
// its -wal and -shm stay, the frames of sql in the log and not in the file.
std::string KilledWriter(const TempDir& dir, const std::string& sql)
{
    const std::string path = ClosedWal(dir);
    bool killed = false;
    RunCommandLine(path, {sql, ".system kill -KILL $PPID"}, &killed);
    EXPECT_TRUE(killed);
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));
    EXPECT_TRUE(std::filesystem::exists(path + "-shm"));
    return path;
}

// The log cut in the middle of its last frame, as a writer that died while appending leaves it.
void TearLastFrame(const std::string& path)
{
    const std::string log = ReadFileBytes(path + "-wal");
    constexpr std::size_t kFrameBytes = 24 + 4096;
    ASSERT_GT(log.size(), 32 + kFrameBytes);
    WriteFileBytes(path + "-wal", log.substr(0, log.size() - kFrameBytes / 2));
}

struct LeftoverCase {
    const char* name;
    // Makes the database and what lies beside it; may leave a writer running. The database's path.
    std::function<std::string(const TempDir&, std::unique_ptr<WriterProcess>&)> make;
    std::string reason; // empty: it opens; else the second line of its refusal
};

void PrintTo(const LeftoverCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string WithWriter(const TempDir& dir, std::unique_ptr<WriterProcess>& writer, const char* mode)
{
    const std::string path = dir.File("shared.db");
    writer = std::make_unique<WriterProcess>(mode, path, 5, 200);
    EXPECT_TRUE(writer->ready());
    EXPECT_EQ(writer->CommitOnce(), '+');
    return path;
}

const LeftoverCase kCases[] = {
    {"WalEmptyWithoutIndex",
     // How Firefox leaves every profile database when it exits.
     [](const TempDir& dir, auto&) {
         const std::string path = ClosedWal(dir);
         WriteFileBytes(path + "-wal", "");
         return path;
     },
     ""},
    {"WalEmptyWithStaleIndex",
     [](const TempDir& dir, auto&) { return KilledWriter(dir, std::string(kInLog) + "PRAGMA wal_checkpoint(TRUNCATE);"); },
     ""},
    {"WalWithFramesAndStaleIndex", [](const TempDir& dir, auto&) { return KilledWriter(dir, kInLog); }, ""},
    {"WalWithFramesWithoutIndex",
     // A copy of a running program's files: the rows only in the log are shown all the same.
     [](const TempDir& dir, auto&) {
         const std::string path = KilledWriter(dir, kInLog);
         std::filesystem::remove(path + "-shm");
         return path;
     },
     ""},
    {"WalTornWithStaleIndex",
     [](const TempDir& dir, auto&) {
         const std::string path = KilledWriter(dir, kInLog);
         TearLastFrame(path);
         return path;
     },
     ""},
    {"WalTornWithoutIndex",
     [](const TempDir& dir, auto&) {
         const std::string path = KilledWriter(dir, kInLog);
         TearLastFrame(path);
         std::filesystem::remove(path + "-shm");
         return path;
     },
     ""},
    {"StaleIndexWithoutWal",
     [](const TempDir& dir, auto&) {
         const std::string path = KilledWriter(dir, std::string(kInLog) + "PRAGMA wal_checkpoint(TRUNCATE);");
         std::filesystem::remove(path + "-wal");
         return path;
     },
     ""},
    {"WalWithItsWriterRunning", [](const TempDir& dir, auto& writer) { return WithWriter(dir, writer, "wal"); }, ""},
    {"WalHeldByAnExclusiveWriter",
     // As Firefox holds cookies.sqlite while it runs: its index in memory, no -shm.
     [](const TempDir& dir, auto& writer) { return WithWriter(dir, writer, "exclusive-wal"); },
     kInUse},
    {"HotJournal",
     [](const TempDir& dir, std::unique_ptr<WriterProcess>& writer) {
         const std::string path = WithWriter(dir, writer, "delete");
         EXPECT_EQ(writer->DieMidTransaction(), 'X');
         writer->Quit();
         writer.reset();
         EXPECT_TRUE(std::filesystem::exists(path + "-journal"));
         return path;
     },
     kMidChange},
    {"ColdJournal",
     // The journal stays after each transaction, its header zeroed: nothing to roll back.
     [](const TempDir& dir, auto&) {
         const std::string path = dir.File("left.db");
         EXPECT_EQ(RunCommandLine(path, {"PRAGMA journal_mode=PERSIST;" + std::string(kBase).substr(23), kInLog}), 0);
         EXPECT_TRUE(std::filesystem::exists(path + "-journal"));
         return path;
     },
     ""},
    {"ZeroLengthJournal",
     [](const TempDir& dir, auto&) {
         const std::string path = dir.File("left.db");
         EXPECT_EQ(RunCommandLine(path, {"PRAGMA journal_mode=TRUNCATE;" + std::string(kBase).substr(23), kInLog}), 0);
         EXPECT_EQ(std::filesystem::file_size(path + "-journal"), 0u);
         return path;
     },
     ""},
    {"RollbackHeldByAWriter",
     // A long write transaction: the open waits for it once, then says why it gave up.
     [](const TempDir& dir, std::unique_ptr<WriterProcess>& writer) {
         const std::string path = WithWriter(dir, writer, "delete");
         EXPECT_TRUE(writer->Hold());
         return path;
     },
     kInUse},
};

// The database and what lies beside it, copied into the reference folder.
std::string CopyOf(const std::string& path, const TempDir& reference)
{
    const std::string copy = reference.File("copy.db");
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (std::filesystem::exists(path + suffix))
            std::filesystem::copy_file(path + suffix, copy + suffix);
    return copy;
}

class LeftoverStates : public testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverStates, ReadAsTheEngineReadsACopyOrRefusedWithTheReason)
{
    const LeftoverCase& c = GetParam();
    ASSERT_TRUE(StartProvider());
    TempDir dir, reference;
    std::unique_ptr<WriterProcess> writer;
    const std::string path = c.make(dir, writer);
    ASSERT_FALSE(testing::Test::HasFailure());
    const std::string copy = CopyOf(path, reference);
    const auto before = SnapshotFolder(dir.path());

    const ChildReading child = ReadInChild(path, {}, kHangSeconds);

    ASSERT_EQ(child.end, ChildReading::End::Finished) << "status " << child.status << "\n" << child.log;
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
    const Reading& reading = child.reading;
    if (!c.reason.empty()) {
        EXPECT_EQ(reading.treeExit, 1);
        EXPECT_EQ(reading.treeErr, "Cannot open database file: " + path + "\n" + c.reason + "\n");
        EXPECT_EQ(reading.treeOut, "");
    } else {
        ASSERT_EQ(reading.treeExit, 0) << reading.treeErr;
        EngineFile engine(copy, true);
        ASSERT_TRUE(engine.opened());
        const std::vector<std::string> tables = engine.UserTables();
        ASSERT_EQ(reading.tables.size(), tables.size());
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const TableReading& table = reading.tables[t];
            SCOPED_TRACE(table.name);
            const EngineTable scan = engine.ScanTable(table.name);
            ASSERT_TRUE(scan.complete);
            std::vector<std::string> expected;
            for (const EngineRow& row : scan.rows)
                expected.push_back(RowLineOf(row));
            ASSERT_EQ(table.rowsExit, 0) << table.rowsErr;
            EXPECT_EQ(RowLinesOf(table.rowsOut), expected);
            EXPECT_EQ(table.backward, expected);
        }
    }
    if (writer) {
        if (std::string(c.name) == "RollbackHeldByAWriter") {
            EXPECT_TRUE(writer->Release());
        }
        EXPECT_EQ(writer->CommitOnce(), '+') << "the reading left a lock behind";
        EXPECT_TRUE(writer->Quit());
    }
}

INSTANTIATE_TEST_SUITE_P(States, LeftoverStates, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A writer that holds its lock for a while (a long transaction) while a table is read screen by
// screen: the reader waits for it once, not once a screen or a row, and reads again once it is gone.
TEST(HeldWhileRead, ALockHeldByAWriterCostsOneWaitNotOneAScreen)
{
    constexpr int kItems = 3000;
    // Each of the table's screens waited a whole lock wait before; one wait and the fast failures
    // after it take a fraction of this.
    constexpr auto kBound = std::chrono::seconds(20);
    TempDir dir;
    const std::string path = dir.File("held.db");
    WriterProcess writer("delete", path, 11, kItems);
    ASSERT_TRUE(writer.ready());
    CDbConnection connection;
    ASSERT_TRUE(OpenDatabase(connection, path));
    GridPage page(connection.GetSession(), u"items");
    ASSERT_TRUE(page.opened());
    ASSERT_EQ(page.rows(), kItems);
    ASSERT_TRUE(writer.Hold());

    const auto start = std::chrono::steady_clock::now();
    for (int from = 0; from < kItems; from += kScreenRows)
        page.Hint(from, std::min(kItems, from + kScreenRows) - 1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, kBound);
    // The wait is measured on the kernel's coarse clock, a tick or two short of the full time.
    EXPECT_GE(took, kLockWaitTime / 2) << "the lock was not waited for";
    EXPECT_TRUE(page.Cells(kItems - 1)[0].empty()) << "a row was read under another program's lock";

    ASSERT_TRUE(writer.Release());
    std::this_thread::sleep_for(WorkBudget::PauseAfterCut() * 2);
    page.Hint(kItems - kScreenRows, kItems - 1);
    EXPECT_FALSE(page.Cells(kItems - 1)[0].empty());
}

} // namespace
