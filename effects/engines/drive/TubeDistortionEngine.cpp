/*
 * Distorts each block around a moving operating point: a high-pass at the base rate, upsampling, a
 * gain and a type-dependent peak, a curve that is linear in the middle and limits at ±0.5, two
 * more filters, a mix with the undistorted signal, downsampling and a level. Parameter calls store
 * settings and set targets or coefficients, and process() glides towards the targets block by
 * block. updateType() turns drive, bias and type into the curve's constants, and after a type
 * change process() calls it when its fade reaches zero. Filters are designed on channel 0 and
 * copied to channel 1, so both share one set of settings.
 */
#include "effects/engines/drive/TubeDistortionEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/ScopedFlushToZero.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kUpperLimit = 0.5f;
constexpr float kLowerLimit = -0.5f;
// The bias and the tube gain glide more slowly than the levels.
constexpr float kBiasStep = 0.02f;
// Lowest value of the drift state. The resting value in process() is computed with the same
// offset, so silence in gives zero out.
constexpr float kDriftFloor = 1e-6f;
// Applied per oversampled sample: the drift falls to about 37% in some 1667 of them, roughly 9 ms
// at four times 44.1 kHz.
constexpr float kDriftDecay = 0.9994f;
constexpr float kOverdriveGain = 14.327816f;
// The overdrive switch swaps this for the gain above, about 18.2 times or 25 dB more.
constexpr float kNormalGain = 0.7880299f;
// Per block of 16 samples at `rate`: out in about 20 ms, in in about 0.3 s.
constexpr float kFadeOutRate = 800.0f;
constexpr float kFadeInRate = 53.333332f;

// The rows below are filled by position and indexed by type, so the field order here and the row
// order there must stay in step with the two tables further down. b is the bias position, 0 to 1.
struct TypeConstants
{
    float o, w;
    float biasScale, biasOffset;  // bias = scale·b + offset
    float excessScale, excessOffset;  // K3 = scale·b + offset
    float driftScale;                 // K2 = scale·(1 − b)
    float peakDb, peakHz, peakQ;      // 0 dB: no peak
    float outputFactor;
};

constexpr TypeConstants kTypeConstants[TubeDistortionEngine::kTypes] = {
    {0.225f, -0.125f, 0.5f, 0.15f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 1.2f},
    {0.225f, -0.25f, 0.5f, 0.3f, 0.01f, 0.0f, 0.35f, 0.0f, 0.0f, 0.0f, 1.0f},
    {0.3f, -0.3f, 0.6f, 0.15f, 1.1f, 0.01f, 0.1f, 0.0f, 0.0f, 0.0f, 5.841f},
    {0.225f, -0.2f, 0.6f, 0.2f, 0.01f, 0.0f, 0.35f, 3.0f, 250.0f, 1.5f, 0.9f},
    {0.225f, -0.2f, 0.6f, 0.2f, 0.01f, 0.0f, 0.35f, 3.0f, 450.0f, 1.2f, 0.9f},
    {0.225f, -0.2f, 0.6f, 0.2f, 0.01f, 0.0f, 0.4f, 3.0f, 800.0f, 1.0f, 0.9f},
    {0.225f, -0.35f, 0.6f, 0.2f, 0.01f, 0.0f, 0.4f, 4.0f, 2000.0f, 0.8f, 0.9f},
    {0.225f, -0.35f, 0.6f, 0.2f, 0.01f, 0.0f, 0.4f, 4.0f, 4000.0f, 0.65f, 0.9f},
    {0.175f, -0.125f, 0.5f, 0.15f, 0.0f, 0.0f, 0.6f, 10.0f, 632.0f, 0.075f, 0.4f},
    {0.225f, -0.275f, 0.6f, 0.15f, 1.1f, 0.01f, 0.1f, 0.0f, 0.0f, 0.0f, 1.0f},
};

// Moves current by the fraction k of the remaining distance, once per block. With k = 0.02, about
// 36% of a jump is left after 50 blocks. The snap lets a glide to zero end exactly there.
void glide(dsp::SmoothedGain& g, float k)
{
    g.current += (g.target - g.current) * k;
    if (std::fabs(g.current) < dsp::SmoothedGain::kSnap)
        g.current = 0.0f;
}

}  // namespace

