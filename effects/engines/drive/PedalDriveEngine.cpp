/*
 * Filters a signal, clips it and filters it again, with the circuit chosen by a type number.
 * Twelve sections lie in three cascades of four: A before the clipper, B and C after it.
 * configureCircuit writes the fixed sections, and the knob methods then fill in the rest and set
 * the targets of the drive and level gains. Both depend on the sample rate, so a rate change
 * repeats them in that order and measures the latency last. The two filter designers are shared
 * scratch objects whose coefficients are copied into a section right after each design.
 */
#include "effects/engines/drive/PedalDriveEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/core/params/DriveParams.h"
#include "effects/engines/ImpulseDelay.h"
#include "effects/dsp/FiniteState.h"

namespace {

constexpr int32_t kDriveKind = 1;

// An id out of range becomes the overdrive, so the switches on type_ only see known types.
int32_t validType(int32_t id)
{
    return id >= 0 && id < PedalDriveEngine::kTypeCount ? id : PedalDriveEngine::kOverdrive;
}

// The rows of the two octave-fuzz types (7 and 16).
const EngineParamSpec kOctaveFuzzParams[4] = {
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Sustain", nullptr},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Mellow-Brite", nullptr},
    {dsp::kCurveLinear, 0.0f, 10.0f, 0.0f, "Volume", nullptr},
    {dsp::kCurveStepped, 0.0f, 1.0f, 0.0f, "Octave/Sustain", nullptr},
};

bool octaveFuzz(int32_t type)
{
    return type == 7 || type == 16;
}


// u such that n = 0 gives 0 and n = 1 gives 14.
float overdriveU(float n)
{
    return std::pow(15.0f, n) - 1.0f;
}

}  // namespace

// Scales the common level law in setLevel. Types 14, 16, 17 and 18 settle their level in
// setOtherLevel and do not get this far, so the default of 1 serves types 0, 1 and 10.
float PedalDriveEngine::levelFactor(int32_t type)
{
    switch (type) {
    case kMetal:
        return 0.2f;
    case kFuzz:
        return 0.4f;
    case kBigFuzz:
        return 0.6f;
    case 2:
    case 12:
        return 0.3f;
    case 3:
        return 0.4f;
    case 5:
        return 0.2f;
    case 7:
    case 11:
        return 0.6f;
    case 8:
        return 0.8f;
    case 13:
        return 0.6802721f;
    case 15:
        return 1.42f;
    default:
        return 1.0f;
    }
}

void PedalDriveEngine::designExtraStages()
{
    channels_[0].rectifierHighPass.sampleRate = sampleRate_;
    channels_[0].rectifierHighPass.setHighPass(130.0f);
    channels_[1].rectifierHighPass.sampleRate = sampleRate_;
    channels_[1].rectifierHighPass.copyCoefficientsFrom(channels_[0].rectifierHighPass);
    // These are the rise and fall of the bias used in process. At 44100 Hz c1_ is about 0.0244 and
    // c2_ about 0.9896; with nothing above the threshold, c2_ brings the bias down to 1 % in a
    // hundredth of a second at any rate.
    c1_ = 1.0f - std::pow(0.01f, 236.74242f / sampleRate_);
    c2_ = std::pow(0.01f, 100.0f / sampleRate_);
}

PedalDriveEngine::PedalDriveEngine(int32_t type) : type_(validType(type))
{
    // Both gains start silent and glide to their targets.
    drive_.settle(0.0f);
    level_.settle(0.0f);
    // The designers need the rate before any design call below.
    firstOrder_.sampleRate = secondOrder_.sampleRate = sampleRate_;
    oversampling_ = sampleRate_ <= kOversampleUpTo;
    designExtraStages();
    configureCircuit();
    // Inside this constructor the call reaches this class's own version, even for a derived
    // engine. That is why DistortionEngine applies its knobs and measures again in its own
    // constructor.
    applyKnobs();
    measureLatency();
}

