// A button that steps through the frames of a sprite strip, one frame per
// click, showing while it is pressed the frame that the click will select.
// Message thread only.
#pragma once

#include "effects/gui/SpriteComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

// juce::Button is a juce::SettableTooltipClient already.
class TallyButton : public juce::Button
{
public:
    TallyButton(const juce::String& componentName, const SpriteStrip& strip);

    // The frame `step` clicks away from the count, wrapping round the frames;
    // 0 for a strip without frames.
    int getFrameForStep(int step) const noexcept;
    // Shows the frame of the count, or of the next click while pressed.
    void refreshFrame();

    int getCount() const noexcept { return count; }
    void setCount(int newCount) noexcept { count = newCount; }

    SpriteComponent& getSprite() noexcept { return sprite; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void resized() override;

protected:
    void clicked() override;
    // The sprite child does the drawing.
    void paintButton(juce::Graphics&, bool, bool) override {}

private:
    SpriteComponent sprite;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TallyButton)
};

}  // namespace qz
