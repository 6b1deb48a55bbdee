// Files beside a database that are not regular files: a FIFO, a folder, a device or a link to one
// where the engine looks for the rollback journal, the write-ahead log or its index. The open must
// fail at once with the program's own message, never block in open(2), and change nothing.

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ChildReading.h"
#include "FixtureDb.h"
#include "GridPage.h"
#include "TempDir.h"

namespace {

// Far beyond what the open takes; a reading still running then is blocked.
constexpr int kHangSeconds = 20;
// What an open that fails at once may take, even under the sanitizers on a busy machine.
constexpr auto kPromptly = std::chrono::seconds(5);

struct BesideCase {
    const char* name;
    const char* suffix;      // the file the engine looks for
    const char* journalMode; // the database's mode: the log and its index matter in WAL mode
};

struct KindCase {
    const char* name;
    // Makes the entry at path, inside the folder dir; false with a message when it cannot be made.
    std::function<bool(const TempDir& dir, const std::string& path, std::string* why)> make;
};

void PrintTo(const BesideCase& c, std::ostream* out)
{
    *out << c.name;
}

void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

const BesideCase kBeside[] = {
    {"Journal", "-journal", "DELETE"},
    {"Log", "-wal", "WAL"},
    {"LogIndex", "-shm", "WAL"},
};

bool Made(int rc, const char* what, std::string* why)
{
    if (rc != 0)
        *why = std::string(what) + " failed: " + std::strerror(errno);
    return rc == 0;
}

const KindCase kKinds[] = {
    {"Fifo",
     [](const TempDir&, const std::string& path, std::string* why) {
         return Made(mkfifo(path.c_str(), 0600), "mkfifo", why);
     }},
    {"Folder",
     [](const TempDir&, const std::string& path, std::string* why) {
         return Made(mkdir(path.c_str(), 0700), "mkdir", why);
     }},
    {"Device",
     [](const TempDir&, const std::string& path, std::string* why) {
         return Made(mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)), "mknod", why);
     }},
    {"LinkToADevice",
     [](const TempDir&, const std::string& path, std::string* why) {
         return Made(symlink("/dev/zero", path.c_str()), "symlink", why);
     }},
    {"LinkToAFifo",
     [](const TempDir& dir, const std::string& path, std::string* why) {
         const std::string fifo = dir.File("elsewhere.fifo");
         return Made(mkfifo(fifo.c_str(), 0600), "mkfifo", why) &&
             Made(symlink(fifo.c_str(), path.c_str()), "symlink", why);
     }},
    {"LinkToAFolder",
     [](const TempDir& dir, const std::string& path, std::string* why) {
         const std::string folder = dir.File("elsewhere");
         return Made(mkdir(folder.c_str(), 0700), "mkdir", why) &&
             Made(symlink(folder.c_str(), path.c_str()), "symlink", why);
     }},
};

std::string MakeDatabase(const TempDir& dir, const char* journalMode)
{
    const std::string path = dir.File("beside.db");
    CreateDatabase(path,
                   std::string("PRAGMA journal_mode=") + journalMode +
                       "; CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT); INSERT INTO t(b) VALUES ('one'), ('two');");
    return path;
}

class FilesBeside : public testing::TestWithParam<std::tuple<BesideCase, KindCase>> {};

TEST_P(FilesBeside, OpenFailsAtOnceAndChangesNothing)
{
    const auto& [beside, kind] = GetParam();
    TempDir dir;
    const std::string path = MakeDatabase(dir, beside.journalMode);
    std::string why;
    if (!kind.make(dir, path + beside.suffix, &why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(StartProvider());
    const auto before = SnapshotFolder(dir.path());

    const auto start = std::chrono::steady_clock::now();
    const ChildReading child = ReadInChild(path, {}, kHangSeconds);
    const auto took = std::chrono::steady_clock::now() - start;

    ASSERT_EQ(child.end, ChildReading::End::Finished) << "status " << child.status << "\n" << child.log;
    EXPECT_EQ(child.reading.treeExit, 1);
    EXPECT_EQ(child.reading.treeErr, "Cannot open database file: " + path + "\n");
    EXPECT_EQ(child.reading.treeOut, "");
    EXPECT_LT(took, kPromptly);
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilesBeside, testing::Combine(testing::ValuesIn(kBeside), testing::ValuesIn(kKinds)),
                         [](const testing::TestParamInfo<FilesBeside::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A FIFO that appears as the journal once the database is open: the engine looks for a journal at
// the start of every read, and its open of the FIFO must not wait for a writer that never comes.
TEST(FilesBeside, FifoAppearingAfterTheOpenNeverBlocksAReading)
{
    TempDir dir;
    const std::string path = MakeDatabase(dir, "DELETE");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CDbConnection connection;
        if (!OpenDatabase(connection, path))
            _exit(2);
        if (mkfifo((path + "-journal").c_str(), 0600) != 0)
            _exit(3);
        GridPage page(connection.GetSession(), u"t");
        if (page.opened()) {
            page.Hint(0, page.rows() - 1);
            for (int row = 0; row < page.rows(); ++row)
                page.Cells(row);
        }
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the reading blocked";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
