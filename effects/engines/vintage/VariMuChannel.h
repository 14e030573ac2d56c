// One channel of the variable-mu compressor: a gain that falls linearly with
// a control voltage held on up to three capacitors, charged through a soft
// rectifier from a high-passed side chain, then a tone filter and a colour
// stage with soft clipping and a second-harmonic term.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DspComponent.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"

class VariMuChannel : public dsp::DspComponent
{
public:
    VariMuChannel();

    // The internal rate for the filters and the meters (which see one block
    // per 16 samples of it); recomputes the time constants and the model
    // set-up and re-applies the side-chain frequency.
    void setSampleRate(float rate);
    // Time constant 0 … 5 (other values keep the previous constants).
    void computeTimeConstants();
    // Filters, rectifier, clipper and harmonic weight of the model and
    // variant.
    void setUpModel();
    // At 32 Hz or above a high-pass on the detector input, below it none.
    void setSidechainFrequency(float hz);
    // Both meters calibrated to `dB`.
    void setMeterCalibration(float dB);
    // Capacitor voltages, readings and filter states cleared; the meters keep
    // theirs.
    void reset();

    // The gain stage on one block: out = level · gain · in; the detector
    // listens to `sidechain` (null: to in). Answers the level's gain for the
    // colour stage (where the block ends). `gains`, when given, receives
    // level · gain per sample.
    float processGain(float* out, const float* in, const float* sidechain, float* gains = nullptr);
    // The colour stage in place on a block at output level x.
    void processColour(float* block, float x);

    // The reading in dB, which then moves 4 % of the way back to 0 dB.
    float takeGainReductionDb();

    double G2 = 0.0;            // conductance main ↔ second capacitor
    double G3 = 0.0;            // conductance main ↔ third capacitor
    double kMain = 0.0;         // step factor of the main capacitor
    double k2 = 0.0;            // step factor of the second capacitor
    double k3 = 0.0;            // step factor of the third capacitor
    double GCharge = 0.00125;   // charge conductance from the rectifier
    double GRelease = 0.0;      // discharge conductance of the main capacitor
    double V = 0.0, V2 = 0.0, V3 = 0.0;  // capacitor voltages
    float inputGain = 1.0f;     // linear
    dsp::SmoothedGain outputLevel;
    float threshold = 0.0f;     // detector gain: 3.5 × normalized Threshold
    float dcThreshold = 0.2f;   // detector bias: 0.4 × normalized DC Threshold + 0.05
    dsp::Biquad toneFilter;
    dsp::Biquad colourPeak;
    dsp::Biquad colourEnd;
    dsp::OnePoleFilter colourHighPass;
    dsp::OnePoleFilter sidechainFilter;
    float sidechainFrequency = 40.0f;  // Hz
    dsp::SoftClipper colourClipper;
    dsp::SoftClipper rectifier;
    float sampleRate = 44100.0f;  // Hz, internal
    int32_t timeConstant = 0;     // 0 … 5
    dsp::LevelMeter inputMeter;
    dsp::LevelMeter outputMeter;
    int32_t model = 0;            // 0 … 2
    int32_t variant = 0;          // 0 for channel 0, 1 for channel 1
    float harmonicWeight = 0.25f;
    float harmonicsDrive = 1.0f;  // linear
    float calibrationDb = -14.0f;
    float gainReductionDb = 0.0f; // 20·log10(max(1 − 10V, 0.001)) after each block
    float harmonicsLevel = 0.0f;

private:
    alignas(16) float work_[16] = {};     // the squared term of the block
    alignas(16) float detector_[16] = {}; // the filtered side chain
};
