// Timing functions of the animator: they turn the milliseconds since an
// animation started into a position (0 at the start, 1 at the end, or any
// curve of the function's own) and tell when the animation is done.
#pragma once

#include <cstdint>

#include "platform/vstgui/view/CBaseObject.h"

namespace VSTGUI::Animation {

class ITimingFunction : public CBaseObject
{
public:
    virtual float getPosition(uint32_t milliseconds) = 0;
    virtual bool isDone(uint32_t milliseconds) = 0;
};

// A function of a fixed length: done once the length has passed.
class TimingFunctionBase : public ITimingFunction
{
public:
    explicit TimingFunctionBase(uint32_t length) : length(length) {}
    uint32_t getLength() const { return length; }
    void setLength(uint32_t milliseconds) { length = milliseconds; }
    bool isDone(uint32_t milliseconds) override { return milliseconds >= length; }

protected:
    uint32_t length;   // ms
};

// Position = elapsed / length, at most 1.
class LinearTimingFunction : public TimingFunctionBase
{
public:
    explicit LinearTimingFunction(uint32_t length) : TimingFunctionBase(length) {}
    float getPosition(uint32_t milliseconds) override;
};

// Position = (elapsed / length) ^ factor: above 1 starts slowly, below 1 quickly.
class PowerTimingFunction : public TimingFunctionBase
{
public:
    PowerTimingFunction(uint32_t length, float factor) : TimingFunctionBase(length), factor(factor) {}
    float getPosition(uint32_t milliseconds) override;

private:
    float factor;
};

// Runs another function repeatCount times (owning it); with auto-reverse every
// second run goes backwards.
class RepeatTimingFunction : public ITimingFunction
{
public:
    RepeatTimingFunction(TimingFunctionBase* function, int32_t repeatCount, bool autoReverse = true);
    ~RepeatTimingFunction() override;
    RepeatTimingFunction(const RepeatTimingFunction&) = delete;

    float getPosition(uint32_t milliseconds) override;
    bool isDone(uint32_t milliseconds) override;

    int32_t getRunCount() const { return runCounter; }
    bool isReversed() const { return isReverse; }

protected:
    TimingFunctionBase* tf;
    int32_t repeatCount;
    bool autoReverse;
    int32_t runCounter = 0;
    bool isReverse = false;
    uint32_t runStart = 0;   // ms of the runs already finished
};

}  // namespace VSTGUI::Animation
