/*
 * Formats each line into a fixed-size record on the posting thread and pushes it into a ring,
 * which flush later empties into the debug or error log on the consuming thread.
 */
#include "foundation/AudioThreadLog.h"

#include "foundation/Log.h"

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
    Line line;
    // vsnprintf ends the text with a zero even when it cuts, so at most 159 characters are kept.
    std::vsnprintf(line.text.data(), kLineBytes, fmt, args);
    line.error = error ? 1 : 0;
    lines_.push(line);
}

int AudioThreadLog::flush()
{
    int written = 0;
    Line line;
    while (lines_.pop(line)) {
        if (line.error)
            logError("%s", line.text.data());
        else
            logDebug("%s", line.text.data());
        ++written;
    }
    const uint32_t dropped = lines_.dropped();
    if (dropped != reportedDrops_) {
        // The unsigned difference stays right even if the counter wraps; this line is not part of
        // the returned count.
        logDebug("Audio thread log: %u lines dropped\n", dropped - reportedDrops_);
        reportedDrops_ = dropped;
    }
    return written;
}
