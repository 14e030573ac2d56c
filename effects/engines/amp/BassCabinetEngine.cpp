/*
 * Turns a cabinet model and three on/off switches into six taps and eight biquad sections, then
 * runs audio through them. Each switch change or new sample rate leads to design(), which works
 * out the whole set afresh, measures its latency on scratch cascades and loads both channels.
 * process() sends a block through the taps, cascade A, cascade B and the output gain, in that
 * order. reset() clears the signal memories but keeps the design.
 */
#include "effects/engines/amp/BassCabinetEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/engines/ImpulseDelay.h"
#include "effects/dsp/Prewarp.h"
#include "effects/dsp/Biquad.h"

namespace {


// PK(g, f, q): (s² + A·(w/q)·s + w²)/(s² + (w/q)·s + w²), w = 2π·f, A = 10^(g/20).
void setPeak(dsp::Biquad& section, float gainDb, float freq, float q)
{
    const float w = float(2.0 * std::numbers::pi * double(freq));
    // At w the s² and w² terms cancel and leave a gain of A; far below and above it the gain tends
    // to 1. For −8 dB, A is about 0.398.
    const float a = std::pow(10.0f, gainDb / 20.0f);
    section.setFromAnalog(1.0f, a * w / q, w * w, 1.0f, w / q, w * w);
}

}  // namespace

const BassCabinetEngine::Model BassCabinetEngine::k8x10 = {
    282,
    {0.0f, 0.00013605443f, 0.00015873015f, 0.00018140589f, 0.00036281178f, 0.000861678f},
    28.0f,
    24.0f,
    1.8f,
    {815.0f, 16213.76f, 6503.097f, 0.0f},  // x = 2π × 2580.5 and 2π × 1035 for the warped ones
    {-8.0f, -5.1f, 3.6f, 0.0f},
    {1.0f, 1.83f, 4.58f, 1.0f},
    {false, true, true, false},
};

const BassCabinetEngine::Model BassCabinetEngine::k1x15 = {
    284,
    {0.0f, 0.0006349206f, 0.00095238094f, 0.0012698412f, 0.0020181406f, 0.0025396824f},
    34.0f,
    34.0f,
    1.6f,
    {415.0f, 9930.574f, 3204.4246f, 15770.796f},  // x = 2π × 1580.5, 510 and 2510
    {-8.0f, -5.1f, 3.6f, 5.6f},
    {1.0f, 1.83f, 4.58f, 2.58f},
    {false, true, true, true},
};

// The model is kept by reference, so it must outlive the engine, as the two static ones do. The
// delay lines have to exist before design(), which writes taps into them.
BassCabinetEngine::BassCabinetEngine(const Model& model) : model_(model)
{
    for (Channel& c : channels_)
        c.taps = std::make_unique<amp::TappedDelayLine>(amp::TappedDelayLine::kDefaultLength);
    design();
    reset();
}

int32_t BassCabinetEngine::reset()
{
    for (Channel& c : channels_) {
        c.cascadeA.reset();
        c.cascadeB.reset();
        c.taps->clear();
    }
    return 0;
}

void BassCabinetEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    channelCount_ = engineChannels(outputChannels > 0 ? outputChannels : inputChannels);
    // Tap delays in samples and the coefficients both depend on the rate, so a new one needs a
    // full design; a zero, negative or NaN rate changes nothing.
    if (sampleRate != sampleRate_ && sampleRate > 0.0f) {
        sampleRate_ = sampleRate;
        design();
    }
}

const EngineParamSpec* BassCabinetEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kBassCabinetParams, kBassCabinetDescribedRows, 0);
    // Written after describeEngine so that the measured value stands; a switch change can alter
    // it.
    info.latency = latency_;
    return kBassCabinetParams;
}

void BassCabinetEngine::applyParameter(int32_t index, float value, float)
{
    const bool on = std::lround(value) != 0;
    if (index == 0)
        xpos_ = on;
    else if (index == 1)
        zpos_ = on;
    else
        tweeter_ = on;
    design();
}

// With the tweeter off, x = 7225.663 at 44.1 kHz gives 44100·tan(0.1638)/π, about 2321 Hz.
float BassCabinetEngine::warped(float x) const
{
    return dsp::prewarpedPiHz(x, sampleRate_);
}

