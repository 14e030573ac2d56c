/*
 * Runs a feedback limiter one sample at a time. The control voltage v1 is low-passed and sets an
 * exponential gain, the amplified input is soft-clipped, and the clipped peak then moves v1 and v2
 * for the next sample. Because of that loop the samples must be processed in order, and the
 * voltages and filter memory are carried from block to block.
 */
#include "effects/engines/dynamics/Limiter143Cell.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/TransferCurve.h"

namespace {

constexpr float kControlFilterHz = 1000.0f;
// Capacitor scales per sample: these over the rate.
constexpr float kC2TimesRate = 100000.0f;
constexpr float kC1TimesRate = 212765.97f;
// 10^x is computed as e^(x·ln 10).
constexpr float kLn10 = 2.3025851f;

}  // namespace

Limiter143Cell::Limiter143Cell()
{
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 6.0f, -6.0f, 4.0f, -4.0f);
    controlFilter_.setLowPass(kControlFilterHz);
    setAttack(0.5f);
    setRelease(0.5f);
}

void Limiter143Cell::setSampleRate(float rate)
{
    c2_ = kC2TimesRate / rate;
    c1_ = kC1TimesRate / rate;
    controlFilter_.sampleRate = rate;
    controlFilter_.setLowPass(kControlFilterHz);
}

void Limiter143Cell::reset()
{
    v1_ = v2_ = 0.0f;
    controlFilter_.reset();
    meterGain_ = 1.0f;
}

void Limiter143Cell::setAttack(float position)
{
    const float b = std::pow(30.0f, position) - 1.0f;
    // A higher position attacks more slowly: position 0 gives 0.00201, position 1 (b = 29) about
    // 0.00003.
    attackCoef_ = (3.3793103e-7f * b + 2.01e-5f) / (0.033793103f * b + 0.01f);
}

void Limiter143Cell::setRelease(float position)
{
    // Position 0 gives 1/15000 and position 1 gives 1/505000, so a higher position releases more
    // slowly.
    releaseCoef_ = 1.0f / (16896.553f * (std::pow(30.0f, position) - 1.0f) + 15000.0f);
}

void Limiter143Cell::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, const float* key)
{
    const float fb0 = controlFilter_.b0, fb1 = controlFilter_.b1, fa1 = controlFilter_.a1;
    float fx1 = controlFilter_.x1, fy1 = controlFilter_.y1;
    float v1 = v1_, v2 = v2_;
    // From 5.5/14 at sensitivity 0 to 10.5/14 at 1.
    const float factor = 0.35714287f * sensitivity_ + 0.39285716f;
    const bool stereo = channels_ >= 2;
    float* out0 = out[0].samples();
    float* out1 = stereo ? out[1].samples() : nullptr;
    const float* in0 = in[0].samples();
    const float* in1 = stereo ? in[1].samples() : nullptr;
    float g = meterGain_;
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        // The filter reads v1 as the previous sample left it, so the gain never depends on the
        // output it is about to produce.
        const float y = fb0 * v1 + fb1 * fx1 + fa1 * fy1;
        fx1 = v1;
        fy1 = y;
        // Each unit that y falls lowers the gain by 20·factor dB: about 7.9 dB at sensitivity 0
        // and 15 dB at 1.
        g = std::exp(kLn10 * (factor * (y + 5.0f) - 1.175f));
        out0[i] = clipper_.shapeSample(g * in0[i]);
        float m = out0[i];
        if (stereo) {
            out1[i] = clipper_.shapeSample(g * in1[i]);
            m = std::max(m, out1[i]);
        }
        // The key is amplified and clipped like the signal, so the loop still responds to its own
        // gain.
        if (key != nullptr)
            m = clipper_.shapeSample(g * key[i]);
        // Only positive peaks charge the network.
        const float e = std::min(-m, 0.0f);
        // The drop from v1 to e picks the charging rate. From v1 = 0, a peak up to 0.4 does
        // nothing, one up to 0.8 charges at a slow fixed rate, and a peak of 1 gives r =
        // 0.6·attackCoef_.
        float r = 0.0f;
        if (v1 > e + 0.8f)
            r = (v1 - e - 0.4f) * attackCoef_;
        else if (v1 > e + 0.4f)
            r = (v1 - e - 0.4f) * 0.00001f;
        // Release current: once v2 is more than 0.8 above v1 it flows from v2 into v1, raising the
        // gain again.
        const float u = v2 > v1 + 0.8f ? (v2 - v1 - 0.8f) * releaseCoef_ : 0.0f;
        const float w = v2 > e + 0.4f ? (v2 - e - 0.4f) * 0.0033333334f : (v2 - e) * 0.00037037037f;
        // r, u and w were all taken from the old voltages, so neither update affects the other.
        v2 -= (w + u) * c2_;
        v1 -= (r - u) * c1_;
    }
    controlFilter_.x1 = fx1;
    controlFilter_.y1 = fy1;
    v1_ = v1;
    v2_ = v2;
    meterGain_ = g;
}

void Limiter143Cell::drawTransferCurve(float* points) const
{
    const float s = sensitivity_;
    // Above −12 dB the curve's slope is k/6: 0.25 at sensitivity 0 and 0.05 at 1. At sensitivity 0
    // an input of 0 dB gives f = 6 and an output of −7.5 dB.
    const float k = 1.5f - 1.2f * s;
    dsp::drawAveragedCurve5(points, [&](float level) {
        const float f = level + 6.0f + 36.0f * s;
        return f > -12.0f ? (f + 12.0f) * k / 6.0f - 12.0f : f;
    });
}
