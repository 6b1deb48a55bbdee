// The dump tool's tree of files with many tables against the sqlite3 command line on the same file, as
// whole processes run in pairs, each printing to /dev/null: once against `.schema`, which prints every
// CREATE statement, and once against the command line running the pragmas the tree reads for every
// table and index. A tree that costs the same per table in a file of any size keeps its ratios as the
// files grow.
//
//   quillory-schema-bench QUILLORY-DUMP FILE...

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"

namespace {

constexpr int kPairs = 5;
constexpr double kSchemaGoal = 15.0;
constexpr double kPragmasGoal = 2.5;

// Writes to scriptPath the pragmas the tree reads, for every table and index of the file. False when
// the command line could not write them.
bool WritePragmaScript(const std::string& file, const std::string& scriptPath)
{
    const std::string select =
        "SELECT 'PRAGMA main.table_xinfo(' || quote(name) || '); PRAGMA main.index_list(' || quote(name) ||"
        " '); PRAGMA main.foreign_key_list(' || quote(name) || ');' FROM sqlite_master WHERE type = 'table';"
        "SELECT 'PRAGMA main.index_xinfo(' || quote(name) || ');' FROM sqlite_master WHERE type = 'index';";
    const std::string command = "sqlite3 '" + file + "' \"" + select + "\" > '" + scriptPath + "'";
    return std::system(command.c_str()) == 0;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillory-schema-bench QUILLORY-DUMP FILE...\n");
        return 2;
    }
    const std::string dump = argv[1];
    bool failed = false;
    for (int i = 2; i < argc; ++i) {
        const std::string file = argv[i];
        // The file names come from bench/run.sh: no quote in them.
        if (file.find('\'') != std::string::npos) {
            std::fprintf(stderr, "quillory-schema-bench: a file name with a quote: %s\n", file.c_str());
            return 2;
        }
        const std::string script = file + ".pragmas.sql";
        if (!WritePragmaScript(file, script)) {
            std::fprintf(stderr, "quillory-schema-bench: cannot write %s\n", script.c_str());
            return 1;
        }
        const std::string name = BaseName(file);
        const double schema = ReportCommandPairs("dump tree of " + name + " / .schema", {dump, file},
                                                 {"sqlite3", file, ".schema"}, kPairs, kSchemaGoal);
        const double pragmas = ReportCommandPairs("dump tree of " + name + " / pragmas", {dump, file},
                                                  {"sqlite3", file, ".read " + script}, kPairs, kPragmasGoal);
        failed = failed || schema < 0 || pragmas < 0;
    }
    return failed ? 1 : 0;
}
