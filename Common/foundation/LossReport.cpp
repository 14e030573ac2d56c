#include "foundation/LossReport.h"

#include "foundation/Log.h"

uint32_t LossReport::check(int slot, uint32_t count, const char* what)
{
    if (slot < 0 || slot >= kCounters)
        return 0;
    // Counters only grow (and may wrap): the difference is what is new.
    const uint32_t grown = count - seen_[size_t(slot)];
    seen_[size_t(slot)] = count;
    if (grown != 0)
        logError("Audio thread: %u %s\n", grown, what);
    return grown;
}
