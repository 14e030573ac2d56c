/*
 * Limits the mid and side of a stereo block with one limiter each, or a mono block with the mid
 * limiter alone, then puts each channel through one shared clipper and one smoothed output gain.
 * The flat row table is spread over the two branches, the clipper and the level. Peaks gather in
 * peak_ during processing and are handed to the meter read together with both branches.
 */
#include "effects/engines/dynamics/MidSideLimiterEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/MidSideCoding.h"

namespace {

// Threshold, Release and AutoEQ of a branch.
constexpr int32_t kBranchRows = 3;

}  // namespace

MidSideLimiterEngine::MidSideLimiterEngine()
{
    // Mono branches from the start (see MidSideCompressorEngine).
    mid_.setSampleRate(44100.0f, 1, 1);
    side_.setSampleRate(44100.0f, 1, 1);
}

int32_t MidSideLimiterEngine::reset()
{
    mid_.reset();
    side_.reset();
    peak_[0] = peak_[1] = 0.0f;
    return 0;
}

void MidSideLimiterEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    mid_.setSampleRate(sampleRate, 1, 1);
    side_.setSampleRate(sampleRate, 1, 1);
    channelCount_ = engineChannels(inputChannels);
}

void MidSideLimiterEngine::applyParameter(int32_t index, float value, float)
{
    if (index == kCeiling) {
        const float c = std::pow(10.0f, value / 20.0f);
        // Ceiling −6 dB gives c ≈ 0.501, so the shape gets limits at ±0.501 and knee points at
        // ±0.376.
        clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, c, -c, 0.75f * c, -0.75f * c);
    } else if (index >= kFirstMidRow && index < kFirstMidRow + kBranchRows) {
        mid_.setParameter(index - kFirstMidRow + 1, value, 0);
    } else if (index >= kFirstSideRow && index < kFirstSideRow + kBranchRows) {
        // The + 1 steps over the branch's own row 0: index 5 becomes side row 2.
        side_.setParameter(index - kFirstSideRow + 1, value, 0);
    } else if (index == kLevel) {
        output_.setValue(std::pow(10.0f, value / 20.0f));
    }
}

void MidSideLimiterEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    if (channelCount_ == 1) {
        const float peak = dsp::blockPeak(in[0].samples());
        // A mono block has no side signal, so both meters hold the same input peak and the side
        // branch is not run.
        peak_[0] = std::max(peak_[0], peak);
        peak_[1] = std::max(peak_[1], peak);
        mid_.process(out, in, 0);
    } else {
        processMidSide(mid_, side_, out, in, peak_);
    }

    alignas(16) float level[dsp::kBlockSize];
    // Ramped once, before the channel loop, so that both channels get the same gain at each
    // sample.
    output_.ramp(level);
    for (int32_t c = 0; c < channelCount_; ++c) {
        clipper_.process(out[c].samples(), dsp::kBlockSize);
        dsp::blockMultiply(out[c].samples(), level);
    }
}

void MidSideLimiterEngine::getDisplayData(int32_t reserved, int32_t kind, void* out)
{
    if (kind == 0)
        mid_.getDisplayData(reserved, 0, out);
    else if (kind == 1)
        side_.getDisplayData(reserved, 0, out);
}

float MidSideLimiterEngine::getMeterValueAt(int32_t kind, int32_t, int32_t index)
{
    return midSideMeterValue(mid_, side_, peak_, kind, index);
}
