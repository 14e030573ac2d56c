/*
 * Runs each block through a sustainer, then through one or two echo units whose output is shaped
 * by a tone shelf and two equaliser bands and mixed with the unprocessed input. What the units
 * regenerate waits in feedback_ until the next block, where it can first be swapped or blended
 * between the channels. Parameter rows change stored settings, and the update methods turn those
 * into unit times and filter designs. The swell engine has no audio code of its own: it maps its
 * few rows onto rows of an inner multi-head engine and forwards audio, tempo, rate and meter calls
 * to it.
 */
#include "effects/engines/delay/MultiHeadEchoEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/engines/HeldPeak.h"
#include "effects/core/RelaxedAccess.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// About -1 dB, taken off the wet path and not the dry one.
constexpr float kWetTrim = 0.89f;
constexpr float kMeterOff = -1000.0f;

float meterDb(const dsp::LevelMeter& meter)
{
    return meter.valueDb();
}

}  // namespace

const float MultiHeadEchoEngine::kSyncNotes[11] = {1.0f / 16, 3.0f / 32, 1.0f / 12, 1.0f / 8, 3.0f / 16, 1.0f / 6,
                                                   1.0f / 4,  3.0f / 8,  1.0f / 3,  1.0f / 2, 3.0f / 4};

MultiHeadEchoEngine::MultiHeadEchoEngine()
{
    mix_.settle(0.2f);
    level_.settle(1.0f);
    sustainer_.setSampleRate(44100.0f, 2, 2);
    for (int c = 0; c < 2; ++c) {
        tone_[c].sampleRate = 44100.0f;
        eq_[0][c].sampleRate = 44100.0f;
        eq_[1][c].sampleRate = 44100.0f;
    }
    for (MultiHeadEchoUnit& u : units_)
        u.setSampleRate(44100.0f);
    // The rates are set above because the filter designs depend on them; the tone, times and
    // equaliser are then derived from the member defaults.
    updateTone();
    updateTimes();
    updateEq();
    sustainer_.reset();
    for (int c = 0; c < 2; ++c) {
        tone_[c].reset();
        eq_[0][c].reset();
        eq_[1][c].reset();
    }
    for (MultiHeadEchoUnit& u : units_)
        u.reset();
    // No row of this engine reaches the sustainer, so these four settings stay as they are for its
    // whole life.
    sustainer_.setParameter(0, 9.0f, 0);   // Sustain, dB
    sustainer_.setParameter(1, 1.0f, 0);   // Release, s
    sustainer_.setParameter(2, 3.0f, 0);   // Ratio
    sustainer_.setParameter(3, -4.0f, 0);  // Level, dB
}

void MultiHeadEchoEngine::updateTimes()
{
    // A whole note is four beats, or 240 / tempo seconds: a quarter note (0.25) at 120 beats per
    // minute gives 0.25 * 240 / 120 = 0.5 s. With sync off the tempo plays no part.
    const float time = sync_ ? syncNote_ * 240.0f / tempo_ : freeTime_;
    units_[kTop1].setTime(time);
    units_[kTop2].setTime(time);
    // The cap applies after the multiplier: 1 s times 1.5 would be 1.5 s and is held at 1.35 s.
    units_[kBottom].setTime(std::min(time * timeMultiplier_, kBottomMaxTime));
}

void MultiHeadEchoEngine::updateTone()
{
    // Treble from −15 dB (tone 0) to −3 dB (tone 1) above 700 Hz.
    const float gain = std::pow(10.0f, 0.6f * toneSetting_ - 0.75f);
    // The default setting of 0.5 gives 10^-0.45, about 0.355 or -9 dB.
    for (dsp::OnePoleFilter& f : tone_)
        f.setHighShelf(700.0f, gain);
}

void MultiHeadEchoEngine::updateEq()
{
    // Q doubles as a shape switch. At the bottom of its range a band becomes a shelf, at the top a
    // pass filter, and in between a peak. Band 0 takes the low-end form of each (low shelf,
    // high-pass) and band 1 the high-end form. The limits sit a hair inside 0.2 and 20 so that
    // rounding can't miss the end positions.
    for (int band = 0; band < 2; ++band) {
        dsp::Biquad& f = eq_[band][0];
        const float gain = eqGain_[band];
        const float freq = eqFreq_[band];
        const float q = eqQ_[band];
        if (!eqOn_) {
            f.setPassThrough();
        } else if (q < 0.20001f) {
            if (band == 0)
                f.setLowShelf(gain, freq, 0.7f, 0.7f);
            else
                f.setHighShelf(gain, freq, 0.7f, 0.7f);
        } else if (q > 19.99999f) {
            // A resonant cut whose damping falls as the gain rises.
            const float damping = 0.707f * std::pow(10.0f, -gain / 30.0f);
            // At 0 dB the damping is 0.707, without a resonant peak; at 15 dB it is 0.707 *
            // 10^-0.5, about 0.22.
            if (band == 0)
                f.setHighPass(freq, damping);
            else
                f.setLowPass(freq, damping);
        } else {
            f.setPeak(gain, freq, q);
        }
        // Only channel 0 is designed above; channel 1 takes over the result, so both channels stay
        // matched.
        eq_[band][1].copyDesignFrom(f);
    }
}

