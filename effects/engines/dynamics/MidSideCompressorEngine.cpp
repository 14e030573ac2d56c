/*
 * Compresses the mid and side signals in two mono branches and blends the result with the
 * untouched input. Parameter rows are split between the branches and the engine's own mix and
 * output level. In process, the branches write the wet signal into out, then the blend adds the
 * dry input, so out must not share buffers with in. The input peaks are gathered along the way and
 * held for the meters.
 */
#include "effects/engines/dynamics/MidSideCompressorEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/MidSideCoding.h"
#include "effects/core/params/DynamicsParams.h"

MidSideCompressorEngine::MidSideCompressorEngine()
{
    // The branches are mono from the start: a block processed before the
    // rack's first setSampleRate must not make them read or write a second
    // channel beside the mid and side blocks.
    mid_.setSampleRate(44100.0f, 1, 1);
    side_.setSampleRate(44100.0f, 1, 1);
}

int32_t MidSideCompressorEngine::reset()
{
    mid_.reset();
    side_.reset();
    // The held peaks belong to this engine, so resetting the branches does not clear them.
    peak_[0] = peak_[1] = 0.0f;
    return 0;
}

void MidSideCompressorEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // The branches stay mono for any input; channelCount_ keeps the real layout and selects the
    // path in process.
    mid_.setSampleRate(sampleRate, 1, 1);
    side_.setSampleRate(sampleRate, 1, 1);
    channelCount_ = engineChannels(inputChannels);
}

const EngineParamSpec* MidSideCompressorEngine::getParamInfo(EngineInfo& info)
{
    return describeEngine(info, kMidSideCompressorParams, kMidSideCompressorParamCount);
}

float MidSideCompressorEngine::setParameterNormalized(int32_t index, float normalized,
                                                      int32_t convertOnly)
{
    // The branch rows repeat the channel compressor's curves and ranges, so
    // converting by this table is converting by the branch's.
    return applyNormalized(kMidSideCompressorParams, kMidSideCompressorParamCount, index,
                           normalized, convertOnly);
}

float MidSideCompressorEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    if (index >= 0 && index < kBranchRows)
        return mid_.setParameter(index, value, convertOnly);
    // Side rows are shifted to the branch's own numbering: row 8 here is row 2 of side_.
    if (index >= kFirstSideRow && index < kFirstSideRow + kBranchRows)
        return side_.setParameter(index - kFirstSideRow, value, convertOnly);
    const float position =
        clampToRow(kMidSideCompressorParams, kMidSideCompressorParamCount, index, value);
    // A negative position or a convert-only call returns before the mix or output level is
    // changed.
    if (position < 0.0f || convertOnly != 0)
        return position;
    // Percent to a fraction: 50 becomes 0.5.
    if (index == kMix)
        mix_.setValue(value * 0.01f);
    else if (index == kOutputLevel)
        output_.setValue(std::pow(10.0f, value / 20.0f));
    return position;
}

void MidSideCompressorEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float wet[dsp::kBlockSize];
    alignas(16) float dry[dsp::kBlockSize];
    // The ramps are taken once per block, ahead of the channel loop, so both channels get
    // identical gains.
    dsp::rampMixGains(mix_, output_, wet, dry);

    if (channelCount_ == 1) {
        const float peak = dsp::blockPeak(in[0].samples());
        peak_[0] = std::max(peak_[0], peak);
        // In mono both meters hold the same input peak, so reading either one works.
        peak_[1] = std::max(peak_[1], peak);
        // The side branch is not run in mono, and its state stays as it was. The 0 tells the mid
        // branch that there is no side chain.
        mid_.process(out, in, 0);
    } else {
        processMidSide(mid_, side_, out, in, peak_);
    }

    for (int32_t c = 0; c < channelCount_; ++c)
        dsp::blockBlend(out[c].samples(), in[c].samples(), wet, dry);
}

void MidSideCompressorEngine::getDisplayData(int32_t reserved, int32_t kind, void* out)
{
    // Each branch is asked for its own kind 0; for other kinds out is left unwritten.
    if (kind == 0)
        mid_.getDisplayData(reserved, 0, out);
    else if (kind == 1)
        side_.getDisplayData(reserved, 0, out);
}

float MidSideCompressorEngine::getMeterValueAt(int32_t kind, int32_t, int32_t index)
{
    // The peaks are passed along because reading one also clears it.
    return midSideMeterValue(mid_, side_, peak_, kind, index);
}
