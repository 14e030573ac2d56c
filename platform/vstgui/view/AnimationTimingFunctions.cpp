/*
 * Turns elapsed milliseconds into positions, with repeated and reversed runs built on top of a
 * fixed-length function.
 */
#include "platform/vstgui/view/AnimationTimingFunctions.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI::Animation {

float LinearTimingFunction::getPosition(uint32_t milliseconds)
{
    if (length == 0)
        return 1.f;
    return std::min(1.f, static_cast<float>(milliseconds) / static_cast<float>(length));
}

float PowerTimingFunction::getPosition(uint32_t milliseconds)
{
    // Zero length counts as finished and avoids a division by zero.
    if (length == 0)
        return 1.f;
    const float x = std::min(1.f, static_cast<float>(milliseconds) / static_cast<float>(length));
    return std::pow(x, factor);
}

RepeatTimingFunction::RepeatTimingFunction(TimingFunctionBase* function, int32_t repeatCount, bool autoReverse)
    : tf(function), repeatCount(std::max(1, repeatCount)), autoReverse(autoReverse)
{
}

RepeatTimingFunction::~RepeatTimingFunction()
{
    if (tf)
        tf->forget();
}

float RepeatTimingFunction::getPosition(uint32_t milliseconds)
{
    if (!tf)
        return 1.f;
    // The min keeps the unsigned subtraction from wrapping below zero.
    const float position = tf->getPosition(milliseconds - std::min(milliseconds, runStart));
    return isReverse ? 1.f - position : position;
}

// Changes state when a run ends, so call it once per tick, after getPosition.
bool RepeatTimingFunction::isDone(uint32_t milliseconds)
{
    if (!tf)
        return true;
    if (!tf->isDone(milliseconds - std::min(milliseconds, runStart)))
        return false;
    ++runCounter;
    if (runCounter >= repeatCount)
        return true;
    // Advances by the length, not the tick time, so overshoot carries over: with length 100, a run
    // ended at 130 puts 140 at 40 ms into the next.
    runStart += tf->getLength();
    if (autoReverse)
        isReverse = !isReverse;
    return false;
}

}  // namespace VSTGUI::Animation
