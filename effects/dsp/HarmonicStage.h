// Adds a controlled amount of generated harmonics to a signal: a driven copy
// is clipped, band-limited and shaped, mixed back, and the sum tilted by two
// first-order filters.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SoftClipper.h"

namespace dsp {

// Plain object without virtual operations, one per channel (the FET
// compressor holds two per compressor channel). The owner designs the three
// first-order filters and sets mode, polynomial and drive on rate and
// parameter changes; processBlock runs once per 16-sample block.
//
// Modes: 0 clips the driven copy (knee ±0.7 to ±1.3), low-passes it at
// 5500 Hz and keeps k2·x² + k3·x³ + k4·x⁴; 1 low-passes at 5500 Hz and keeps
// what a very soft asymmetric knee (limits +16/−12 from 0) changes, a
// second-order term; 2 low-passes at 4200 Hz, clips (knee ±0.8 to ±1.5) and
// keeps k2·x² … k7·x⁷.
struct HarmonicStage
{
    float sampleRate = 44100.0f;  // Hz
    SoftClipper clipper;
    OnePoleFilter postFilter1;    // on the output, first
    OnePoleFilter preFilter;      // on the input
    OnePoleFilter postFilter2;    // on the output, second
    Biquad lowPass;               // band-limits the driven copy
    float currentDrive = 1.0f;    // smoothed towards targetDrive, 4 % per block
    float targetDrive = 1.0f;     // baseDrive × modifier1 × modifier2
    float baseDrive = 1.0f;
    float modifier1 = 1.0f;
    float modifier2 = 1.0f;
    float outputScale = 1.0f;     // multiplies the drive
    float level = 0.0f;           // decaying peak of the generated component
    int32_t mode = 1;
    float polynomial[6] = {0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // k2 … k7

    HarmonicStage();

    // Stores the rate here, in the three filters and the low-pass, and
    // re-applies the mode (the owner re-designs the first-order filters).
    void setSampleRate(float rate);
    // 0, 1 or 2 (other values count as 1): sets the clipper and the low-pass.
    void setMode(int32_t newMode);
    void setPolynomial(float k2, float k3, float k4, float k5, float k6, float k7);
    // target = base × modifier1 × modifier2; the drive glides there.
    void setBaseDrive(float drive);
    void setModifiers(float m1, float m2);
    // Every setting of `other`; the base drive is taken from its target.
    void copySettingsFrom(const HarmonicStage& other);
    // Clears the filter histories and the level; the settings stay.
    void reset();

    // In place on 16 samples; `work` is scratch and afterwards holds the
    // generated component.
    void processBlock(float* signal, float* work);
    // level −= 2 %; below 1e-7 it becomes 0. Answers the level.
    float decayLevel();
};

}  // namespace dsp
