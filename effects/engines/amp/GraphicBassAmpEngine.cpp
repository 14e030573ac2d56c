/*
 * Runs a bass amplifier block by block: each channel passes input gain, a low-pass, a clipper, a
 * four-section cascade and seven parallel bands, then the master gain and a limiter. A parameter
 * change stores a target and redesigns the filters from the knob's current position. Once a block
 * has played, knobs move a step per block and their filters sweep to the new coefficients within
 * that block. The channels share knob positions, sweep targets and glide flags, but each has its
 * own filter memories. Designs read the stored sample rate, so it is set before any of them.
 */
#include "effects/engines/amp/GraphicBassAmpEngine.h"

#include <cmath>

#include "effects/engines/amp/BassHeadNetworks.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"

namespace {

// The two capacitors of each band (farads).
constexpr double kBandC1[GraphicBassAmpEngine::kBands] = {4.7e-7, 2.53e-7, 1.22e-7, 1e-7, 2.42e-8, 1.5e-8, 1e-8};
// The values shrink from band 0 to band 6, which raises the band centres. With a centred slider
// the denominator in bandSection() gives sqrt(2.5e8 / 5079.5) = 222 rad/s, about 35 Hz, for band 0
// and about 3.5 kHz for band 6.
constexpr double kBandC2[GraphicBassAmpEngine::kBands] = {1e-7, 4.7e-8, 1e-8, 4.7e-9, 2.2e-9, 1e-9, 4.7e-10};

constexpr float kInputPole = GraphicBassAmpEngine::kInputPole;
constexpr float kBassAmpHighPassHz = 15.0f;
constexpr float kBassAmpHighPassDamping = 1.7f;

}  // namespace

// The result is a deviation to add to the dry signal, not a complete equaliser response.
// Exchanging P and Q turns the denominator into denominator plus numerator, so 1 + N/D at x is the
// reciprocal of its value at 1 − x.
void GraphicBassAmpEngine::bandSection(int32_t band, float x, double* num, double* den)
{
    const double c1 = kBandC1[band];
    const double c2 = kBandC2[band];
    // For x from 0 to 1, P runs from 500 to 49500 and Q from 49500 to 500. Neither reaches 0,
    // which keeps every denominator term positive.
    const double p = 500 + 49000.0 * x;  // the slider pot
    const double q = 50000 - p;
    const double e = 11000000 * c2;
    const double g = 2.398e12 * c2 * c1;
    const double k = 1.65e12 * c2 * c1;
    const double h = (e * c1 * q + k) * p + g * q;
    const double l = (5000 * c1 * q + 11000000 * c1 + e) * p + (3.51e8 * c1 + e) * q;
    // The numerator's terms less H and L, multiplied out, share the factor
    // (P − Q): written so, a centred slider gives exactly 0.
    num[0] = (g - k) * (p - q);
    num[1] = (3.51e8 - 11000000) * c1 * (p - q);
    num[2] = 0.0;
    den[0] = h;
    den[1] = l;
    den[2] = 5000 * (q + p);
}

GraphicBassAmpEngine::GraphicBassAmpEngine()
{
    shape_.settle(0.4f);
    color_.settle(0.5f);
    for (KnobGlide& band : bandPositions_)
        band.settle(0.5f);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
            cascade_[c].setSectionBypass(k);
    // Must match the law under kMaster in applyParameter(). The default gives 0.0025 + 0.245 · 0.5
    // = 0.125; as process() doubles the signal, centred bands leave 0.25 from the cascade to the
    // limiter.
    master_.setValue(0.0025f + 0.245f * kDefaultMaster);
    master_.current = master_.target;
    sampleRate_ = 0.0f;
    setSampleRate(44100.0f, 1, 1);
    // setSampleRate() has just computed the target, so copying it here lets the first block start
    // at full input gain instead of ramping up from 0.
    input_ = inputTarget_;
}

