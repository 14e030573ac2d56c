// A first-order low-pass that follows rising input at its corner f and
// falling input six times faster, its corner morphed between two voicings.
#pragma once

#include <cstdint>

#include "effects/dsp/OnePoleFilter.h"

namespace amp {

// Rising edges are rounded, falling ones much less: an asymmetric,
// level-dependent softening. The corner moves geometrically between the
// corners of voicing A (index 0) and B (index 1); at 20 kHz and above the
// filter is off. One or two channels of 16 samples, in place.
class RiseFallLowPass
{
public:
    static constexpr float kOffCorner = 30000.0f;   // Hz: the voicings' "no low-pass"
    static constexpr float kBypassCorner = 20000.0f;  // Hz: at or above it the filter is off

    struct Channel
    {
        dsp::OnePoleFilter rise;  // corner f; only its coefficients are used
        dsp::OnePoleFilter fall;  // corner 6f
        float previousInput = 0.0f;
        float previousOutput = 0.0f;
    };

    RiseFallLowPass();

    // Stores the channel count and every section's rate, then designs again.
    void setSampleRate(float rate, int32_t channels);
    void setCorner(int32_t index, float hz);
    void setMorph(float x);
    static void designPair(Channel& channel, float hz);
    // The rate of both sections of a channel.
    static void setPairRate(Channel& channel, float rate);
    // Both sections pass through; the rate and the channel's previous input
    // and output stay.
    static void bypassPair(Channel& channel);
    void resetChannel(int32_t channel);
    void reset();
    void process(float* block0, float* block1);

    bool bypassed() const { return bypassed_ != 0; }
    float corner() const;  // Hz, at the current morph
    float morph() const { return morph_; }
    const Channel& channel(int32_t index) const { return channels_[index & 1]; }

private:
    void processChannel(Channel& c, float* block);

    Channel channels_[2];
    // Both start at log10 of the off corner, so a morph between an unset slot
    // and a set one stays a corner in hertz.
    float logCorner_[2];
    float morph_ = 0.0f;
    int32_t bypassed_ = 1;
    int32_t channelCount_ = 2;
};

}  // namespace amp