// Shared rows for the tables below, undefined again after them. Types 1 and 3 to 8 use the common
// pair, so an edit here changes seven types at once.
#define TUBE_DRIVE_COMMON 72.8f, 31.0f, 17.8f, 14.4f, 11.4f, 9.5f, 7.8f, 3.3f, 1.8f, 1.0f, 0.64f
#define TUBE_GAIN_COMMON 94.0f, 92.0f, 89.0f, 88.0f, 86.0f, 85.0f, 84.0f, 77.0f, 69.0f, 62.0f, 58.0f
#define TUBE_GAIN_SOFT 65.0f, 44.0f, 32.0f, 28.0f, 24.0f, 20.0f, 17.0f, 7.3f, 2.7f, 1.0f, 0.5f

// Input drive by type and bias position, falling as the bias rises. Row 9 is row 2 times five.
const float TubeDistortionEngine::kDriveTable[kTypes][kBiasPoints] = {
    {22.3f, 16.9f, 13.0f, 11.2f, 9.7f, 8.4f, 7.5f, 4.6f, 2.65f, 1.57f, 0.9f},
    {TUBE_DRIVE_COMMON},
    {10.32f, 3.72f, 2.5f, 1.75f, 1.25f, 1.0f, 0.6f, 0.45f, 0.25f, 0.13f, 0.05f},
    {TUBE_DRIVE_COMMON},
    {TUBE_DRIVE_COMMON},
    {TUBE_DRIVE_COMMON},
    {TUBE_DRIVE_COMMON},
    {TUBE_DRIVE_COMMON},
    {TUBE_DRIVE_COMMON},
    {51.6f, 18.6f, 12.5f, 8.75f, 6.25f, 5.0f, 3.0f, 2.25f, 1.25f, 0.65f, 0.25f},
};

// Divides the signal before the curve and multiplies it after, so it sets how hard the curve is
// hit while the level of the linear part stays the same.
const float TubeDistortionEngine::kTubeGainTable[kTypes][kBiasPoints] = {
    {130.0f, 129.0f, 127.0f, 126.0f, 124.0f, 123.0f, 122.0f, 114.0f, 104.0f, 93.0f, 89.0f},
    {TUBE_GAIN_COMMON},
    {TUBE_GAIN_SOFT},
    {TUBE_GAIN_COMMON},
    {TUBE_GAIN_COMMON},
    {TUBE_GAIN_COMMON},
    {TUBE_GAIN_COMMON},
    {TUBE_GAIN_COMMON},
    {TUBE_GAIN_COMMON},
    {TUBE_GAIN_SOFT},
};

#undef TUBE_DRIVE_COMMON
#undef TUBE_GAIN_COMMON
#undef TUBE_GAIN_SOFT

TubeDistortionEngine::TubeDistortionEngine()
{
    for (Channel& ch : channels_)
        ch.oversampler.setFactor(kOversampling);
    // A new engine plays at the row's default level, 0 dB.
    level_.setValue(1.0f);
    level_.current = 1.0f;
    damping_.current = 1.0f;
    parallel_.current = 1.0f;
    meter_.setPpmMode(0);
    setSampleRate(sampleRate_, 2, 2);
    // setSampleRate() has just set these targets through updateType(). Copying them to current
    // makes the first block start at its settings instead of gliding there.
    inputDrive_.current = inputDrive_.target;
    tubeGain_.current = tubeGain_.target;
    bias_.current = bias_.target;
    reset();
}

int32_t TubeDistortionEngine::reset()
{
    for (Channel& ch : channels_) {
        ch.oversampler.reset();
        ch.highPass.reset();
        ch.typePeak.reset();
        ch.highPassChoice.reset();
        ch.treble.reset();
        // Starts at the floor, not at zero, to match the resting value that process() subtracts.
        ch.drift = kDriftFloor;
    }
    meter_.reset();
    fadeState_ = kSteady;
    fade_ = 1.0f;
    return 0;
}

void TubeDistortionEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    // A zero, negative or non-finite rate leaves the previous one in place, and the filters are
    // then designed again for that.
    if (sampleRate > 0.0f && std::isfinite(sampleRate))
        sampleRate_ = sampleRate;
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = std::max(engineChannels(outputChannels), inputChannels_);
    // The first high-pass runs before upsampling and takes the base rate, while the other three
    // run on the oversampled signal. Their rates must be set before updateFilters() and
    // updateType() design them.
    const float inner = kOversampling * sampleRate_;
    for (Channel& ch : channels_) {
        ch.highPass.sampleRate = sampleRate_;
        ch.highPass.setHighPass(15.0f);
        ch.typePeak.sampleRate = inner;
        ch.highPassChoice.sampleRate = inner;
        ch.treble.sampleRate = inner;
    }
    updateFilters();
    updateType();
    meter_.setSampleRate(sampleRate_);
}

void TubeDistortionEngine::copyToSecondChannel()
{
    channels_[1].typePeak.copyCoefficientsFrom(channels_[0].typePeak);
    channels_[1].highPassChoice.copyCoefficientsFrom(channels_[0].highPassChoice);
    channels_[1].treble.copyCoefficientsFrom(channels_[0].treble);
}

void TubeDistortionEngine::updateFilters()
{
    Channel& ch = channels_[0];
    switch (filter_) {
    case 1:
        ch.treble.setPeak(-9.0f, 9000.0f, 2.0f);
        break;
    case 2:
        ch.treble.setPeak(-15.0f, 6500.0f, 2.0f);
        break;
    default:
        ch.treble.setPassThrough();
        break;
    }
    switch (highPassChoice_) {
    case 1:
        ch.highPassChoice.setHighPass(1000.0f, 1.8f);
        ch.highPassChoice.applyGainDb(6.0f);
        break;
    case 2:
        ch.highPassChoice.setHighPass(4000.0f, 2.0f);
        ch.highPassChoice.applyGainDb(9.0f);
        break;
    // A first-order high-pass put into the biquad with its second-order terms at zero, so
    // process() runs the same filter for every choice. Its 30 Hz corner removes the DC that uneven
    // clipping and the drift leave.
    default: {
        dsp::OnePoleFilter first;
        first.sampleRate = ch.highPassChoice.sampleRate;
        first.setHighPass(30.0f);
        ch.highPassChoice.b0 = first.b0;
        ch.highPassChoice.b1 = first.b1;
        ch.highPassChoice.a1 = first.a1;
        ch.highPassChoice.b2 = ch.highPassChoice.a2 = 0.0f;
        break;
    }
    }
    copyToSecondChannel();
}

void TubeDistortionEngine::updateType()
{
    // Linear interpolation between table points. Position 0.5 gives c = 4.95, so whole = 4 and f =
    // 0.95, and type 0 gets 0.05·9.7 + 0.95·8.4 = 8.465. The clamp keeps whole + 1 inside the row.
    const float c = 9.9f * biasPosition_;
    const int32_t whole = std::clamp(int32_t(c), 0, kBiasPoints - 2);
    const float f = c - float(whole);
    const float* J = kDriveTable[type_];
    const float* F = kTubeGainTable[type_];
    driveFactor_ = (1.0f - f) * J[whole] + f * J[whole + 1];
    tubeGain_.setValue((1.0f - f) * F[whole] + f * F[whole + 1]);
    inputDrive_.setValue(std::pow(10.0f, driveDb_ / 20.0f) * (overdrive_ ? kOverdriveGain : kNormalGain) *
                         driveFactor_);

    const TypeConstants& k = kTypeConstants[type_];
    const float b = biasPosition_;
    o_ = k.o;
    w_ = k.w;
    // Inputs at which the sine knees reach their limits, a quarter period past the end of the
    // linear part. For type 0 these are 0.225 + 0.275·π/2 ≈ 0.657 and -0.125 - 0.375·π/2 ≈ -0.714.
    upperSat_ = o_ + (kUpperLimit - o_) * kHalfPi;
    lowerSat_ = w_ + (kLowerLimit - w_) * kHalfPi;
    // For type 0 the bias runs from 0.15 to 0.65. At the top it sits just below the upper
    // saturation point, so positive swings are flattened almost at once.
    bias_.setValue(k.biasScale * b + k.biasOffset);
    excessGain_ = k.excessScale * b + k.excessOffset;
    // The drift fades out as the bias position rises and is gone at 1.
    driftGain_ = k.driftScale * (1.0f - b);
    outputFactor_ = k.outputFactor;
    if (k.peakDb != 0.0f)
        channels_[0].typePeak.setPeak(k.peakDb, k.peakHz, k.peakQ);
    else
        channels_[0].typePeak.setPassThrough();
    channels_[1].typePeak.copyCoefficientsFrom(channels_[0].typePeak);
}

