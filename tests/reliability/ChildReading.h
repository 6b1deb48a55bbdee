#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ReadEverything.h"

// ReadEverything in a child process of its own, so that a crash, a sanitizer report or a hang in
// one damaged file is seen, named and ended instead of taking the whole test program down.
struct ChildReading {
    enum class End { Finished, Failed, TimedOut };
    End end = End::Failed; // Failed: the child died or left no complete reading
    int status = 0;        // the child's exit code, or 128 + the signal that ended it
    std::string log;       // what the child wrote to standard error (sanitizer reports end up here)
    Reading reading;       // valid when end is Finished
    // What the child spent: its wall time, the growth of its resident memory past what it had at
    // its start (which is this process's), and the size of the largest file it held open after the
    // file was deleted (the engine's temporary files are deleted as they are made).
    double seconds = 0;
    long long peakGrowthBytes = 0;
    long long largestUnlinkedBytes = 0;
};

// limitSeconds: how long the child may take before it is killed and the reading counts as a hang.
// password: as ReadEverything takes it. alongside: runs in this process once the child exists; a test
// that needs a thread of its own beside the child starts it there, since a process that forks while
// another of its threads holds the allocator's lock leaves the child waiting for it forever.
ChildReading ReadInChild(const std::string& path, const std::vector<std::string>& extraTables, int limitSeconds,
                         const std::u16string& password = {}, const std::function<void()>& alongside = {});
