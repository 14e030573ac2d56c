// Test helper: counts a component's repaint requests, seen through a cached
// image of its own that only counts (remove it before drawing the component).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RepaintCounter : public juce::CachedComponentImage
{
public:
    // The component must be visible for its repaints to count.
    static RepaintCounter* attachTo(juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setCachedComponentImage(counter);   // the component owns it
        return counter;
    }

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++requests;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++requests;
        return true;
    }
    void releaseResources() override {}

    int requests = 0;
};
