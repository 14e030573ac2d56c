/*
 * Runs a low, a middle and a high equaliser section and then an output level over one or two
 * channels. Band settings are stored as plain values, and a change to one leads to a full redesign
 * that computes the three sections once and loads the same set into both channels' cascades; a
 * level change skips this. The sample rate has to be stored before a redesign, because the
 * frequency mapping and the designer both depend on it.
 */
#include "effects/engines/eq/ThreeBandEqEngine.h"

#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/eq/EqSupport.h"
#include "effects/dsp/Prewarp.h"

namespace {

constexpr float kShelfGainShare = 0.5f;
constexpr float kThreeBandShelfQShare = 0.6f;

}  // namespace

ThreeBandEqEngine::ThreeBandEqEngine()
{
    redesign();
    for (dsp::SimdBiquadCascade& cascade : cascades_)
        cascade.reset();
}

int32_t ThreeBandEqEngine::reset()
{
    for (dsp::SimdBiquadCascade& cascade : cascades_)
        cascade.reset();
    return 0;
}

void ThreeBandEqEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels >= 2 ? 2 : 1;
    // A refused rate leaves the old rate and design in force, though the new channel count stays.
    if (!eq::usableSampleRate(sampleRate, "Three-band EQ"))
        return;
    sampleRate_ = sampleRate;
    designer_.sampleRate = sampleRate;
    redesign();
}

const EngineParamSpec* ThreeBandEqEngine::getParamInfo(EngineInfo& info)
{
    return eq::describe(info, kThreeBandEqParams, kThreeBandEqParamCount, eq::kEqualiserGroup,
                        dsp::SimdBiquadCascade::kLatencySamples);
}

void ThreeBandEqEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case 0: lowMode_ = static_cast<int32_t>(value); break;
    case 1: lowGain_ = value; break;
    case 2: lowFreq_ = value; break;
    case 3: lowQ_ = value; break;
    case 4: midGain_ = value; break;
    case 5: midFreq_ = value; break;
    case 6: midQ_ = value; break;
    case 7: highMode_ = static_cast<int32_t>(value); break;
    case 8: highGain_ = value; break;
    case 9: highFreq_ = value; break;
    case 10: highQ_ = value; break;
    default:  // Level: no redesign
        output_.setValue(std::pow(10.0f, value / 20.0f));
        return;
    }
    redesign();
}

void ThreeBandEqEngine::redesign()
{
    // A shelf is designed from half the gain and 0.6 of the Q: 12 dB at Q 1 goes in as 6 dB and
    // 0.6. designer_ is scratch shared by the bands, so its coefficients are copied out before the
    // next band overwrites them.
    if (lowMode_ != kPeak)
        designer_.setLowShelf(lowGain_ * kShelfGainShare, lowFreq_, lowQ_ * kThreeBandShelfQShare,
                              lowQ_ * kThreeBandShelfQShare);
    else
        designer_.setPeak(lowGain_, lowFreq_, lowQ_);
    sections_[0] = designer_.coefficients();

    designer_.setPeak(midGain_, dsp::prewarpedHz(midFreq_, sampleRate_), midQ_);
    sections_[1] = designer_.coefficients();

    const float highFreq = dsp::prewarpedHz(highFreq_, sampleRate_);
    if (highMode_ != kPeak)
        designer_.setHighShelf(highGain_ * kShelfGainShare, highFreq, highQ_ * kThreeBandShelfQShare,
                               highQ_ * kThreeBandShelfQShare);
    else
        designer_.setPeak(highGain_, highFreq, highQ_);
    sections_[2] = designer_.coefficients();

    // Both cascades are loaded even in mono, so a later switch to stereo finds the current design
    // in place.
    for (dsp::SimdBiquadCascade& cascade : cascades_) {
        for (int32_t lane = 0; lane < 3; ++lane)
            cascade.setSection(lane, sections_[lane]);
        cascade.setSectionBypass(3);
    }
}

dsp::BiquadCoefficients ThreeBandEqEngine::section(int32_t band) const
{
    // A band outside 0–2 gets default coefficients instead of reading past the array.
    return band >= 0 && band < 3 ? sections_[band] : dsp::BiquadCoefficients{};
}

void ThreeBandEqEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float gain[dsp::kBlockSize];
    output_.ramp(gain);
    for (int32_t c = 0; c < channels_; ++c) {
        out[c].copyFrom(in[c]);
        cascades_[c].processBlock(out[c].samples());
        dsp::blockMultiply(out[c].samples(), gain);
    }
}
