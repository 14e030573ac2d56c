/*
 * Limits a block by feedback: the gain for a sample comes from the attenuation state left by the
 * previous one, and the detector level after that gain decides how the state moves on. Drive is
 * applied inside this loop and so pushes the detector towards the threshold, while the output gain
 * is multiplied in afterwards and does not influence the limiting. The drawn curve is a separate
 * closed formula, not a run of the loop.
 */
#include "effects/dsp/LimiterCore.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FiniteState.h"
#include "effects/dsp/TransferCurve.h"

namespace dsp {

namespace {

// 1/2.6: the curve's shape factor.
constexpr float kCurveRatio = 0.3846154f;

}  // namespace

LimiterCore::LimiterCore()
{
    setSampleRate(44100.0f, 2);
    setDrive(1.0f);
}

void LimiterCore::setSampleRate(float rate, int32_t channels)
{
    channels_ = channels;
    slowFeed1_ = 1e-5f;
    slowFeed2_ = 1e-5f;
    attenuationRate_ = 1e6f / rate;
    slowRate1_ = 125000.0f / rate;
    slowRate2_ = 50000.0f / rate;
    attackGain_ = 0.001f;
    leak_ = 2.4545e-5f;
    threshold_ = 0.8f;
}

void LimiterCore::setDrive(float drive)
{
    drive_.setValue(drive);
    // Drive has to be above 0. A drive of 4 (+12.04 dB) gives about 0.737 (−2.65 dB), so quiet
    // signals still rise by about 9.4 dB.
    outputGain_.setValue(std::pow(drive, -0.22f));
}

void LimiterCore::reset()
{
    s_ = slow1_ = slow2_ = 0.0f;
}

template <bool Stereo>
void LimiterCore::run(float* out0, float* out1, const float* in0, const float* in1,
                      const float* det0, const float* det1, const float* drive)
{
    float s = s_, slow1 = slow1_, slow2 = slow2_;
    const float feed1 = slowFeed1_, feed2 = slowFeed2_;
    const float follow1 = slowRate1_ * slowFeed1_;
    const float follow2 = slowRate2_ * slowFeed2_;
    for (int n = 0; n < kBlockSize; ++n) {
        const float g = std::exp(-5.0f * s) * drive[n];
        out0[n] = g * in0[n];
        float v;
        if constexpr (Stereo) {
            out1[n] = g * in1[n];
            v = std::max(std::fabs(det0[n]), std::fabs(det1[n]));
        } else {
            v = std::fabs(det0[n]);
        }
        // The excess compares the gained detector with threshold plus the
        // current attenuation.
        const float e = v * g - threshold_ - s;
        // At 44100 Hz, from rest with drive 1 and a detector level of 1, the excess is 0.2 and s
        // rises by 0.2·0.001·22.68 ≈ 0.0045. The two feeds sum to 2e-5, less than the leak of
        // 2.4545e-5, so the attenuation still falls when both slow states have charged up to it.
        s += (std::max(e, 0.0f) * attackGain_ + feed1 * slow1 + feed2 * slow2 - leak_ * s)
             * attenuationRate_;
        slow1 += (s - slow1) * follow1;
        slow2 += (s - slow2) * follow2;
    }
    // Stored before the check, because reset clears the members and a later store would bring the
    // bad values back.
    s_ = s;
    slow1_ = slow1;
    slow2_ = slow2;
    if (!allFinite(s, slow1, slow2))
        reset();  // a NaN or an infinity reached the detector
}

void LimiterCore::process(SignalBuffer* out, const SignalBuffer* in, int32_t sidechainChannels)
{
    const bool keyed = sidechainChannels > 0;
    alignas(16) float drive[kBlockSize];
    alignas(16) float output[kBlockSize];
    drive_.ramp(drive);
    outputGain_.ramp(output);
    if (channels_ != 1) {
        // A single side-chain channel feeds both detectors, as in[2] twice; with two channels they
        // read in[2] and in[3].
        run<true>(out[0].samples(), out[1].samples(), in[0].samples(), in[1].samples(),
                  in[keyed ? 2 : 0].samples(), in[keyed ? sidechainChannels + 1 : 1].samples(), drive);
        blockMultiply(out[0].samples(), output);
        blockMultiply(out[1].samples(), output);
    } else {
        run<false>(out[0].samples(), nullptr, in[0].samples(), nullptr,
                   in[keyed ? 1 : 0].samples(), nullptr, drive);
        blockMultiply(out[0].samples(), output);
    }
}

float LimiterCore::gainReductionDb() const
{
    return 20.0f * std::log10(std::exp(-5.0f * s_));
}

float LimiterCore::staticCurveDb(float x) const
{
    const float d = 20.0f * std::log10(threshold_);
    // With the threshold at 0.8, d is about −1.94 dB and s about 18.1, so an input of 0 dB comes
    // out near −1.5 dB. At x = d the added term is 0, which joins the curve to the straight part
    // without a step.
    const float s = d > 0.0f ? std::pow(kCurveRatio, d / 24.0f + 1.0f) * 40.0f / std::sqrt(threshold_)
                             : std::pow(kCurveRatio, d / 75.0f + 1.0f) * 40.0f - 1.2f * d;
    return x >= d ? d + (x - d) * s / (x + 80.0f) : x;
}

void LimiterCore::drawTransferCurve(int32_t skip, float* curve) const
{
    if (skip != 0)
        return;
    // Uses the targets, so the drawing shows the settled curve even while the gains are still
    // gliding.
    const float di = 20.0f * std::log10(drive_.target);
    const float dout = 20.0f * std::log10(outputGain_.target);
    drawAveragedCurve5(curve, [&](float level) { return staticCurveDb(level + di) + dout; });
}

}  // namespace dsp