// Sends an impulse through the linear part of the path with the knobs at the middle, so the
// reported latency does not depend on the current settings. Clipper, gains, rectifier and bias are
// left out.
void PedalDriveEngine::measureLatency()
{
    const std::array<float, kKnobs> knobs = knobs_;
    // The stored positions themselves are changed because some laws, such as setSustain16, read
    // knobs_ directly.
    knobs_.fill(0.5f);
    applyKnobs();
    // Works on a copy, so the channel's running filter memory is untouched. The copy is taken
    // after applyKnobs to get the middle settings, and is cleared because it brings the old memory
    // along.
    std::array<dsp::SimdBiquadCascade, 3> probe = channels_[0].cascades;
    for (dsp::SimdBiquadCascade& cascade : probe)
        cascade.reset();
    dsp::Oversampler oversampler;
    float work[2 * dsp::kBlockSize];
    latency_ = impulsePeak(
        [&](float* x) {
            probe[kA].processBlock(x);
            if (oversampling_) {
                oversampler.upsample(work, x);
                oversampler.downsample2x(x, work);
            }
            probe[kB].processBlock(x);
            probe[kC].processBlock(x);
        },
        16);
    knobs_ = knobs;
    // Restoring the array is not enough: the sections and gain targets still hold the middle
    // settings until the knobs are applied again.
    applyKnobs();
}

// Clears signal memory only; coefficients, knob positions and gains stay as they are.
int32_t PedalDriveEngine::reset()
{
    for (Channel& c : channels_) {
        for (dsp::SimdBiquadCascade& cascade : c.cascades)
            cascade.reset();
        c.oversampler.reset();
        c.rectifierHighPass.reset();
        c.bias = 0.0f;
    }
    return 0;
}

void PedalDriveEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Stored before the early return, so a change of channel count alone is still taken up.
    channelCount_ = engineChannels(inputChannels);
    // Written as a negation so that a NaN rate is refused too.
    if (sampleRate == sampleRate_ || !(sampleRate > 0.0f))
        return;
    sampleRate_ = sampleRate;
    firstOrder_.sampleRate = secondOrder_.sampleRate = sampleRate;
    oversampling_ = sampleRate <= kOversampleUpTo;
    designExtraStages();
    // Turns every section into a wire first, so applyKnobs must follow or the knob-driven sections
    // would stay wires.
    configureCircuit();
    applyKnobs();
    measureLatency();
}

const EngineParamSpec* PedalDriveEngine::getParamInfo(EngineInfo& info)
{
    switch (type_) {
    case kMetal:
    case 12:
        describeEngine(info, kMetalDriveParams, kMetalDriveParamCount, kDriveKind);
        break;
    case 5:
    case 14:
    case 15:
        describeEngine(info, kMetalDriveParams, 4, kDriveKind);  // Drive, Low, Level, High
        break;
    case 7:
    case 16:
        describeEngine(info, kOctaveFuzzParams, 4, kDriveKind);
        break;
    default:
        describeEngine(info, kPedalDriveParams, kPedalDriveParamCount, kDriveKind);
        break;
    }
    info.latency = latency();
    // Hands back the table that describeEngine was given for this type.
    return info.params;
}

// Every type converts through the five rows: rows 0 to 2 are the same in
// both tables, and the types without rows 3 and 4 ignore them.
float PedalDriveEngine::setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
{
    if (octaveFuzz(type_))
        return applyNormalized(kOctaveFuzzParams, 4, index, normalized, convertOnly);
    return applyNormalized(kMetalDriveParams, kMetalDriveParamCount, index, normalized, convertOnly);
}

float PedalDriveEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float n = octaveFuzz(type_) ? clampToRow(kOctaveFuzzParams, 4, index, value)
                                      : clampToRow(kMetalDriveParams, kMetalDriveParamCount, index, value);
    // A negative result must leave here, before index is used as a subscript. With convertOnly set
    // the caller gets the position and nothing is stored.
    if (n < 0.0f || convertOnly != 0)
        return n;
    // Stored before the switch because setSustain16 reads the array rather than its caller's
    // argument.
    knobs_[size_t(index)] = n;
    switch (index) {
    case kDrive:
        setDrive(n);
        break;
    case kTone:
        setTone(n);
        break;
    case kLevel:
        setLevel(n);
        break;
    case kControl3:
        setControl3(n);
        break;
    default:
        setControl4(n);
        break;
    }
    return n;
}

void PedalDriveEngine::applyKnobs()
{
    setDrive(knobs_[kDrive]);
    setTone(knobs_[kTone]);
    setLevel(knobs_[kLevel]);
    setControl3(knobs_[kControl3]);
    setControl4(knobs_[kControl4]);
}

// Writes both channels even when only one runs, so going from mono to stereo needs no new design.
void PedalDriveEngine::setSection(int32_t cascade, int32_t k, const dsp::BiquadCoefficients& c)
{
    sections_[size_t(cascade)][size_t(k)] = c;
    for (Channel& ch : channels_)
        ch.cascades[size_t(cascade)].setSection(k, c);
}

