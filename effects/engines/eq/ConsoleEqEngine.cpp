/*
 * Runs the strip block by block and redesigns its filters when controls change. applyParameter
 * stores a control and calls the matching design method, which designs channel 0 and copies the
 * result to channel 1; the low band's gain and frequency instead set glide targets that process
 * follows. process applies the input gain, then either the cued band alone or the whole chain of
 * preamp colour, bands, output colour and cut filters, and last the output level. The channels run
 * one after the other, so they can share the scratch buffers. Eq84Engine wraps one strip and
 * converts some of its rows.
 */
#include "effects/engines/eq/ConsoleEqEngine.h"

#include <cmath>
#include <new>

#include "effects/engines/eq/AnalogBandPrototype.h"
#include "effects/dsp/BlockMath.h"
#include "effects/engines/eq/ConsoleEqCircuit.h"
#include "effects/engines/eq/EqSupport.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/dsp/ResponseCorrection.h"

namespace {

// Squaring in the colour stages adds a constant offset to the signal, which these first-order
// high-passes take out again.
constexpr float kConsoleDcBlockerHz = 11.0f;
constexpr float kMutedHighPassHz = 7.23f;
// The colour stages' low-pass before the squarer, Hz at twice the rate and at
// the base rate, and its damping.
constexpr float kConsoleColourCornerOversampled = 6500.0f;
constexpr float kConsoleColourCorner = 5000.0f;
constexpr float kConsoleColourDamping = 1.42f;
constexpr float kColourAmount = 0.2f;
// splitAnalogDesign's flag: the biquad with response matching.
constexpr int32_t kMatched = 1;

// The Gain control's zones: below 0.4 plain gain, 0.4–0.6 muted, from 0.6
// the same gains with the preamp colour on; each zone spans −12..+12 dB.
constexpr float kGainZoneTop = 0.4f;
constexpr float kColourZone = 0.6f;

bool consoleSwitchOn(float v)
{
    // Exactly 0.5 counts as on here, whereas the mute and oversampling rows test for > 0.5 and
    // treat it as off.
    return v >= 0.5f;
}

}  // namespace

ConsoleEqEngine::ConsoleEqEngine()
{
    // Must come before designAll, whose designs use response matching. The low glides are also set
    // first, because designLow reads their current values.
    dsp::prepareResponseMatching();
    preampClipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 1.2f, -1.2f, 0.7f, -0.7f);
    outputClipper_.setShape(dsp::SoftClipper::kSineKnee, 1.4f, -1.4f, 0.7f, -0.7f);
    lowGain_.snapTo(0.5f);
    lowFreq_.snapTo(0.5f);
    designAll();
    reset();
}

// Needed after every rate change, since the sections keep their own copy of the rate. The DC
// blockers depend on nothing else and are designed only here.
void ConsoleEqEngine::designAll()
{
    for (auto& stage : dcBlockers_)
        for (dsp::OnePoleFilter& blocker : stage) {
            blocker.sampleRate = sampleRate_;
            blocker.setHighPass(kConsoleDcBlockerHz);
        }
    designLow();
    designMid(0);
    designMid(1);
    designHigh();
    designHighPass();
    designLowPass();
    designColour();
}

// Clears the filters and oversamplers of both channels, even when only one is in use. Gain ramps
// and low-band glides are left alone and carry on from where they were.
int32_t ConsoleEqEngine::reset()
{
    for (int32_t c = 0; c < 2; ++c) {
        low_[c].reset();
        lowFirst_[c].reset();
        mid_[0][c].reset();
        mid_[1][c].reset();
        high_[c].reset();
        highPass_[c].reset();
        highPassFirst_[c].reset();
        lowPass_[c].reset();
        lowPassFirst_[c].reset();
        preampLowPass_[c].reset();
        outputLowPass_[c].reset();
        dcBlockers_[0][c].reset();
        dcBlockers_[1][c].reset();
        preampOversamplers_[c].reset();
        outputOversamplers_[c].reset();
    }
    return 0;
}

void ConsoleEqEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Set before the rate check, so a new channel count takes effect even if the rate is rejected
    // and the old designs stay.
    channels_ = inputChannels >= 2 ? 2 : 1;
    if (!eq::usableSampleRate(sampleRate, "Console EQ"))
        return;
    sampleRate_ = sampleRate;
    designAll();
}

const EngineParamSpec* ConsoleEqEngine::getParamInfo(EngineInfo& info)
{
    // latency() follows the oversampling switch, so the reported figure changes with it: two
    // colour stages in series, each adding one oversampler latency.
    return eq::describe(info, kConsoleEqParams, kConsoleEqParamCount, kDynamicsEngineGroup, latency());
}

