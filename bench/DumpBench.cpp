// The dump tool against the sqlite3 command line, as whole processes run in pairs on the same file,
// each printing to /dev/null: the whole table, then windows of rows, which need no count: the first
// screen, and a screen after a jump to the middle of the table (on WINDOW-FILE when given, a larger
// table).
//
//   quillory-dump-bench FILE QUILLORY-DUMP [WINDOW-FILE]

#include <cstdio>
#include <string>

#include "BenchSupport.h"

namespace {

constexpr int kWholePairs = 11;
constexpr int kWindowPairs = 21;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: quillory-dump-bench FILE QUILLORY-DUMP [WINDOW-FILE]\n");
        return 2;
    }
    const std::string file = argv[1];
    const std::string dump = argv[2];
    const std::string windowFile = argc == 4 ? argv[3] : file;
    const double whole = ReportCommandPairs("dump --rows t: every row", {dump, "--rows", "t", file},
                                            {"sqlite3", file, "select * from t"}, kWholePairs, 1.0);
    const double first = ReportCommandPairs(
        "dump --rows t --count 16 (" + windowFile + "): the first screen",
        {dump, "--rows", "t", "--count", "16", windowFile}, {"sqlite3", windowFile, "select * from t limit 16"},
        kWindowPairs, 2.0);
    const double middle = ReportCommandPairs(
        "dump --rows t --first 5000000 --count 16 (" + windowFile + "): a screen after a jump",
        {dump, "--rows", "t", "--first", "5000000", "--count", "16", windowFile},
        {"sqlite3", windowFile, "select * from t limit 16 offset 5000000"}, kWindowPairs, 2.0);
    return whole < 0 || first < 0 || middle < 0 ? 1 : 0;
}
