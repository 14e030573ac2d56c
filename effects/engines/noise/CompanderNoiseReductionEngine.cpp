/*
 * Runs one compander per output channel on fixed blocks, scales its result by the wet and level
 * ramps, then adds the input under the dry and level ramps. Parameter changes move targets that
 * process() glides towards, while drive and output gain hold their new value from the next block
 * on. The meter reads channel 0 between the two mixing steps, so it shows the wet share and never
 * the dry.
 */
#include "effects/engines/noise/CompanderNoiseReductionEngine.h"

#include <cmath>
#include <new>

#include "effects/engines/BlockFollow.h"

namespace {


}  // namespace

CompanderNoiseReductionEngine::CompanderNoiseReductionEngine()
{
    for (noise::RmsCompander& c : compander_) {
        c.setSampleRate(44100.0f);
        c.reset();
    }
    meter_.setSampleRate(44100.0f);
    meter_.reset();
    meter_.setPpmMode(1);
}

int32_t CompanderNoiseReductionEngine::reset()
{
    for (noise::RmsCompander& c : compander_)
        c.reset();
    meter_.reset();
    return 0;
}

void CompanderNoiseReductionEngine::setSampleRate(float sampleRate, int32_t inputChannels,
                                                  int32_t outputChannels)
{
    for (noise::RmsCompander& c : compander_)
        c.setSampleRate(sampleRate);
    meter_.setSampleRate(sampleRate);
    inputChannels_ = engineChannels(inputChannels);
    // An output count of zero or less means as many outputs as inputs.
    outputChannels_ = outputChannels > 0 ? engineChannels(outputChannels) : inputChannels_;
}

void CompanderNoiseReductionEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kDry:
        dryTarget_ = value / 100.0f;
        break;
    case kWet:
        wetTarget_ = value / 100.0f;
        break;
    case kCompression:
        // Drive from −16 to +16 dB into the loop (which halves it), the
        // output from +9 to −9 dB after it.
        drive_ = std::pow(10.0f, 1.6f * position - 0.8f);
        // At position 1 the drive's +16 dB leaves the loop as +8 dB and −9 dB follows, −1 dB in
        // all; position 0 gives +1 dB, so loudness stays nearly level across the control.
        outputGain_ = std::pow(10.0f, 0.45f - 0.9f * position);
        break;
    case kLevel:
        levelTarget_ = std::pow(10.0f, value / 20.0f);
        break;
    default:
        break;
    }
}

void CompanderNoiseReductionEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                            int32_t)
{
    // The gains glide sample by sample: a block-rate staircase would add
    // images of every tone around multiples of rate/16.
    alignas(16) float level[dsp::kBlockSize], dry[dsp::kBlockSize], wet[dsp::kBlockSize];
    // The ramps are filled once, ahead of the channel loop, so that both channels share the same
    // gains; they also keep gliding while inactive.
    followTargetRamp(level_, levelTarget_, level);
    followTargetRamp(dry_, dryTarget_, dry);
    followTargetRamp(wet_, wetTarget_, wet);

    if (activeState == 0) {
        meter_.decayOneBlock();
        return;
    }

    for (int32_t c = 0; c < outputChannels_; ++c) {
        // An output without an input of its own takes channel 0. The dry mix reads x after y is
        // written, so the two must not share storage.
        const float* x = in[c < inputChannels_ ? c : 0].samples();
        float* y = out[c].samples();
        compander_[c].process(y, x, drive_, outputGain_);
        for (int i = 0; i < dsp::kBlockSize; ++i)
            y[i] *= wet[i] * level[i];
        if (c == 0)
            meter_.processBlock(y);
        for (int i = 0; i < dsp::kBlockSize; ++i)
            y[i] += level[i] * dry[i] * x[i];
    }
}

float CompanderNoiseReductionEngine::getMeterValue(int32_t, const void*, int32_t)
{
    return meter_.valueDb();
}

void CompanderNoiseReductionEngine::decayMeters(int32_t elapsedMs)
{
    meter_.decayMs(elapsedMs);
}

EffectEngine* createCompanderNoiseReductionEngine()
{
    return new (std::nothrow) CompanderNoiseReductionEngine();
}
