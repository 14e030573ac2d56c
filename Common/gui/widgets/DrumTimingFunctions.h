// Timing functions of the drum-kit picture: a blink, and the decaying swings
// of a hit cymbal and of a kick pedal.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/AnimationTimingFunctions.h"

// A triangle: 0 at the start, 1 at half the length, 0 at the end.
class BlinkTimingFunction : public VSTGUI::Animation::TimingFunctionBase
{
public:
    explicit BlinkTimingFunction(uint32_t length) : TimingFunctionBase(length) {}
    float getPosition(uint32_t milliseconds) override;
};

// Repeated swings whose period shrinks by 2 % a run and whose amplitude
// dies away with the cube of the time left: a cymbal swinging around 0.5.
// The base linear function (owned) gives the first period; it starts a
// period / 8 into its swing.
class CymbalTimingFunction : public VSTGUI::Animation::RepeatTimingFunction
{
public:
    static constexpr float kDecayFactor = 0.98f;   // each period is 98 % of the one before

    // firstParameter is kept for the caller; the curve does not read it.
    CymbalTimingFunction(int32_t firstParameter, float amplitude, VSTGUI::Animation::LinearTimingFunction* base,
                         int32_t repeatCount);

    float getPosition(uint32_t milliseconds) override;
    bool isDone(uint32_t milliseconds) override;

    int32_t getFirstParameter() const { return firstParameter; }
    // The sum of all periods (ms).
    uint32_t getTotalDuration() const { return totalDuration; }
    float getCurrentAmplitude() const { return currentAmplitude; }
    uint32_t getPhaseOffset() const { return phaseOffset; }

protected:
    // offsetDivisor: the phase offset is the first period / offsetDivisor.
    CymbalTimingFunction(int32_t firstParameter, float amplitude, VSTGUI::Animation::LinearTimingFunction* base,
                         int32_t repeatCount, uint32_t offsetDivisor);
    // The curve at swing phase e (0..1) with the given amount of decay left.
    virtual float shape(float phase, float decay);

    int32_t firstParameter;
    float amplitude;
    float currentAmplitude = 1.f;
    uint32_t phaseOffset;
    uint32_t elapsed = 0;          // ms of the periods already finished
    uint32_t totalDuration = 0;    // ms
};

// The kick pedal: a swing between 0 and the decaying amplitude, dying away
// with the fourth power of the time left; it starts a period / 4 into it.
class KickPedalTimingFunction : public CymbalTimingFunction
{
public:
    KickPedalTimingFunction(int32_t firstParameter, float amplitude, VSTGUI::Animation::LinearTimingFunction* base,
                            int32_t repeatCount);

protected:
    float shape(float phase, float decay) override;
};