void PedalDriveEngine::setFirstOrder(int32_t cascade, int32_t k, const dsp::FirstOrderCoefficients& c)
{
    // A first-order filter is a biquad whose second-order terms b2 and a2 are zero.
    setSection(cascade, k, {c.b0, c.b1, 0.0f, c.a1, 0.0f});
}

void PedalDriveEngine::setAnalog(int32_t cascade, int32_t k, float b2, float b1, float b0, float a2, float a1,
                                 float a0)
{
    secondOrder_.setFromAnalog(b2, b1, b0, a2, a1, a0);
    setSection(cascade, k, secondOrder_.coefficients());
}

void PedalDriveEngine::setLowPassA3(float hz)
{
    lowPassCorner_ = hz;
    firstOrder_.setLowPassMatched(hz);
    setFirstOrder(kA, 3, firstOrder_.coefficients());
}

void PedalDriveEngine::configureCircuit()
{
    // A wire passes the signal unchanged, so a section that a type leaves out does nothing.
    dsp::BiquadCoefficients wire{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t k = 0; k < 4; ++k)
            setSection(c, k, wire);
    lowPassCorner_ = 0.0f;
    clipper_.setShape(dsp::SoftClipper::kSineKnee, 1.0f, -1.0f, 0.4f, -0.4f);
    // The three flags steer process. rectifier_ is set again from the knob, the other two by the
    // type's case.
    addDry_ = false;
    rectifier_ = false;
    biasDrift_ = false;
    switch (type_) {
    case kOverdrive:
        firstOrder_.setHighPass(723.0f);
        setFirstOrder(kA, 2, firstOrder_.coefficients());
        clipper_.setShape(dsp::SoftClipper::kSineKnee, 0.5f, -0.5f, 0.25f, -0.25f);
        addDry_ = true;
        break;
    case kMetal:
        // The gain is 0.02 at DC, about 1.36 near 960 Hz and 0.12 at the top, so mostly the middle
        // of the band reaches the clipper.
        setAnalog(kA, 0, 0.00676f, 247.32f, 41020.0f, 0.0565f, 183.0014f, 2051000.0f);
        // A band-pass with gain 66 / 74 = 0.89 at about 181 Hz.
        setAnalog(kA, 1, 0.0f, 66.0f, 0.0f, 0.01551f, 74.0f, 20000.0f);
        firstOrder_.setHighPass(105.0f);
        setFirstOrder(kA, 2, firstOrder_.coefficients());
        secondOrder_.setPeak(9.8f, 4800.0f, 1.0f);
        setSection(kB, 0, secondOrder_.coefficients());
        secondOrder_.setPeak(4.4f, 122.0f, 1.6f);
        setSection(kB, 1, secondOrder_.coefficients());
        firstOrder_.setHighPass(60.0f);
        setFirstOrder(kB, 2, firstOrder_.coefficients());
        firstOrder_.setHighShelf(2100.0f, 0.355f);
        setFirstOrder(kC, 0, firstOrder_.coefficients());
        break;
    case kFuzz:
        firstOrder_.setHighPass(60.0f);
        setFirstOrder(kA, 0, firstOrder_.coefficients());
        firstOrder_.setLowPassMatched(5000.0f);
        setFirstOrder(kA, 2, firstOrder_.coefficients());
        // Different figures for the two polarities make this clipper asymmetric.
        clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 0.7f, -1.1f, 0.6f, -0.8f);
        firstOrder_.setHighPass(50.0f);
        setFirstOrder(kB, 1, firstOrder_.coefficients());
        firstOrder_.setLowPassMatched(5000.0f);
        setFirstOrder(kB, 2, firstOrder_.coefficients());
        break;
    case kBigFuzz:
        // A second-order low-pass near 1816 Hz and a band-pass around 424 Hz.
        setAnalog(kA, 0, 0.0f, 0.0f, 130271088.0f, 1.0f, 23247.1f, 130271088.0f);
        setAnalog(kA, 1, 0.0f, 11309.4f, 0.0f, 1.0f, 11937.7f, 7105696.0f);
        firstOrder_.setHighPass(120.0f);
        setFirstOrder(kA, 2, firstOrder_.coefficients());
        break;
    default:
        configureOtherCircuit();
        break;
    }
}

// DistortionEngine uses this too and, in its mode 0, replaces the gain afterwards while keeping
// the low-pass.
void PedalDriveEngine::setOverdriveDrive(float n)
{
    const float u = overdriveU(n);
    // u runs from 0 to 14, so the gain goes from 11.9 to 116. At n = 0.5, u = 2.87 gives 33.3 and
    // a corner near 19.9 kHz; at n = 1 the corner is about 5700 Hz.
    drive_.setValue(7.446809f * u + 11.914893f);
    setLowPassA3(1.0f / (1.1215486e-5f * u + 1.7944778e-5f));
}

