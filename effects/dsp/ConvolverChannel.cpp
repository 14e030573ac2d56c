#include "effects/dsp/ConvolverChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/ImpulseResampler.h"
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
    rateFactor_ = sampleRate >= kHalfRateFrom ? 2 : 1;
    if (rateFactor_ == 2 && !halfband_.design(sampleRate, kPassEdge, kImageAttenuation)) {
        logError("ConvolverChannel: no half-band filter for %g Hz; the convolution runs at full rate\n",
                 double(sampleRate));
        rateFactor_ = 1;
    }
    const float working = sampleRate / static_cast<float>(rateFactor_);
    const float* impulse = samples;
    int32_t length = n;
    int32_t leadIn = 0;
    std::vector<float> resampled;
    if (std::fabs(working - impulseRate) > 1.0f && impulseRate > 0.0f) {
        const int32_t end = std::max(1, static_cast<int32_t>(static_cast<float>(n) * working / impulseRate));
        resampled = resampleBandLimited(samples, n, impulseRate, working, end, leadIn);
        if (resampled.empty())
            return false;
        length = static_cast<int32_t>(resampled.size());
        // A sample of the working rate stands for impulseRate/working samples
        // of the recording: the taps grow by that much, so that the response
        // keeps its level.
        const float scale = impulseRate / working;
        for (float& tap : resampled)
            tap *= scale;
        impulse = resampled.data();
    }
    const ConvolverPlan plan = convolverPlan(length);
    const int32_t firstBlock = 16 / rateFactor_;
    if (!chain_.setup(firstBlock, plan.partitions, plan.growth, length, firstBlock))
        return false;
    latency_ = (rateFactor_ == 2 ? halfband_.latency() : 0) + leadIn * rateFactor_;
    return chain_.loadImpulse(impulse);
}

int32_t ConvolverChannel::latencyAt(float sampleRate)
{
    if (sampleRate < kHalfRateFrom)
        return 0;
    return 2 * HalfbandFir::halfLengthFor(sampleRate, kPassEdge, kImageAttenuation);
}

void ConvolverChannel::reset()
{
    chain_.clear();
    halfband_.reset();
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
    halfband_.decimate(half_, input);
    chain_.process(scratch_, half_);
    halfband_.interpolate(output, scratch_);
}

}  // namespace dsp