void ConsoleEqEngine::setInputGain(float v)
{
    float exponent;
    if (v <= kGainZoneTop) {
        preampColourOn_ = false;
        // Maps 0..0.4 to exponents −0.6..0.6: v = 0 gives 0.25 (−12 dB), 0.2 gives 1 and 0.4 gives
        // 3.98 (+12 dB). The colour zone subtracts 0.6 first and gets the same range.
        exponent = 3.0f * v - 0.6f;
    } else if (v < kColourZone) {
        preampColourOn_ = false;
        // muted() compares the target with exactly this zero.
        inputGain_.setValue(0.0f);
        return;
    } else {
        preampColourOn_ = true;
        exponent = 3.0f * (v - kColourZone) - 0.6f;
    }
    inputGain_.setValue(std::pow(10.0f, exponent));
}

void ConsoleEqEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case 0: setInputGain(value); break;
    case 1: highFreq_ = value; designHigh(); break;
    case 2: highGain_ = value; designHigh(); break;
    case 3: highOff_ = !consoleSwitchOn(value); designHigh(); break;
    // index / 8 picks the band: rows 4–7 give 0 and rows 8–11 give 1.
    case 4: case 8: midFreq_[index / 8] = value; designMid(index / 8); break;
    case 5: case 9: midGain_[index / 8] = value; designMid(index / 8); break;
    case 6: case 10: midQ_[index / 8] = value; designMid(index / 8); break;
    case 7: case 11: midOff_[index / 8] = !consoleSwitchOn(value); designMid(index / 8); break;
    // Only the target moves here; process steps the glide and redesigns the band.
    case 12: lowFreq_.setTarget(value); break;
    case 13: lowGain_.setTarget(value); break;
    case 14: lowOff_ = !consoleSwitchOn(value); designLow(); break;
    case 15: highPassFreq_ = value; designHighPass(); break;
    case 16: highPassMuted_ = value > 0.5f; designHighPass(); break;
    case 17: lowPassFreq_ = value; designLowPass(); break;
    case 18: lowPassMuted_ = value > 0.5f; designLowPass(); break;
    case 19:
        // All four bands are redesigned because the band that leaves the cue needs its full
        // response back, while the new one needs its cue numerator.
        cue_ = static_cast<int32_t>(value);
        designHigh();
        designMid(0);
        designMid(1);
        designLow();
        break;
    case 20:
        // The sign is kept apart from the gain value, so setInputGain can change the level without
        // undoing the phase switch.
        inputGain_.setScaleB(consoleSwitchOn(value) ? -1.0f : 1.0f);
        break;
    case 21: eqBypass_ = !consoleSwitchOn(value); break;
    // Decibels to a factor: 0 gives 1 and −20 gives 0.1.
    case 22: outputLevel_.setValue(std::pow(10.0f, value / 20.0f)); break;
    default:
        oversampling_ = value > 0.5f;
        // The colour low-passes run at the doubled rate when oversampling, so both their rate and
        // corner have to change with the switch.
        designColour();
        break;
    }
}

void ConsoleEqEngine::designLow()
{
    const bool cue = cue_ == kCueLow;
    // A cued band is designed even when switched off, so it can still be listened to.
    if (lowOff_ && !cue) {
        low_[0].setPassThrough();
        lowFirst_[0].setPassThrough();
    } else {
        const eq::console::ThirdOrder band =
            eq::console::lowBand(lowGain_.current, lowFreq_.current, cue);
        // splitAnalogDesign gets no rate argument; both sections must carry the rate before the
        // call.
        low_[0].sampleRate = sampleRate_;
        lowFirst_[0].sampleRate = sampleRate_;
        dsp::splitAnalogDesign(low_[0], lowFirst_[0], band.numerator, band.denominator, kMatched);
    }
    low_[1].copyDesignFrom(low_[0]);
    lowFirst_[1].copyDesignFrom(lowFirst_[0]);
}

void ConsoleEqEngine::designMid(int32_t band)
{
    // The cue values run against the band order: mid 1 is 3 and mid 2 is 2.
    const bool cue = cue_ == (band == 0 ? kCueMid1 : kCueMid2);
    dsp::Biquad& section = mid_[band][0];
    if (midOff_[band] && !cue)
        section.setPassThrough();
    else
        eq::designSection(section,
                          eq::console::midBand(midFreq_[band], midGain_[band], midQ_[band], cue),
                          sampleRate_);
    mid_[band][1].copyDesignFrom(section);
}

