/*
 * Wraps the C heap, anonymous mappings and the monotonic clock. LockedBuffer goes from reserve to
 * lock and unlock, and its destructor unmaps the pages; Stopwatch subtracts two performanceCounter
 * readings and divides by the tick rate.
 */
#include "effects/dsp/SystemUtilities.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/Log.h"
#include "foundation/Stopwatch.h"

namespace dsp {

void* heapAllocZeroed(int32_t size)
{
    if (size < 1)
        return nullptr;
    return std::calloc(1, size_t(size));
}

bool heapFree(void* p)
{
    std::free(p);
    return true;
}

LockedBuffer::~LockedBuffer()
{
    release();
}

void LockedBuffer::release()
{
    if (address == nullptr)
        return;
    if (locked_)
        munlock(address, size);
    munmap(address, size);
    address = nullptr;
    size = 0;
    locked_ = false;
}

int32_t LockedBuffer::reserve(size_t bytes)
{
    // Kept pages also keep their contents; an equal size falls through and gets fresh zeroed
    // pages. Pointers to the old pages are invalid after that.
    if (bytes < size)
        return 0;
    release();
    // Reached only with an empty buffer; mmap would refuse a length of 0.
    if (bytes == 0)
        return 0;
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        logError("LockedBuffer: %zu bytes refused (%s)\n", bytes, std::strerror(errno));
        return -1;
    }
    address = pages;
    size = bytes;
    return 0;
}

void* LockedBuffer::lock()
{
    if (address != nullptr && !locked_) {
        // On failure locked_ stays false, so the next call tries again; the returned address does
        // not tell the two cases apart.
        if (mlock(address, size) == 0)
            locked_ = true;
        else
            logDebug("LockedBuffer: %zu bytes stay unlocked (%s)\n", size, std::strerror(errno));
    }
    return address;
}

bool LockedBuffer::unlock()
{
    if (address == nullptr || !locked_)
        return false;
    locked_ = false;
    return munlock(address, size) == 0;
}

size_t availablePhysicalMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    // The counts are in units of mem_unit bytes, so they are widened before the multiplication.
    return (size_t(info.freeram) + size_t(info.bufferram)) * size_t(info.mem_unit);
}

void performanceFrequency(int64_t& out)
{
    out = 1000000000;
}

int64_t performanceCounter()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

Stopwatch::Stopwatch()
{
    performanceFrequency(frequency);
    startTicks = performanceCounter();
}

void Stopwatch::start()
{
    startTicks = performanceCounter();
}

float Stopwatch::elapsedSeconds() const
{
    // Ticks are subtracted as integers, and only the small difference is rounded to float.
    return float(double(performanceCounter() - startTicks) / double(frequency));
}

// The leading :: selects the global function; an unqualified call would find this one and recurse.
void sleepMs(int32_t milliseconds)
{
    ::sleepMs(milliseconds);
}

}  // namespace dsp
