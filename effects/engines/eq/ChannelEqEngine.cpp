/*
 * Runs each channel through a fixed chain: input shelf, low, mid and high bands, input gain, an
 * added squared signal for colour, output gain, then the low-pass and high-pass. A switch change
 * stores its position and redesigns only the sections that depend on it, while an accepted sample
 * rate redesigns them all. Designs are made on channel 0 and copied to channel 1.
 */
#include "effects/engines/eq/ChannelEqEngine.h"

#include <cmath>

#include "effects/engines/eq/AnalogBandPrototype.h"
#include "effects/dsp/BlockMath.h"
#include "effects/engines/eq/ChannelEqCircuit.h"
#include "effects/dsp/Decibels.h"
#include "effects/engines/eq/EqSupport.h"
#include "effects/dsp/ResponseCorrection.h"

namespace {

// The group the channel strips report (that of most engines).
constexpr float kChannelDcBlockerHz = 30.0f;
// The colour path's low-pass before the squarer: Hz at twice the rate, Hz
// at the base rate, and its damping.
constexpr float kChannelColourCornerOversampled = 8500.0f;
constexpr float kChannelColourCorner = 5000.0f;
constexpr float kChannelColourDamping = 1.42f;

}  // namespace

ChannelEqEngine::ChannelEqEngine()
{
    // Comes before designAll because the band designs use response matching.
    dsp::prepareResponseMatching();
    designAll();
    reset();
}

void ChannelEqEngine::designAll()
{
    designInputStage();
    for (dsp::OnePoleFilter& blocker : dcBlocker_) {
        blocker.sampleRate = sampleRate_;
        blocker.setHighPass(kChannelDcBlockerHz);
    }
    designLow();
    designMid();
    designHigh();
    designHighPass();
    designLowPass();
    designColour();
}

// Clears both channels even in mono, so channel 1 starts without old signal when stereo returns.
// Switch positions and gains are left alone.
int32_t ChannelEqEngine::reset()
{
    for (int32_t c = 0; c < 2; ++c) {
        input_[c].reset();
        low_[c].reset();
        mid_[c].reset();
        high_[c].reset();
        highPass2_[c].reset();
        highPass1_[c].reset();
        lowPass2_[c].reset();
        lowPass1_[c].reset();
        colourLowPass_[c].reset();
        dcBlocker_[c].reset();
        oversamplers_[c].reset();
    }
    return 0;
}

void ChannelEqEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels >= 2 ? 2 : 1;
    // A refused rate keeps the old rate and designs, but the new channel count already applies.
    if (!eq::usableSampleRate(sampleRate, "Channel EQ"))
        return;
    sampleRate_ = sampleRate;
    designAll();
}

const EngineParamSpec* ChannelEqEngine::getParamInfo(EngineInfo& info)
{
    // The latency is nonzero only while oversampling, when processChannel also delays the direct
    // signal.
    return eq::describe(info, kChannelEqParams, kChannelEqParamCount, kDynamicsEngineGroup,
                        oversampling_ ? dsp::Oversampler::kLatency2x : 0);
}

void ChannelEqEngine::applyParameter(int32_t index, float value, float)
{
    // Truncates towards zero, so 2.9 selects position 2. The gain and oversampling cases use the
    // unrounded value instead.
    const auto step = static_cast<int32_t>(value);
    switch (index) {
    case 0: highFreq_ = step; designHigh(); break;
    case 1: highGain_ = step; designHigh(); break;
    case 2: midFreq_ = step; designMid(); break;
    case 3: midGain_ = step; designMid(); break;
    case 4: midQ_ = step; designMid(); break;
    case 5: lowFreq_ = step; designLow(); break;
    case 6: lowGain_ = step; designLow(); break;
    case 7: highPass_ = step; designHighPass(); break;
    case 8: lowPass_ = step; designLowPass(); break;
    case 9: inputGain_.setValue(dsp::dbToGain(value)); break;
    case 10: outputGain_.setValue(dsp::dbToGain(value)); break;
    default:
        // The colour filter's corner and working rate both depend on this switch, so it has to be
        // redesigned with it.
        oversampling_ = value > 0.5f;
        designColour();
        break;
    }
}

void ChannelEqEngine::designInputStage()
{
    eq::designSection(input_[0], eq::channel::inputStage(), sampleRate_);
    input_[1].copyDesignFrom(input_[0]);
}

void ChannelEqEngine::designLow()
{
    eq::designSection(low_[0], eq::channel::lowBand(lowFreq_, lowGain_), sampleRate_);
    low_[1].copyDesignFrom(low_[0]);
}

