// The dump tool against the sqlite3 command line, as whole processes run in pairs on the same file,
// each printing to /dev/null: the whole table, and the count with the first screen.
//
//   quillory-dump-bench FILE QUILLORY-DUMP

#include <cstdio>
#include <string>

#include "BenchSupport.h"

namespace {

constexpr int kWholePairs = 11;
constexpr int kCountPairs = 21;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillory-dump-bench FILE QUILLORY-DUMP\n");
        return 2;
    }
    const std::string file = argv[1];
    const std::string dump = argv[2];
    const double whole = ReportCommandPairs("dump --rows t: every row", {dump, "--rows", "t", file},
                                            {"sqlite3", file, "select * from t"}, kWholePairs, 1.0);
    const double count = ReportCommandPairs(
        "dump --rows t --count 16: count, first screen", {dump, "--rows", "t", "--count", "16", file},
        {"sqlite3", file, "select count(*) from t; select * from t limit 16"}, kCountPairs, 1.3);
    return whole < 0 || count < 0 ? 1 : 0;
}
