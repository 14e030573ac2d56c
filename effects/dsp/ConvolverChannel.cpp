#include "ConvolverChannel.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "BlockMath.h"
#include "Log.h"
#include "Resampler.h"

namespace dsp {

namespace {

constexpr float kHalfRateAbove = 48000.0f;  // Hz

}  // namespace

ConvolverPlan convolverPlan(int32_t n)
{
    if (n <= 1536)
        return {2, {4, 2, 0, 0}};
    if (n <= 12288)
        return {2, {8, 8, 0, 0}};
    if (n <= 24576)
        return {2, {16, 8, 0, 0}};
    if (n <= 98304)
        return {3, {8, 8, 8, 0}};
    if (n <= 196608)
        return {3, {8, 16, 8, 0}};
    if (n <= 393216)
        return {3, {16, 16, 8, 0}};
    return {4, {8, 16, 8, 8}};
}

bool ConvolverChannel::setImpulse(float sampleRate, float impulseRate, const float* samples, int32_t n)
{
    rateFactor_ = sampleRate > kHalfRateAbove ? 2 : 1;
    const float working = sampleRate / static_cast<float>(rateFactor_);
    const float* impulse = samples;
    int32_t length = n;
    std::unique_ptr<float[]> resampled;
    if (std::fabs(working - impulseRate) > 1.0f && impulseRate > 0.0f) {
        length = static_cast<int32_t>(static_cast<float>(n) * working / impulseRate);
        if (length < 1)
            length = 1;
        // One zero in front (the kernels read from p[1]) and zeros after the
        // end for the kernels' look-ahead.
        std::unique_ptr<float[]> padded(new (std::nothrow) float[static_cast<size_t>(n) + 8]());
        resampled.reset(new (std::nothrow) float[static_cast<size_t>(length)]);
        if (!padded || !resampled) {
            logError("ConvolverChannel: no memory to resample an impulse of %d samples\n", n);
            return false;
        }
        for (int32_t i = 0; i < n; ++i)
            padded[static_cast<size_t>(i) + 1] = samples[i];
        Resampler resampler;
        resampler.ratio = impulseRate / working;
        resampler.process(resampled.get(), padded.get(), length);
        impulse = resampled.get();
    }
    const ConvolverPlan plan = convolverPlan(length);
    const int32_t firstBlock = 16 / rateFactor_;
    if (!chain_.setup(firstBlock, plan.partitions, plan.growth, length, firstBlock))
        return false;
    return chain_.loadImpulse(impulse);
}

void ConvolverChannel::reset()
{
    chain_.clear();
    interpolator_.reset();
    decimator_.reset();
}

void ConvolverChannel::process(float* output, const float* input)
{
    // A NaN or an infinity would stay in the partitions for the whole impulse
    // length: it enters as silence.
    alignas(16) float clean[kBlockSize];
    if (!blockIsFinite(input)) {
        std::memcpy(clean, input, sizeof clean);
        blockReplaceNonFinite(clean);
        input = clean;
    }
    if (rateFactor_ == 1) {
        chain_.process(output, input);
        return;
    }
    halfbandDecimate(decimator_, output, input, 8);
    chain_.process(scratch_, output);
    interpolator_.process(output, scratch_, 8);
}

}  // namespace dsp
