// Raises a counter for its lifetime, so that code can tell the steps it took
// itself (a resize of its own, say) from the same steps coming from outside.
#pragma once

namespace qz {

template <typename Count>
class ScopedCounter
{
public:
    explicit ScopedCounter(Count& counted) : counter(&counted) { ++*counter; }
    virtual ~ScopedCounter() { --*counter; }

    ScopedCounter(const ScopedCounter&) = delete;
    ScopedCounter& operator=(const ScopedCounter&) = delete;

private:
    Count* counter;   // not owned
};

}  // namespace qz