void PedalDriveEngine::setOverdriveTone(float n)
{
    // The exponent crowds the change into the bottom of the travel: n = 0.5 already gives d =
    // 0.895. DC gain is 10000 / 11000 = 0.91 at every setting, so the knob moves treble only.
    const float d = std::pow(n, 0.16f);
    setAnalog(kB, 0, 0.0f, 46.2f * d + 0.484f - 44.0f * d * d, 10000.0f, 0.00968f * (d - d * d) + 0.00010648f,
              46.2f * d + 4.9324f - 48.4f * d * d, 11000.0f);
    firstOrder_.setHighPass(11.0f);
    setFirstOrder(kB, 2, firstOrder_.coefficients());
}

void PedalDriveEngine::setDrive(float n)
{
    switch (type_) {
    case kOverdrive:
        setOverdriveDrive(n);
        break;
    case kMetal:
        // From 104 to about 10400, a factor of 100 over the travel.
        drive_.setValue(104.18751f * std::pow(100.0f, n));
        break;
    case kFuzz:
        drive_.setValue(std::pow(10.0f, 0.6f * n + 0.91499996f));
        break;
    case kBigFuzz:
        // From about 32 at n = 0 to 2820 at n = 1.
        drive_.setValue(22.4f * std::pow(10.0f, 1.95f * n + 0.15f));
        break;
    default:
        setOtherDrive(n);
        break;
    }
}

void PedalDriveEngine::setTone(float n)
{
    switch (type_) {
    case kOverdrive:
        setOverdriveTone(n);
        break;
    case kMetal: {
        // "Low": flat at n = 0.5.
        const float c = std::sqrt(0.85f * std::fabs(2.0f * n - 1.0f));
        const float d = n > 0.5f ? (1.0f + c) / 2.0f : (1.0f - c) / 2.0f;
        const float e = 100000.0f * (1.0f - d);
        // With d = 0.5, p equals q, numerator and denominator agree, and the section is flat.
        const float p = (e + 22000.0f) * 100000.0f * d;
        const float q = (100000.0f * d + 22000.0f) * e;
        setAnalog(kC, 1, 2.2748001e-11f * p + 0.22748001f, 2.2e-7f * p + 58.74f, 100000.0f,
                  2.2748001e-11f * q + 0.22748001f, 2.2e-7f * q + 58.74f, 100000.0f);
        break;
    }
    case kFuzz:
        // −12 to +12 dB at 800 Hz.
        secondOrder_.setPeak((n - 0.5f) * 24.0f, 800.0f, 1.4f);
        setSection(kB, 0, secondOrder_.coefficients());
        break;
    case kBigFuzz: {
        const float t = n;
        const float r = 100000.0f * (1.0f - t);
        // Crossfades lows against highs: from n = 0 to 1 the DC gain falls from 0.44 to 0.19 while
        // the gain at the top rises from 0 to 0.53.
        setAnalog(kB, 0, 834.6f * t, 2974600.0f, 1.07e10f - 5.35e9f * t,
                  ((1.0f - t) * 560.0f + 218.4f) * t + 1367.9f + 1778.4f * t * (1.0f - t),
                  98.6f * t * r + 3521600.0f * t + 11618844.0f, 100000.0f * t * r + 4.7e9f * t + 2.41355e10f);
        break;
    }
    default:
        setOtherTone(n);
        break;
    }
}

void PedalDriveEngine::setLevel(float n)
{
    if (setOtherLevel(n))
        return;
    // A 30 dB range: n = 0 gives 0.032 times the type's factor, not silence, and n = 1 gives the
    // factor itself.
    level_.setValue(levelFactor(type_) * std::pow(10.0f, 1.5f * (n - 1.0f)));
}

void PedalDriveEngine::setControl3(float n)
{
    if (type_ != kMetal) {
        setOtherControl3(n);
        return;
    }
    // "High": the 800 Hz peak.
    secondOrder_.setPeak((n - 0.5f) * 30.0f, 800.0f, 1.0f);
    setSection(kC, 2, secondOrder_.coefficients());
}

