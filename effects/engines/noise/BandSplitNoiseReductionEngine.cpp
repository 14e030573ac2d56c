/*
 * Feeds each channel, scaled by a drive gain, through its own compressor bank and mixes the result
 * with the undriven input. Parameters set targets for level, dry and wet, which glide in
 * process(), while compression sets the drive and side-chain gains directly.
 */
#include "effects/engines/noise/BandSplitNoiseReductionEngine.h"

#include <cmath>
#include <new>

#include "effects/engines/BlockFollow.h"
#include "effects/dsp/SignalBuffer.h"

namespace {


}  // namespace

BandSplitNoiseReductionEngine::BandSplitNoiseReductionEngine()
{
    for (noise::BandCompressorBank& b : bank_)
        b.reset();
}

int32_t BandSplitNoiseReductionEngine::reset()
{
    // Only the banks are cleared; parameter targets and the gliding gains keep their values.
    for (noise::BandCompressorBank& b : bank_)
        b.reset();
    return 0;
}

void BandSplitNoiseReductionEngine::setSampleRate(float sampleRate, int32_t inputChannels,
                                                  int32_t outputChannels)
{
    for (noise::BandCompressorBank& b : bank_)
        b.setSampleRate(sampleRate);
    inputChannels_ = engineChannels(inputChannels);
    // An output count of zero or less follows the input count.
    outputChannels_ = outputChannels > 0 ? engineChannels(outputChannels) : inputChannels_;
}

void BandSplitNoiseReductionEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kDry:
        dryTarget_ = value / 100.0f;
        break;
    case kVocalMod:
        for (noise::BandCompressorBank& b : bank_)
            b.setVocalMod(value >= 0.5f);
        break;
    case kCompression:
        // More compression drives the bank harder and turns its output down: position 0 gives a
        // drive of 0.063 and a side-chain gain of 7.9, position 1 gives 1 and 0.79.
        drive_ = std::pow(10.0f, 1.2f * position - 1.2f);
        sidechainGain_ = std::pow(10.0f, 0.9f - position);
        break;
    case kWet:
        wetTarget_ = value / 100.0f;
        break;
    case kLevel:
        // Decibels to a linear factor: −20 gives 0.1.
        levelTarget_ = std::pow(10.0f, value / 20.0f);
        break;
    default:
        break;
    }
}

void BandSplitNoiseReductionEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                            int32_t)
{
    // The gains glide sample by sample: a block-rate staircase would add
    // images of every tone around multiples of rate/16.
    alignas(16) float level[dsp::kBlockSize], dry[dsp::kBlockSize], wet[dsp::kBlockSize];
    // The three glides advance once per block, ahead of the channel loop, so both channels share
    // the same gains.
    followTargetRamp(level_, levelTarget_, level);
    followTargetRamp(dry_, dryTarget_, dry);
    followTargetRamp(wet_, wetTarget_, wet);
    alignas(16) float wetGain[dsp::kBlockSize], dryGain[dsp::kBlockSize];
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        wetGain[i] = level[i] * wet[i] * 0.5f * sidechainGain_;
        dryGain[i] = dry[i] * level[i];
    }
    for (int32_t c = 0; c < outputChannels_; ++c) {
        const float* x = in[c < inputChannels_ ? c : 0].samples();
        float* y = out[c].samples();
        alignas(16) float driven[dsp::kBlockSize];
        for (int i = 0; i < dsp::kBlockSize; ++i)
            driven[i] = drive_ * x[i];
        bank_[c].process(y, driven);
        // The wet path holds the input plus the side chain, so the direct signal is heard even
        // with Dry at 0. With level and wet at 1 and compression at position 1, wetGain is about
        // 0.4.
        for (int i = 0; i < dsp::kBlockSize; ++i)
            y[i] = (y[i] + x[i]) * wetGain[i] + dryGain[i] * x[i];
    }
}

EffectEngine* createBandSplitNoiseReductionEngine()
{
    // Answers null when memory runs out instead of throwing, so the caller must check the pointer.
    return new (std::nothrow) BandSplitNoiseReductionEngine();
}
