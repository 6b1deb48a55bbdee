/*
 * Times work inside the process and whole child commands on one monotonic clock, and prints
 * comparisons as result lines. Commands run through CommandSeconds, whose -1 for a failure passes
 * up through the median and pair functions to the caller. Repeated runs are reduced to a median,
 * so one slow run shifts the result little.
 */
#include "BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

extern char** environ;

namespace {

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value: of
// four, the one at index 2.
double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

double MedianSeconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = Now();
        work();
        times.push_back(Now() - start);
    }
    return Median(times);
}

double CommandSeconds(const std::vector<std::string>& argv)
{
    // These pointers borrow from argv's strings, which must outlive the spawn; the null ends the
    // list.
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so process creation and startup count too.
    const double start = Now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Now() - start;
    // A nonzero exit or death by a signal discards the time.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double MedianCommandSeconds(int runs, const std::vector<std::string>& argv)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double seconds = CommandSeconds(argv);
        if (seconds < 0)
            return -1;
        times.push_back(seconds);
    }
    return Median(times);
}

double ReportCommandPairs(const std::string& what, const std::vector<std::string>& ours,
                          const std::vector<std::string>& reference, int pairs, double goal)
{
    std::vector<double> oursTimes, referenceTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        const double a = CommandSeconds(ours);
        const double b = CommandSeconds(reference);
        // b is the divisor below, so zero is refused too.
        if (a < 0 || b <= 0) {
            std::printf("%-52s could not run\n", what.c_str());
            return -1;
        }
        oursTimes.push_back(a);
        referenceTimes.push_back(b);
        ratios.push_back(a / b);
    }
    // Not the quotient of the two medians: times 1, 2, 9 against 1, 4, 3 give ratios 1, 0.5, 3 and
    // so 1, not 2/3.
    const double ratio = Median(ratios);
    std::printf("%-52s ours %9.2f ms  %s %9.2f ms  ratio %6.3f (%d pairs, %.3f to %.3f)  goal <= %.2f  %s\n",
                what.c_str(), Median(oursTimes) * 1000, reference.front().c_str(), Median(referenceTimes) * 1000, ratio,
                pairs, *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                goal, ratio <= goal ? "met" : "NOT MET");
    return ratio;
}

long PeakResidentKb()
{
    // RUSAGE_SELF leaves out the child commands.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void ReportRatio(const std::string& what, double ours, double reference, double goal, const std::string& referenceName)
{
    // -1 marks a missing reference; the check for ratio >= 0 keeps it from counting as met.
    const double ratio = reference > 0 ? ours / reference : -1;
    std::printf("%-52s ours %9.2f ms  %s %9.2f ms  ratio %6.3f  goal <= %.2f  %s\n", what.c_str(), ours * 1000,
                referenceName.c_str(), reference * 1000, ratio, goal, ratio >= 0 && ratio <= goal ? "met" : "NOT MET");
}
