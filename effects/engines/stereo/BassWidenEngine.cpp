/*
 * Generates bass harmonics from the mono sum, adds them to the dry signal and then widens the
 * result in the output buffers. Parameter changes set gain targets or redesign the resonators,
 * while a sample-rate change redesigns the filters and the two follower steps. process runs the
 * bass path first because the widener works on its volume-scaled output; mono input skips the
 * widener. Filter states and the follower carry over from block to block until reset.
 */
#include "effects/engines/stereo/BassWidenEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr float kWidenBassLowPassHz = 285.0f;
constexpr float kBassLowPassDamping = 1.8f;
constexpr float kHarmonicScale = 1.37f;  // the band's share against its squared copy
constexpr float kWidenMidGain = 0.5376f;
constexpr float kWidenSideGain = 1.9655999f;
constexpr float kRisePerSecond = 100.0f;  // the follower rises ten times faster than it falls
constexpr float kFallPerSecond = 10.0f;

// {k, a1, a0} of k·s/(s² + a1·s + a0), per mode and resonator: mode 0 (small
// speakers) at 38.7, 58.1 and 96.8 Hz, mode 1 at 145.1, 193.6 and 96.8 Hz.
constexpr float kResonators[2][3][3] = {
    {{179.6938f, 125.66f, 59122.945f}, {269.54068f, 188.49f, 133255.875f}, {320.43298f, 320.43298f, 369900.44f}},
    {{477.50803f, 477.50803f, 831130.0f}, {446.09296f, 628.3f, 1479601.75f}, {320.43298f, 320.43298f, 369900.44f}},
};

}  // namespace

BassWidenEngine::BassWidenEngine()
{
    truBass_.settle(0.0f);
    wow_.settle(0.0f);
    volume_.settle(1.0f);
    designFilters();
}

// Out-of-range arguments pick the nearest entry: mode 5 reads mode 1, and index −1 reads the first
// resonator.
const float* BassWidenEngine::resonatorPrototype(int32_t mode, int32_t index)
{
    return kResonators[std::clamp(mode, 0, 1)][std::clamp(index, 0, 2)];
}

void BassWidenEngine::designResonators()
{
    for (int i = 0; i < 3; ++i) {
        const float* p = resonatorPrototype(bassMode_, i);
        resonators_[i].sampleRate = sampleRate_;
        // The analog gain at a resonator's centre is k/a1: the first of mode 0 peaks at
        // 179.69/125.66 ≈ 1.43, the third at 1.
        resonators_[i].setFromAnalog(0.0f, p[0], 0.0f, 1.0f, p[1], p[2]);
    }
}

void BassWidenEngine::designFilters()
{
    sideSection_.sampleRate = sampleRate_;
    sideFirstOrder_.sampleRate = sampleRate_;
    // s·(16288.561·s² + 3.487033e8·s + 1.8637307e12) over a cubic.
    dsp::AnalogPolynomial numA;
    numA.coefficients[0] = 0.0f, numA.coefficients[1] = 1.0f, numA.count = 2;
    dsp::AnalogPolynomial numB;
    numB.coefficients[0] = 1.8637307e12f, numB.coefficients[1] = 3.487033e8f, numB.coefficients[2] = 16288.561f;
    numB.count = 3;
    dsp::AnalogPolynomial den;
    den.coefficients[0] = 228354854748160.0f, den.coefficients[1] = 1047382458368.0f;
    den.coefficients[2] = 542857344.0f, den.coefficients[3] = 9782.127f;
    den.count = 4;
    dsp::AnalogPolynomial one;
    one.coefficients[0] = 1.0f;
    // The numerator factor s removes a constant side signal, and toward high frequencies the
    // analog response approaches 16288.561/9782.127 ≈ 1.67.
    dsp::designCascadeFromFactors(sideSection_, sideFirstOrder_, numA, numB, den, one, false);
    bassLowPass_.sampleRate = sampleRate_;
    bassLowPass_.setLowPass(kWidenBassLowPassHz, kBassLowPassDamping);
    designResonators();
    // process uses one minus these, so the steps are 100/sampleRate and 10/sampleRate: 0.00227 and
    // 0.000227 at 44.1 kHz, with time constants near 10 ms and 100 ms.
    riseCoef_ = 1.0f - kRisePerSecond / sampleRate_;
    fallCoef_ = 1.0f - kFallPerSecond / sampleRate_;
}