int32_t MultiHeadEchoEngine::reset()
{
    sustainer_.reset();
    for (int c = 0; c < 2; ++c) {
        tone_[c].reset();
        eq_[0][c].reset();
        eq_[1][c].reset();
    }
    for (MultiHeadEchoUnit& u : units_)
        u.reset();
    // Clears both channels' 16 samples of pending regeneration. Left in place, they would bring a
    // scrap of the old echo into the emptied units with the next block.
    std::fill(&feedback_[0][0], &feedback_[0][0] + 32, 0.0f);
    return 0;
}

void MultiHeadEchoEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    // The channel counts are taken even when the rate below is refused. An output count of zero or
    // less means as many outputs as inputs.
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = outputChannels > 0 ? engineChannels(outputChannels) : inputChannels_;
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    sampleRate_ = sampleRate;
    sustainer_.setSampleRate(sampleRate, inputChannels_, inputChannels_);
    for (int c = 0; c < 2; ++c) {
        tone_[c].sampleRate = sampleRate;
        eq_[0][c].sampleRate = sampleRate;
        eq_[1][c].sampleRate = sampleRate;
    }
    for (MultiHeadEchoUnit& u : units_)
        u.setSampleRate(sampleRate);
    updateTone();
    updateTimes();
    updateEq();
}

const EngineParamSpec* MultiHeadEchoEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    return describeEngine(info, kMultiHeadEchoParams, kMultiHeadEchoParamCount);
}

void MultiHeadEchoEngine::applyParameter(int32_t index, float value, float n)
{
    // value is the plain parameter value and n its normalized position; dB, seconds and switches
    // use the first, while mix, feedback, tone, wow and hiss use the second.
    const bool on = value > 0.5f;
    switch (index) {
    case kInLevel:
        for (MultiHeadEchoUnit& u : units_)
            u.setInputGain(std::pow(10.0f, value / 20.0f));
        break;
    case kMix:
        mix_.setValue(n);
        break;
    case kOutLevel:
        level_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kTime:
        freeTime_ = value;
        updateTimes();
        break;
    case kSyncSpeed:
        // Index 6 is a quarter note; the clamp keeps the index inside the eleven notes.
        syncNote_ = kSyncNotes[std::clamp(int32_t(value), 0, 10)];
        updateTimes();
        break;
    case kSyncOnOff:
        sync_ = on;
        updateTimes();
        break;
    case kFeedbackTop:
        units_[kTop1].setFeedbackAmount(n);
        units_[kTop2].setFeedbackAmount(n);
        break;
    case kFeedbackBot:
        units_[kBottom].setFeedbackAmount(n);
        break;
    case kSelectorTop:
        units_[kTop1].setMode(int32_t(value));
        units_[kTop2].setMode(int32_t(value));
        break;
    case kSelectorBot:
        units_[kBottom].setMode(int32_t(value));
        break;
    case kTimeMult:
        timeMultiplier_ = value;
        updateTimes();
        break;
    case kTone:
        toneSetting_ = n;
        updateTone();
        break;
    case kStereoMode:
        stereoMode_ = std::clamp(int32_t(value), 0, 2);
        break;
    case kWow:
        // The square gives finer control near the bottom, and the offset keeps some wow at zero:
        // positions 0, 0.5 and 1 give 0.1, 0.325 and 1.
        for (MultiHeadEchoUnit& u : units_)
            u.setWowDepth(0.1f + 0.9f * n * n);
        break;
    case kEqOn:
        eqOn_ = on;
        updateEq();
        break;
    case kEq1Gain:
    case kEq2Gain:
        // The comparison yields 0 or 1 and so picks the band.
        eqGain_[index == kEq2Gain] = value;
        updateEq();
        break;
    case kEq1Freq:
    case kEq2Freq:
        eqFreq_[index == kEq2Freq] = value;
        updateEq();
        break;
    case kEq1Q:
    case kEq2Q:
        eqQ_[index == kEq2Q] = value;
        updateEq();
        break;
    case kStereoShow: {
        const int32_t source = std::clamp(int32_t(value), 0, 1);
        // The unit that is off output 1 isn't processed, so its tape still holds sound from when
        // it last ran. Setting the same source again must not reset anything, or it would cut a
        // running echo.
        if (source != outputOneSource_) {
            // The unit about to take output 1 starts from silence.
            units_[source == 0 ? kTop2 : kBottom].reset();
            outputOneSource_ = source;
        }
        break;
    }
    case kNoise: {
        // −64 dB .. −28 dB, off at 0.
        const float hiss = n == 0.0f ? 0.0f : std::pow(10.0f, 1.8f * n - 3.2f);
        for (MultiHeadEchoUnit& u : units_)
            u.setHissLevel(hiss);
        break;
    }
    default:
        // The head switches lie in four runs of four rows, and the offset in the run is the head:
        // row 13 is kRecTop + 1, the second Top head. Both Top units get the same routing.
        if (index >= kPlayTop && index < kPlayTop + 4) {
            units_[kTop1].setPlayHead(index - kPlayTop, on);
            units_[kTop2].setPlayHead(index - kPlayTop, on);
        } else if (index >= kRecTop && index < kRecTop + 4) {
            units_[kTop1].setFeedbackHead(index - kRecTop, on);
            units_[kTop2].setFeedbackHead(index - kRecTop, on);
        } else if (index >= kPlayBot && index < kPlayBot + 4) {
            units_[kBottom].setPlayHead(index - kPlayBot, on);
        } else if (index >= kRecBot && index < kRecBot + 4) {
            units_[kBottom].setFeedbackHead(index - kRecBot, on);
        }
        break;
    }
}