void PedalDriveEngine::setControl4(float n)
{
    if (type_ != kMetal) {
        setOtherControl4(n);
        return;
    }
    // "Mid": a first-order treble section, flat at n = 0.5, about +13 dB of
    // treble at n = 1 and the inverse at n = 0.
    const float c = std::pow(0.85f * std::fabs(2.0f * n - 1.0f), 0.4f);
    const float d = n > 0.5f ? (1.0f + c) / 2.0f : (1.0f - c) / 2.0f;
    const float e = 100000.0f * (1.0f - d);
    firstOrder_.setFromAnalog((e + 22000.0f) * 100000.0f * d * 1e-8f + 2.2f, 100000.0f,
                              (100000.0f * d + 22000.0f) * e * 1e-8f + 2.2f, 100000.0f);
    setFirstOrder(kC, 3, firstOrder_.coefficients());
}

void PedalDriveEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // Both gains advance here, before the channel loop, so the channels share the same values.
    // Drive is one value for the whole block, while level changes with each sample.
    const float drive = drive_.step();
    float levels[dsp::kBlockSize];
    level_.ramp(levels);
    const ClipScheme scheme = clipScheme();
    for (int32_t c = 0; c < channelCount_; ++c) {
        Channel& ch = channels_[size_t(c)];
        float* y = out[c].samples();
        std::copy(in[c].samples(), in[c].samples() + dsp::kBlockSize, y);
        ch.cascades[kA].processBlock(y);
        // Taken after cascade A but before the rectifier and bias, for the branch without
        // oversampling, which adds it after the clipper.
        std::copy(y, y + dsp::kBlockSize, ch.clean);
        if (rectifier_) {
            for (int n = 0; n < dsp::kBlockSize; ++n)
                y[n] = std::fabs(y[n]);
            // Rectifying leaves a constant offset, which this high-pass removes before the clipper
            // sees it.
            ch.rectifierHighPass.processInPlace(y);
        }
        if (biasDrift_) {
            // The bias follows the part of the signal above 0.07 and shifts
            // the signal down by it.
            float l = ch.bias;
            for (int n = 0; n < dsp::kBlockSize; ++n) {
                // At 44100 Hz a sample of 0.17 exceeds the threshold by 0.1 and lifts a bias of 0
                // to 0.1 · 0.0244 · 0.99 = 0.0024. The sample is compared before the bias is taken
                // off it.
                l = (std::fmax(y[n] - 0.07f, 0.0f) * c1_ + l) * c2_;
                y[n] -= l;
            }
            // The bias carries over to the next block, so a NaN kept here would spoil every block
            // after it.
            ch.bias = std::isfinite(l) ? l : 0.0f;
        }
        // The clipper turns a NaN into silence, but the half-band filters
        // before it would keep it: they start over after such a block.
        const bool finiteIn = dsp::allFinite(y[0], y[1], y[2], y[3], y[4], y[5], y[6], y[7], y[8], y[9], y[10],
                                             y[11], y[12], y[13], y[14], y[15]);
        if (oversampling_) {
            // Here the whole signal is multiplied by the drive first and the clipper call gets a
            // gain of 1. In the addDry_ branch the signal goes in unscaled and the call gets the
            // drive, so the two schemes differ in the level of the unclipped part.
            if (scheme == kClipPrescaled) {
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    y[n] *= drive;
                ch.oversampler.upsample(ch.work, y);
                clipper_.processDriveAdd(ch.work, 1.0f, 2 * dsp::kBlockSize);
            } else if (addDry_) {
                ch.oversampler.upsample(ch.work, y);
                clipper_.processDriveAdd(ch.work, drive, 2 * dsp::kBlockSize);
            } else {
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    y[n] *= drive;
                // The gain comes before the up-sampling, so it is applied to half as many samples.
                ch.oversampler.upsample(ch.work, y);
                clipper_.process(ch.work, 2 * dsp::kBlockSize);
            }
            ch.oversampler.downsample2x(y, ch.work);
        } else {
            for (int n = 0; n < dsp::kBlockSize; ++n)
                y[n] *= drive;
            // Above kOversampleUpTo the clipper runs at the engine's own rate, with no half-band
            // filters; measureLatency skips them under the same flag.
            clipper_.process(y, dsp::kBlockSize);
            if (addDry_)
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    y[n] += ch.clean[n];
        }
        ch.cascades[kB].processBlock(y);
        ch.cascades[kC].processBlock(y);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y[n] *= levels[n];
        if (!finiteIn)
            ch.oversampler.reset();
    }
}

EffectEngine* createPedalDriveEngine(int32_t type)
{
    // Gives null when memory runs out instead of throwing. The caller owns the engine, which
    // starts with a valid type and a measured latency.
    return new (std::nothrow) PedalDriveEngine(type);
}