int32_t BassWidenEngine::reset()
{
    sideSection_.reset();
    sideFirstOrder_.reset();
    bassLowPass_.reset();
    for (dsp::Biquad& r : resonators_)
        r.reset();
    follower_ = 0.0f;
    return 0;
}

void BassWidenEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = engineChannels(inputChannels);
    // A zero, negative or NaN rate keeps the last one; the filters are redesigned either way.
    if (sampleRate > 0.0f)
        sampleRate_ = sampleRate;
    designFilters();
}

const EngineParamSpec* BassWidenEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kBassWidenParams, kBassWidenParamCount, kWidenGroup);
}

void BassWidenEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kBassMode:
        bassMode_ = value > 0.5f ? 1 : 0;
        designResonators();
        break;
    case kTruBass:
        truBass_.setValue(n);
        break;
    case kWow:
        wow_.setValue(n);
        break;
    case kVolume:
        volume_.setValue(std::pow(10.0f, value / 20.0f));  // −1000 (off) gives 0
        break;
    default:
        break;
    }
}

void BassWidenEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const bool stereo = channels_ >= 2;
    const float* l = in[0].samples();
    const float* r = stereo ? in[1].samples() : l;
    alignas(16) float m[dsp::kBlockSize];
    for (int n = 0; n < dsp::kBlockSize; ++n)
        m[n] = stereo ? (l[n] + r[n]) * 0.5f : l[n];
    bassLowPass_.processInPlace(m);
    alignas(16) float t[dsp::kBlockSize];
    alignas(16) float part[dsp::kBlockSize];
    // The three resonators run in parallel on the same low-passed sum, so m must stay unchanged
    // until the last one has read it.
    resonators_[0].process(t, m);
    for (int i = 1; i < 3; ++i) {
        resonators_[i].process(part, m);
        dsp::blockAdd(t, part);
    }
    alignas(16) float u[dsp::kBlockSize];
    float f = follower_;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const float x = t[n];
        // The follower tracks the signed sample, not its magnitude. From f = 0 with x = 0.5 at
        // 44.1 kHz it moves to 0.00113, and u becomes 0.685 − 0.00057 ≈ 0.684.
        f += (x - f) * (f < x ? 1.0f - riseCoef_ : 1.0f - fallCoef_);
        u[n] = kHarmonicScale * x - x * f;
    }
    // A NaN in the follower would reach every later sample, so it is tested too. The local f needs
    // clearing as well as follower_, because it is written back below.
    if (!dsp::blockIsFinite(u) || !std::isfinite(f)) {
        reset();
        f = 0.0f;
        std::fill(u, u + dsp::kBlockSize, 0.0f);
    }
    follower_ = f;
    alignas(16) float a[dsp::kBlockSize], v[dsp::kBlockSize];
    truBass_.ramp(a);
    volume_.ramp(v);
    float* yl = out[0].samples();
    float* yr = stereo ? out[1].samples() : nullptr;
    // The inputs may be the outputs: read both before writing.
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const float add = u[n] * a[n];
        const float xr = r[n];
        yl[n] = (l[n] + add) * v[n];
        if (stereo)
            yr[n] = (xr + add) * v[n];
    }
    if (!stereo)
        return;
    alignas(16) float c[dsp::kBlockSize];
    wow_.ramp(c);
    alignas(16) float mid[dsp::kBlockSize], side[dsp::kBlockSize];
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        // Both are taken after bass and volume and without halving, so equal channels x give a mid
        // of 2x.
        mid[n] = yl[n] + yr[n];
        side[n] = yl[n] - yr[n];
    }
    sideSection_.processInPlace(side);
    sideFirstOrder_.processInPlace(side);
    if (!dsp::blockIsFinite(side)) {
        sideSection_.reset();
        sideFirstOrder_.reset();
        std::fill(side, side + dsp::kBlockSize, 0.0f);
    }
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        // At c = 0 both channels pass unchanged. At c = 1 equal channels x have no side and come
        // out as 0.7x + 0.5376·2x ≈ 1.775x.
        const float g = 1.0f - 0.3f * c[n];
        yl[n] = yl[n] * g + kWidenMidGain * c[n] * mid[n] + kWidenSideGain * c[n] * side[n];
        yr[n] = yr[n] * g + kWidenMidGain * c[n] * mid[n] - kWidenSideGain * c[n] * side[n];
    }
}
