#include "AudioThreadLog.h"

#include "Log.h"

#include <cstdarg>
#include <cstdio>

void AudioThreadLog::post(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    postLine(false, fmt, args);
    va_end(args);
}

void AudioThreadLog::postError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    postLine(true, fmt, args);
    va_end(args);
}

void AudioThreadLog::postLine(bool error, const char* fmt, va_list args)
{
    const uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail >= uint32_t(kSlots)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::vsnprintf(lines_[head % kSlots].data(), kLineBytes, fmt, args);
    errors_[head % kSlots] = error ? 1 : 0;
    head_.store(head + 1, std::memory_order_release);
}

int AudioThreadLog::flush()
{
    int written = 0;
    uint32_t tail = tail_.load(std::memory_order_relaxed);
    const uint32_t head = head_.load(std::memory_order_acquire);
    for (; tail != head; ++tail, ++written) {
        if (errors_[tail % kSlots])
            logError("%s", lines_[tail % kSlots].data());
        else
            logDebug("%s", lines_[tail % kSlots].data());
        tail_.store(tail + 1, std::memory_order_release);
    }
    const uint32_t dropped = dropped_.load(std::memory_order_relaxed);
    if (dropped != reportedDrops_) {
        logDebug("Audio thread log: %u lines dropped\n", dropped - reportedDrops_);
        reportedDrops_ = dropped;
    }
    return written;
}

int AudioThreadLog::pending() const
{
    return int(head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire));
}
