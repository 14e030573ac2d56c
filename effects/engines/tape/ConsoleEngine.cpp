/*
 * Models a console channel or bus: a slow sag offset, drive, saturation between emphasis filters,
 * a hard ceiling, high-passes and crosstalk between the two channels. Parameter changes set
 * smoothed gains or meter settings, or call updateModel, which derives the filters and clippers
 * from the model row and the tolerance factors. process then runs each channel through the chain
 * and mixes the crosstalk only after both are finished.
 */
#include "effects/engines/tape/ConsoleEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Decibels.h"
#include "effects/engines/tape/InverseSection.h"
#include "effects/dsp/Prewarp.h"

namespace {

// Corner of the tolerance shelf before the tolerance, Hz.
constexpr float kToleranceCorner = 19500.0f;
constexpr float kSagClip = 0.35f;
constexpr float kEchoGain = 0.4f;        // the crosstalk's echo
constexpr float kEchoSeconds = 0.002f;

// One row per console model. updateModel multiplies several of these by the channel's tolerance
// factors, which are 1 when tolerance is off.
struct ModelConstants
{
    float sag;
    float emphasisHz;    // 0: no emphasis
    float emphasisGain;
    float saturatorLimit;
    float ceiling;
    float highPassHz;
    float highPassDamping;
    float crosstalkHz;
    float crosstalkChannel;
    float crosstalkBus;
};

// −72/−54 dB, −60/−36 dB and −54/−30 dB of crosstalk (channel/bus).
constexpr ModelConstants kConsoleModels[3] = {
    {4.0f, 0.0f, 1.0f, 3.4f, 1.52f, 8.0f, 1.82f, 100.0f, 0.0002511887f, 0.001995262f},
    {1.0f, 2700.0f, 2.0f, 2.4f, 1.42f, 12.0f, 1.42f, 4000.0f, 0.001f, 0.015848933f},
    {8.0f, 3700.0f, 1.3f, 2.8f, 1.42f, 8.0f, 1.42f, 1500.0f, 0.001995262f, 0.031622775f},
};

}  // namespace

// Row 0 is neutral and serves both channels when tolerance is off. Otherwise channel c reads row
// instance_ + c, so instance 3 uses rows 3 and 4; the extra row keeps the right channel of the
// last instance inside the table.
const ConsoleEngine::Tolerance ConsoleEngine::kToleranceRows[kInstances + 1] = {
    {{1.0f, 1.0f, 1.0f, 1.0f}},
    {{1.01f, 0.99f, 1.04f, 1.02f}},
    {{0.96f, 0.98f, 1.02f, 1.01f}},
    {{0.9634f, 0.9721f, 0.9844f, 1.0179f}},
    {{0.9628f, 0.9653f, 1.0146f, 0.9856f}},
    {{1.0274f, 0.9857f, 0.964f, 0.9876f}},
    {{0.9624f, 0.9794f, 1.0372f, 1.027f}},
    {{0.9634f, 0.9805f, 1.0049f, 1.0305f}},
    {{1.0012f, 1.0086f, 1.0095f, 1.0001f}},
    {{0.976f, 0.9876f, 0.9788f, 0.9632f}},
    {{1.0286f, 1.0263f, 0.9764f, 1.0128f}},
    {{1.0063f, 0.9835f, 1.0251f, 0.9932f}},
    {{0.9667f, 1.0375f, 1.0008f, 1.0221f}},
    {{0.9766f, 1.0178f, 1.0044f, 0.9799f}},
    {{0.9632f, 1.0363f, 0.9883f, 1.0196f}},
    {{0.9875f, 1.0322f, 0.9833f, 0.9995f}},
    {{1.0371f, 0.9741f, 0.9796f, 0.9841f}},
};

ConsoleEngine::ConsoleEngine()
{
    sagClip_.setShape(dsp::SoftClipper::kHardClip, kSagClip, -kSagClip, kSagClip, -kSagClip);
    for (dsp::LevelMeter& m : meters_) {
        m.setSampleRate(sampleRate_);
        m.setPpmMode(0);
    }
    model_ = 0;
    setSampleRate(sampleRate_, 2, 2);
    reset();
}

// Only hands over the rate; setSampleRate follows with updateModel to redesign the filters for it.
void ConsoleEngine::setRates()
{
    for (Channel& c : ch_) {
        c.sagLowPass.sampleRate = sampleRate_;
        c.preEmphasis.sampleRate = sampleRate_;
        c.deEmphasis.sampleRate = sampleRate_;
        c.presence.sampleRate = sampleRate_;
        c.toleranceShelf.sampleRate = sampleRate_;
        c.highPass1.sampleRate = sampleRate_;
        c.highPass2.sampleRate = sampleRate_;
        c.crosstalkHighPass.sampleRate = sampleRate_;
    }
    for (dsp::LevelMeter& m : meters_)
        m.setSampleRate(sampleRate_);
}

