// The spinning wheel of spokes shown while a longer task runs. Its timer runs
// only while it spins and is showing. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class WaitingWheel : public juce::Component, private juce::Timer
{
public:
    // One step per tick; a turn takes numSpokes ticks.
    static constexpr int tickIntervalMs = 50;

    WaitingWheel(const juce::String& componentName, juce::Colour spokeColour, int numSpokes = 12);
    ~WaitingWheel() override { stopTimer(); }

    void setSpinning(bool shouldSpin);
    bool isSpinning() const { return spinning; }
    // 0 fits the wheel into the component; a radius that does not fit is ignored.
    void setRadius(float newRadius) { radius = newRadius; repaint(); }
    void setColour(juce::Colour spokeColour) { colour = spokeColour; repaint(); }
    void setBackgroundColour(juce::Colour newColour) { backgroundColour = newColour; repaint(); }

    // The brightest spoke's index.
    int getStep() const { return step; }
    bool isTicking() const { return isTimerRunning(); }
    int getTickInterval() const { return getTimerInterval(); }

    void paint(juce::Graphics& g) override;
    void visibilityChanged() override { updateTimer(); }
    void parentHierarchyChanged() override { updateTimer(); }

private:
    void timerCallback() override;
    void updateTimer();

    int numSpokes;
    juce::Colour colour;
    juce::Colour backgroundColour{0};
    float radius = 0.0f;
    bool spinning = false;
    int step = 0;
};

} // namespace qz
