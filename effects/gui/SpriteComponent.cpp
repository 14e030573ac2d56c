/*
 * Shows one frame of a sprite strip and moves to another at once or over time. Each change of
 * frame passes through setFrame, which drops indexes that are out of range or unchanged and
 * repaints otherwise. animateToFrame notes the start, the target and the times; timerCallback then
 * derives the frame from the elapsed time instead of counting ticks, so a late tick skips frames
 * and does not stretch the animation.
 */
#include "effects/gui/SpriteComponent.h"

#include <cstdlib>

namespace qz {

SpriteComponent::SpriteComponent(const juce::String& componentName, const SpriteStrip& source, int initialFrame)
    : juce::Component(componentName), sprite(source)
{
    setFrame(initialFrame);
}

void SpriteComponent::setFrame(int index)
{
    if (!juce::isPositiveAndBelow(index, sprite.getNumFrames()) || index == currentFrame)
        return;
    currentFrame = index;
    repaint();
}

void SpriteComponent::animateToFrame(int target, int durationMs)
{
    stopTimer();
    startFrame = currentFrame;
    targetFrame = target;
    if (startFrame == targetFrame)
        return;
    if (durationMs > 0)
    {
        startTime = juce::Time::getMillisecondCounter();
        endTime = startTime + static_cast<juce::uint32>(durationMs);
        // The early return above rules out a division by zero. 400 ms over 8 frames ticks every 50
        // ms; over 20 frames the 20 ms result is raised to 40, and frames are skipped.
        startTimer(std::max(kMinimumStepMs, durationMs / std::abs(targetFrame - startFrame)));
        return;
    }
    setFrame(target);
}

void SpriteComponent::timerCallback()
{
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    int frame = targetFrame;
    if (now < endTime)
    {
        const auto elapsed = static_cast<int64_t>(now - startTime);
        const auto span = static_cast<int64_t>(endTime - startTime);
        // From frame 2 to 10 in 400 ms, 100 ms gives 2 + 100 * 8 / 400 = 4. A lower target makes
        // the difference negative and the walk runs backwards.
        frame = startFrame + static_cast<int>(elapsed * (targetFrame - startFrame) / span);
    }
    else
    {
        stopTimer();
    }
    setFrame(frame);
}

void SpriteComponent::paint(juce::Graphics& g)
{
    sprite.paintIndexedFrame(g, currentFrame, isEnabled());
}

void SpriteComponent::mouseUp(const juce::MouseEvent& event)
{
    juce::Component::mouseUp(event);
}

void SpriteComponent::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    juce::Component::mouseWheelMove(event, wheel);
}

}  // namespace qz
