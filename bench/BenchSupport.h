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

// Peak resident set size of this process so far, in kilobytes.
long PeakResidentKb();

// Prints one result line: what was measured, our time, the reference's time (referenceName: the
// command measured), the ratio and the goal.
void ReportRatio(const std::string& what, double ours, double reference, double goal,
                 const std::string& referenceName = "sqlite3");
