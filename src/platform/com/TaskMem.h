#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/com/Com.h"

// An array from the task allocator that is freed with CoTaskMemFree when its owner goes, so that a
// function holding one has one way out.
struct TaskMemFree {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};
template <typename T>
using TaskMemArray = std::unique_ptr<T[], TaskMemFree>;

// count zero-filled elements of a plain structure; null when out of memory. No elements still
// allocate, as CoTaskMemAlloc(0) does.
template <typename T>
TaskMemArray<T> AllocTaskMemArray(std::size_t count)
{
    void* memory = CoTaskMemAlloc(count * sizeof(T));
    if (memory)
        std::memset(memory, 0, count * sizeof(T));
    return TaskMemArray<T>(static_cast<T*>(memory));
}
