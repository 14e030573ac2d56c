#include "effects/dsp/SharedRandom.h"

namespace dsp {

std::atomic<uint32_t> sharedRandomState{lcgAdvance(kNoiseSeed, kNoiseStepsTakenAtStartup)};

uint32_t nextSharedRandom()
{
    uint32_t state = sharedRandomState.load(std::memory_order_relaxed);
    uint32_t next;
    do
        next = lcgStep(state);
    while (!sharedRandomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return next;
}

void fillSharedNoise(float* dst, int count)
{
    uint32_t start = sharedRandomState.load(std::memory_order_relaxed);
    uint32_t state;
    do {
        state = start;
        for (int i = 0; i < count; ++i) {
            state = lcgStep(state);
            dst[i] = lcgSample(state);
        }
    } while (!sharedRandomState.compare_exchange_weak(start, state, std::memory_order_relaxed));
}

}  // namespace dsp
