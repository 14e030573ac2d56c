/*
 * Runs each channel through a gain ramp, two tone biquads, a clipper, a one-pole roll-off and a
 * level ramp, with the clipper's place depending on the model. Bass, treble and model changes go
 * through recomputeTone, which designs channel 0 and copies the result to channel 1; level and
 * pre-gain just go to the smoothed gains. The sections must hold their sample rate before they are
 * designed, so setSampleRate assigns the rates first and then recomputes.
 */
#include "effects/engines/amp/ToneControlPreampEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr float kTaper = 0.033793103f;  // 0.98/29: a 30^n audio taper from 0.01 to 0.99

// The audio-taper pot position for a knob at n: 0.01 at the minimum, 0.99 at
// the maximum.
double potTaper(double n)
{
    // The position climbs fast at first: n = 0.5 gives 0.99 − (5.477 − 1)·0.0338, about 0.839.
    return 0.99 - (std::pow(30.0, 1.0 - n) - 1.0) * double(kTaper);
}

}  // namespace

ToneControlPreampEngine::ToneControlPreampEngine()
{
    input_.settle(1.0f);
    output_.settle(levelLaw(kDefaultLevelPosition));
    for (int c = 0; c < 2; ++c)
        first_[c].sampleRate = second_[c].sampleRate = rollOff_[c].sampleRate = sampleRate_;
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 0.6f, -0.4f, 0.55f, -0.37f);
    // A rate of 0 makes the next call see a change; with 44100 still stored it would return before
    // designing the filters.
    sampleRate_ = 0.0f;
    setSampleRate(44100.0f, 2, 2);
}

float ToneControlPreampEngine::levelLaw(float n)
{
    // The mirror of potTaper's curve, slow at first and negative: n = 0.5 gives about −0.161, so
    // the stage inverts the signal at each position from 0 to 1.
    return -0.01f - (std::pow(30.0f, n) - 1.0f) * kTaper;
}

void ToneControlPreampEngine::toneNetwork(float bass, float treble, int32_t model, dsp::AnalogPolynomial& num,
                                          dsp::AnalogPolynomial& den)
{
    // The square root raises low treble settings before the taper: a knob at 0.25 is tapered as
    // 0.5. It needs a treble of at least 0.
    const double tt = potTaper(std::sqrt(double(treble)));
    const double tb = potTaper(double(bass));
    const double scale = model == 1 ? 0.9 : 1.0;
    // Each pot is split in two parts whose sum stays fixed as the knob moves: T1 + T2 is 49670 and
    // B1 + B2 is 51700, before scale. Model 1 lowers all four by a tenth.
    const double T1 = ((1.0 - tt) * 47000.0 + 470.0) * scale;
    const double T2 = (tt * 47000.0 + 2200.0) * scale;
    const double B1 = (1.0 - tb) * 47000.0 * scale;
    const double B2 = (tb * 47000.0 + 4700.0) * scale;
    // Element k belongs to s^k. No product holds the same resistance twice, so each coefficient is
    // linear in any one of the four. n[0] and d[0] contain neither T1 nor T2, which makes the gain
    // at DC depend on bass and model but not on treble. The terms span many orders of magnitude,
    // so they are summed in double and rounded to float once.
    const double n[5] = {
        5.78664e13 + 1.3064e10 * B1 + 1.2312e10 * B2 + 160000 * B1 * B2,
        2.1917698e10 + 2719720.8 * T1 + 271972.1 * T2 + 20066838 * B1 + 5936401 * B2 + 614.008 * T1 * B1 +
            578.664 * T1 * B2 + 61.4008 * T2 * B1 + 57.8664 * T2 * B2 + 3564.748 * B1 * B2 +
            0.00752 * T1 * B1 * B2 + 7.52e-4 * T2 * B1 * B2,
        93.648346 * T1 + 93.648346 * T2 + 4821.8936 * B1 + 482.18936 * B2 + 0.012782687 * T1 * T2 +
            0.62968427 * T1 * B1 + 0.07975904 * T1 * B2 + 0.091179565 * T2 * B1 + 0.025908565 * T2 * B2 +
            1.4674052 * B1 * B2 + 2.8858376e-6 * T1 * T2 * B1 + 2.719721e-6 * T1 * T2 * B2 +
            1.4324415e-4 * T1 * B1 * B2 + 1.6511325e-5 * T2 * B1 * B2 + 3.5344e-11 * T1 * T2 * B1 * B2,
        2.0602636e-5 * T1 * B1 + 2.0602636e-6 * T1 * B2 + 2.0602636e-5 * T2 * B1 + 2.0602636e-6 * T2 * B2 +
            1.0608166e-4 * B1 * B2 + 2.8121914e-9 * T1 * T2 * B1 + 2.8121913e-10 * T1 * T2 * B2 +
            1.8236594e-8 * T1 * B1 * B2 + 6.3894903e-9 * T2 * B1 * B2 + 6.61827e-13 * T1 * T2 * B1 * B2,
        4.5325798e-13 * T1 * B1 * B2 + 4.5325798e-13 * T2 * B1 * B2 + 6.1868206e-17 * T1 * T2 * B1 * B2,
    };
    const double d[5] = {
        3.854e12 + 2.329e10 * B1 + 8.2e8 * B2 + 100000 * B1 * B2,
        3.985036e9 + 181138 * T1 + 18113.8 * T2 + 2181740 * B1 + 932668 * B2 + 1094.63 * T1 * B1 +
            38.54 * T1 * B2 + 109.463 * T2 * B1 + 3.854 * T2 * B2 + 796.18 * B1 * B2 + 0.0047 * T1 * B1 * B2 +
            4.7e-4 * T2 * B1 * B2,
        187.29669 * T1 + 876.70795 * B1 + 87.67079 * B2 + 8.513486e-4 * T1 * T2 + 0.10254178 * T1 * B1 +
            0.043835398 * T1 * B2 + 0.003985036 * T2 * B1 + 3.985036e-4 * T2 * B2 + 0.23453188 * B1 * B2 +
            5.144761e-6 * T1 * T2 * B1 + 1.81138e-7 * T1 * T2 * B2 + 3.742046e-5 * T1 * B1 * B2 +
            3.256066e-6 * T2 * B1 * B2 + 2.209e-11 * T1 * T2 * B1 * B2,
        4.1205272e-5 * T1 * B1 + 4.120527e-6 * T1 * B2 + 1.9287574e-5 * B1 * B2 + 1.8729669e-10 * T1 * T2 * B1 +
            1.8729669e-11 * T1 * T2 * B2 + 1.10229985e-8 * T1 * B1 * B2 + 8.7670794e-11 * T2 * B1 * B2 +
            1.530351e-13 * T1 * T2 * B1 * B2,
        9.0651596e-13 * T1 * B1 * B2 + 4.1205274e-18 * T1 * T2 * B1 * B2,
    };
    num = {};
    den = {};
    num.count = den.count = 5;
    for (int k = 0; k < 5; ++k) {
        num.coefficients[k] = float(n[k]);
        den.coefficients[k] = float(d[k]);
    }
    num.trimOrder();
    den.trimOrder();
}