void ConsoleEqEngine::designHigh()
{
    const bool cue = cue_ == kCueHigh;
    if (highOff_ && !cue)
        high_[0].setPassThrough();
    else
        eq::designSection(high_[0], eq::console::highBand(highFreq_, highGain_, cue), sampleRate_);
    high_[1].copyDesignFrom(high_[0]);
}

void ConsoleEqEngine::designHighPass()
{
    highPass_[0].sampleRate = sampleRate_;
    highPassFirst_[0].sampleRate = sampleRate_;
    if (highPassMuted_) {
        highPass_[0].setPassThrough();
        // Muting does not remove the filter altogether: the first-order section stays as a
        // high-pass at 7.23 Hz, which is why its rate is set before the branch.
        highPassFirst_[0].setHighPass(kMutedHighPassHz);
    } else {
        const eq::console::ThirdOrder filter = eq::console::highPass(highPassFreq_);
        dsp::splitAnalogDesign(highPass_[0], highPassFirst_[0], filter.numerator,
                               filter.denominator, kMatched);
    }
    highPass_[1].copyDesignFrom(highPass_[0]);
    highPassFirst_[1].copyDesignFrom(highPassFirst_[0]);
}

void ConsoleEqEngine::designLowPass()
{
    lowPass_[0].sampleRate = sampleRate_;
    lowPassFirst_[0].sampleRate = sampleRate_;
    if (lowPassMuted_) {
        lowPass_[0].setPassThrough();
        lowPassFirst_[0].setPassThrough();
    } else {
        const eq::console::ThirdOrder filter = eq::console::lowPass(lowPassFreq_);
        dsp::splitAnalogDesign(lowPass_[0], lowPassFirst_[0], filter.numerator,
                               filter.denominator, kMatched);
    }
    lowPass_[1].copyDesignFrom(lowPass_[0]);
    lowPassFirst_[1].copyDesignFrom(lowPassFirst_[0]);
}

void ConsoleEqEngine::designColour()
{
    const float rate = sampleRate_ * (oversampling_ ? 2.0f : 1.0f);
    const float corner = oversampling_ ? kConsoleColourCornerOversampled : kConsoleColourCorner;
    for (dsp::Biquad* section : {&preampLowPass_[0], &outputLowPass_[0]}) {
        section->sampleRate = rate;
        section->setLowPass(corner, kConsoleColourDamping);
    }
    preampLowPass_[1].copyDesignFrom(preampLowPass_[0]);
    outputLowPass_[1].copyDesignFrom(outputLowPass_[0]);
}

// Relies on the design methods having given the selected band its cue response. kCueOff must not
// get here, as it would run the high band; process tests for it first.
void ConsoleEqEngine::processCue(float* out, int32_t c)
{
    switch (cue_) {
    case kCueLow:
        low_[c].processInPlace(out);
        lowFirst_[c].processInPlace(out);
        break;
    case kCueMid2:
        mid_[1][c].processInPlace(out);
        break;
    case kCueMid1:
        mid_[0][c].processInPlace(out);
        break;
    default:
        high_[c].processInPlace(out);
        break;
    }
}

void ConsoleEqEngine::preampColour(float* out, int32_t c)
{
    constexpr int32_t n = dsp::kBlockSize;
    // With the colour off, oversampling still delays the signal, so the latency stays the same
    // when the gain control crosses between zones.
    if (!preampColourOn_) {
        if (oversampling_)
            preampOversamplers_[c].delayInPlace(out);
        return;
    }
    if (oversampling_) {
        preampOversamplers_[c].upsample(upsampled_, out);
        preampClipper_.process(upsampled_, 2 * n);
        // Biquad handles one block per call, so the doubled block takes two calls, first half
        // first, to keep the filter history in order.
        preampLowPass_[c].process(colour_, upsampled_);
        preampLowPass_[c].process(colour_ + n, upsampled_ + n);
        // Adds 0.2 times the square of the low-passed signal: a filtered sample of 0.5 adds 0.05,
        // whatever its sign, which yields even harmonics and an offset.
        for (int32_t i = 0; i < 2 * n; ++i)
            upsampled_[i] += kColourAmount * colour_[i] * colour_[i];
        preampOversamplers_[c].downsample2x(out, upsampled_);
    } else {
        preampClipper_.process(out, n);
        preampLowPass_[c].process(colour_, out);
        for (int32_t i = 0; i < n; ++i)
            out[i] += kColourAmount * colour_[i] * colour_[i];
    }
    dcBlockers_[0][c].processInPlace(out);
}

