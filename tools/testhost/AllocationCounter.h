// Counts the heap allocations and frees made on one thread while it is armed:
// the test host arms it around a plug-in's processReplacing to prove that the
// audio thread does not allocate.
//
// Every path into the heap is seen, in the plug-in as in libc and libstdc++:
// malloc, calloc, realloc, the aligned forms, and operator new, which goes
// through malloc. In AddressSanitizer builds the sanitizer's allocator hooks
// report them; otherwise the program that links this file replaces malloc and
// its relatives with thin wrappers around glibc's own allocator.
#pragma once

#include <cstdint>

namespace testhost {

struct AllocationCounts
{
    int64_t allocations = 0;
    int64_t frees = 0;

    AllocationCounts& operator+=(const AllocationCounts& other)
    {
        allocations += other.allocations;
        frees += other.frees;
        return *this;
    }
};

class AllocationCounter
{
public:
    // Starts counting on the calling thread from zero.
    static void arm();
    // Stops counting on the calling thread; answers what was counted.
    static AllocationCounts disarm();
    // Whether this build observes allocations at all.
    static bool available();
};

// Counts while it lives.
class AllocationScope
{
public:
    AllocationScope() { AllocationCounter::arm(); }
    ~AllocationScope()
    {
        if (!stopped_)
            AllocationCounter::disarm();
    }
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    AllocationCounts stop()
    {
        stopped_ = true;
        return AllocationCounter::disarm();
    }

private:
    bool stopped_ = false;
};

}  // namespace testhost
