// The dump tool's memory for a table that holds one very long value against the same table without
// it: the rows of each written by a whole process (`--rows TABLE`, the grid's cell texts), whose peak
// resident size is compared. A cell shows a few hundred characters of a value, so the long value
// should cost the process next to nothing.
//
//   quillory-long-value-bench QUILLORY-DUMP TABLE FILE-WITH-THE-VALUE FILE-WITHOUT-IT

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr long kGoalKb = 50 * 1024;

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
    if (argc != 5) {
        std::fprintf(stderr, "usage: quillory-long-value-bench QUILLORY-DUMP TABLE FILE-WITH-THE-VALUE FILE-WITHOUT-IT\n");
        return 2;
    }
    const std::string dump = argv[1], table = argv[2];
    const long with = CommandPeakKb({dump, "--rows", table, argv[3]});
    const long without = CommandPeakKb({dump, "--rows", table, argv[4]});
    if (with < 0 || without < 0) {
        std::fprintf(stderr, "quillory-long-value-bench: the dump failed\n");
        return 1;
    }
    const long grown = with - without;
    std::printf("dump --rows %s peak memory: with the long value %ld kB, without it %ld kB, difference %ld MB "
                "(goal <= %ld MB)  %s\n",
                table.c_str(), with, without, grown / 1024, kGoalKb / 1024, grown <= kGoalKb ? "met" : "NOT MET");
    return 0;
}
