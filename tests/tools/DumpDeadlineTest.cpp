// A row whose generated column is one engine step of minutes: the provider's budget cannot cut a
// step, so the dump gives up on it after twice the budget of a call. At the opening it says the table
// cannot be opened; after rows were printed it keeps them, whole, and says from which row on the rest
// is not known.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureDb.h"
#include "RunProgram.h"
#include "SlowCost.h"
#include "TempDir.h"

namespace {

// The provider's budget of a call is 5 s, so the dump gives up after 10 s: far less than the step
// would take, and well inside the guard that ends a dump that does not give up.
constexpr double kWellUnderTheStep = 40;
constexpr int kGuardSeconds = 120;

// text with each quote doubled, for an SQL string literal.
std::string Doubled(const std::string& text)
{
    std::string doubled;
    for (const char ch : text)
        doubled += ch == '\'' ? std::string("''") : std::string(1, ch);
    return doubled;
}

// Rows 1 to rows; the generated column costs the slow step from row slowFrom on. The table is
// filled with a cheap column, since the engine works it out as it inserts, and the slow one then
// written into the schema.
std::string SlowTable(int rows, int slowFrom)
{
    const std::string cost =
        "CASE WHEN id < " + std::to_string(slowFrom) + " THEN id * 2 ELSE " + SlowStepExpression() + " END";
    return "CREATE TABLE slow (id INTEGER PRIMARY KEY, cost AS (id * 2));"
           "INSERT INTO slow (id) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
        std::to_string(rows) +
        ") SELECT i FROM c;"
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = replace(sql, 'AS (id * 2)', 'AS (" +
        Doubled(cost) + ")') WHERE name = 'slow';";
}

struct StuckCase {
    const char* name;
    std::vector<std::string> options; // before the file
    int rows;
    int slowFrom;
    bool opening; // stuck before any row was printed
};

TEST(DumpDeadline, GivesUpOnAStepThatOutlivesTwiceTheBudget)
{
    const std::vector<StuckCase> cases = {
        {"the first row", {"--rows", "slow"}, 1, 1, true},
        {"a row after those printed", {"--rows", "slow"}, 100, 80, false},
        {"a stored row after those printed", {"--rows", "slow", "--stored"}, 100, 80, false},
        {"the first row of a window", {"--rows", "slow", "--first", "85", "--count", "5"}, 100, 80, true},
    };
    for (const StuckCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.File("slow.sdf");
        CreateDatabase(file, SlowTable(c.rows, c.slowFrom));
        std::vector<std::string> args = {QUILLORY_DUMP};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(file);

        const auto start = std::chrono::steady_clock::now();
        const ProgramResult result = RunProgramUntilItsErrorHas(args, "", kGuardSeconds);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), kWellUnderTheStep);

        if (c.opening) {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "Cannot open table: slow\n");
            continue;
        }
        EXPECT_EQ(result.exitCode, 3);
        // The heading, then whole rows from the first, each as it reads, up to some row before the slow
        // ones: nothing of a row that was not read whole.
        const std::string heading = "id\tcost\n";
        ASSERT_EQ(result.out.rfind(heading, 0), 0u) << result.out;
        std::string expected = heading;
        int printed = 0;
        while (expected.size() < result.out.size() && printed + 1 < c.slowFrom) {
            ++printed;
            expected += std::to_string(printed) + "\t" + std::to_string(printed * 2) + "\n";
        }
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err,
                  "Some rows could not be read: an unknown number from row " + std::to_string(printed) + " on\n");
    }
}

} // namespace
