#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Helpers shared by the benchmark programs: wall-clock timing of in-process work and of the sqlite3
// command line tool run on the same file, and the process's peak memory.

// Median wall time in seconds of `runs` calls of work.
double MedianSeconds(int runs, const std::function<void()>& work);

// Median wall time in seconds of running the command (argv[0] looked up on PATH) `runs` times, its
// standard output sent to /dev/null. Returns a negative value when the command cannot run or fails.
double MedianCommandSeconds(int runs, const std::vector<std::string>& argv);

// Wall time in seconds of one run of the command, as MedianCommandSeconds runs it; negative when it
// cannot run or fails.
double CommandSeconds(const std::vector<std::string>& argv);

// Runs the two commands in pairs, ours then the reference, `pairs` times (A B A B ...), and prints
// one result line: the median of each one's times, the median of the pairs' ratios, the number of
// pairs and the spread of the ratios (lowest to highest), and the goal. Returns the median ratio, or
// a negative value when a command could not run.
double ReportCommandPairs(const std::string& what, const std::vector<std::string>& ours,
                          const std::vector<std::string>& reference, int pairs, double goal);

// Peak resident set size of this process so far, in kilobytes.
long PeakResidentKb();

// Prints one result line: what was measured, our time, the reference's time (referenceName: the
// command measured), the ratio and the goal.
void ReportRatio(const std::string& what, double ours, double reference, double goal,
                 const std::string& referenceName = "sqlite3");
