// Small system services of the effect library: zeroed heap blocks, a buffer
// of pages kept in physical memory, the available memory, a high-resolution
// stopwatch and a sleep.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dsp {

// A zero-filled block from the process heap, or null (also for a size below 1).
void* heapAllocZeroed(int32_t size);
// Returns a block of heapAllocZeroed; null is ignored. Always true.
bool heapFree(void* p);

// Anonymous pages that lock() asks the system to keep in physical memory
// (where the process's locked-memory limit allows it; otherwise the pages are
// used unlocked, with a line in the debug log).
class LockedBuffer
{
public:
    LockedBuffer() = default;
    ~LockedBuffer();
    LockedBuffer(const LockedBuffer&) = delete;
    LockedBuffer& operator=(const LockedBuffer&) = delete;

    // A size below the current one keeps the pages (0). Otherwise the old
    // pages are unlocked and released and `size` bytes of new, zeroed pages
    // mapped: 0, or −1 (logged; the buffer is then empty) when the system
    // refuses.
    int32_t reserve(size_t bytes);
    // Locks the pages; answers address.
    void* lock();
    bool unlock();

    void* address = nullptr;  // null when empty
    size_t size = 0;          // bytes

private:
    void release();
    bool locked_ = false;
};

// Physical memory the system can hand out now (free and buffer memory), bytes.
size_t availablePhysicalMemory();

// Ticks per second of the monotonic counter (nanoseconds: 10^9).
void performanceFrequency(int64_t& out);
// The monotonic counter now, in ticks.
int64_t performanceCounter();

class Stopwatch
{
public:
    Stopwatch();
    void start();
    // Seconds since start().
    float elapsedSeconds() const;

    int64_t frequency = 0;   // ticks per second
    int64_t startTicks = 0;  // counter at start()
};

// Sleeps at least the given milliseconds (below 0 counts as 0).
void sleepMs(int32_t milliseconds);

}  // namespace dsp