int32_t GraphicBassAmpEngine::reset()
{
    // A reset engine starts at its settings, not on its way to them.
    played_ = false;
    // Only moving knobs need a new design. applyBand() without glide also drops a sweep that was
    // still pending.
    for (int32_t j = 0; j < kBands; ++j)
        if (bandPositions_[j].moving()) {
            bandPositions_[j].settle(bandPositions_[j].target);
            applyBand(j);
        }
    if (color_.moving()) {
        color_.settle(color_.target);
        applyColor();
    }
    if (shape_.moving()) {
        shape_.settle(shape_.target);
        applyShape();
    }
    for (int c = 0; c < 2; ++c) {
        cascade_[c].reset();
        inputLowPass_[c].reset();
        for (dsp::Biquad& b : bands_[c])
            b.reset();
        oversampler_[c].reset();
    }
    limiter_.reset();
    return 0;
}

void GraphicBassAmpEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    (void)outputChannels;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // rates.
    if (!(sampleRate > 0.0f))
        return;
    sampleRate_ = sampleRate;
    channels_ = engineChannels(inputChannels);
    // Both channels get the rate and the designs even when one plays, so the second is ready if
    // the channel count rises.
    for (int c = 0; c < 2; ++c) {
        inputLowPass_[c].sampleRate = sampleRate;
        for (dsp::Biquad& b : bands_[c])
            b.sampleRate = sampleRate;
    }
    inputLowPass_[0].setFromFirstOrderPair(0.0f, kInputPole, 1.0f, kInputPole, 0.0f, kInputPole, 1.0f, kInputPole);
    inputLowPass_[1].copyCoefficientsFrom(inputLowPass_[0]);
    dsp::Biquad highPass;
    highPass.sampleRate = sampleRate;
    highPass.setHighPass(kBassAmpHighPassHz, kBassAmpHighPassDamping);
    for (int c = 0; c < 2; ++c)
        cascade_[c].setSection(0, highPass.coefficients());
    // The limits are 20 and −10 with knees starting at 9 and −4.5: the negative side bends and
    // saturates at half the level of the positive one.
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 20.0f, -10.0f, 9.0f, -4.5f);
    applyInputGain();
    for (int32_t j = 0; j < kBands; ++j)
        applyBand(j);
    applyColor();
    applyShape();
    limiter_.setSampleRate(sampleRate);
}

const EngineParamSpec* GraphicBassAmpEngine::getParamInfo(EngineInfo& info)
{
    // Depends on the stored rate: above 48 kHz the oversampler's share drops out, so the answer
    // can change after setSampleRate().
    info.latency = latency();
    return describeEngine(info, kGraphicBassAmpParams, kGraphicBassAmpParamCount);
}

void GraphicBassAmpEngine::applyParameter(int32_t index, float, float n)
{
    switch (index) {
    case kGain:
        gain_ = n;
        applyInputGain();
        break;
    case kShape:
        // Before the first block the knob jumps to its target and the design below is final. Later
        // the position has not moved yet, so this design repeats the present sound and process()
        // makes the move.
        shape_.setTarget(n, !played_);
        applyShape();
        break;
    case kColor:
        color_.setTarget(n, !played_);
        applyColor();
        break;
    case kMaster:
        master_.setValue(0.0025f + 0.245f * n);
        break;
    case kMute:
        mute_ = int32_t(n);  // only a whole 1 mutes
        applyInputGain();
        break;
    default:
        bandPositions_[index - kBand0].setTarget(n, !played_);  // the slider, not the ±15 shown
        applyBand(index - kBand0);
        break;
    }
}

void GraphicBassAmpEngine::idle()
{
    dsp::logAnalogDesignRefusals();
}

void GraphicBassAmpEngine::applyInputGain()
{
    // Exponential taper: 0.165 at gain 0, about 3.48 at 0.5 and 16.3 at 1. Muting sets the target
    // to 0, so the input ramps down while the filters ring out.
    inputTarget_ = mute_ != 0 ? 0.0f
                              : float(0.16474213 + 1.153195 * (std::pow(15.0, double(gain_)) - 1.0));
}

void GraphicBassAmpEngine::applyBand(int32_t band, bool glide)
{
    double n[3], d[3];
    bandSection(band, bandPositions_[band].current, n, d);
    dsp::Biquad section;
    section.sampleRate = sampleRate_;
    section.setFromAnalog(float(n[0]), float(n[1]), float(n[2]), float(d[0]), float(d[1]), float(d[2]));
    // The running filters are left alone here; process() sweeps them from their present
    // coefficients to this target.
    if (glide) {
        bandTargets_[band] = section.coefficients();
        bandGliding_[band] = true;
        return;
    }
    bandGliding_[band] = false;
    bands_[0][band].copyCoefficientsFrom(section);
    bands_[1][band].copyCoefficientsFrom(section);
}

