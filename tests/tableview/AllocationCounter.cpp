/*
 * Replaces the global operator new and delete with forms over malloc and free, where each new
 * reports its size to globals that an AllocationCounter resets, switches on and reads. That state
 * is shared and has no lock, so only one counter may live at a time, and other threads must not
 * allocate meanwhile.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
bool g_counting = false;
int g_allocations = 0;
std::size_t g_largest = 0;

void Counted(std::size_t size)
{
    if (!g_counting)
        return;
    ++g_allocations;
    if (size > g_largest)
        g_largest = size;
}
} // namespace

AllocationCounter::AllocationCounter()
{
    g_allocations = 0;
    g_largest = 0;
    g_counting = true;
}

AllocationCounter::~AllocationCounter()
{
    g_counting = false;
}

int AllocationCounter::Count() const
{
    return g_allocations;
}

std::size_t AllocationCounter::Largest() const
{
    return g_largest;
}

void* operator new(std::size_t size)
{
    Counted(size);
    // malloc(0) may return null, which would pass for a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // Counted once, in the operator it forwards to.
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    Counted(size);
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
