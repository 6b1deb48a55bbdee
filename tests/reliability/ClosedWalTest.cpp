// WAL databases as the sqlite3 command line leaves them once it has closed them: no -wal and no -shm
// beside the file. Quillory reads every row as the engine reads it, creates nothing beside the file,
// and after the command line has opened the file again, written and closed it, shows the new rows.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "quillory-dump/DumpText.h"
#include "ChildReading.h"
#include "EngineFile.h"
#include "GridPage.h"
#include "TempDir.h"

extern char** environ;

namespace {

constexpr int kHangSeconds = 60;

// A table with gaps in its rowids and NULLs, of many pages, and a WITHOUT ROWID table.
const char kSchema[] = "PRAGMA journal_mode=WAL;"
                       "CREATE TABLE notes(id INTEGER PRIMARY KEY, title TEXT, body TEXT, stars INTEGER);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                       " INSERT INTO notes(title, body, stars) SELECT 'note ' || i, printf('%.*c', i % 200, 'x'),"
                       " CASE WHEN i % 7 = 0 THEN NULL ELSE i % 5 END FROM n;"
                       "DELETE FROM notes WHERE id % 11 = 0;"
                       "CREATE TABLE tags(name TEXT PRIMARY KEY, uses INTEGER) WITHOUT ROWID;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                       " INSERT INTO tags SELECT printf('tag%04d', i), i * 3 FROM n;";

// Runs the sqlite3 command line on the file with the SQL, as a user would at a shell, its input
// empty; its exit status, or -1 when it could not be started.
int RunCommandLine(const std::string& path, const std::string& sql)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    char program[] = "sqlite3";
    char* argv[] = {program, const_cast<char*>(path.c_str()), const_cast<char*>(sql.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A WAL database made and closed by the command line.
std::string MakeClosedWal(const TempDir& dir)
{
    const std::string path = dir.File("closed.db");
    EXPECT_EQ(RunCommandLine(path, kSchema), 0);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    return path;
}

TEST(ClosedWal, EveryRowReadsAsTheEngineReadsItAndNothingAppearsBesideTheFile)
{
    TempDir dir;
    const std::string path = MakeClosedWal(dir);
    ASSERT_FALSE(testing::Test::HasFailure());
    ASSERT_TRUE(StartProvider());
    const auto before = SnapshotFolder(dir.path());

    const ChildReading child = ReadInChild(path, {}, kHangSeconds);
    ASSERT_EQ(child.end, ChildReading::End::Finished) << child.log;
    const Reading& reading = child.reading;
    ASSERT_EQ(reading.treeExit, 0) << reading.treeErr;
    EXPECT_EQ(SnapshotFolder(dir.path()), before);

    EngineFile engine(path);
    ASSERT_TRUE(engine.opened());
    ASSERT_EQ(reading.tables.size(), 2u);
    for (const TableReading& table : reading.tables) {
        SCOPED_TRACE(table.name);
        ASSERT_EQ(table.rowsExit, 0) << table.rowsErr;
        const EngineTable scan = engine.ScanTable(table.name);
        ASSERT_TRUE(scan.complete);
        std::vector<std::string> expected;
        for (const EngineRow& row : scan.rows)
            expected.push_back(RowLineOf(row));
        EXPECT_EQ(RowLinesOf(table.rowsOut), expected);
        EXPECT_EQ(table.backward, expected);
        for (const auto& [row, line] : table.jumps) {
            ASSERT_LT(static_cast<std::size_t>(row), expected.size());
            EXPECT_EQ(line, expected[static_cast<std::size_t>(row)]) << "row " << row;
        }
    }
}

TEST(ClosedWal, WritesOfTheCommandLineShowOnTheNextReadAndAreNeverRefused)
{
    TempDir dir;
    const std::string path = MakeClosedWal(dir);
    ASSERT_FALSE(testing::Test::HasFailure());
    CDbConnection connection;
    ASSERT_TRUE(OpenDatabase(connection, path));
    GridPage first(connection.GetSession(), u"notes");
    ASSERT_TRUE(first.opened());
    const int rows = first.rows();
    first.Hint(0, kScreenRows - 1);
    EXPECT_EQ(first.Cells(0)[1], u"note 1");

    // The command line opens the file while it is browsed, writes, checkpoints and closes it.
    ASSERT_EQ(
        RunCommandLine(path, "UPDATE notes SET title = 'changed ' || id; INSERT INTO notes(title) VALUES ('added');"),
        0);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));

    // A table opened now shows the new rows, and so does the page opened before, once it reads again.
    GridPage second(connection.GetSession(), u"notes");
    ASSERT_TRUE(second.opened());
    ASSERT_EQ(second.rows(), rows + 1);
    second.Hint(0, kScreenRows - 1);
    EXPECT_EQ(second.Cells(0)[1], u"changed 1");
    second.Hint(rows - kScreenRows + 1, rows);
    EXPECT_EQ(second.Cells(rows)[1], u"added");
    first.Hint(2000, 2000 + kScreenRows - 1);
    const std::vector<std::u16string> cells = first.Cells(2000);
    EXPECT_EQ(cells[1], u"changed " + cells[0]);

    // Nothing of ours stays beside the file, and the command line writes again at once.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    EXPECT_EQ(RunCommandLine(path, "PRAGMA busy_timeout=0; DELETE FROM notes WHERE title = 'added';"), 0);
}

// Changes that a look at the file's size and modification time alone would miss.
struct ChangeCase {
    const char* name;
    // Changes the first note's title to "NOTE 1" in the database at path, inside the folder dir.
    std::function<void(const TempDir& dir, const std::string& path)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

const ChangeCase kChanges[] = {
    {"SameSizeAndModificationTime",
     [](const TempDir&, const std::string& path) {
         struct stat before {};
         ASSERT_EQ(stat(path.c_str(), &before), 0);
         ASSERT_EQ(RunCommandLine(path, "UPDATE notes SET title = 'NOTE 1' WHERE id = 1;"), 0);
         // As a program that keeps the file's time does; the change time moves all the same.
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         struct stat after {};
         ASSERT_EQ(stat(path.c_str(), &after), 0);
         ASSERT_EQ(after.st_size, before.st_size);
     }},
    {"ReplacedByAnotherFile",
     [](const TempDir& dir, const std::string& path) {
         const std::string other = dir.File("other.db");
         ASSERT_EQ(RunCommandLine(other, std::string(kSchema) + "UPDATE notes SET title = 'NOTE 1' WHERE id = 1;"), 0);
         ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
     }},
};

class ClosedWalChanged : public testing::TestWithParam<ChangeCase> {};

TEST_P(ClosedWalChanged, TheNextReadShowsTheChange)
{
    TempDir dir;
    const std::string path = MakeClosedWal(dir);
    ASSERT_FALSE(testing::Test::HasFailure());
    CDbConnection connection;
    ASSERT_TRUE(OpenDatabase(connection, path));
    {
        GridPage before(connection.GetSession(), u"notes");
        ASSERT_TRUE(before.opened());
        before.Hint(0, kScreenRows - 1);
        EXPECT_EQ(before.Cells(0)[1], u"note 1");
    }
    ASSERT_NO_FATAL_FAILURE(GetParam().change(dir, path));
    GridPage after(connection.GetSession(), u"notes");
    ASSERT_TRUE(after.opened());
    after.Hint(0, kScreenRows - 1);
    EXPECT_EQ(after.Cells(0)[1], u"NOTE 1");
    EXPECT_EQ(after.Cells(1)[1], u"note 2");
}

INSTANTIATE_TEST_SUITE_P(Changes, ClosedWalChanged, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