int32_t ConsoleEngine::reset()
{
    for (Channel& c : ch_) {
        c.sagLowPass.reset();
        c.preEmphasis.reset();
        c.deEmphasis.reset();
        c.presence.reset();
        c.toleranceShelf.reset();
        c.highPass1.reset();
        c.highPass2.reset();
        c.crosstalkHighPass.reset();
    }
    for (dsp::DelayLine& line : crosstalkLines_)
        line.clear();
    for (dsp::LevelMeter& m : meters_)
        m.reset();
    return 0;
}

void ConsoleEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    if (sampleRate > 0.0f && std::isfinite(sampleRate))
        sampleRate_ = sampleRate;
    channels_ = engineChannels(inputChannels);
    setRates();
    // Saved because model_ is overwritten next; passing model_ itself would clamp −1 to 0 and lose
    // the selection.
    const int32_t model = model_;
    model_ = -1;
    updateModel(model);
    const int32_t echo = int32_t(sampleRate_ * kEchoSeconds);
    // The echo is 88 samples at 44.1 kHz. The cap leaves 16 samples of the line for the block that
    // process writes before it reads.
    for (dsp::DelayLine& line : crosstalkLines_)
        line.setDelay(std::min(echo, kCrosstalkLineLength - 16));
}

void ConsoleEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case kModel: {
        const int32_t model = int32_t(value);
        if (model != model_)
            updateModel(model);
        break;
    }
    case kInputTrim:
        trimDb_ = value;
        inputGain_.setValue(dsp::dbToGain(value));
        break;
    case kMixLevel:
        mixDb_ = value;
        mixGain_.setValue(dsp::dbToGain(value));
        // The saturator limit and the tolerance filter depend on mixDb_, so it must be stored
        // before this redesign.
        updateModel(model_);
        break;
    case kTolerance:
        toleranceOn_ = value > 0.5f;
        updateModel(model_);
        break;
    case kVuPpm:
        for (dsp::LevelMeter& m : meters_)
            m.setPpmMode(value >= 0.5f ? 1 : 0);
        break;
    case kInstance:
        instance_ = std::clamp(int32_t(value), 0, kInstances - 1);
        updateModel(model_);
        break;
    case kPower:
        power_ = int32_t(value);
        break;
    case kChannelBus:
        channelBus_ = int32_t(value);
        updateModel(model_);
        break;
    case kMeterCalibration:
        for (dsp::LevelMeter& m : meters_)
            m.setCalibration(value);
        break;
    case kMeterFullScale:
        for (dsp::LevelMeter& m : meters_)
            m.inputGain = dsp::dbToGain(value);
        break;
    default:
        break;
    }
}

// Redesigns the whole chain at once, since model, tolerance, instance and mix level reach
// overlapping parts of it. An out-of-range model becomes the nearest valid one.
void ConsoleEngine::updateModel(int32_t model)
{
    model_ = std::clamp(model, 0, 2);
    const ModelConstants& k = kConsoleModels[model_];
    for (int32_t c = 0; c < 2; ++c)
        tolerance_[c] = toleranceOn_ ? kToleranceRows[instance_ + c] : kToleranceRows[0];
    const float mixFactor = dsp::dbToGain(mixDb_);                  // c
    // A louder mix lowers the saturator limit: model 0 has 3.4 · 0.661 ≈ 2.25 at 0 dB and 3.4 ·
    // 0.219 ≈ 0.74 at +6 dB.
    const float J = std::pow(10.0f, -0.18f - 0.08f * mixDb_);

    sagFactor_ = k.sag;
    saturatorLimit_ = k.saturatorLimit * J;
    // Linear below zero down to −8, then a sine knee to −10; U·sin(x/U) above.
    saturator_.setShape(dsp::SoftClipper::kSineKnee, saturatorLimit_, -10.0f, 0.0f, -8.0f);
    crosstalk_ = (channelBus_ == 1 ? k.crosstalkBus : k.crosstalkChannel) * tolerance_[0].q[2];

    for (int32_t c = 0; c < 2; ++c) {
        Channel& ch = ch_[c];
        const float* q = tolerance_[c].q;
        ch.sagLowPass.setLowPass(3.0f, 1.0f);
        if (k.emphasisHz > 0.0f) {
            // The de-emphasis is the high shelf of 1/(gain) at the same
            // corner, realised as the pre-emphasis's exact inverse.
            ch.preEmphasis.setHighShelf(k.emphasisHz * q[0], k.emphasisGain * q[1]);
            setInverseSection(ch.deEmphasis, ch.preEmphasis);
        } else {
            ch.preEmphasis.setPassThrough();
            ch.deEmphasis.setPassThrough();
        }
        const float ceiling = k.ceiling * q[2];
        // The tolerance moves only the positive limit: model 0 with a factor of 1.04 clips at
        // +1.581 and −1.52.
        ch.ceiling.setShape(dsp::SoftClipper::kHardClip, ceiling, -k.ceiling, ceiling, -k.ceiling);
        ch.highPass1.setHighPass(k.highPassHz * q[3], k.highPassDamping * q[0]);
        ch.highPass2.setHighPass(k.highPassHz * q[3], k.highPassDamping * q[0]);
        if (model_ == 0)
            ch.presence.setDualShelf(150.0f, 1.0351422f, 3000.0f, 0.933254302f);  // +0.3 dB, −0.6 dB
        else if (model_ == 1)
            ch.presence.setPeak(0.7f * q[2], 4000.0f * q[3], 0.4f * q[1]);
        else
            ch.presence.setPassThrough();
        ch.crosstalkHighPass.setHighPass(k.crosstalkHz * q[1]);

        // Row 1 at 0 dB mix: q[1] = 0.99 gives −0.8 dB, and q[0] = 1.01 picks the high shelf,
        // which deepens the cut to −2 dB. Row 2 gives −1.6 dB, and q[0] = 0.96 picks the peak,
        // which reduces it to −0.96 dB.
        float K = 80.0f * mixFactor * (q[1] - 1.0f);  // dB
        const float F = dsp::prewarpedHz(kToleranceCorner * q[2], sampleRate_);
        if (q[0] >= 1.0f) {
            if (K < 0.0f)
                K *= 2.5f;
            ch.toleranceShelf.setHighShelf(K, F, 1.0f, 1.0f);
        } else {
            if (K < 0.0f)
                K *= 0.6f;
            ch.toleranceShelf.setPeak(K, F, 2.0f);
        }
    }
}

void ConsoleEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // The gains advance once per block, also while the power is off, and stay constant within the
    // block.
    const float gIn = inputGain_.step();
    const float gMix = mixGain_.step();
    // The mix level drives the channel with a fifth of its decibels, so +10 dB adds 2 dB. In bus
    // mode neither trim nor mix scales the signal here.
    const float G = channelBus_ == 1 ? 1.0f : gIn * std::pow(gMix, 0.2f);

    if (power_ == 0) {
        for (int32_t c = 0; c < channels_; ++c) {
            meters_[c].decayOneBlock();
            out[c].copyFrom(in[c]);
        }
        return;
    }

    // The offset opposes the slow average of the input. For model 0 at 0 dB mix an average of 0.05
    // gives −0.2, while 0.1 gives −0.4, which the clip holds at −0.35.
    const float sag = -(gMix * sagFactor_);
    for (int32_t c = 0; c < channels_; ++c) {
        Channel& ch = ch_[c];
        const float* x = in[c].samples();
        float* y = out[c].samples();
        ch.sagLowPass.process(y, x);
        dsp::blockScale(y, sag);
        sagClip_.process(y, dsp::kBlockSize);
        // x is read again after y was overwritten, so input and output must be separate buffers
        // here.
        dsp::blockAdd(y, x);
        dsp::blockScale(y, G);
        // The meter sees the signal after trim and sag but before saturation.
        meters_[c].processBlock(y);
        ch.preEmphasis.processInPlace(y);
        saturator_.process(y, dsp::kBlockSize);
        ch.presence.processInPlace(y);
        ch.toleranceShelf.processInPlace(y);
        ch.ceiling.process(y, dsp::kBlockSize);
        ch.highPass1.processInPlace(y);
        ch.highPass2.processInPlace(y);
        // Comes last so that the saturator and the ceiling both act on the boosted highs.
        ch.deEmphasis.processInPlace(y);
    }

    if (channels_ >= 2 && crosstalk_ > 0.0f) {
        alignas(16) float a[dsp::kBlockSize], b[dsp::kBlockSize];
        // Both high-passes read the outputs before either is mixed, so neither channel gets its
        // own crosstalk back within the block.
        ch_[0].crosstalkHighPass.process(a, out[0].samples());
        ch_[1].crosstalkHighPass.process(b, out[1].samples());
        const int32_t echo = crosstalkLines_[0].delay();
        dsp::blockScale(b, -crosstalk_);
        dsp::blockAdd(out[0].samples(), b);
        // The line stores the crosstalk already scaled and inverted, so the echo returns at 0.4 of
        // it with the same sign.
        crosstalkLines_[0].write16(b);
        crosstalkLines_[0].readIntAdd(out[0].samples(), echo, kEchoGain);
        dsp::blockScale(a, -crosstalk_);
        dsp::blockAdd(out[1].samples(), a);
        crosstalkLines_[1].write16(a);
        crosstalkLines_[1].readIntAdd(out[1].samples(), echo, kEchoGain);
    }

    // Recursive states that took a NaN or an infinity start again from silence.
    for (int32_t c = 0; c < channels_; ++c)
        if (!dsp::blockIsFinite(out[c].samples()))
            reset();
}

float ConsoleEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    if (kind == 0)
        return meters_[0].valueDb();
    // With mono input, kind 1 repeats the first meter.
    if (kind == 1)
        return meters_[channels_ >= 2 ? 1 : 0].valueDb();
    return 0.0f;
}

void ConsoleEngine::decayMeters(int32_t elapsedMs)
{
    for (dsp::LevelMeter& m : meters_)
        m.decayMs(elapsedMs);
}

EffectEngine* createConsoleEngine()
{
    // Gives null when the allocation fails; otherwise the caller owns the engine.
    return new (std::nothrow) ConsoleEngine;
}
