// The dump of a table while another program commits every few milliseconds (an update, an insert and a
// delete in each table), in rollback-journal and WAL mode, with the inserts after the last row or in
// front of the first, as the grid's texts or as the stored values: every row that was there before
// the dump and still is after it is printed, and once; no row is printed twice, torn or empty. A view,
// which has no key to read on from, is printed whole from one version of the file, or up to where the
// file changed, with a line that says so.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "provider/Provider.h"
#include "quillory-dump/DumpRows.h"
#include "FixtureEngine.h"
#include "TempDir.h"
#include "WriterProcess.h"
#include "writer/ChangingRows.h"

namespace {

// Enough rows that a dump spans a good number of the writer's commits.
constexpr int kRows = 40000;
// Dumps run until the writer has committed this often during them.
constexpr int kEnoughCommits = 40;
constexpr int kMostDumps = 200;

struct DumpCase {
    const char* name;
    const char* journalMode; // as the writer sets it
    const char* table;
    bool inFront; // the writer inserts in front of every row instead of after the last
    bool stored = false; // --stored: the values as stored instead of the grid's texts
};

void PrintTo(const DumpCase& c, std::ostream* out)
{
    *out << c.name;
}

const DumpCase kCases[] = {
    {"RollbackRowidAfterTheLast", "delete", "ledger", false},
    {"RollbackRowidInFront", "delete", "ledger", true},
    {"RollbackWithoutRowidAfterTheLast", "delete", "tags", false},
    {"RollbackWithoutRowidInFront", "delete", "tags", true},
    {"WalRowidAfterTheLast", "wal", "ledger", false},
    {"WalRowidInFront", "wal", "ledger", true},
    {"WalWithoutRowidAfterTheLast", "wal", "tags", false},
    {"WalWithoutRowidInFront", "wal", "tags", true},
    {"RollbackView", "delete", "half_ledger", true},
    {"WalView", "wal", "half_ledger", true},
    // The stored values end where the rows end too, however many the writer deleted meanwhile.
    {"RollbackRowidInFrontStored", "delete", "ledger", true, true},
    {"WalWithoutRowidInFrontStored", "wal", "tags", true, true},
    {"WalViewStored", "wal", "half_ledger", true, true},
};

// The serials of a table's rows now, read by the engine itself while the writer goes on.
std::set<std::int64_t> SerialsNow(const std::string& path, const std::string& table)
{
    const FixtureEngine& engine = LoadFixtureEngine("libsqlite3.so.0");
    std::set<std::int64_t> serials;
    sqlite3* db = nullptr;
    EXPECT_EQ(engine.open(path.c_str(), &db, kFixtureOpenFlags, nullptr), 0);
    using Callback = int (*)(void*, int, char**, char**);
    const Callback collect = [](void* out, int, char** values, char**) {
        static_cast<std::set<std::int64_t>*>(out)->insert(std::stoll(values[0]));
        return 0;
    };
    std::string message;
    EXPECT_EQ(engine.Exec(db, "PRAGMA busy_timeout = 10000", &message), 0) << message;
    char* error = nullptr;
    EXPECT_EQ(engine.exec(db, ("SELECT serial FROM " + table).c_str(), reinterpret_cast<void*>(collect), &serials,
                          &error),
              0)
        << (error ? error : "");
    engine.free(error);
    engine.close(db);
    return serials;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type at = 0;
    for (std::string::size_type end; (end = text.find(separator, at)) != std::string::npos; at = end + 1)
        parts.push_back(text.substr(at, end - at));
    parts.push_back(text.substr(at));
    return parts;
}

class DumpWhileWriting : public testing::TestWithParam<DumpCase> {
protected:
    static void SetUpTestSuite()
    {
        RegisterProvider();
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    }

    TempDir dir;
};

TEST_P(DumpWhileWriting, PrintsEveryRowThatStayedOnceAndNoneTwice)
{
    const DumpCase& c = GetParam();
    const std::string path = dir.File("busy.db");
    WriterProcess writer(c.journalMode, path, 41, kRows, false, true);
    ASSERT_TRUE(writer.ready());
    const bool view = std::string(c.table) == "half_ledger";
    const std::string rowsOf = view ? "ledger WHERE serial % 4 = 1" : c.table;

    ASSERT_TRUE(writer.StartSteady(c.inFront));
    int dumps = 0, changedViews = 0;
    long long printed = 0;
    for (; dumps < kMostDumps && writer.commits() + writer.busy() + writer.errors() < kEnoughCommits; ++dumps) {
        const std::set<std::int64_t> before = SerialsNow(path, rowsOf);
        std::ostringstream out, err;
        const int exit = RunRowsMode(path, u"", false, c.table, 0, -1, c.stored, out, err);
        writer.Drain();
        const std::set<std::int64_t> after = SerialsNow(path, rowsOf);

        const std::vector<std::string> lines = Split(out.str(), '\n');
        ASSERT_GE(lines.size(), 2u) << err.str();
        const std::vector<std::string> heading = Split(lines[0], '\t');
        std::size_t serialColumn = 0, verColumn = 0, bodyColumn = 0;
        for (std::size_t i = 0; i < heading.size(); ++i) {
            serialColumn = heading[i] == "serial" ? i : serialColumn;
            verColumn = heading[i] == "ver" ? i : verColumn;
            bodyColumn = heading[i] == "body" ? i : bodyColumn;
        }
        ASSERT_NE(bodyColumn, 0u) << lines[0];
        std::map<std::int64_t, int> times;
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            const std::vector<std::string> cells = Split(lines[i], '\t');
            ASSERT_EQ(cells.size(), heading.size()) << "line " << i << ": " << lines[i];
            ASSERT_NE(cells[serialColumn], "") << "an empty row, line " << i;
            const std::int64_t serial = std::stoll(cells[serialColumn]);
            ASSERT_EQ(cells[bodyColumn], changing_rows::Body(serial, std::stoll(cells[verColumn])))
                << "a torn row, line " << i;
            ++times[serial];
        }
        ASSERT_EQ(lines.back(), "");
        printed += static_cast<long long>(times.size());
        for (const auto& [serial, n] : times)
            ASSERT_EQ(n, 1) << "serial " << serial << " printed " << n << " times, dump " << dumps << "; exit " << exit
                            << ": " << err.str();
        if (view && exit == 3) {
            // Up to where the file changed, then the line that says so.
            EXPECT_NE(err.str().find("half_ledger changed while it was read: rows from "), std::string::npos)
                << err.str();
            ++changedViews;
            continue;
        }
        ASSERT_EQ(exit, 0) << err.str();
        EXPECT_EQ(err.str(), "");
        for (const std::int64_t serial : before) {
            if (after.count(serial) != 0) {
                ASSERT_EQ(times.count(serial), 1u) << "serial " << serial << " was there throughout but not printed";
            }
        }
    }
    ASSERT_TRUE(writer.StopFree());
    std::printf("[ figures  ] %s: %d dumps, %lld rows printed, %d writer commits meanwhile, %d busy, %d failed, "
                "%d views that changed\n",
                c.name, dumps, printed, writer.commits(), writer.busy(), writer.errors(), changedViews);
    EXPECT_GE(writer.commits(), kEnoughCommits);
    EXPECT_EQ(writer.busy(), 0) << "the writer was refused a lock";
    EXPECT_EQ(writer.errors(), 0);
    EXPECT_TRUE(writer.Quit());
}

INSTANTIATE_TEST_SUITE_P(Tables, DumpWhileWriting, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DumpCase>& info) { return std::string(info.param.name); });

} // namespace
