// A linear-phase half-band low-pass for 2:1 decimation and 1:2 interpolation
// around a half-rate stage: flat to a chosen edge, with every image of the
// half rate held far down, at a delay of a whole number of samples.
#pragma once

#include <cstdint>

namespace dsp {

// A windowed-sinc (Kaiser) half-band filter of odd length 2M + 1: its centre
// tap is 1/2 and every other even tap 0. decimate and interpolate each delay
// by M full-rate samples, so the pair delays by 2M.
class HalfbandFir
{
public:
    static constexpr int32_t kMaxHalfLength = 127;

    // Designs for a full rate (Hz): flat to passEdge (Hz), and at least
    // attenuation dB down from rate/2 − passEdge on. False, with nothing
    // changed, when the edge leaves no transition band or the filter would
    // need more than kMaxHalfLength taps each side. Not on the audio thread.
    bool design(float rate, float passEdge, float attenuationDb);
    // M of that design; 0 where it cannot be made.
    static int32_t halfLengthFor(float rate, float passEdge, float attenuationDb);

    int32_t halfLength() const { return halfLength_; }
    // Full-rate samples of delay of decimation followed by interpolation.
    int32_t latency() const { return 2 * halfLength_; }
    // The tap at offset k from the centre (−M .. M).
    float tap(int32_t k) const;

    void reset();
    // 16 full-rate samples in, 8 half-rate samples out.
    void decimate(float* out, const float* in);
    // 8 half-rate samples in, 16 full-rate samples out (gain 1).
    void interpolate(float* out, const float* in);

private:
    int32_t halfLength_ = 0;                    // M, odd
    float taps_[(kMaxHalfLength + 1) / 2] = {};  // the odd taps 1, 3, … M
    // The last 2M full-rate inputs, then the block.
    float decimateHistory_[2 * kMaxHalfLength + 16] = {};
    // The last M half-rate inputs, then the block.
    float interpolateHistory_[kMaxHalfLength + 8] = {};
};

}  // namespace dsp
