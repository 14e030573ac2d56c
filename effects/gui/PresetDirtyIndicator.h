// The dot next to a preset name while the current preset has unsaved changes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class PresetDirtyIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    // The dot's colour, looked up through the parents (the preset panels set it).
    static constexpr int dirtyIndicatorColourId = 0x20002390;

    PresetDirtyIndicator() = default;
    explicit PresetDirtyIndicator(const juce::String& name) : juce::Component(name) {}

    // Where the dot sits in a component that is not square.
    void setJustification(juce::Justification flags);
    juce::Justification getJustification() const { return justification; }

    void paint(juce::Graphics& g) override;

private:
    juce::Justification justification{juce::Justification::topLeft};
};

} // namespace qz
