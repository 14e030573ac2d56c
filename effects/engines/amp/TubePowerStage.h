// The power stage of the oversampled tube amplifiers: a soft clipper with a
// bias shift that follows how hard it clips, a DC-blocking high-pass, and the
// envelope from which the amplifier derives its supply sag.
#pragma once

#include <cstdint>

#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/OnePoleSmoother.h"
#include "effects/dsp/SoftClipper.h"

namespace amp {

struct TubePowerStage
{
    float sampleRate = 88200.0f;  // Hz, the oversampled rate
    int32_t channels = 1;
    float highPassHz = 40.0f;
    float time = 0.1f;            // seconds, envelope time constant
    float amount = 0.0f;          // bias shift amount
    float depth = 0.0f;           // D = 1 − the configured depth
    float envelopeCoefficient = 0.0f;
    dsp::OnePoleFilter highPass[2];
    float envelope = 0.0f;
    float driveScale = 1.0f;
    dsp::SoftClipper clipper;
    dsp::OnePoleSmoother biasRamp;

    // Clipper limits upper and lower (knees from 0.7 of each), the scale
    // after it, the bias shift amount, the envelope time (s), the depth
    // argument and the high-pass corner (Hz).
    void configure(float upper, float lower, float scale, float biasAmount, float seconds, float depthArgument,
                   float highPassFrequency);
    void updateCoefficients();
    void reset();
};

}  // namespace amp