// Builds the squared part in decimated and adds it to the direct signal. When oversampling, the
// direct signal is only delayed, and the squared part is filtered before it is clipped; at the
// base rate the direct signal is itself clipped, and the filter follows the clipper.
void ConsoleEqEngine::outputColour(float* out, int32_t c)
{
    constexpr int32_t n = dsp::kBlockSize;
    float* decimated = decimated_.samples();
    if (oversampling_) {
        outputOversamplers_[c].upsample(upsampled_, out);
        outputLowPass_[c].processInPlace(upsampled_);
        outputLowPass_[c].processInPlace(upsampled_ + n);
        outputClipper_.process(upsampled_, 2 * n);
        dsp::blockMultiply(upsampled_, upsampled_);
        dsp::blockMultiply(upsampled_ + n, upsampled_ + n);
        outputOversamplers_[c].downsample2x(decimated, upsampled_);
        // Delays the direct signal to line it up with the squared part, which has been through the
        // up- and downsampling.
        outputOversamplers_[c].delayInPlace(out);
    } else {
        outputClipper_.process(out, n);
        outputLowPass_[c].process(decimated, out);
        dsp::blockMultiply(decimated, decimated);
    }
    dsp::blockAddScaled(out, decimated, kColourAmount);
    dcBlockers_[1][c].processInPlace(out);
}

void ConsoleEqEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float gi[dsp::kBlockSize];
    alignas(16) float go[dsp::kBlockSize];
    // Both ramps are computed once per block, outside the channel loop, so they advance once and
    // both channels get the same gains.
    inputGain_.ramp(gi);
    outputLevel_.ramp(go);
    // The bitwise | makes both glides step; || would skip the frequency glide while the gain
    // moves.
    const bool lowMoved = (lowGain_.step() | lowFreq_.step()) != 0;
    if (lowMoved)
        designLow();

    for (int32_t c = 0; c < channels_; ++c) {
        float* o = out[c].samples();
        dsp::blockProduct(o, in[c].samples(), gi);
        // Bypass wins over cue. The cue path skips both colour stages, the other bands and the cut
        // filters, but keeps the input and output gains.
        if (cue_ != kCueOff && !eqBypass_) {
            processCue(o, c);
            dsp::blockMultiply(o, go);
            continue;
        }
        // The colour stages run even with the EQ bypassed; only the bands and cut filters drop
        // out.
        preampColour(o, c);
        if (!eqBypass_) {
            low_[c].processInPlace(o);
            lowFirst_[c].processInPlace(o);
            mid_[0][c].processInPlace(o);
            mid_[1][c].processInPlace(o);
            high_[c].processInPlace(o);
        }
        outputColour(o, c);
        if (!eqBypass_) {
            lowPassFirst_[c].processInPlace(o);
            lowPass_[c].processInPlace(o);
            highPassFirst_[c].processInPlace(o);
            highPass_[c].processInPlace(o);
        }
        dsp::blockMultiply(o, go);
    }
}

// The EQ84 passes most rows on as they are; the ones below are converted.
int32_t Eq84Engine::reset()
{
    return strip_.reset();
}

void Eq84Engine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    strip_.setSampleRate(sampleRate, inputChannels, outputChannels);
}

const EngineParamSpec* Eq84Engine::getParamInfo(EngineInfo& info)
{
    // A latency of 0 matches the strip only while its oversampling stays off, as it is initially.
    return eq::describe(info, kEq84Params, kEq84ParamCount, kDynamicsEngineGroup, 0);
}

void Eq84Engine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case 0:  // −12..+12 dB: the strip's plain zone
        // Position 1 gives 0.4, which setInputGain still counts as plain gain, so neither the mute
        // nor the colour zone is reached. Position 0.5 gives 0.2, or 0 dB.
        strip_.setParameter(0, 0.4f * position, 0);
        break;
    case 2:
    case 5:
    case 13:  // ±15 dB gains: the strip's positions
        // The strip expects 0..1 here with 0.5 as the neutral point, so the position is passed on
        // instead of the dB value.
        strip_.setParameter(index, position, 0);
        break;
    case 8:
    case 9:
    case 10:
    case 11:  // no second mid band
        // Dropping these rows leaves the strip's second mid band at its initial gain of 0.5, which
        // is flat.
        break;
    default:
        strip_.setParameter(index, value, 0);
        break;
    }
}

void Eq84Engine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                         int32_t sidechainChannels)
{
    strip_.process(out, in, sidechainChannels);
}

EffectEngine* createEq84Engine()
{
    // Returns null if the allocation fails; otherwise the caller owns the engine.
    return new (std::nothrow) Eq84Engine;
}
