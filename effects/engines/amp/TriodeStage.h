// One common-cathode triode gain stage: a 128-segment transfer curve moved to
// the stage's operating point, a bias that grid current shifts on loud peaks,
// and the coupling high-pass into the next stage.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "effects/dsp/FiniteState.h"

namespace amp {

// Embedded by value in its owner, which sets the operating point and the
// network before the first process and runs it on its own (often
// oversampled) buffers. One object serves up to two channels.
class TriodeStage
{
public:
    static constexpr int32_t kRows = 128;
    static constexpr float kRowsPerUnit = 8.695652f;  // table rows per unit of u
    static constexpr float kRowWidth = 0.115f;        // 1/8.695652 units of u
    static constexpr float kBiasThreshold = 150.0f;   // plate volts above which grid current flows

    struct Row
    {
        float a, b, c, d;  // ((a·u + b)·u + c)·u + d, u absolute
    };
    using Curve = std::array<Row, kRows>;

    // The generated base curve (resource TriodeStage/curve.bin); rows of
    // zeros, with a log line, when the resource is missing or short.
    static const Curve& baseCurve();
    // The whole-row shift for an operating point height 0..31.
    static int32_t biasShiftEntry(int32_t n);

    // The moved curve at table input u: the cubic of row trunc(u·8.695652 +
    // 64) + shift of a table that already holds −q; −q below row 0, 1 − q
    // above row 127, 0 for a NaN.
    static float shapeAt(const Curve& table, int32_t shift, float q, float u)
    {
        const float position = u * kRowsPerUnit + 64.0f;
        // Bounded as a float first, so that a huge input cannot overflow the
        // int; shifts stay within ±34 rows, well inside these bounds.
        if (!(position > -200.0f))
            return position <= -200.0f ? -q : 0.0f;
        if (position >= 400.0f)
            return 1.0f - q;
        const int32_t r = int32_t(position) + shift;  // truncation toward zero
        if (r < 0)
            return -q;
        if (r > kRows - 1)
            return 1.0f - q;
        const Row& row = table[size_t(r)];
        return ((row.a * u + row.b) * u + row.c) * u + row.d;
    }

    // The state of one channel of a stage between blocks.
    struct ChannelState
    {
        float bias = 0.0f;
        float previousShaped = 0.0f;
        float previousOutput = 0.0f;
    };
    // What a block of one channel needs of its stage.
    struct Shaping
    {
        const Curve* table;
        int32_t shift;
        float q;
        float inputScale;   // K
        float outputScale;  // S
        float couplingPole;
    };
    // Shapes count samples in place: v = x − bias, bias = nextBias(v, bias),
    // the curve at u = 2·v·K times S, then the coupling high-pass. A bias
    // below 1e-8 is kept as 0; a state that is not finite is cleared.
    template <class NextBias>
    static void shapeBlock(const Shaping& s, ChannelState& state, float* samples, int32_t count,
                           NextBias nextBias);

    TriodeStage();

    void setSampleRate(float sampleRate, int32_t channels);
    void reset();
    // Plate volts of the operating point as the circuit calculators give them.
    void setOperatingPoint(float vLow, float vQuiescent, float vHigh);
    // Source resistance (ohms), stage gain, coupling capacitance (farads) and
    // resistance (ohms).
    void setNetwork(float sourceOhms, float gain, float couplingFarads, float couplingOhms);
    // count samples of each channel in place (channel 1 only when the stage
    // has two channels).
    void process(float* ch0, float* ch1, int32_t count);

    float sampleRate() const { return sampleRate_; }
    float stageGain() const { return gain_; }
    float biasCharge() const { return kc_; }
    float biasDecay() const { return kd_; }
    float inputScale() const { return inputScale_; }
    float outputScale() const { return outputScale_; }
    float quiescentOutput() const { return q_; }
    int32_t tableShift() const { return shift_; }
    float couplingPole() const { return couplingPole_; }
    float bias(int32_t channel) const { return bias_[channel]; }
    const Curve& table() const { return table_; }

private:
    void processChannel(int32_t channel, float* samples, int32_t count);

    float sampleRate_ = 44100.0f;
    float gain_ = 0.0f;
    float kc_ = 0.0f;   // bias charge per volt above the threshold
    float kd_ = 1.0f;   // bias decay per sample
    int32_t channels_ = 2;
    float bias_[2] = {};
    float inputScale_ = 0.0f;   // K = 1/(vHigh − vLow)
    float outputScale_ = 0.0f;  // S = −(vHigh − vLow)
    float q_ = 0.0f;            // the curve at the operating point
    int32_t shift_ = 0;         // whole rows, −18 … +11
    float couplingPole_ = 0.0f;
    float previousShaped_[2] = {};
    float previousOutput_[2] = {};
    Curve table_{};
};

template <class NextBias>
void TriodeStage::shapeBlock(const Shaping& s, ChannelState& state, float* samples, int32_t count,
                             NextBias nextBias)
{
    float b = state.bias;
    float yPrevious = state.previousShaped;
    float outPrevious = state.previousOutput;
    const float k2 = 2.0f * s.inputScale;
    for (int32_t i = 0; i < count; ++i) {
        const float v = samples[i] - b;
        b = nextBias(v, b);
        const float y = shapeAt(*s.table, s.shift, s.q, k2 * v) * s.outputScale;
        const float out = y - yPrevious + s.couplingPole * outPrevious;
        yPrevious = y;
        outPrevious = out;
        samples[i] = out;
    }
    if (std::fabs(b) < 1e-8f)
        b = 0.0f;
    // NaN never reaches the next block.
    if (!dsp::allFinite(b, yPrevious, outPrevious))
        b = yPrevious = outPrevious = 0.0f;
    state = {b, yPrevious, outPrevious};
}

}  // namespace amp
