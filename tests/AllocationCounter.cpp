/*
 * Counts allocations per thread through a replaced global operator new: each instance notes the
 * thread's running total when it starts, and made() subtracts that from the total now, so nested
 * counts do not disturb each other.
 */
#include "tests/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long allocations = 0;
thread_local int counters = 0;
} // namespace

namespace vdtest
{
AllocationCount::AllocationCount() : start (allocations) { ++counters; }
AllocationCount::~AllocationCount() { --counters; }
long AllocationCount::made() const { return allocations - start; }

#if VARDELLO_SANITIZE
const bool AllocationCount::available = false;
#else
const bool AllocationCount::available = true;
#endif
} // namespace vdtest

#if ! VARDELLO_SANITIZE
// The replaceable global forms; the array and nothrow forms call these by default.
void* operator new (std::size_t size)
{
    if (counters > 0)
        ++allocations;
    // malloc may answer a request for 0 bytes with null, which would be taken for failure here, so
    // 1 byte is requested instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
#endif
