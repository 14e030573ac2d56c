// A component that shows one frame of its own copy of a sprite strip and can
// glide from frame to frame over a given time. Message thread only.
#pragma once

#include "effects/gui/SpriteStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class SpriteComponent : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    // The shortest step of an animation, in milliseconds.
    static constexpr int kMinimumStepMs = 40;

    SpriteComponent(const juce::String& componentName, const SpriteStrip& source, int initialFrame);

    // Ignored outside 0 ... frames - 1 and for the current frame.
    void setFrame(int index);
    int getCurrentFrame() const noexcept { return currentFrame; }
    // Walks through the frames between the current one and the target in
    // durationMs milliseconds; 0 or less jumps at once.
    void animateToFrame(int target, int durationMs);
    bool isAnimating() const noexcept { return isTimerRunning(); }
    // The animation timer's interval in milliseconds; 0 while it stands.
    int getAnimationInterval() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    const SpriteStrip& getSprite() const noexcept { return sprite; }

    void paint(juce::Graphics& g) override;
    // Explicitly the component's own handling: a click or a wheel on a sprite
    // goes on to whatever the component leaves it to.
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    void timerCallback() override;

    SpriteStrip sprite;
    int currentFrame = 0;
    int startFrame = 0, targetFrame = 0;
    juce::uint32 startTime = 0, endTime = 0;   // juce::Time::getMillisecondCounter readings

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SpriteComponent)
};

}  // namespace qz