void GraphicBassAmpEngine::applyColor(bool glide)
{
    dsp::Biquad section;
    section.sampleRate = sampleRate_;
    amp::designBassColor(section, color_.current);
    for (int c = 0; c < 2; ++c) {
        if (glide)
            cascade_[c].setSectionGliding(1, section.coefficients());
        else
            cascade_[c].setSection(1, section.coefficients());
    }
}

// Shape fills cascade sections 2 and 3, a biquad and a first-order filter. Section 0 is the
// high-pass and section 1 Color, so these indices must stay distinct.
void GraphicBassAmpEngine::applyShape(bool glide)
{
    dsp::Biquad section;
    dsp::OnePoleFilter firstOrder;
    section.sampleRate = firstOrder.sampleRate = sampleRate_;
    amp::designBassShape(section, firstOrder, shape_.current);
    for (int c = 0; c < 2; ++c) {
        if (glide) {
            cascade_[c].setSectionGliding(2, section.coefficients());
            cascade_[c].setSectionFirstOrderGliding(3, {firstOrder.b0, firstOrder.b1, firstOrder.a1});
        } else {
            cascade_[c].setSection(2, section.coefficients());
            cascade_[c].setSectionFirstOrder(3, {firstOrder.b0, firstOrder.b1, firstOrder.a1});
        }
    }
}

void GraphicBassAmpEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    (void)sidechainChannels;
    const bool finiteIn = dsp::blocksAreFinite(in[0].samples(), channels_);
    played_ = true;
    // Knobs step once per block, ahead of the channel loop, so both channels sweep to the same
    // coefficients.
    for (int32_t j = 0; j < kBands; ++j)
        if (bandPositions_[j].step())
            applyBand(j, true);
    if (color_.step())
        applyColor(true);
    if (shape_.step())
        applyShape(true);
    float input[dsp::kBlockSize];
    followTargetRamp(input_, inputTarget_, input);
    float master[dsp::kBlockSize];
    master_.ramp(master);
    for (int32_t c = 0; c < channels_; ++c) {
        float* o = out[c].samples();
        dsp::blockProduct(o, in[c].samples(), input);
        inputLowPass_[c].processInPlace(o);
        // latency() tests the same threshold; change both together or the reported delay will be
        // wrong.
        if (sampleRate_ <= kOversampleUpTo) {
            oversampler_[c].upsample(work_, o);
            clipper_.process(work_, 32);
            oversampler_[c].downsample2x(o, work_);
        } else {
            clipper_.process(o, dsp::kBlockSize);
        }
        cascade_[c].processBlock(o);
        // Twice the signal plus the seven band deviations.
        accumulator_.setFromBlock(o);
        for (int32_t j = 0; j < kBands; ++j) {
            dsp::Biquad& b = bands_[c][j];
            if (bandGliding_[j])
                b.processToward(bandOut_.samples(), o, bandTargets_[j]);
            else
                b.process(bandOut_.samples(), o);
            dsp::blockAdd(accumulator_.samples(), bandOut_.samples());
        }
        dsp::blockAdd(o, accumulator_.samples());
        dsp::blockMultiply(o, master);
    }
    // Cleared after the channel loop because both channels read the flags; clearing them inside
    // would deny the second channel its sweep.
    for (bool& gliding : bandGliding_)
        gliding = false;
    for (int32_t c = 0; c < channels_; ++c) {
        // The clamp follows the limiter and bounds whatever the limiter lets through.
        limiter_.process(c, out[c].samples(), dsp::kBlockSize);
        dsp::blockClamp(out[c].samples());
    }
    // The half-band filters would keep a NaN: every memory starts over.
    if (!finiteIn)
        reset();
}

float GraphicBassAmpEngine::getMeterValue(int32_t kind, const void* data, int32_t count)
{
    (void)data;
    (void)count;
    return kind == 0 ? limiter_.takeClipFlag() : 0.0f;
}
