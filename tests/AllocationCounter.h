#pragma once

// Counts the allocations through operator new made on the calling thread while an instance lives.
// The test runner replaces the global operator new for this (AllocationCounter.cpp); the
// sanitizer build keeps its runtime's own, so there `available` is false.
namespace vdtest
{
class AllocationCount
{
public:
    AllocationCount();
    ~AllocationCount();

    /** Allocations on this thread since the count began. */
    long made() const;

    static const bool available;

    AllocationCount (const AllocationCount&) = delete;
    AllocationCount& operator= (const AllocationCount&) = delete;

private:
    long start;
};
} // namespace vdtest
