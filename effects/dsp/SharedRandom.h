// The process-wide linear congruential noise source shared by the noise fill
// and the random waveforms.
#pragma once

#include <atomic>
#include <cstdint>

namespace dsp {

// One step of the generator: x * 1103515245 + 12345, modulo 2^32.
constexpr uint32_t lcgStep(uint32_t state)
{
    return state * 1103515245u + 12345u;
}

// The noise sample that a state gives: its low 30 bits scaled to [-1.0, 1.0).
constexpr float lcgSample(uint32_t state)
{
    return static_cast<float>(state & 0x3FFFFFFFu) * 0x1p-29f - 1.0f;
}

// The state after `steps` steps from `state`.
constexpr uint32_t lcgAdvance(uint32_t state, int steps)
{
    for (int i = 0; i < steps; ++i)
        state = lcgStep(state);
    return state;
}

// The sequence starts from 1. Start-up takes the first 16 numbers for the
// anti-denormal noise block, so the shared state that the running program
// sees begins 16 steps in; the block itself is computed at compile time
// (AntiDenormalNoise.h), which keeps it independent of start-up order.
inline constexpr uint32_t kNoiseSeed = 1;
inline constexpr int kNoiseStepsTakenAtStartup = 16;

// Several threads may draw noise at once (engines on the audio thread,
// reverbs or oscillators elsewhere): the state is atomic, and every draw
// claims its steps with one compare-and-swap, so no step is lost or torn.
// Relaxed ordering: the state orders nothing else.
extern std::atomic<uint32_t> sharedRandomState;

// Advances the shared state by one step and answers the new state.
uint32_t nextSharedRandom();

// Writes the next `count` noise samples of the shared sequence to dst; the
// samples of one call are consecutive numbers of the sequence.
void fillSharedNoise(float* dst, int count);

}  // namespace dsp