void ChannelEqEngine::designMid()
{
    eq::designSection(mid_[0], eq::channel::midBand(midFreq_, midGain_, midQ_), sampleRate_);
    mid_[1].copyDesignFrom(mid_[0]);
}

void ChannelEqEngine::designHigh()
{
    eq::designSection(high_[0], eq::channel::highBand(highFreq_, highGain_), sampleRate_);
    high_[1].copyDesignFrom(high_[0]);
}

void ChannelEqEngine::designHighPass()
{
    const eq::channel::CutFilterParts parts = eq::channel::highPass(highPass_);
    eq::designSection(highPass2_[0], parts.secondOrder, sampleRate_);
    eq::designSection(highPass1_[0], parts.firstOrder, sampleRate_);
    highPass2_[1].copyDesignFrom(highPass2_[0]);
    highPass1_[1].copyDesignFrom(highPass1_[0]);
}

void ChannelEqEngine::designLowPass()
{
    const eq::channel::CutFilterParts parts = eq::channel::lowPass(lowPass_);
    eq::designSection(lowPass2_[0], parts.secondOrder, sampleRate_);
    eq::designSection(lowPass1_[0], parts.firstOrder, sampleRate_);
    lowPass2_[1].copyDesignFrom(lowPass2_[0]);
    lowPass1_[1].copyDesignFrom(lowPass1_[0]);
}

void ChannelEqEngine::designColour()
{
    dsp::Biquad& section = colourLowPass_[0];
    // The filter runs on the upsampled signal when oversampling, so at 44100 Hz it must be
    // designed for 88200 Hz; otherwise its corner would land about an octave too high.
    section.sampleRate = sampleRate_ * (oversampling_ ? 2.0f : 1.0f);
    section.setLowPass(oversampling_ ? kChannelColourCornerOversampled : kChannelColourCorner, kChannelColourDamping);
    colourLowPass_[1].copyDesignFrom(section);
}

// The colour buffers are shared by both channels, so channels must be processed one after the
// other.
void ChannelEqEngine::processChannel(int32_t c, float* out, const float* in, const float* inputGain,
                                     const float* outputGain)
{
    input_[c].process(out, in);
    low_[c].processInPlace(out);
    mid_[c].processInPlace(out);
    high_[c].processInPlace(out);
    dsp::blockMultiply(out, inputGain);
    // The two trims multiply to about 1.001, so they mainly set the level that reaches the
    // squarer.
    dsp::blockScale(out, kInputTrim);

    // The colour path: the squared, low-passed signal adds even harmonics.
    float* colour = scratch_.samples();
    if (oversampling_) {
        // Squaring doubles frequencies. At 44.1 kHz a 12 kHz tone would give 24 kHz and fold back
        // to 20.1 kHz; at twice the rate it fits.
        oversamplers_[c].upsample(oversampled_, out);
        // The upsampled signal is two blocks long, and the filter must take the halves in time
        // order because its state runs on from one to the next.
        colourLowPass_[c].processInPlace(oversampled_);
        colourLowPass_[c].processInPlace(oversampled_ + dsp::kBlockSize);
        dsp::blockMultiply(oversampled_, oversampled_);
        dsp::blockMultiply(oversampled_ + dsp::kBlockSize, oversampled_ + dsp::kBlockSize);
        oversamplers_[c].downsample2x(colour, oversampled_);
        // Lines the direct signal up with the resampled colour. It must follow upsample, which
        // reads the undelayed signal from the same buffer.
        oversamplers_[c].delayInPlace(out);
    } else {
        colourLowPass_[c].process(colour, out);
        dsp::blockMultiply(colour, colour);
    }
    // A squared sine of amplitude 0.5 is an offset of 0.125 plus a second harmonic of 0.125. The
    // blocker removes the offset, and the harmonic is added at 0.2 · 0.125 = 0.025.
    dcBlocker_[c].processInPlace(colour);
    dsp::blockAddScaled(out, colour, kColourAmount);

    dsp::blockMultiply(out, outputGain);
    dsp::blockScale(out, kOutputTrim);
    // The cut filters come last so that they also shape the harmonics added above.
    lowPass1_[c].processInPlace(out);
    lowPass2_[c].processInPlace(out);
    highPass1_[c].processInPlace(out);
    highPass2_[c].processInPlace(out);
}

void ChannelEqEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float inputGain[dsp::kBlockSize];
    alignas(16) float outputGain[dsp::kBlockSize];
    // Each ramp is taken once per block and shared, so both channels follow the same glide; a call
    // per channel would advance it twice.
    inputGain_.ramp(inputGain);
    outputGain_.ramp(outputGain);
    for (int32_t c = 0; c < channels_; ++c)
        processChannel(c, out[c].samples(), in[c].samples(), inputGain, outputGain);
}