void MultiHeadEchoEngine::setTempo(float beatsPerMinute)
{
    if (!(beatsPerMinute > 0.0f) || !std::isfinite(beatsPerMinute))
        return;
    tempo_ = beatsPerMinute;
    updateTimes();
}

void MultiHeadEchoEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    constexpr int n = dsp::kBlockSize;
    dsp::SignalBuffer sustained[2];
    // The sustainer runs even while the engine is inactive, so its state keeps following the
    // input. The units are then fed silence, and what is on their tapes can ring out.
    sustainer_.process(sustained, in, 0);
    const bool active = relaxedLoad(activeState) != 0;
    const float* source[2] = {active ? sustained[0].samples() : silence_,
                              active ? sustained[inputChannels_ > 1 ? 1 : 0].samples() : silence_};

    float wet[2][n];
    if (outputChannels_ == 1) {
        units_[kTop1].process(wet[0], source[0], feedback_[0], active, MultiHeadEchoUnit::kOwnLfo,
                              MultiHeadEchoUnit::kOwnLfo);
    } else {
        // This has to come before the units run, because each reads its feedback block and then
        // overwrites it. Mode 1 swaps the channels, so repeats change sides. Mode 2 gives both the
        // same blend: two samples of 1 become 1.1 each, a little above their mean.
        if (stereoMode_ == 1) {
            for (int i = 0; i < n; ++i)
                std::swap(feedback_[0][i], feedback_[1][i]);
        } else if (stereoMode_ == 2) {
            for (int i = 0; i < n; ++i)
                feedback_[0][i] = feedback_[1][i] = (feedback_[0][i] + feedback_[1][i]) * 0.55f;
        }
        MultiHeadEchoUnit& top = units_[kTop1];
        top.process(wet[0], source[0], feedback_[0], active, MultiHeadEchoUnit::kOwnLfo, MultiHeadEchoUnit::kOwnLfo);
        // Top 1 must have run first: Top 2 borrows the LFO values it has just computed, so the
        // pair wavers together. The Bottom unit uses its own LFOs.
        if (outputOneSource_ == 0)
            units_[kTop2].process(wet[1], source[1], feedback_[1], active, top.lfo1Value(), top.lfo2Value());
        else
            units_[kBottom].process(wet[1], source[1], feedback_[1], active, MultiHeadEchoUnit::kOwnLfo,
                                    MultiHeadEchoUnit::kOwnLfo);
    }

    float wetGain[n];
    float dryGain[n];
    // Mix and level are combined into one wet and one dry gain per sample, shared by the output
    // channels.
    dsp::rampMixGains(mix_, level_, wetGain, dryGain);
    for (int32_t c = 0; c < outputChannels_; ++c) {
        tone_[c].processInPlace(wet[c]);
        eq_[0][c].processInPlace(wet[c]);
        eq_[1][c].processInPlace(wet[c]);
        // The dry part is the engine's input from before the sustainer, so the sustainer is heard
        // through the echo alone. With a mono input both outputs use channel 0.
        const float* dry = in[std::min(c, inputChannels_ - 1)].samples();
        float* y = out[c].samples();
        for (int i = 0; i < n; ++i)
            y[i] = wet[c][i] * wetGain[i] * kWetTrim + dry[i] * dryGain[i];
    }
}

float MultiHeadEchoEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    if (kind == 0) {
        // Top 2's reading counts only while it is the unit chosen for output 1; otherwise its
        // meter would show a stale level. The louder of the two wins.
        const float top = outputOneSource_ == 0
                              ? std::max(units_[kTop1].meter().value, units_[kTop2].meter().value)
                              : units_[kTop1].meter().value;
        // The floor test also keeps log10 away from zero; a reading of 0.1 gives -20 dB.
        return top < 1e-4f ? kHeldPeakFloorDb : 20.0f * std::log10(top);
    }
    if (kind == 1)
        return meterDb(units_[kBottom].meter());
    return kMeterOff;
}

// ---------------------------------------------------------------- swell front end

namespace {

// These numbers are the row indices of kSwellEchoParams and must follow its order.
enum SwellRow : int32_t {
    kSwell = 0,
    kSwellTime = 1,
    kSwellSyncSpeed = 2,
    kSwellSyncOnOff = 3,
    kSelector = 4,
    kSwitch = 5,
    kSwellMix = 6,
    kSwellOutLevel = 7,
};

}  // namespace

// Position 7 is 0x5, bits 0 and 2, which stands for heads 1 and 3.
const uint8_t SwellEchoEngine::kHeadPatterns[12] = {0x1, 0x2, 0x4, 0x8, 0x3, 0x6, 0xC, 0x5, 0xA, 0x7, 0xE, 0xF};

SwellEchoEngine::SwellEchoEngine() = default;

int32_t SwellEchoEngine::reset()
{
    return inner_.reset();
}

void SwellEchoEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inner_.setSampleRate(sampleRate, inputChannels, outputChannels);
}

const EngineParamSpec* SwellEchoEngine::getParamInfo(EngineInfo& info)
{
    info.widensToStereo = true;
    return describeEngine(info, kSwellEchoParams, kSwellEchoParamCount);
}

// Values go through the inner engine's setParameter with convertOnly at 0, so they pass its row
// handling as if set there directly. Inner rows that aren't forwarded keep their defaults; among
// them is kStereoShow, so the Bottom unit isn't heard here.
void SwellEchoEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case kSwell:
        inner_.setParameter(MultiHeadEchoEngine::kFeedbackTop, value, 0);
        break;
    case kSwellTime:
        inner_.setParameter(MultiHeadEchoEngine::kTime, value, 0);
        break;
    case kSwellSyncSpeed:
        inner_.setParameter(MultiHeadEchoEngine::kSyncSpeed, value, 0);
        break;
    case kSwellSyncOnOff:
        inner_.setParameter(MultiHeadEchoEngine::kSyncOnOff, value, 0);
        break;
    case kSelector:
        inner_.setParameter(MultiHeadEchoEngine::kSelectorTop, value, 0);
        break;
    case kSwitch: {
        const uint8_t heads = kHeadPatterns[std::clamp(int32_t(value), 0, 11)];
        // All four heads are written, off as well as on, so nothing of the previous pattern stays.
        // Playback and regeneration get the same heads.
        for (int k = 0; k < 4; ++k) {
            const float on = (heads >> k & 1) != 0 ? 1.0f : 0.0f;
            inner_.setParameter(MultiHeadEchoEngine::kPlayTop + k, on, 0);
            inner_.setParameter(MultiHeadEchoEngine::kRecTop + k, on, 0);
        }
        break;
    }
    case kSwellMix:
        inner_.setParameter(MultiHeadEchoEngine::kMix, value, 0);
        break;
    case kSwellOutLevel:
        inner_.setParameter(MultiHeadEchoEngine::kOutLevel, value, 0);
        break;
    default:
        break;
    }
}

void SwellEchoEngine::setTempo(float beatsPerMinute)
{
    inner_.setTempo(beatsPerMinute);
}

void SwellEchoEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    // The inner engine reads its own activeState, so the outer one is copied before each block;
    // without it the inner engine wouldn't notice being switched on or off.
    relaxedStore(inner_.activeState, relaxedLoad(activeState));
    inner_.process(out, in, sidechainChannels);
}

float SwellEchoEngine::getMeterValue(int32_t kind, const void* data, int32_t count)
{
    return inner_.getMeterValue(kind, data, count);
}

// Returns null when the memory for the engine can't be had; otherwise the caller owns the result.
EffectEngine* createSwellEchoEngine()
{
    return new (std::nothrow) SwellEchoEngine();
}
