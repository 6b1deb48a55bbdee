// The read-only promise: browsing everything a database holds (the tree with every table expanded,
// and every table's rows forward and backward) changes nothing in the database's folder, not even
// for a moment: the same entries with the same bytes and modification times, the folder itself not
// modified, and no file created, written, deleted or renamed while the browsing runs. This holds in
// rollback-journal mode and in WAL mode, where a database is read through the files of the writer
// that has it open, or that left them behind, and refused when reading it would need new files.

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureDb.h"
#include "GridPage.h"
#include "ReadEverything.h"
#include "TempDir.h"
#include "WriterProcess.h"

namespace {

// Every kind of object the tree and the grid show: keys, foreign keys, unique and descending
// indexes, a WITHOUT ROWID table, a view, blobs, values too long to read ahead, nulls; on small pages
// so that the file has many of them.
const char kRichSchema[] =
    "PRAGMA page_size=1024;"
    "CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, joined DATETIME, balance MONEY,"
    " photo BLOB);"
    "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER, placed DATE, total NUMERIC(10,2), memo NTEXT,"
    " CONSTRAINT fk_customer FOREIGN KEY (customer) REFERENCES customers(id) ON DELETE CASCADE);"
    "CREATE INDEX orders_by_date ON orders(placed DESC, total);"
    "CREATE TABLE tags(tag TEXT, item INTEGER, PRIMARY KEY(tag, item)) WITHOUT ROWID;"
    "CREATE TABLE notes(body TEXT);"
    "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
    " INSERT INTO customers(name, joined, balance, photo) SELECT 'customer ' || i,"
    " '2004-10-22 13:05:' || printf('%02d', i % 60), i * 1.25, CASE WHEN i % 3 = 0 THEN NULL ELSE randomblob(40) END"
    " FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"
    " INSERT INTO orders(customer, placed, total, memo) SELECT i % 300 + 1, date('2004-01-01', '+' || i || ' days'),"
    " i * 0.75, CASE WHEN i % 5 = 0 THEN NULL ELSE 'memo ' || i END FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
    " INSERT INTO tags SELECT 'tag ' || (i % 17), i FROM n;"
    "INSERT INTO notes VALUES (printf('%.*c', 300000, 'x')), ('short'), (NULL);";

// Watches a folder for anything that changes an entry or the listing: creating, writing (or merely
// opening for writing), deleting, renaming, or changing an entry's attributes.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, path.c_str(),
                                        IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                            IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool watching() const { return m_watch >= 0; }

    // What happened since the watch began, one entry per event: its kind and the entry's name.
    std::vector<std::string> Events()
    {
        std::vector<std::string> events;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                events.push_back(Kind(event->mask) + " " + (event->len ? event->name : "."));
                p += sizeof(inotify_event) + event->len;
            }
        }
        return events;
    }

private:
    static std::string Kind(std::uint32_t mask)
    {
        if (mask & IN_CREATE)
            return "created";
        if (mask & IN_DELETE)
            return "deleted";
        if (mask & IN_MODIFY)
            return "written";
        if (mask & IN_CLOSE_WRITE)
            return "opened for writing";
        if (mask & IN_ATTRIB)
            return "attributes changed";
        if (mask & (IN_MOVED_FROM | IN_MOVED_TO))
            return "renamed";
        return "folder changed";
    }

    int m_fd;
    int m_watch = -1;
};

long long Nanoseconds(const timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

long long ModifiedNs(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return Nanoseconds(info.st_mtim);
}

// What SnapshotFolder leaves out: each entry's owner, permissions, inode and status-change time,
// which moves whenever any of the others is touched, even when set to what it was.
struct EntryStatus {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    ino_t inode = 0;
    long long changedNs = 0;
    bool operator==(const EntryStatus&) const = default;
};

std::map<std::string, EntryStatus> StatusOfEntries(const std::string& folder)
{
    std::map<std::string, EntryStatus> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) == 0)
            entries[entry.path().filename().string()] = {info.st_uid, info.st_gid, info.st_mode, info.st_ino,
                                                         Nanoseconds(info.st_ctim)};
    }
    return entries;
}

struct PromiseCase {
    const char* name;
    // Makes the database in the folder, and whatever is beside it; may leave a writer running.
    // Returns the database's path.
    std::function<std::string(const TempDir&, std::unique_ptr<WriterProcess>&)> make;
    bool opens;                      // whether the database opens, or is refused as a whole
    std::size_t tables;              // the tables the tree lists when it opens
    std::vector<std::string> beside; // the files that must be beside it when it is browsed
};

