#include "foundation/TryLockOrSkip.h"

#include "foundation/Log.h"

uint32_t SkippedBlocks::reportAll()
{
    uint32_t reported = 0;
    std::lock_guard guard(listLock());
    for (SkippedBlocks* counter = first(); counter != nullptr; counter = counter->next_)
        if (const uint32_t grown = counter->claimUnreported(); grown != 0) {
            logError("Audio thread: %u %s\n", grown, counter->what_);
            reported += grown;
        }
    return reported;
}