void BassCabinetEngine::design()
{
    const float r = sampleRate_;
    int32_t delays[kTapCount];
    // Truncated in single precision: at 44.1 kHz the 8x10's second tap is 6, not 7.
    for (int i = 0; i < kTapCount; ++i)
        delays[i] = int32_t(r * model_.tapSeconds[i]);
    // The fifth tap is subtracted from the rest. The gains sum to 1.3 with both switches off,
    // 1.475 with xpos_ alone and 1.7 with both on.
    float gains[kTapCount] = {0.8f, 0.2f, 0.2f, 0.2f, -0.25f, 0.15f};
    if (xpos_) {
        gains[1] = gains[2] = gains[3] = 0.3f;
        gains[4] = -0.375f;
    }
    if (zpos_)
        gains[5] = 0.375f;

    // One scratch section serves all eight designs, so an unused slot needs an explicit
    // pass-through; without it the previous filter would be copied there.
    dsp::Biquad section;
    section.sampleRate = r;
    section.setHighPass(model_.highPass1Hz, 1.42f);
    sectionsA_[0] = section.coefficients();
    section.setHighPass(zpos_ ? 124.0f : model_.highPass2Hz, zpos_ ? model_.zposDamping : 1.2f);
    sectionsA_[1] = section.coefficients();
    // x = 2π × 6350 with the tweeter, 2π × 1150 without.
    section.setLowPass(warped(tweeter_ ? 39898.227f : 7225.663f), 1.41f);
    sectionsA_[2] = section.coefficients();
    if (xpos_)
        section.setLowShelf(-8.0f, 2000.0f, 1.0f, 1.0f);
    else
        section.setPassThrough();
    sectionsA_[3] = section.coefficients();

    for (int k = 0; k < 4; ++k) {
        if (model_.peakHz[k] <= 0.0f)
            section.setPassThrough();
        else
            setPeak(section, model_.peakDb[k], model_.peakWarped[k] ? warped(model_.peakHz[k]) : model_.peakHz[k],
                    model_.peakQ[k]);
        sectionsB_[size_t(k)] = section.coefficients();
    }

    // Taps, both cascades and the output gain on an impulse: a few hundred
    // multiplications, cheap enough for a switch on the audio thread.
    for (int k = 0; k < 4; ++k) {
        probeA_.setSection(k, sectionsA_[size_t(k)]);
        probeB_.setSection(k, sectionsB_[size_t(k)]);
    }
    // Cleared so that the last measurement's ringing can't shift the peak. The channels' own
    // cascades take no part in the measurement.
    probeA_.reset();
    probeB_.reset();
    int32_t block = 0;
    latency_ = impulsePeak(
        [&](float* x) {
            // The taps of the impulse in this block.
            std::fill(x, x + dsp::kBlockSize, 0.0f);
            for (int i = 0; i < kTapCount; ++i) {
                // For a delay of 38 samples and 16-sample blocks this is 38, 22, then 6, so the
                // impulse lands in the third block. Taps that fall on the same sample add up.
                const int32_t at = delays[i] - block * dsp::kBlockSize;
                if (at >= 0 && at < dsp::kBlockSize)
                    x[at] += gains[i];
            }
            probeA_.processBlock(x);
            probeB_.processBlock(x);
            ++block;
        },
        16);

    // Both channels are loaded even when one is in use, because setSampleRate can raise the
    // channel count without a new design.
    for (Channel& c : channels_) {
        c.taps->setTaps(kTapCount, delays, gains);
        for (int k = 0; k < 4; ++k) {
            c.cascadeA.setSection(k, sectionsA_[size_t(k)]);
            c.cascadeB.setSection(k, sectionsB_[size_t(k)]);
        }
    }
}

void BassCabinetEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    for (int32_t c = 0; c < channelCount_; ++c) {
        Channel& ch = channels_[size_t(c)];
        ch.taps->process(out[c], in[c]);
        float* block = out[c].samples();
        ch.cascadeA.processBlock(block);
        ch.cascadeB.processBlock(block);
        bool finite = true;
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            block[n] *= kOutputGain;
            finite = finite && std::isfinite(block[n]);
        }
        // The taps would read a NaN or an infinity for 2048 samples.
        if (!finite) {
            ch.taps->clear();
            ch.cascadeA.reset();
            ch.cascadeB.reset();
        }
    }
}

EffectEngine* createBassCabinetEngine(int32_t effectId)
{
    // Any id but 284 gets the 8x10. The caller owns the returned engine.
    return new BassCabinetEngine(effectId == BassCabinetEngine::k1x15.effectId ? BassCabinetEngine::k1x15
                                                                              : BassCabinetEngine::k8x10);
}
