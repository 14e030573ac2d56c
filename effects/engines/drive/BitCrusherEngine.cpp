/*
 * Rounds samples to a grid, drives them through a soft clipper, then either band-limits the result
 * or picks samples from it at a lower rate and re-samples those back to a full block. Setters
 * store plain values that process() reads; a Downsample or sample rate change goes through
 * updateFilter(), which derives the filter, the picking step and the measured delay together so
 * that they agree. Each channel keeps its own filter, re-sampler and picker state, while the
 * settings, the clipper and the signal-seen flag are shared. reset() clears the running state and
 * leaves the settings alone.
 */
#include "effects/engines/drive/BitCrusherEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/dsp/AntiDenormalNoise.h"
#include "effects/core/params/DriveParams.h"
#include "effects/engines/ImpulseDelay.h"
#include "effects/dsp/Biquad.h"

namespace {

constexpr int32_t kCrusher2Id = 330;
constexpr int32_t kUtilityKind = 6;

// Rows 0–6 are the whole table of 184; 330 keeps them at the same indices and
// adds the other powers of two, so presets of either id sound the same.
constexpr float kScales[BitCrusherEngine::kScaleCount] = {
    2.0f,     8.0f,     128.0f,   2048.0f,   32768.0f,   8388608.0f, 0.0f,       4.0f,
    16.0f,    32.0f,    64.0f,    256.0f,    512.0f,     1024.0f,    4096.0f,    8192.0f,
    16384.0f, 65536.0f, 131072.0f, 262144.0f, 524288.0f, 1048576.0f, 2097152.0f, 4194304.0f,
};

}  // namespace

float BitCrusherEngine::scaleFor(int32_t k)
{
    // Zero stands for "no grid", both for Bit 6 and for an index outside the table.
    return k >= 0 && k < kScaleCount ? kScales[k] : 0.0f;
}

BitCrusherEngine::BitCrusherEngine(int32_t effectId)
    : rows_(effectId == kCrusher2Id ? kBitCrusher2Params : kBitCrusherParams)
{
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 2.0f, -2.0f, 0.2f, -0.2f);
    // reset() reads ratio_ to choose the re-sampler's phase, so the filter update comes first.
    updateFilter();
    reset();
}

int32_t BitCrusherEngine::reset()
{
    for (Channel& c : channels_) {
        c.antialias.reset();
        // At r = 1 the phase stays where the filter update forced it: 0.3
        // would turn the pass-through into a fractional-delay low-pass.
        c.resampler.phase = ratio_ == 1.0f ? 0.0f : 0.3f;
        std::fill(std::begin(c.resampler.history), std::end(c.resampler.history), 0.0f);
        c.pickerPhase = 0.0f;
        c.window[0] = c.window[1] = 0.0f;
    }
    signalSinceReset_ = false;
    return 0;
}

void BitCrusherEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // A zero, negative or NaN rate keeps the previous one; the channel count is taken either way.
    if (sampleRate > 0.0f)
        sampleRate_ = sampleRate;
    channelCount_ = engineChannels(inputChannels);
    updateFilter();
}

const EngineParamSpec* BitCrusherEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, rows_, kBitCrusherParamCount, kUtilityKind);
    // Depends on the Antialias switch: the fixed re-sampling delay when off, the measured filter
    // delay when on.
    info.latency = latency();
    return rows_;
}

float BitCrusherEngine::setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
{
    return applyNormalized(rows_, kBitCrusherParamCount, index, normalized, convertOnly);
}

float BitCrusherEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float n = clampToRow(rows_, kBitCrusherParamCount, index, value);
    // A negative position ends the call with no state changed, and so does convertOnly, which only
    // wants the position.
    if (n < 0.0f || convertOnly != 0)
        return n;
    switch (index) {
    case kBit: {
        const int32_t k = int32_t(std::lround(value));
        quantise_ = k != kBitOff;
        // Bit 0 gives scale 2, hence steps of 0.5. Off stores zeros without dividing, since its
        // table entry is 0.
        scale_ = quantise_ ? scaleFor(k) : 0.0f;
        inverseScale_ = quantise_ ? 1.0f / scale_ : 0.0f;
        break;
    }
    case kDownsample:
        halfRate_ = value / 2.0f;
        updateFilter();
        break;
    case kAntialias: {
        const bool on = n > 0.5f;
        // The cascade does not run while the switch is off, so its state would be stale; clearing
        // it on a change keeps old signal from ringing into the output. Setting the same value
        // again leaves the sound undisturbed.
        if (on != antialias_) {
            for (Channel& c : channels_)
                c.antialias.reset();
        }
        antialias_ = on;
        break;
    }
    default:
        // The gain into the clipper rises faster than the gain after it falls: full Drive gives
        // +36 dB before and −30 dB after, half Drive +18 dB and −15 dB.
        preGain_ = std::pow(10.0f, 1.8f * n);
        postGain_ = std::pow(10.0f, -1.5f * n);
        break;
    }
    return n;
}

