// The settings of an envelope-and-clipper stage of the power-sag kind: the
// envelope's rise coefficient and fall factor at a stored rate, and the
// clipper's level.
#pragma once

#include "effects/dsp/SoftClipper.h"

namespace amp {

struct EnvelopeClipStage
{
    float sampleRate = 44100.0f;  // Hz; the time setters use it and do not store times
    float riseCoefficient = 0.0f;
    float fallFactor = 1.0f;
    dsp::SoftClipper clipper;

    // 1 − 10^(−2/(t·rate)) in double precision: e += (|x| − e)·k covers 99 %
    // of a step in t seconds.
    void setRiseTime(float seconds);
    // 10^(−2/(t·rate)): down to 1 % in t seconds.
    void setFallTime(float seconds);
    // 2.718^(−1/(t·rate)) with the float 2.718, not e: down to about 1/2.718
    // in t seconds.
    void setFallTimeNatural(float seconds);
    // Linear to ±level/2, a quadratic knee to ±1.5·level, ±level beyond.
    void setClipLevel(float level);
};

}  // namespace amp
