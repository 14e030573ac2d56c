/*
 * Adds a short reverb tail to one or two channels, each with its own filters, combs and all-passes
 * but the same coefficients. Parameters and rate changes recompute delays, gains and filter
 * designs straight away, and process uses them from the next block. The constructor derives the
 * full set from the member defaults, so the engine can run before a rate is set.
 */
#include "effects/engines/reverb/AmbienceReverbEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Prewarp.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// Comb lengths in seconds at size 1; the first three scale with Ringing.
constexpr float kCombSeconds[AmbienceReverbEngine::kCombs] = {0.024f, 0.028f, 0.039f, 0.0422f, 0.051f, 0.0617f};
constexpr float kAllpassSeconds[2] = {0.005f, 0.0017f};
constexpr float kToneDamping = 1.4f;

}  // namespace

AmbienceReverbEngine::AmbienceReverbEngine()
{
    mix_.settle(0.5f);
    for (int c = 0; c < 2; ++c)
        for (dsp::DelayLine& a : allpasses_[c])
            a.coefficient = diffusionGain_;
    updateAllpasses();
    updateCombs();
    updateFilters();
    reset();
}

float AmbienceReverbEngine::combSeconds(int32_t k, float ringing, float sizeFactor)
{
    // Ringing 0, 0.5 and 1 give factors of 0.5, 1 and 2, moving the first three combs against the
    // fixed others. The longest case is 0.039 × 2 × 2 = 0.156 s, or 29952 samples at 192 kHz,
    // which still fits kCombLength.
    const float b = k < 3 ? std::exp2(2.0f * ringing - 1.0f) : 1.0f;
    return kCombSeconds[std::clamp(k, 0, kCombs - 1)] * b * sizeFactor;
}

void AmbienceReverbEngine::updateCombs()
{
    for (int32_t k = 0; k < kCombs; ++k) {
        const float seconds = combSeconds(k, ringing_, sizeFactor_);
        // Longer combs recirculate less often and get a lower gain, so all decay in the same time.
        // With 0.024 s and a Time of 2.1 s the gain is about 0.924. Time must be above 0.
        const float gain = std::pow(0.001f, seconds / timeSeconds_);  // −60 dB after Time
        for (int c = 0; c < 2; ++c) {
            combs_[c][k].setDelay(int32_t(seconds * sampleRate_));
            combs_[c][k].coefficient = gain;
        }
    }
}

void AmbienceReverbEngine::updateAllpasses()
{
    // The lengths depend on the rate alone, 220 and 74 samples at 44.1 kHz; Diffusion changes just
    // the coefficient.
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 2; ++k)
            allpasses_[c][k].setDelay(int32_t(kAllpassSeconds[k] * sampleRate_));
}

void AmbienceReverbEngine::updateFilters()
{
    // The rate has to be set before the design. The corners are prewarped for it, so a new rate
    // needs new designs as well as a new Color.
    toneLowPass_[0].sampleRate = sampleRate_;
    toneLowPass_[0].setLowPass(dsp::prewarpedPiHz(kToneLowPassOmega, sampleRate_), kToneDamping);
    colorHighPass_[0].sampleRate = sampleRate_;
    colorHighPass_[0].setHighPass(dsp::prewarpedHz(colorHz_, sampleRate_));
    toneLowPass_[1].copyDesignFrom(toneLowPass_[0]);
    colorHighPass_[1].copyDesignFrom(colorHighPass_[0]);
}

int32_t AmbienceReverbEngine::reset()
{
    for (int c = 0; c < 2; ++c) {
        colorHighPass_[c].reset();
        toneLowPass_[c].reset();
        for (dsp::DelayLine& comb : combs_[c])
            comb.clear();
        for (dsp::DelayLine& a : allpasses_[c])
            a.clear();
    }
    return 0;
}

void AmbienceReverbEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = engineChannels(outputChannels);
    // An unchanged rate can return early because the coefficients already match it; the channel
    // counts above are updated regardless.
    if (!(sampleRate > 0.0f) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    updateAllpasses();
    updateCombs();
    updateFilters();
}

const EngineParamSpec* AmbienceReverbEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kAmbienceReverbParams, kAmbienceReverbParamCount, kAmbienceGroup);
    info.widensToStereo = true;
    info.latency = 0;  // the dry path is not delayed
    // Added to what reserved holds after describeEngine, so that call has to come first.
    info.reserved += kMemoryBytes;
    return kAmbienceReverbParams;
}

void AmbienceReverbEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kTime:
        timeSeconds_ = value;
        updateCombs();
        break;
    case kSize:
        sizeFactor_ = std::exp2(2.0f * n - 1.0f);  // 0.5 to 2
        updateCombs();
        break;
    case kDiffusion:
        // Stays below 1, which keeps the all-pass feedback decaying; n = 0.25 gives 0.63.
        diffusionGain_ = (std::sqrt(n) + 1.0f) * 0.42f;  // 0.42 to 0.84
        for (int c = 0; c < 2; ++c)
            for (dsp::DelayLine& a : allpasses_[c])
                a.coefficient = diffusionGain_;
        break;
    case kColor:
        colorHz_ = value;
        updateFilters();
        break;
    case kRinging:
        ringing_ = n;
        updateCombs();
        break;
    default:
        break;
    }
}

void AmbienceReverbEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const float c = mix_.step();
    dsp::SignalBuffer input[2];
    // Copied first because out may share buffers with in. With mono input both channels read
    // in[0], which writing out[0] could otherwise overwrite before the second channel is computed.
    input[0].copyFrom(in[0]);
    input[1].copyFrom(in[inputChannels_ >= 2 ? 1 : 0]);
    for (int32_t i = 0; i < outputChannels_; ++i) {
        const float* x = input[i].samples();
        alignas(16) float t[dsp::kBlockSize], s[dsp::kBlockSize], part[dsp::kBlockSize];
        colorHighPass_[i].process(t, x);
        toneLowPass_[i].processInPlace(t);
        std::fill(s, s + dsp::kBlockSize, 0.0f);
        for (dsp::DelayLine& comb : combs_[i]) {
            comb.processComb(part, t);
            dsp::blockAdd(s, part);
        }
        // The two all-passes pass the block from s to part and back, so the result ends up in s.
        allpasses_[i][0].processAllpass(part, s);
        allpasses_[i][1].processAllpass(s, part);
        // A non-finite value would circulate in the feedback paths for good, so this channel's
        // whole chain is emptied and the block gets no wet signal.
        if (!dsp::blockIsFinite(s)) {
            colorHighPass_[i].reset();
            toneLowPass_[i].reset();
            for (dsp::DelayLine& comb : combs_[i])
                comb.clear();
            for (dsp::DelayLine& a : allpasses_[i])
                a.clear();
            std::fill(s, s + dsp::kBlockSize, 0.0f);
        }
        // At the settled balance of 0.5 the dry signal is scaled by 0.5 and the wet one by 0.11.
        float* y = out[i].samples();
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y[n] = x[n] * (1.0f - c) + s[n] * kWetScale * c;
    }
}
