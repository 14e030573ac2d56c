// The program-dependent output limiter of the bass amplifier heads: a gain
// that falls while the output stays above 0.85 and recovers over seconds,
// with a flag that tells the meter it acted.
#pragma once

#include <cstdint>

namespace amp {

// One state per channel; the flag is shared and cleared by whoever reads it.
class BassOutputLimiter
{
public:
    static constexpr float kThreshold = 0.85f;
    static constexpr float kRestState = -10.0f;  // the state after reset: gain 1
    // Time-constant bases are the literal 2.718 of the circuit model, not e.
    static constexpr float kBase = 2.718f;
    static constexpr float kAttackPerSecond = 140.84506f;   // 7.1 ms
    static constexpr float kReleasePerSecond = 0.32258067f;  // 3.1 s

    void setSampleRate(float rate);
    void reset();
    // count samples of one channel in place.
    void process(int32_t channel, float* samples, int32_t count);
    // 1 when the limiter has acted since the last call, else 0; clears it.
    float takeClipFlag();

    // The gain at state f: 1/(1.9·f + 12.4) from f = −6 up, else 1.
    static double gainAt(double state) { return state >= -6.0 ? 1.0 / (1.9 * state + 12.4) : 1.0; }

    double state(int32_t channel) const { return state_[channel & 1]; }
    double attackFactor() const { return attack_; }
    double releaseFactor() const { return release_; }
    bool clipped() const { return clipped_ != 0; }

private:
    // In double precision: the release moves the state by about 1e-5 of
    // its distance per sample, which float rounding would distort over a
    // few thousand samples.
    double state_[2] = {kRestState, kRestState};
    double attack_ = 0.0;
    double release_ = 0.0;
    uint8_t clipped_ = 0;
};

}  // namespace amp
