#include "effects/engines/amp/MorphTriodeStage.h"

#include <cmath>


namespace amp {

namespace {

constexpr int32_t kTriodeShift[32] = {47, 53, 55, 57, 58, 59, 59, 60, 61, 61, 62, 62, 63, 63, 64, 65,
                                      65, 66, 66, 67, 67, 68, 69, 69, 70, 71, 71, 72, 73, 74, 76, 76};
constexpr int32_t kDeviceShift[32] = {31, 45, 53, 56, 57, 58, 59, 60, 61, 61, 62, 62, 63, 63, 64, 64,
                                      65, 66, 66, 67, 67, 68, 68, 69, 70, 71, 72, 73, 76, 84, 98, 98};

}  // namespace

const int32_t* MorphTriodeStage::triodeTable()
{
    return kTriodeShift;
}

const int32_t* MorphTriodeStage::deviceTable()
{
    return kDeviceShift;
}

int32_t MorphTriodeStage::deviceShiftEntry(int32_t n)
{
    return kDeviceShift[n < 0 ? 0 : (n > 31 ? 31 : n)];
}

MorphTriodeStage::MorphTriodeStage() : active_(&tables_[0])
{
    TriodeStage::baseCurve();  // read the resource here, never first on the audio thread
}

void MorphTriodeStage::reset()
{
    for (int c = 0; c < 2; ++c)
        bias_[c] = previousShaped_[c] = previousOutput_[c] = 0.0f;
}

void MorphTriodeStage::setOperatingPoint(int32_t index, float vLow, float vQuiescent, float vHigh)
{
    const int32_t i = index & 1;
    // Logarithms of positive spans; a degenerate point is held at 1e-6 V.
    const auto logOf = [](float v) { return std::log(v > 1e-6f ? v : 1e-6f); };
    logHigh_[i] = logOf(vHigh);
    logSwing_[i] = logOf(vHigh - vLow);
    logHeadroom_[i] = logOf(vHigh - vQuiescent);
}

void MorphTriodeStage::setTriodeModel(int32_t index, const Curve& curve, float sourceOhms,
                                      float couplingFarads, float couplingOhms)
{
    const int32_t i = index & 1;
    curveOf_[i] = &curve;
    shiftTableOf_[i] = kTriodeShift;
    // 3 ms plus Rs/7.33e7 seconds.
    kcOf_[i] = 1.0f / ((sourceOhms * 1.3636364e-8f + 0.003f) * sampleRate);
    lowerOf_[i] = -10000.0f;  // never reached: a triode charges from above only
    upperOf_[i] = std::exp(logHigh_[i]);
    couplingRc_[i] = couplingFarads * couplingOhms;
}

void MorphTriodeStage::setDeviceModel(int32_t index, const Curve& curve, float biasOhms,
                                      float biasFarads, float couplingFarads, float couplingOhms)
{
    const int32_t i = index & 1;
    curveOf_[i] = &curve;
    shiftTableOf_[i] = kDeviceShift;
    upperOf_[i] = std::exp(logHigh_[i]);
    lowerOf_[i] = upperOf_[i] - std::exp(logSwing_[i]);
    const float rc = biasOhms * biasFarads * sampleRate;
    kcOf_[i] = rc > 0.0f ? 1.0f / rc : 0.0f;
    couplingRc_[i] = couplingFarads * couplingOhms;
}

void MorphTriodeStage::setMorph(float x)
{
    const int32_t pick = x >= 0.5f ? 1 : 0;
    curve_ = curveOf_[pick] != nullptr ? curveOf_[pick] : &TriodeStage::baseCurve();
    shiftTable_ = shiftTableOf_[pick] != nullptr ? shiftTableOf_[pick] : kTriodeShift;

    const float y = 1.0f - x;
    const float swing = std::exp(y * logSwing_[0] + x * logSwing_[1]);
    const float headroom = std::exp(y * logHeadroom_[0] + x * logHeadroom_[1]);
    inputScale_ = 1.0f / swing;
    int32_t n = int32_t(32.0f * (swing - headroom) / swing);
    n = n < 0 ? 0 : (n > 31 ? 31 : n);
    shift_ = shiftTable_[n] - 65;
    const float g = TriodeStage::kRowWidth * float(shift_);

    Curve& table = tables_[buildIndex_];
    const Curve& base = *curve_;
    for (int r = 0; r < TriodeStage::kRows; ++r) {
        const TriodeStage::Row& b = base[size_t(r)];
        // The row of p(u + g).
        table[size_t(r)] = {b.a, 3.0f * b.a * g + b.b, (3.0f * b.a * g + 2.0f * b.b) * g + b.c,
                            ((b.a * g + b.b) * g + b.c) * g + b.d};
    }
    q_ = table[size_t(64 + shift_)].d;
    for (TriodeStage::Row& r : table)
        r.d -= q_;
    outputScale_ = -swing;
    active_ = &table;
    buildIndex_ ^= 1;

    kc_ = y * kcOf_[0] + x * kcOf_[1];
    lower_ = y * lowerOf_[0] + x * lowerOf_[1];
    upper_ = y * upperOf_[0] + x * upperOf_[1];
    const float rc = y * couplingRc_[0] + x * couplingRc_[1];
    const float h = 2.0f * sampleRate * rc;
    couplingPole_ = rc == 0.0f ? 0.0f : (h - 1.0f) / (h + 1.0f);
    // The bias falls to one hundredth in 50 ms.
    kd_ = float(std::pow(0.01, 20.0 / double(sampleRate)));
}

void MorphTriodeStage::processChannel(int32_t channel, float* samples, int32_t count)
{
    TriodeStage::ChannelState state{bias_[channel], previousShaped_[channel], previousOutput_[channel]};
    const TriodeStage::Shaping shaping{active_, shift_, q_, inputScale_, outputScale_, couplingPole_};
    const float upper = upper_, lower = lower_, kc = kc_, kd = kd_;
    // Charged by the part of v outside [lower, upper], on either side.
    TriodeStage::shapeBlock(shaping, state, samples, count, [=](float v, float b) {
        const float e = v > upper ? v - upper : (v < lower ? v - lower : 0.0f);
        return (e * kc + b) * kd;
    });
    bias_[channel] = state.bias;
    previousShaped_[channel] = state.previousShaped;
    previousOutput_[channel] = state.previousOutput;
}

void MorphTriodeStage::process(float* ch0, float* ch1, int32_t count)
{
    processChannel(0, ch0, count);
    if (channelCount > 1)
        processChannel(1, ch1, count);
}

void MorphedValue::setLinear(int32_t index, float v)
{
    (index == 0 ? logA : logB) = std::log10(v > 1e-4f ? v : 1e-4f);
    recompute();
}

void MorphedValue::setDb(int32_t index, float dB)
{
    (index == 0 ? logA : logB) = dB * 0.05f;
    recompute();
}

void MorphedValue::recompute()
{
    value = std::pow(10.0f, (1.0f - x) * logA + x * logB);
}

}  // namespace amp
