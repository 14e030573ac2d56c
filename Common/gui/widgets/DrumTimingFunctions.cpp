#include "gui/widgets/DrumTimingFunctions.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI::Animation;

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;

uint32_t firstPeriodOf(const LinearTimingFunction* base)
{
    return base ? base->getLength() : 0;
}
}  // namespace

float BlinkTimingFunction::getPosition(uint32_t milliseconds)
{
    if (length == 0)
        return 0.f;
    float x = 2.f * static_cast<float>(milliseconds) / static_cast<float>(length);
    if (x > 1.f)
        x = 2.f - x;
    return std::clamp(x, 0.f, 1.f);
}

CymbalTimingFunction::CymbalTimingFunction(int32_t firstParameter, float amplitude, LinearTimingFunction* base,
                                           int32_t repeatCount)
    : CymbalTimingFunction(firstParameter, amplitude, base, repeatCount, 8)
{
}

CymbalTimingFunction::CymbalTimingFunction(int32_t firstParameter, float amplitude, LinearTimingFunction* base,
                                           int32_t repeatCount, uint32_t offsetDivisor)
    : RepeatTimingFunction(base, repeatCount, false)
    , firstParameter(firstParameter)
    , amplitude(amplitude)
    , phaseOffset(firstPeriodOf(base) / offsetDivisor)
{
    uint32_t period = firstPeriodOf(base);
    for (int32_t run = 0; run < this->repeatCount; ++run) {
        totalDuration += period;
        period = static_cast<uint32_t>(static_cast<float>(period) * kDecayFactor);
    }
}

float CymbalTimingFunction::getPosition(uint32_t milliseconds)
{
    if (!tf)
        return 0.5f;
    const uint32_t period = tf->getLength();
    int64_t c = static_cast<int64_t>(milliseconds) + phaseOffset - elapsed;
    if (c >= static_cast<int64_t>(period))
        c -= period;
    const float phase = tf->getPosition(static_cast<uint32_t>(std::max<int64_t>(0, c)));
    const float left = totalDuration > 0 ? 1.f - static_cast<float>(milliseconds) / static_cast<float>(totalDuration) : 0.f;
    return shape(phase, std::max(0.f, left));
}

float CymbalTimingFunction::shape(float phase, float decay)
{
    currentAmplitude = decay * decay * decay * amplitude;
    return (std::sin(kTwoPi * phase) * currentAmplitude + 1.f) / 2.f;
}

bool CymbalTimingFunction::isDone(uint32_t milliseconds)
{
    if (!tf)
        return true;
    const int64_t c = static_cast<int64_t>(milliseconds) + phaseOffset - elapsed;
    if (!tf->isDone(static_cast<uint32_t>(std::max<int64_t>(0, c))))
        return false;
    // The period ends: the next one is 2 % shorter.
    const uint32_t period = tf->getLength();
    elapsed += period;
    ++runCounter;
    tf->setLength(static_cast<uint32_t>(static_cast<float>(period) * kDecayFactor));
    return runCounter >= repeatCount;
}

KickPedalTimingFunction::KickPedalTimingFunction(int32_t firstParameter, float amplitude, LinearTimingFunction* base,
                                                 int32_t repeatCount)
    : CymbalTimingFunction(firstParameter, amplitude, base, repeatCount, 4)
{
}

float KickPedalTimingFunction::shape(float phase, float decay)
{
    currentAmplitude = decay * decay * decay * decay * amplitude;
    return (std::sin(kTwoPi * phase) + 1.f) / 2.f * currentAmplitude;
}
