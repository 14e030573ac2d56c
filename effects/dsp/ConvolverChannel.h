// One channel of the impulse-response convolver: a partitioned convolution
// planned for the impulse length, the impulse resampled to the working rate,
// and above 48 kHz a half-rate mode between a 2:1 decimator and a 1:2
// interpolator.
#pragma once

#include <cstdint>

#include "effects/dsp/Halfband.h"
#include "effects/dsp/Interpolators.h"
#include "effects/dsp/PartitionedConvolution.h"

namespace dsp {

// The partition plan for an impulse of n samples at the working rate: how
// many partitions at most and their growth factors (first block 16, or 8 at
// half rate, where every size and start halves).
//
//   n ≤ 1536            2: 4, 2     (16, 64)
//   1537 – 12288        2: 8, 8     (16, 128)
//   12289 – 24576       2: 16, 8    (16, 256)
//   24577 – 98304       3: 8, 8, 8  (16, 128, 1024)
//   98305 – 196608      3: 8, 16, 8 (16, 128, 2048)
//   196609 – 393216     3: 16, 16, 8 (16, 256, 4096)
//   above               4: 8, 16, 8, 8 (16, 128, 2048, 16384)
struct ConvolverPlan
{
    int32_t partitions;
    int32_t growth[4];
};
ConvolverPlan convolverPlan(int32_t length);

// The convolved signal starts where the input does: the first partition's
// block is the host block, the resampled impulse begins with the
// recording's first sample, and the half-rate filters answer from their
// first sample on (their low-frequency delay is about 6 samples at the full
// rate).
class ConvolverChannel
{
public:
    ConvolverChannel() = default;
    ConvolverChannel(const ConvolverChannel&) = delete;
    ConvolverChannel& operator=(const ConvolverChannel&) = delete;

    // Rates above this run at half rate.
    static constexpr float kHalfRateAbove = 48000.0f;  // Hz

    // Loading thread: plans and loads the chain for `sampleRate` (Hz) from
    // `length` samples recorded at `impulseRate` (Hz), resampled when the
    // working rate differs by more than 1 Hz, its taps scaled by
    // impulseRate / working rate so that the response keeps its level.
    // False, with a log line, when memory runs out or the length cannot be
    // planned.
    bool setImpulse(float sampleRate, float impulseRate, const float* samples, int32_t length);
    // Clears the chain and both resampling filters.
    void reset();
    // One 16-sample block, output and input apart.
    void process(float* output, const float* input);

    int32_t rateFactor() const { return rateFactor_; }
    // The impulse length that was planned, at the working rate.
    int32_t plannedLength() const { return chain_.impulseLength(); }
    PartitionedConvolution& chain() { return chain_; }

private:
    float scratch_[16] = {};  // the chain's output at half rate
    PartitionedConvolution chain_;
    Interpolator2x interpolator_;
    HalfbandState decimator_;
    int32_t rateFactor_ = 1;
};

}  // namespace dsp
