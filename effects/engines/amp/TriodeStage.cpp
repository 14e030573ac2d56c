/*
 * Prepares and runs the nonlinear stage: one shared base curve is loaded once, and each stage
 * keeps its own copy, moved to its operating point. setSampleRate must precede setNetwork, which
 * turns the stored rate into per-sample coefficients; setOperatingPoint does not depend on the
 * rate. process then takes each channel through shapeBlock, carrying bias and high-pass memory
 * from block to block.
 */
#include "effects/engines/amp/TriodeStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace amp {

namespace {

// Indexed by the operating point's height within the swing, in 32 steps;
// the table shift is the entry minus 65.
constexpr int32_t kBiasShift[32] = {47, 53, 55, 57, 58, 59, 59, 60, 61, 61, 62, 62, 63, 63, 64, 65,
                                    65, 66, 66, 67, 67, 68, 69, 69, 70, 71, 71, 72, 73, 74, 76, 76};

TriodeStage::Curve loadCurve()
{
    TriodeStage::Curve curve{};
    const std::span<const uint8_t> data = findResource("TriodeStage", "curve.bin");
    if (data.size() < sizeof(curve)) {
        logError("TriodeStage: the curve resource TriodeStage/curve.bin is missing or short (%zu bytes); "
                 "the stages stay silent\n", data.size());
        return curve;
    }
    // Reached only when the resource holds a full curve; a short one is not copied in part.
    std::memcpy(curve.data(), data.data(), sizeof(curve));
    return curve;
}

}  // namespace

const TriodeStage::Curve& TriodeStage::baseCurve()
{
    static const Curve curve = loadCurve();
    return curve;
}

int32_t TriodeStage::biasShiftEntry(int32_t n)
{
    return kBiasShift[n < 0 ? 0 : (n > 31 ? 31 : n)];
}

TriodeStage::TriodeStage()
{
    baseCurve();  // read the resource here, never first on the audio thread
}

void TriodeStage::setSampleRate(float sampleRate, int32_t channels)
{
    sampleRate_ = sampleRate;
    channels_ = channels;
}

void TriodeStage::reset()
{
    // Clears the signal memory alone; the table, network coefficients and rate stay valid.
    for (int c = 0; c < 2; ++c)
        bias_[c] = previousShaped_[c] = previousOutput_[c] = 0.0f;
}

void TriodeStage::setOperatingPoint(float vLow, float vQuiescent, float vHigh)
{
    const float swing = vHigh - vLow;
    // A zero swing gives scale 0 instead of a division by zero, and the output scale is then 0
    // too.
    inputScale_ = swing != 0.0f ? 1.0f / swing : 0.0f;
    // For limits of 78.15 and 286.96 V and a rest point of 194.74 V, 32·116.59/208.81 is 17.87, so
    // n = 17, the entry is 66 and the shift is 1.
    int32_t n = int32_t(std::trunc(32.0f * (vQuiescent - vLow) * inputScale_));
    n = n < 0 ? 0 : (n > 31 ? 31 : n);
    shift_ = kBiasShift[n] - 65;
    const float g = float(shift_) * kRowWidth;
    const Curve& base = baseCurve();
    for (int i = 0; i < kRows; ++i) {
        const Row& r = base[size_t(i)];
        // The row of p(u + g).
        table_[size_t(i)] = {r.a, 3.0f * r.a * g + r.b, (3.0f * r.a * g + 2.0f * r.b) * g + r.c,
                             ((r.a * g + r.b) * g + r.c) * g + r.d};
    }
    // Zero input lands on row 64 + shift at u = 0, where the cubic is just d. Subtracting that
    // from each row makes silence come out as 0.
    q_ = table_[size_t(64 + shift_)].d;
    for (Row& r : table_)
        r.d -= q_;
    // Negative, because the plate voltage falls as the grid rises.
    outputScale_ = -swing;
}

void TriodeStage::setNetwork(float sourceOhms, float gain, float couplingFarads, float couplingOhms)
{
    gain_ = gain;
    const float fs = sampleRate_;
    // The bias time constant: 1 ms plus Rs/2.2e8 seconds.
    const float denominator = (0.001f + sourceOhms * 4.5454547e-9f) * fs * gain;
    kc_ = denominator != 0.0f ? 1.0f / denominator : 0.0f;
    // Falls to one hundredth in 10 ms.
    kd_ = float(std::pow(0.01, 100.0 / double(fs)));
    // Bilinear transform of the coupling RC: 22 nF into 1 MΩ at 44100 Hz gives h = 1940.4 and a
    // pole of about 0.999.
    const float h = 2.0f * fs * couplingFarads * couplingOhms;
    couplingPole_ = couplingFarads * couplingOhms == 0.0f ? 0.0f : (h - 1.0f) / (h + 1.0f);
}

void TriodeStage::processChannel(int32_t channel, float* samples, int32_t count)
{
    // shapeBlock works on a copy of the state, which is written back below so that the next block
    // continues from it.
    ChannelState state{bias_[channel], previousShaped_[channel], previousOutput_[channel]};
    const Shaping shaping{&table_, shift_, q_, inputScale_, outputScale_, couplingPole_};
    const float kc = kc_, kd = kd_;
    // Only the part of v above the threshold charges the bias.
    shapeBlock(shaping, state, samples, count,
               [kc, kd](float v, float b) { return (b + std::max(v - kBiasThreshold, 0.0f) * kc) * kd; });
    bias_[channel] = state.bias;
    previousShaped_[channel] = state.previousShaped;
    previousOutput_[channel] = state.previousOutput;
}

void TriodeStage::process(float* ch0, float* ch1, int32_t count)
{
    processChannel(0, ch0, count);
    if (channels_ > 1)
        processChannel(1, ch1, count);
}

}  // namespace amp
