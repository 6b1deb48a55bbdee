// The dump tool's peak memory, whole processes:
// - for a table that holds one very long value against the same table without it: the rows of each
//   written (`--rows TABLE`, the grid's cell texts). A cell shows a few hundred characters of a
//   value, so the long value should cost the process next to nothing;
// - for the tree of a file of many tables, every table expanded, which should cost about one table
//   beside the names and the engine's schema.
//
//   quillory-dump-memory-bench QUILLORY-DUMP --rows TABLE FILE-WITH-THE-VALUE FILE-WITHOUT-IT
//   quillory-dump-memory-bench QUILLORY-DUMP --tree FILE

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr long kRowsGoalKb = 50 * 1024;
constexpr long kTreeGoalKb = 300 * 1024;

// Peak resident size in kB of one run of the command, its output sent to /dev/null; negative when it
// cannot run or fails.
long CommandPeakKb(const std::vector<std::string>& argv)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[2] : "";
    if (!(argc == 6 && mode == "--rows") && !(argc == 4 && mode == "--tree")) {
        std::fprintf(stderr, "usage: quillory-dump-memory-bench QUILLORY-DUMP --rows TABLE FILE-WITH-THE-VALUE "
                             "FILE-WITHOUT-IT | QUILLORY-DUMP --tree FILE\n");
        return 2;
    }
    const std::string dump = argv[1];
    if (mode == "--tree") {
        const long peak = CommandPeakKb({dump, argv[3]});
        if (peak < 0) {
            std::fprintf(stderr, "quillory-dump-memory-bench: the dump failed\n");
            return 1;
        }
        std::printf("dump tree of %s peak memory: %ld kB (goal <= %ld MB)  %s\n", argv[3], peak, kTreeGoalKb / 1024,
                    peak <= kTreeGoalKb ? "met" : "NOT MET");
        return 0;
    }
    const std::string table = argv[3];
    const long with = CommandPeakKb({dump, "--rows", table, argv[4]});
    const long without = CommandPeakKb({dump, "--rows", table, argv[5]});
    if (with < 0 || without < 0) {
        std::fprintf(stderr, "quillory-dump-memory-bench: the dump failed\n");
        return 1;
    }
    const long grown = with - without;
    std::printf("dump --rows %s peak memory: with the long value %ld kB, without it %ld kB, difference %ld MB "
                "(goal <= %ld MB)  %s\n",
                table.c_str(), with, without, grown / 1024, kRowsGoalKb / 1024,
                grown <= kRowsGoalKb ? "met" : "NOT MET");
    return 0;
}
