/*
 * Turns each block into a gain-controlled one. process ramps the input gain, filters the detector
 * signal, lets one of two loops compute and apply the gain sample by sample, and ends with the
 * output filter and output gain. The loops keep their state in gainState between blocks, as an
 * attenuation or as a gain depending on linearMode, which is why setLinearMode sets both together.
 * The meter reads the same state, while the transfer curve is computed from the parameters alone.
 */
#include "effects/dsp/CompressorCore.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FiniteState.h"
#include "effects/dsp/TimeConstants.h"
#include "effects/dsp/TransferCurve.h"

namespace dsp {

namespace {

// The logarithmic attenuation never rests below this, so the meter of a
// silent compressor reads −8.7e-6 dB rather than exactly 0.
constexpr float kMinimumAttenuation = 1e-6f;

// Shortest attack the core accepts: the smoother's corner 3.14/t must stay
// finite.
constexpr float kMinimumAttackSeconds = 1e-6f;

}  // namespace

CompressorCore::CompressorCore()
{
    setLinearMode(0);
    setAttack(kDefaultAttackSeconds);
    releaseCoefficient = fallFactor(kDefaultReleaseSeconds, sampleRate);
}

// The channel count is stored before the early return, so a change of channels alone still takes
// effect.
void CompressorCore::setSampleRate(float rate, int32_t channels)
{
    channelCount = channels;
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    sidechainFilter[0].sampleRate = rate;
    sidechainFilter[1].sampleRate = rate;
    gainSmoother.sampleRate = rate;
}

void CompressorCore::setLinearMode(int32_t flag)
{
    linearMode = flag;
    // The two modes rest at different numbers, unity gain against almost no attenuation. The
    // smoother's memories stay as they were; reset brings them in line.
    gainState = flag != 0 ? 1.0f : kMinimumAttenuation;
}

void CompressorCore::reset()
{
    gainState = linearMode != 0 ? 1.0f : 0.0f;
    for (OnePoleFilter& f : sidechainFilter)
        f.reset();
    for (Biquad& f : outputFilter)
        f.reset();
    // With both memories at the resting gain the low-pass starts settled. From 0, the first sample
    // of the linear loop would pull the gain down and the release would have to bring it back.
    gainSmoother.x1 = gainState;
    gainSmoother.y1 = gainState;
}

void CompressorCore::setAttack(float seconds)
{
    seconds = std::max(seconds, kMinimumAttackSeconds);
    attackFactor = fallFactor(seconds, sampleRate);
    gainSmoother.setLowPass(3.14f / seconds);
}

void CompressorCore::setSidechainFrequency(float hz)
{
    sidechainFilter[0].setHighPass(hz);
    sidechainFilter[1].sampleRate = sidechainFilter[0].sampleRate;
    sidechainFilter[1].b0 = sidechainFilter[0].b0;
    sidechainFilter[1].b1 = sidechainFilter[0].b1;
    sidechainFilter[1].a1 = sidechainFilter[0].a1;
}

// The detector level already includes the gain, so the loop settles where attenuation and target
// agree. With threshold 1, slope −3, input gain 1 and a steady detector value of 2, that is near a
// = 0.53: the gain is 0.59, the level 1.177 and the target 0.177·3 ≈ 0.53.
template <bool Stereo>
void CompressorCore::runLogarithmic(float* out0, float* out1, const float* in0, const float* in1,
                                    const float* det0, const float* det1, const float* m)
{
    const float attackShare = 1.0f - attackFactor;
    const float release = releaseCoefficient;
    const float t = threshold;
    const float k = slope;
    float a = gainState;
    for (int n = 0; n < kBlockSize; ++n) {
        // The output uses the gain from before this sample's detector update.
        const float gm = std::exp(-a) * m[n];
        out0[n] = gm * in0[n];
        float level;
        if constexpr (Stereo) {
            out1[n] = gm * in1[n];
            level = (std::fabs(det0[n]) + std::fabs(det1[n])) * 0.5f * gm;
        } else {
            level = std::fabs(det0[n]) * gm;
        }
        // (T − L)·k is the target attenuation (L − T)·|k|, k being negative.
        const float d = (t - level) * k - a;
        // The release also runs while the level is above the threshold, if the target lies below
        // the present attenuation. The decay is a plain factor, so it cannot make the attenuation
        // negative.
        if (d > 0.0f)
            a += attackShare * d;
        else
            a *= release;
    }
    gainState = std::max(a, kMinimumAttenuation);
}

template <bool Stereo>
void CompressorCore::runLinear(float* out0, float* out1, const float* in0, const float* in1,
                               const float* det0, const float* det1, const float* m)
{
    const float attack = attackFactor;
    const float release = releaseCoefficient;
    const float t = threshold;
    const float b0 = gainSmoother.b0, b1 = gainSmoother.b1, a1 = gainSmoother.a1;
    float x1 = gainSmoother.x1, y1 = gainSmoother.y1;
    float g = gainState;
    for (int n = 0; n < kBlockSize; ++n) {
        const float gm = g * m[n];
        out0[n] = gm * in0[n];
        float level;
        if constexpr (Stereo) {
            out1[n] = gm * in1[n];
            level = (std::fabs(det0[n]) + std::fabs(det1[n])) * 0.5f * gm;
        } else {
            level = std::fabs(det0[n]) * gm;
        }
        // Above the threshold the gain shrinks by a factor, without a target; the feedback stops
        // it once the gained level is back at the threshold. Otherwise the gain closes the share 1
        // − release of its distance to 1 in each sample.
        if (level > t)
            g *= attack;
        else
            g = release * g + (1.0f - release);
        const float y = b0 * g + b1 * x1 + a1 * y1;
        x1 = g;
        y1 = y;
        g = y;
    }
    gainSmoother.x1 = x1;
    gainSmoother.y1 = y1;
    gainState = g;
}

void CompressorCore::process(SignalBuffer* out, const SignalBuffer* in, int32_t sidechainChannels)
{
    alignas(16) float m[kBlockSize];
    inputGain.ramp(m);
    const bool stereo = channelCount >= 2;
    const bool keyed = sidechainChannels > 0;

    // The side-chain filters do not depend on the gain, so they run over the
    // whole block first.
    alignas(16) float detector0[kBlockSize];
    alignas(16) float detector1[kBlockSize];
    if (stereo) {
        const SignalBuffer& source0 = in[keyed ? 2 : 0];
        // Side-chain channels start at in[2]: one of them gives in[2] for both detectors, two give
        // in[2] and in[3].
        const SignalBuffer& source1 = in[keyed ? sidechainChannels + 1 : 1];
        sidechainFilter[0].process(detector0, source0.samples());
        sidechainFilter[1].process(detector1, source1.samples());
        if (linearMode != 0)
            runLinear<true>(out[0].samples(), out[1].samples(), in[0].samples(), in[1].samples(),
                            detector0, detector1, m);
        else
            runLogarithmic<true>(out[0].samples(), out[1].samples(), in[0].samples(),
                                 in[1].samples(), detector0, detector1, m);
    } else {
        sidechainFilter[0].process(detector0, in[keyed ? 1 : 0].samples());
        if (linearMode != 0)
            runLinear<false>(out[0].samples(), nullptr, in[0].samples(), nullptr, detector0,
                             nullptr, m);
        else
            runLogarithmic<false>(out[0].samples(), nullptr, in[0].samples(), nullptr, detector0,
                                  nullptr, m);
    }

    if (!allFinite(gainState, gainSmoother.x1, gainSmoother.y1)) {
        // A NaN or an infinity reached the detector: the gain starts again
        // from rest.
        gainState = linearMode != 0 ? 1.0f : 0.0f;
        gainSmoother.x1 = gainSmoother.y1 = gainState;
    }

    alignas(16) float o[kBlockSize];
    outputGain.ramp(o);
    outputFilter[0].processInPlace(out[0].samples());
    blockMultiply(out[0].samples(), o);
    if (channelCount > 1) {
        outputFilter[1].processInPlace(out[1].samples());
        blockMultiply(out[1].samples(), o);
    }
}

float CompressorCore::gainReductionDb() const
{
    if (linearMode != 0)
        return 20.0f * std::log10(gainState);
    // One unit of attenuation is about 8.69 dB, so a = 0.53 reads as −4.6 dB.
    return 20.0f * std::log10(std::exp(-gainState));
}

float CompressorCore::staticCurveDb(float inputDb) const
{
    const float x = inputDb + 20.0f * std::log10(inputGain.target);
    const float d = thresholdDb;
    float y = x;
    if (x >= d) {
        if (linearMode != 0) {
            // About 11:1, so 10 dB above the knee come out as 0.9 dB.
            y = d + (x - d) * 0.09f;
        } else {
            const float k = std::clamp(slope, -5.0f, -1.0f);
            const float r = 1.0f / (0.6f - 0.4f * k);
            const float s = d > 0.0f ? std::pow(r, d / 24.0f + 1.0f) * 40.0f / std::sqrt(threshold)
                                     : std::pow(r, d / 75.0f + 1.0f) * 40.0f - 1.2f * d;
            // At x = d the added term is 0, so the curve leaves the straight part without a jump.
            // With slope −3 and d = 0, r is 0.556 and s is 22.2, and an input of 20 dB gives
            // 20·22.2/100 = 4.4 dB.
            y = d + (x - d) * s / (x + 80.0f);
        }
    }
    return y + 20.0f * std::log10(outputGain.target);
}

void CompressorCore::drawTransferCurve(int32_t skip, float* curve) const
{
    if (skip != 0)
        return;
    drawAveragedCurve5(curve, [this](float inputDb) { return staticCurveDb(inputDb); });
}

}  // namespace dsp
