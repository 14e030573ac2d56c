// One channel convolved with a short stored impulse read at an adjustable
// speed: the spring reverb's tank.
#pragma once

#include <cstdint>

#include "effects/dsp/Halfband.h"
#include "effects/dsp/Interpolators.h"
#include "effects/dsp/PartitionedConvolution.h"

namespace dsp {

// The stored impulse counts as recorded at 44100 Hz. At any other rate, and
// for any speed but 1, it is resampled to the working rate and stretched by
// the speed, always to the fixed length (512, 1024, 2048, 4096 or 8192
// samples), and the last quarter is faded out so that the cut never clicks.
// Above 48 kHz it convolves at half rate between a 2:1 decimator and a 1:2
// interpolator.
//
// Threads: a reload with an unchanged length replaces the spectra through
// the chain's loading hand-over, so the audio thread hears either impulse
// for a whole block; a new rate or length rebuilds the chain and must be
// kept apart from process by the owner. Nothing here allocates after
// construction except the chain's own re-planning.
class StretchedImpulseConvolver
{
public:
    static constexpr int32_t kStoreSize = 16800;  // samples
    static constexpr int32_t kMaxLength = 8192;   // samples

    StretchedImpulseConvolver();
    StretchedImpulseConvolver(const StretchedImpulseConvolver&) = delete;
    StretchedImpulseConvolver& operator=(const StretchedImpulseConvolver&) = delete;

    // Stores the speed and up to 16800 samples; a length above 8192 counts as
    // 8192; a new length rebuilds the fade window and the plan. Then
    // resamples and loads.
    void setImpulse(const float* samples, int32_t count, float speed, int32_t length);
    // Nothing unless the rate differs by more than 1 Hz; then plans the chain
    // for the length and rebuilds.
    void setSampleRate(float rate);
    // Resamples the store into the working impulse and loads it.
    void rebuild();
    // Clears the chain and the resampling filters.
    void reset();
    // 16 samples, output and input apart.
    void process(float* output, const float* input);

    float speed() const { return speed_; }
    int32_t length() const { return length_; }
    bool halfRate() const { return halfRate_; }
    float sampleRate() const { return sampleRate_; }
    // Resampling ratio of the last rebuild, stored samples per impulse sample.
    float ratio() const { return ratio_; }
    // The impulse of the last rebuild (length samples).
    const float* workingImpulse() const { return work_; }
    const PartitionedConvolution& chain() const { return chain_; }

private:
    float scratch_[16] = {};
    PartitionedConvolution chain_;
    float fade_[kMaxLength / 4] = {};
    float speed_ = 1.0f;
    float store_[kStoreSize + 2] = {};  // two zeros, then the samples
    float work_[kMaxLength] = {};
    Interpolator2x interpolator_;
    HalfbandState decimator_;
    float sampleRate_ = 0.0f;  // Hz
    float ratio_ = 1.0f;
    int32_t length_ = 0;
    bool halfRate_ = false;
};

}  // namespace dsp
