// The dump tool against the sqlite3 command line on a view of a recursive query (no table read), as
// whole processes run in pairs: the whole view, read in order. On a WAL database the view keeps its
// place from one batch to the next; in rollback-journal mode it cannot (its statement would hold the
// shared lock between calls) and every batch runs it again, so that file is a smaller one.
//
//   quillory-view-bench WAL-FILE ROLLBACK-FILE QUILLORY-DUMP

#include <cstdio>
#include <string>

#include "BenchSupport.h"

namespace {

constexpr int kPairs = 5;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: quillory-view-bench WAL-FILE ROLLBACK-FILE QUILLORY-DUMP\n");
        return 2;
    }
    const std::string wal = argv[1], rollback = argv[2], dump = argv[3];
    const double kept = ReportCommandPairs("dump --rows v, WAL, 10,000,000 rows", {dump, "--rows", "v", wal},
                                           {"sqlite3", wal, "select * from v"}, kPairs, 1.5);
    const double rerun = ReportCommandPairs("dump --rows v, rollback journal, 100,000 rows",
                                            {dump, "--rows", "v", rollback}, {"sqlite3", rollback, "select * from v"},
                                            kPairs, 1.5);
    return kept < 0 || rerun < 0 ? 1 : 0;
}
