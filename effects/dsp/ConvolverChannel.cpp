#include "effects/dsp/ConvolverChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Resampler.h"
#include "foundation/Log.h"

namespace dsp {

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
    std::vector<float> resampled;
    if (std::fabs(working - impulseRate) > 1.0f && impulseRate > 0.0f && working > 0.0f) {
        length = std::max(1, static_cast<int32_t>(static_cast<float>(n) * working / impulseRate));
        const float ratio = impulseRate / working;
        std::vector<float> padded;
        try {
            // One zero before the samples, three after: the resampler forms
            // each output between the second and third sample it reads, so
            // the first output is the first sample of the recording. A
            // single output of a very short impulse may read further: zeros.
            const double reads = std::ceil(double(length) * double(ratio)) + 6.0;
            padded.assign(std::max(static_cast<size_t>(n) + 4, static_cast<size_t>(reads)), 0.0f);
            resampled.resize(static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            logError("ConvolverChannel: no memory to resample an impulse of %d samples\n", n);
            return false;
        }
        std::copy(samples, samples + n, padded.begin() + 1);
        Resampler resampler;
        resampler.phase = 0.0f;
        resampler.ratio = ratio;
        resampler.process(resampled.data(), padded.data(), length);
        // A sample of the working rate stands for `ratio` samples of the
        // recording: the taps grow by that much, so that the response keeps
        // its level at every rate.
        for (float& tap : resampled)
            tap *= ratio;
        impulse = resampled.data();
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
    // The decimated block waits in the output until the chain has read it.
    halfbandDecimate(decimator_, output, input, kBlockSize / 2);
    chain_.process(scratch_, output);
    interpolator_.process(output, scratch_, kBlockSize / 2);
}

}  // namespace dsp
