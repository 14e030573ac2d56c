#include "EarlyTaps.h"

#include <algorithm>

namespace reverb {

int32_t tapDelay(const dsp::DelayLine& line, int32_t n, float x, int32_t offset)
{
    // A block and the cubic read's three samples must fit behind the tap.
    return std::min(offset + static_cast<int32_t>(float(n) * x), line.size() - 20);
}

void readTapGroup(const dsp::DelayLine& line, const EarlyTapGroup& group, float* sum, float x, int32_t offset,
                  float depth, float lfoLeft, float lfoRight, int32_t* offsets)
{
    int32_t wandering = 0;
    for (int32_t i = 0; i < group.count; ++i) {
        const EarlyTap& tap = group.taps[i];
        const int32_t base = tapDelay(line, tap.n, x, offset);
        if (tap.wander == EarlyTap::kFixed) {
            if (i == 0 && group.initialise)
                line.readIntScaled(sum, base, tap.gain);
            else
                line.readIntAdd(sum, base, tap.gain);
            continue;
        }
        const float swing = tap.wander == EarlyTap::kPlusLeft    ? depth * lfoLeft
                            : tap.wander == EarlyTap::kPlusRight ? depth * lfoRight
                                                                 : -depth * lfoLeft;
        const float target = std::max(float(base) + swing, 0.0f);
        int32_t& current = offsets[wandering++];
        current = line.readCubicAdd(sum, current, target, tap.gain);
    }
}

}  // namespace reverb