void BitCrusherEngine::updateFilter()
{
    // Below 44.1 kHz a Downsample of 44100 would ask for more than the rate
    // (r > 1): the picker would overrun the re-sampler's input and the
    // pre-warped corner would pass π/2.
    const float fN = std::min(halfRate_, kMaxHalfRate * sampleRate_);
    // 0.92·π: the digital corner lands at 0.92·fN.
    const double corner = double(sampleRate_) / std::numbers::pi * std::tan(0.92 * std::numbers::pi * double(fN) / double(sampleRate_));
    dsp::Biquad design;
    design.sampleRate = sampleRate_;
    design.setLowPass(float(corner), 1.41f);
    section_ = design.coefficients();
    // The probe gets the same three sections and the same bypassed fourth as the channels, so its
    // impulse peak is their delay. It is a separate cascade so that measuring never disturbs audio
    // state.
    for (int k = 0; k < 3; ++k)
        probe_.setSection(k, section_);
    probe_.setSectionBypass(3);
    probe_.reset();
    antialiasLatency_ = impulsePeak([this](float* x) { probe_.processBlock(x); }, 8);
    for (Channel& c : channels_) {
        for (int k = 0; k < 3; ++k)
            c.antialias.setSection(k, section_);
        c.antialias.setSectionBypass(3);
    }
    // The ratio uses the uncapped half rate, so 44100 at a 44.1 kHz rate gives exactly 1 even
    // though fN is capped at 19845. At 32 kHz the same setting gives 1.38, so the capped 14400 is
    // used instead and r becomes 0.9.
    ratio_ = 2.0f * halfRate_ / sampleRate_;
    inverseRatio_ = sampleRate_ / (2.0f * halfRate_);
    if (ratio_ > 1.0f) {
        ratio_ = 2.0f * fN / sampleRate_;
        inverseRatio_ = sampleRate_ / (2.0f * fN);
    }
    for (Channel& c : channels_) {
        c.resampler.ratio = ratio_;
        if (ratio_ == 1.0f)
            c.resampler.phase = 0.0f;
        if (inverseRatio_ == 1.0f)
            c.pickerPhase = 0.0f;
    }
}

void BitCrusherEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    for (int32_t c = 0; c < channelCount_; ++c) {
        Channel& ch = channels_[size_t(c)];
        float w[dsp::kBlockSize];
        const float* x = in[c].samples();
        // w is filled before out[c] is written, so one buffer can serve as both input and output.
        if (quantise_) {
            // The noise keeps the anti-alias filter out of subnormals once
            // signal has passed; after a reset, silence stays exact zeros.
            for (int n = 0; n < dsp::kBlockSize && !signalSinceReset_; ++n)
                signalSinceReset_ = x[n] != 0.0f;
            const float noise = signalSinceReset_ ? 1.0f : 0.0f;
            // Rounds to the nearest step, with halves going up: at scale 2, 0.3 becomes floor(1.1)
            // / 2 = 0.5, 0.2 becomes 0 and −0.25 becomes 0.
            for (int n = 0; n < dsp::kBlockSize; ++n)
                w[n] = std::floor(x[n] * scale_ + 0.5f) * inverseScale_ + noise * dsp::antiDenormalNoiseBlock[n];
        } else {
            std::copy(x, x + dsp::kBlockSize, w);
        }
        for (int n = 0; n < dsp::kBlockSize; ++n)
            w[n] *= preGain_;
        clipper_.process(w, dsp::kBlockSize);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            w[n] *= postGain_;

        float* y = out[c].samples();
        if (antialias_) {
            ch.antialias.processBlock(w);
            std::copy(w, w + dsp::kBlockSize, y);
        } else {
            // The two samples carried over sit in front of the block, so picking starts two
            // samples in the past.
            float window[2 + dsp::kBlockSize];
            window[0] = ch.window[0];
            window[1] = ch.window[1];
            std::copy(w, w + dsp::kBlockSize, window + 2);
            // The re-sampler's phase decides whether a block needs one pick more: at r = 0.5 and
            // phase 0.3, floor(8.3) gives 8. The clamp keeps the count within the room in
            // ch.input.
            const int32_t picks =
                std::clamp(int32_t(std::floor(16.0f * ratio_ + ch.resampler.phase)), 0, kMaxPicks);
            int32_t j = 0;
            float psi = ch.pickerPhase;
            for (int32_t k = 0; k < picks; ++k) {
                // Takes the sample as it is, with no interpolation or filtering, which is what
                // makes the aliasing. At r = 0.5 the step is 2, so j runs 0, 2, 4 and so on. The
                // first four slots are left to the re-sampler's history.
                ch.input[4 + k] = window[std::min(j, 2 + dsp::kBlockSize - 1)];
                psi += inverseRatio_;
                while (psi >= 1.0f) {
                    ++j;
                    psi -= 1.0f;
                }
            }
            ch.pickerPhase = psi;
            ch.picks = picks;
            ch.resampler.consumed = picks;
            ch.resampler.processWithHistory(y, ch.input, dsp::kBlockSize);
            // One NaN or infinity among the four makes the sum non-finite, so a single test covers
            // them; clearing the history keeps it out of the next block.
            if (!std::isfinite(ch.resampler.history[0] + ch.resampler.history[1] + ch.resampler.history[2]
                               + ch.resampler.history[3]))
                std::fill(std::begin(ch.resampler.history), std::end(ch.resampler.history), 0.0f);
        }
        // Saved in both branches, so the picker has recent samples when Antialias is switched off.
        // With it on, w was filtered in place and these are filtered samples.
        ch.window[0] = w[dsp::kBlockSize - 2];
        ch.window[1] = w[dsp::kBlockSize - 1];
    }
}

EffectEngine* createBitCrusherEngine(int32_t effectId)
{
    return new BitCrusherEngine(effectId);
}