const EngineParamSpec* TubeDistortionEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kTubeDistortionParams, kTubeDistortionParamCount, kDriveGroup);
    info.latency = latency();
    return kTubeDistortionParams;
}

void TubeDistortionEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kDrive:
        driveDb_ = value;
        updateType();
        break;
    case kOverdrive:
        overdrive_ = value >= 0.5f;
        updateType();
        break;
    case kDistType: {
        const int32_t type = std::clamp(int32_t(value), 0, kTypes - 1);
        // The new type's constants wait for process() to fade the distorted signal out. A change
        // during the fade-in turns back from the current fade value, and setting the type already
        // chosen starts no fade.
        if (type != type_) {
            type_ = type;
            fadeState_ = kFadingOut;
        }
        break;
    }
    case kBias:
        biasPosition_ = position;
        updateType();
        break;
    case kFilter:
        filter_ = int32_t(value);
        updateFilters();
        break;
    case kLevel:
        level_.setValue(std::pow(10.0f, 0.05f * value));
        break;
    case kOutputDamping:
        // Damping is a factor of 0.1, or -20 dB, on the distorted signal alone. The undistorted
        // share of the parallel mix keeps its level.
        damping_.setValue(value > 0.5f ? 0.1f : 1.0f);
        break;
    case kParallel:
        parallel_.setValue(position);
        break;
    case kMeterCalibration:
        meter_.setCalibration(value);
        break;
    case kMeterFullScale:
        meter_.inputGain = std::pow(10.0f, value / 20.0f);
        break;
    case kFilterHpf:
        highPassChoice_ = int32_t(value);
        updateFilters();
        break;
    default:
        break;
    }
}

// Unity slope between w_ and o_, then a sine knee on each side that begins with slope 1, so the
// pieces join without a corner. excess is nonzero only below lowerSat_ and tells how far x went
// past it.
float TubeDistortionEngine::transfer(float x, float& excess) const
{
    excess = 0.0f;
    if (x > o_)
        return x >= upperSat_ ? kUpperLimit : o_ + (kUpperLimit - o_) * std::sin((x - o_) / (kUpperLimit - o_));
    if (x >= w_)
        return x;
    if (x > lowerSat_)
        return w_ + (kLowerLimit - w_) * std::sin((x - w_) / (kLowerLimit - w_));
    excess = lowerSat_ - x;
    return kLowerLimit;
}

float TubeDistortionEngine::curve(float x) const
{
    float e;
    const float y = transfer(x, e);
    // Past the lower saturation point the excess turns the curve back upwards. For type 2 at b =
    // 0.5 the excess gain is 0.56, so an input 1.0 beyond that point gives -0.5 + 0.56 = 0.06.
    return y + excessGain_ * e;
}

void TubeDistortionEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // Outside a rack too: a filter decaying after the sound stops must reach
    // zero, not stop at a subnormal value for good.
    dsp::ScopedFlushToZero flushToZero;
    const float biasOld = bias_.current;
    glide(bias_, kBiasStep);
    const float biasNew = bias_.current;
    glide(tubeGain_, kBiasStep);

    // When inactive, the input still passes through the oversampler, which keeps its delay the
    // same as in the active path. Level, filters and curve are skipped.
    if (activeState == 0) {
        meter_.decayOneBlock();
        for (int32_t c = 0; c < inputChannels_; ++c) {
            channels_[c].oversampler.upsample(w1_, in[c].samples());
            channels_[c].oversampler.downsample4x(out[c].samples(), w1_);
        }
    } else {
        if (fadeState_ == kFadingOut) {
            fade_ -= kFadeOutRate / sampleRate_;
            if (fade_ <= 0.0f) {
                fade_ = 0.0f;
                fadeState_ = kFadingIn;
                // At this moment P and G below are zero, so the new constants and peak filter come
                // in unheard. Bias and tube gain then glide to their new targets during the much
                // longer fade-in.
                updateType();
            }
        } else if (fadeState_ == kFadingIn) {
            fade_ += kFadeInRate / sampleRate_;
            if (fade_ >= 1.0f) {
                fade_ = 1.0f;
                fadeState_ = kSteady;
            }
        }
        // Stepped once per block, ahead of the channel loop, so that both channels get the same
        // gains.
        const float drive = inputDrive_.step();
        const float damping = damping_.step();
        const float level = level_.step();
        const float E = parallel_.step();
        const float tubeGain = tubeGain_.current;
        const float fade2 = fade_ * fade_;
        // tubeGain cancels between P and G on the linear part. Type 0 at centred bias, 0 dB drive
        // and no overdrive has drive 6.67 and tubeGain 123.05, so P ≈ 0.054, G ≈ 7.38 and their
        // product is 0.40. The fade is squared in both, which lowers the input to the curve as
        // well as its output.
        const float P = tubeGain > 0.0f ? fade2 * drive / tubeGain : 0.0f;
        const float G = 0.05f * fade2 * outputFactor_ * tubeGain * damping;
        constexpr int32_t kWide = kOversampling * dsp::kBlockSize;
        // Sample k uses biasOld + k·biasStep, so the last one stops a step short of biasNew and
        // the next block carries on from there without a jump.
        const float biasStep = (biasNew - biasOld) / float(kWide);
        // What the curve gives for the bias alone, silence in: taken off
        // each sample, so that the operating point moves without a DC step
        // (a new slot's bias gliding to its setting thumped at -9 dBFS).
        // While the bias glides the curve is asked sample by sample.
        const bool gliding = biasNew != biasOld;
        const float rest = curve(biasOld + kDriftFloor);

        for (int32_t c = 0; c < inputChannels_; ++c) {
            Channel& ch = channels_[c];
            float* y = out[c].samples();
            ch.highPass.process(y, in[c].samples());
            ch.oversampler.upsample(w1_, y);
            for (int32_t r = 0; r < kOversampling; ++r) {
                dsp::blockCopyScaled(w2_ + r * dsp::kBlockSize, w1_ + r * dsp::kBlockSize, P);
                ch.typePeak.processInPlace(w2_ + r * dsp::kBlockSize);
            }
            float s = ch.drift;
            for (int32_t k = 0; k < kWide; ++k) {
                const float x = w2_[k] + biasOld + s + float(k) * biasStep;
                float e;
                const float v = transfer(x, e);
                // Held at its floor sample by sample: decaying within the
                // block and jumping back at its end would leave a faint tone
                // at the block rate in silence.
                s = std::max(kDriftDecay * s + 0.02f * driftGain_ * std::max(v - x, 0.0f), kDriftFloor);
                const float atRest = gliding ? curve(biasOld + float(k) * biasStep + kDriftFloor) : rest;
                w2_[k] = v + excessGain_ * e - atRest;
            }
            ch.drift = s;
            for (int32_t r = 0; r < kOversampling; ++r) {
                ch.highPassChoice.processInPlace(w2_ + r * dsp::kBlockSize);
                ch.treble.processInPlace(w2_ + r * dsp::kBlockSize);
            }
            // w1_ still holds the high-passed, upsampled input. Mixing before downsampling gives
            // both shares the same oversampler delay. E = 0 passes the input alone and E = 1 the
            // distortion alone.
            for (int32_t k = 0; k < kWide; ++k)
                w2_[k] = (1.0f - E) * w1_[k] + E * G * w2_[k];
            ch.oversampler.downsample4x(y, w2_);
            dsp::blockScale(y, level);
        }
        if (inputChannels_ >= 2)
            meter_.processStereoBlock(out);
        else
            meter_.processBlock(out[0].samples());

        // Recursive states that took a NaN or an infinity start again.
        for (int32_t c = 0; c < inputChannels_; ++c)
            if (!dsp::blockIsFinite(out[c].samples()))
                reset();
    }
    // Mono in and stereo out: the second channel repeats the first, in the inactive case as well.
    if (inputChannels_ < outputChannels_)
        out[1].copyFrom(out[0]);
}

float TubeDistortionEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    return kind == 0 ? meter_.valueDb() : 0.0f;
}

void TubeDistortionEngine::decayMeters(int32_t elapsedMs)
{
    meter_.decayMs(elapsedMs);
}

EffectEngine* createTubeDistortionEngine()
{
    // Gives null instead of throwing when allocation fails, so the caller must check the result.
    return new (std::nothrow) TubeDistortionEngine;
}
