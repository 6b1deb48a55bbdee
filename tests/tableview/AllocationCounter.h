#pragma once

#include <cstddef>

// Counts the C++ heap allocations (operator new of any form) the test program makes while counting is
// on, to show that a path allocates nothing. The program's operator new and delete are replaced for
// this; everything else about them stays as usual.
class AllocationCounter {
public:
    // Starts counting from 0.
    AllocationCounter();
    // Stops counting.
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations made since construction.
    int Count() const;
    // The largest of them, in bytes: a bound on any one thing the path held.
    std::size_t Largest() const;
};
