// Log lines written on the audio thread: formatted into a fixed ring there and
// written to the debug log later, on the GUI thread (idle, switch-off, close).
// One producer (the thread that processes the instrument) and one consumer
// (the thread that idles it); nothing blocks, nothing is allocated after
// construction. Lines that find the ring full are counted, not written.
#pragma once

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "foundation/SpscRing.h"

class AudioThreadLog
{
public:
    static constexpr int kSlots = 64;          // lines between two flushes
    static constexpr int kLineBytes = 160;     // longer lines are cut

    AudioThreadLog() = default;
    AudioThreadLog(const AudioThreadLog&) = delete;
    AudioThreadLog& operator=(const AudioThreadLog&) = delete;

    // Producer side. Formats with vsnprintf into the next free slot.
    void post(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // The same for a line of the error log (logError at the flush).
    void postError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Consumer side: writes every waiting line to the debug log (logDebug) and,
    // when lines were dropped since the last flush, one line that says how many.
    // Answers the number of lines written.
    int flush();

    // Lines dropped because the ring was full, since construction.
    uint32_t dropped() const { return lines_.dropped(); }
    // Lines waiting for the next flush.
    int pending() const { return int(lines_.size()); }

private:
    struct Line
    {
        std::array<char, kLineBytes> text;
        uint8_t error;
    };
    void postLine(bool error, const char* fmt, va_list args);

    SpscRing<Line, uint32_t(kSlots)> lines_;
    uint32_t reportedDrops_ = 0;               // consumer only
};
