// A band-limiting filter with three switchable strengths: one biquad, a
// biquad and a first-order section, or two biquads; any other mode a single
// first-order section.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"

namespace dsp {

class FilterChain
{
public:
    // Stores the mode (2, 3, 4, or first-order only) and the direction.
    void setMode(int32_t mode, bool highPass);
    // Designs the sections the mode uses: biquads with damping 1/q, the
    // first-order section high- or low-pass by the flag.
    void design(float frequency, float q);
    // 16 samples in place through the sections of the mode.
    void process(float* block);
    void setSampleRate(float rate);
    void reset();

    int32_t mode() const { return mode_; }
    const Biquad& biquad(int32_t i) const { return biquads_[i]; }
    const OnePoleFilter& firstOrder() const { return firstOrder_; }

private:
    void designBiquad(Biquad& b, float frequency, float q) const;
    void designFirstOrder(float frequency);

    Biquad biquads_[2];
    OnePoleFilter firstOrder_;
    int32_t mode_ = 0;
    bool highPass_ = false;
};

}  // namespace dsp