void ToneControlPreampEngine::recomputeTone()
{
    dsp::AnalogPolynomial num, den, one;
    one.coefficients[0] = 1.0f;
    toneNetwork(bass_, treble_, model_, num, den);
    dsp::designBiquadPairFromOrderedFactors(first_[0], second_[0], num, one, den, one);
    first_[1].copyDesignFrom(first_[0]);
    second_[1].copyDesignFrom(second_[0]);
    // Arguments are upper limit, lower limit, then the ends of the linear range. Model 2 clips the
    // driven input before the tone network, at lower limits than the others use after it.
    if (model_ == 2)
        clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 0.16f, -0.24f, 0.1f, -0.18f);
    else
        clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 0.6f, -0.4f, 0.55f, -0.37f);
}

int32_t ToneControlPreampEngine::reset()
{
    for (int c = 0; c < 2; ++c) {
        first_[c].reset();
        second_[c].reset();
        rollOff_[c].reset();
    }
    return 0;
}

void ToneControlPreampEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Stored before the early return, so a new channel count takes effect even at an unchanged
    // rate. The negated comparison below also turns away NaN.
    channels_ = engineChannels(inputChannels);
    if (!(sampleRate > 0.0f) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    for (int c = 0; c < 2; ++c)
        first_[c].sampleRate = second_[c].sampleRate = rollOff_[c].sampleRate = sampleRate_;
    rollOff_[0].setFromAnalogMatched(0.0f, 1.0f, float(kRollOffSeconds), 1.0f);
    rollOff_[1].copyDesignFrom(rollOff_[0]);
    recomputeTone();
}

const EngineParamSpec* ToneControlPreampEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kToneControlPreampParams, kToneControlPreampParamCount, kPreampGroup);
}

void ToneControlPreampEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kBass:
        bass_ = n;
        recomputeTone();
        break;
    case kTreble:
        treble_ = n;
        recomputeTone();
        break;
    case kLevel:
        output_.setValue(levelLaw(n));
        break;
    case kPreGain:
        // value is in decibels: 0 gives a gain of 1 and 20 gives 10.
        input_.setValue(std::pow(10.0f, value * 0.05f));
        break;
    case kModel:
        model_ = std::clamp(int32_t(value), 0, 2);
        recomputeTone();
        break;
    default:
        break;
    }
}

void ToneControlPreampEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float drive[dsp::kBlockSize], level[dsp::kBlockSize];
    // Each ramp is computed once per block, outside the channel loop, so the channels share the
    // same gain curve.
    input_.ramp(drive);
    if (model_ == 1)
        dsp::blockScale(drive, 0.7f);
    output_.ramp(level);
    for (int32_t c = 0; c < channels_; ++c) {
        float* y = out[c].samples();
        const float* x = in[c].samples();
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y[n] = x[n] * drive[n];
        if (model_ == 2)
            clipper_.process(y, dsp::kBlockSize);
        first_[c].processInPlace(y);
        second_[c].processInPlace(y);
        if (model_ != 2)
            clipper_.process(y, dsp::kBlockSize);
        rollOff_[c].processInPlace(y);
        // Bad values left in the filter memories would feed back into later blocks, so this
        // channel's sections are cleared and its block is silenced; the other channel carries on.
        if (!dsp::blockIsFinite(y)) {
            first_[c].reset();
            second_[c].reset();
            rollOff_[c].reset();
            std::fill(y, y + dsp::kBlockSize, 0.0f);
        }
        dsp::blockMultiply(y, level);
    }
}
