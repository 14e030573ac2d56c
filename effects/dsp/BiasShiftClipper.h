// A smooth asymmetric clipper whose input is shifted by a bias that a
// coupling capacitor charges while the stage clips (blocking distortion).
#pragma once

#include <cstdint>

namespace dsp {

// Volts in, volts out. Between the knees (−60 V, 90 V after the divider) the
// signal passes; beyond them quadratics bend it into the limits (−110 V at
// −160 V, 200 V at 310 V) with matching value and slope; past those it is
// flat. The current through R that the clipping draws charges the capacitor
// (trapezoidal integration), and its voltage, the bias, is subtracted from
// the input.
class BiasShiftClipper
{
public:
    BiasShiftClipper() = default;

    // The rate in Hz; the integration coefficient follows at the next
    // setCircuit.
    void setSampleRate(float rate) { sampleRate = rate; }
    // Bias 0 and no current.
    void reset();
    // R and R2 in Ω, C in F: k = 0.5/(C·rate), divider = R2/(R + R2). Values
    // that are not above 0 (R2 not below 0) change nothing (logged).
    void setCircuit(float r, float c, float r2);
    // In place.
    void process(float* samples, int32_t count);

    // The shape for an input already shifted and divided (V).
    float shape(float v) const;

    const void* table = nullptr;  // not used by the operations
    int32_t flag = 1;
    float kneeHigh = 90.0f, kneeLow = -60.0f;      // V
    float limitHigh = 310.0f, limitLow = -160.0f;  // V
    float clipHigh = 200.0f, clipLow = -110.0f;    // V
    // Quadratics a·v² + b·v + c below the low knee and above the high knee.
    float lowA = 0.005f, lowB = 1.6f, lowC = 18.0f;
    float highA = -0.0022727272f, highB = 1.4090909f, highC = -18.40909f;
    float sampleRate = 44100.0f;  // Hz
    float resistor = 22000.0f;    // Ω
    // 0.5/(C·rate) for C = 4.7 µF at 44100 Hz.
    float integration = 2.4123125f;
    // 220 kΩ/(22 kΩ + 220 kΩ).
    float divider = 0.90909094f;
    float bias = 0.0f;             // V
    float previousCurrent = 0.0f;  // A
};

}  // namespace dsp