// Test names show the case's name rather than its bytes.
void PrintTo(const PromiseCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string RichDatabase(const TempDir& dir, const char* journalMode)
{
    const std::string path = dir.File("rich.db");
    CreateDatabase(path, std::string("PRAGMA journal_mode=") + journalMode + ";" + kRichSchema);
    return path;
}

std::string WriterThatDied(const TempDir& dir, std::unique_ptr<WriterProcess>& writer)
{
    const std::string path = dir.File("orphan.db");
    writer = std::make_unique<WriterProcess>("wal", path, 3, 100);
    EXPECT_TRUE(writer->ready());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(writer->CommitOnce(), '+');
    writer->Kill();
    writer.reset();
    return path;
}

const PromiseCase kCases[] = {
    {"RollbackJournal", [](const TempDir& dir, auto&) { return RichDatabase(dir, "DELETE"); }, true, 4, {}},
    {"PersistentJournalBeside",
     // The journal stays after each transaction, its header zeroed: not hot, so nothing to roll back.
     [](const TempDir& dir, auto&) {
         const std::string path = RichDatabase(dir, "PERSIST");
         ExecSql(path, "PRAGMA journal_mode=PERSIST; UPDATE customers SET balance = balance + 1 WHERE id < 10;");
         return path;
     },
     true,
     4,
     {"rich.db-journal"}},
    {"EmptyJournalBeside",
     [](const TempDir& dir, auto&) {
         const std::string path = RichDatabase(dir, "TRUNCATE");
         ExecSql(path, "PRAGMA journal_mode=TRUNCATE; DELETE FROM tags WHERE item < 20;");
         return path;
     },
     true,
     4,
     {"rich.db-journal"}},
    {"WalWithItsWriterOpen",
     // The writer keeps the database open in another process, between two transactions.
     [](const TempDir& dir, std::unique_ptr<WriterProcess>& writer) {
         const std::string path = dir.File("live.db");
         writer = std::make_unique<WriterProcess>("wal", path, 5, 300);
         EXPECT_TRUE(writer->ready());
         EXPECT_EQ(writer->CommitOnce(), '+');
         return path;
     },
     true,
     2,
     {"live.db-wal", "live.db-shm"}},
    {"WalLeftByAWriterThatDied", WriterThatDied, true, 2, {"orphan.db-wal", "orphan.db-shm"}},
    {"WalFilesOfAnotherOwner",
     // The log and its index belong to someone other than the database's owner (a writer of another
     // account that shares the file through its group). Only root may make such files, and only a
     // reader running as root could hand them over to the database's owner.
     [](const TempDir& dir, std::unique_ptr<WriterProcess>& writer) {
         const std::string path = WriterThatDied(dir, writer);
         if (geteuid() == 0) {
             EXPECT_EQ(chown((path + "-wal").c_str(), 4321, 4321), 0);
             EXPECT_EQ(chown((path + "-shm").c_str(), 4321, 4321), 0);
         }
         return path;
     },
     true,
     2,
     {"orphan.db-wal", "orphan.db-shm"}},
    {"WalWithoutItsIndexFile",
     // The log without the -shm index beside it: read through an index in memory, none made on disk.
     [](const TempDir& dir, std::unique_ptr<WriterProcess>& writer) {
         const std::string path = WriterThatDied(dir, writer);
         std::filesystem::remove(path + "-shm");
         return path;
     },
     true,
     2,
     {"orphan.db-wal"}},
    {"WalClosedByItsLastWriter",
     // The last writer's close removed -wal and -shm; the file is read without making them again.
     [](const TempDir& dir, auto&) { return RichDatabase(dir, "WAL"); },
     true,
     4,
     {}},
};

class ReadOnlyPromise : public testing::TestWithParam<PromiseCase> {};

TEST_P(ReadOnlyPromise, BrowsingEverythingLeavesTheFolderAsItWas)
{
    ASSERT_TRUE(StartProvider());
    const PromiseCase& c = GetParam();
    TempDir dir;
    std::unique_ptr<WriterProcess> writer;
    const std::string path = c.make(dir, writer);
    ASSERT_FALSE(testing::Test::HasFailure());
    for (const std::string& name : c.beside)
        ASSERT_TRUE(std::filesystem::exists(dir.File(name))) << name;

    const auto before = SnapshotFolder(dir.path());
    const auto statusBefore = StatusOfEntries(dir.path());
    const long long folderBefore = ModifiedNs(dir.path());
    FolderWatch watch(dir.path());
    ASSERT_TRUE(watch.watching());

    const Reading reading = ReadEverything(path, {});

    const std::vector<std::string> events = watch.Events();
    EXPECT_TRUE(events.empty()) << events.size() << " changes while browsing, the first: " << events.front();
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
    EXPECT_TRUE(StatusOfEntries(dir.path()) == statusBefore) << "an entry's owner, permissions or status changed";
    EXPECT_EQ(ModifiedNs(dir.path()), folderBefore) << "the folder's listing was changed and changed back";

    ASSERT_EQ(reading.treeExit == 0, c.opens) << reading.treeErr;
    std::size_t rowLines = 0;
    for (const TableReading& table : reading.tables) {
        EXPECT_EQ(table.rowsExit, 0) << table.name << ": " << table.rowsErr;
        EXPECT_TRUE(table.backwardOpened) << table.name;
        rowLines += table.backward.size();
    }
    if (c.opens) {
        EXPECT_EQ(reading.tables.size(), c.tables);
        EXPECT_GT(rowLines, 0u);
    }
    std::uintmax_t bytes = 0;
    for (const auto& entry : before)
        bytes += entry.second.bytes.size();
    std::printf("[ figures  ] %s: %s, %zu tables and %zu rows browsed; %zu files (%ju bytes) and their times "
                "untouched, %zu changes seen in the folder\n",
                c.name, c.opens ? "opened" : "refused", reading.tables.size(), rowLines, before.size(), bytes,
                events.size());

    // The reader left no lock behind: the writer still commits, and when it closes, as the last
    // connection, it removes its log and index as it would had nobody read the file.
    if (writer) {
        EXPECT_EQ(writer->CommitOnce(), '+');
        EXPECT_TRUE(writer->Quit());
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ReadOnlyPromise, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PromiseCase>& info) { return std::string(info.param.name); });

} // namespace
