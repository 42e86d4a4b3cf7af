#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__GNUC__) && !defined(__clang__)
// the replaced operators pair malloc with free on purpose
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// counted on every thread: a front end's helper threads must not allocate
// for a turn either
std::atomic<long> allocations{0};

} // namespace

long allocationsSoFar()
{
    return allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t bytes)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
