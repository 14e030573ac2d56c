// The process-wide sample-memory count: a lock-free add that clamps at 0.
#include "sampledata/SampleMemory.h"

#include <atomic>

#include <unistd.h>

#include "foundation/Log.h"

namespace {

std::atomic<uint64_t> gBytes{0};
std::atomic<uint32_t> gUnderflows{0};

}  // namespace

void trackSampleMemory(int64_t bytes)
{
    uint64_t current = gBytes.load(std::memory_order_relaxed);
    uint64_t next;
    bool underflow;
    // A failed exchange reloads current with the count another thread left, so next and underflow
    // are worked out afresh on each round.
    do {
        underflow = false;
        if (bytes >= 0) {
            next = current + uint64_t(bytes);
        } else {
            // For bytes = -5 this gives 4 + 1 = 5; with only 3 counted, that is an underflow and
            // next becomes 0 instead of wrapping to a huge unsigned value.
            const uint64_t minus = uint64_t(-(bytes + 1)) + 1;   // no overflow for INT64_MIN
            underflow = minus > current;
            next = underflow ? 0 : current - minus;
        }
    } while (!gBytes.compare_exchange_weak(current, next, std::memory_order_acq_rel,
                                           std::memory_order_relaxed));
    // Tested after the exchange has succeeded, so a clamped subtraction is counted once however
    // many rounds it took, and current is the count it replaced.
    if (underflow) {
        // Only the first time: a repeating fault must not flood the log.
        if (gUnderflows.fetch_add(1, std::memory_order_relaxed) == 0)
            logDebug("Sample memory released twice: %lld bytes more than counted\n",
                     static_cast<long long>(-bytes) - static_cast<long long>(current));
    }
}

uint64_t sampleMemoryBytes() { return gBytes.load(std::memory_order_acquire); }
// The shift drops the remainder: 1,572,864 bytes (1.5 MB) read as 1.
uint32_t sampleMemoryMB() { return uint32_t(sampleMemoryBytes() >> 20); }
uint32_t loadedSampleKilobytes() { return uint32_t(sampleMemoryBytes() >> 10); }
uint32_t sampleMemoryUnderflows() { return gUnderflows.load(std::memory_order_relaxed); }

uint64_t totalPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 for a value it cannot tell, which the unsigned product would turn into an
    // enormous size.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

void resetSampleMemoryForTesting()
{
    gBytes.store(0);
    gUnderflows.store(0);
}
