// Test helper: a mouse event on a component from JUCE's main mouse source,
// as if the pointer had been pressed at `down` and were now at `now`.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

inline juce::MouseEvent syntheticMouseEvent(juce::Component& component, juce::ModifierKeys mods,
                                            juce::Point<float> down, juce::Point<float> now, bool dragged)
{
    const auto time = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            now,
            mods,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            time,
            down,
            time,
            1,
            dragged};
}
