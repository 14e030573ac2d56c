// Time-outs and message-loop rounds shared by the framework's thread classes.
#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

namespace qz {

// Seconds to milliseconds for juce::Thread's waits: negative stays -1 (no
// limit), large values saturate.
inline int timeoutMilliseconds(int seconds) noexcept
{
    if (seconds < 0)
        return -1;
    const int64_t ms = static_cast<int64_t>(seconds) * 1000;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

// Runs the message loop for one round when this is the message thread; any
// other thread, or one without a message manager, just sleeps the round.
void runMessageLoopRound(int milliseconds);

}  // namespace qz
