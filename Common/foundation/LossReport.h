// Counters of work the audio thread had to drop (a pool or queue was full),
// read at idle: each counter that grew since the last look gives one line in
// the error log, so lost notes and events are never silent.
#pragma once

#include <array>
#include <cstdint>

class LossReport
{
public:
    static constexpr int kCounters = 16;

    // Logs "Audio thread: <growth> <what>\n" when counter `slot` (0 to
    // kCounters - 1) grew since the last call for it; answers the growth.
    uint32_t check(int slot, uint32_t count, const char* what);

private:
    std::array<uint32_t, kCounters> seen_{};
};
