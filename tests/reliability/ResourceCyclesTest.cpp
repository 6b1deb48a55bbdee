// Resources: a thousand cycles of opening a database, browsing all of it (the tree with every table
// expanded, and every table's grid read from the start, the middle, the end and back) and closing it,
// over databases of different kinds, some of which do not open. Nothing may be left behind: the
// sanitizer build's leak checker sees every allocation the cycles make, and in the normal build the
// process's resident size over the last hundred cycles stays where it was over the first hundred.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "db/TableListReader.h"
#include "quillory-dump/TreeDump.h"
#include "FixtureDb.h"
#include "GridPage.h"
#include "TempDir.h"
#include "WriterProcess.h"

namespace {

// The sanitizer build checks for leaks and runs fewer cycles, as it runs far slower.
#if QUILLORY_SANITIZE
constexpr int kCycles = 150;
#else
constexpr int kCycles = 1000;
#endif
constexpr int kMeasuredCycles = 100; // cycles averaged at the start and at the end

// The resident size of this process now, in kilobytes.
long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The descriptors this process has open.
std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The databases the cycles go round, each a different kind of file; the last ones do not open.
std::vector<std::string> MakeDatabases(const TempDir& dir)
{
    const std::vector<std::pair<const char*, std::string>> kinds = {
        {"keys.db",
         "CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, joined DATETIME, balance MONEY);"
         "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers(id), total NUMERIC(10,2),"
         " CONSTRAINT fk_second FOREIGN KEY (customer) REFERENCES customers(id) ON DELETE CASCADE);"
         "CREATE INDEX orders_by_total ON orders(total DESC);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)"
         " INSERT INTO customers(name, joined, balance) SELECT 'c' || i, '2004-10-22 13:05:09', i * 1.5 FROM n;"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
         " INSERT INTO orders(customer, total) SELECT i % 150 + 1, i * 0.25 FROM n;"},
        {"clustered.db",
         "CREATE TABLE tags(tag TEXT, item INTEGER, note TEXT, PRIMARY KEY(tag DESC, item)) WITHOUT ROWID;"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
         " INSERT INTO tags SELECT 'tag' || (i % 13), i, printf('%.*c', i % 300, 'n') FROM n;"
         "CREATE VIEW some_tags AS SELECT * FROM tags WHERE item % 3 = 0;"},
        {"long.db",
         "CREATE TABLE docs(id INTEGER PRIMARY KEY, title TEXT, body TEXT, picture BLOB, memo NTEXT, tiny TINYINT,"
         " flag BIT, stamp TIMESTAMP, day DATE, at TIME, uid GUID, price REAL);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
         " INSERT INTO docs(title, body, picture, memo, tiny, flag, stamp, day, at, uid, price)"
         " SELECT 'doc ' || i, CASE WHEN i % 10 = 0 THEN printf('%.*c', 300000, 'b') ELSE 'body ' || i END,"
         " randomblob(i * 10), CASE WHEN i % 2 = 0 THEN NULL ELSE 'memo' END, i, i % 2, '2004-03-07 21:05:03',"
         " '2004-03-07', '09:05:03', randomblob(16), i / 7.0 FROM n;"},
        {"sparse.db",
         "CREATE TABLE gaps(id INTEGER PRIMARY KEY, v TEXT);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
         " INSERT INTO gaps SELECT i * i, 'v' || i FROM n;"
         "CREATE TABLE noalias(a INTEGER PRIMARY KEY DESC, b);"
         "INSERT INTO noalias VALUES (3, 'x'), (1, 'y'), (2, 'z');"},
        {"hostile.db",
         "CREATE TABLE \"x\"\"; DROP TABLE y; --\"(\"[c]\" TEXT, \"/*d*/\" INTEGER PRIMARY KEY);"
         "INSERT INTO \"x\"\"; DROP TABLE y; --\" VALUES ('one', 1), ('two', 2);"
         "CREATE TABLE y(a); CREATE TABLE empty(a, b, c);"},
    };
    std::vector<std::string> paths;
    for (const auto& [name, sql] : kinds) {
        paths.push_back(dir.File(name));
        CreateDatabase(paths.back(), sql);
    }
    // A WAL database read through the log and the index its writer left when it died.
    paths.push_back(dir.File("orphan.db"));
    {
        WriterProcess writer("wal", paths.back(), 9, 120);
        EXPECT_TRUE(writer.ready());
        EXPECT_EQ(writer.CommitOnce(), '+');
        writer.Kill();
    }
    paths.push_back(dir.File("missing.db"));
    paths.push_back(dir.File("damaged.db"));
    std::string damaged = ReadFileBytes(paths[0]);
    damaged[100] = 0x7F; // the schema page's type
    WriteFileBytes(paths.back(), damaged);
    return paths;
}

// The rows of each table the cycles open in each file of MakeDatabases, in the order the tables
// list them, the view last where there is one; the files that do not open have none. The WAL file's
// tables hold what its writer left, give or take its one commit: a full screen either way.
const std::vector<std::vector<int>> kTableRows = {
    {150, 300}, {400, 133}, {60}, {500, 3}, {0, 2, 0}, {120, 60}, {}, {},
};

// The rows one cycle draws of a table of rows rows: a screen from the start, the middle, the end and
// the start again.
long long RowsDrawn(int rows)
{
    long long drawn = 0;
    for (const int from : {0, rows / 2, std::max(0, rows - kScreenRows), 0})
        drawn += std::max(0, std::min(from + kScreenRows, rows) - from);
    return drawn;
}

// One cycle: open, the whole tree, every table's grid from the start, the middle, the end and back
// to the start, close. Returns the rows drawn, so that the cycles can be seen to do the work.
long long BrowseOnce(const std::string& path)
{
    CDbConnection connection;
    if (!OpenDatabase(connection, path))
        return 0;
    std::string tree;
    DumpTree(Utf8ToUtf16(path), connection.GetSession(), tree);

    std::vector<std::u16string> tables;
    CTableListReader list;
    if (SUCCEEDED(list.Open(connection.GetSession(), nullptr, nullptr, nullptr, u"TABLE"))) {
        while (list.MoveNext() == S_OK)
            tables.emplace_back(list.GetTableName());
        list.Close();
    }
    tables.push_back(u"some_tags"); // a view, where there is one
    long long drawn = 0;
    for (const std::u16string& table : tables) {
        GridPage page(connection.GetSession(), table);
        const int rows = page.rows();
        for (const int from : {0, rows / 2, std::max(0, rows - kScreenRows), 0}) {
            const int to = std::min(from + kScreenRows, rows) - 1;
            page.Hint(from, to);
            for (int row = from; row <= to; ++row)
                drawn += page.Cells(row).empty() ? 0 : 1;
        }
    }
    return drawn;
}

TEST(ResourceCycles, OpeningBrowsingAndClosingAThousandTimesLeavesNothingBehind)
{
    ASSERT_TRUE(StartProvider());
    TempDir dir;
    const std::vector<std::string> paths = MakeDatabases(dir);
    const auto before = SnapshotFolder(dir.path());
    // The first cycle loads the engines and the locale names for good; count from after it.
    BrowseOnce(paths.front());
    const std::size_t descriptors = OpenDescriptors();

    long long first = 0, last = 0, drawn = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        drawn += BrowseOnce(paths[static_cast<std::size_t>(cycle) % paths.size()]);
        if (cycle < kMeasuredCycles)
            first += ResidentKb();
        if (cycle >= kCycles - kMeasuredCycles)
            last += ResidentKb();
    }
    first /= kMeasuredCycles;
    last /= kMeasuredCycles;
    std::printf("[ figures  ] %d open/browse/close cycles over %zu files, %lld rows drawn; resident size %lld kB "
                "over the first %d cycles, %lld kB over the last; %zu descriptors open before, %zu after\n",
                kCycles, paths.size(), drawn, first, kMeasuredCycles, last, descriptors, OpenDescriptors());
    long long expected = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle)
        for (const int rows : kTableRows[static_cast<std::size_t>(cycle) % kTableRows.size()])
            expected += RowsDrawn(rows);
    ASSERT_EQ(kTableRows.size(), paths.size());
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "file descriptors were left open";
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
#if !QUILLORY_SANITIZE
    // Generous: a leak of a few kilobytes a cycle already passes it over 900 cycles. (The sanitizer
    // build's allocator keeps freed memory aside on purpose, so there only the leak checker judges.)
    EXPECT_LE(last, first + 4096) << "resident size grew from " << first << " kB to " << last << " kB";
#endif
}

} // namespace
