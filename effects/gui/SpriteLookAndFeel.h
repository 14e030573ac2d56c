// A look-and-feel that draws buttons and sliders from its own copy of a
// sprite strip and takes its hit area from the strip's rectangle or circle.
// Message thread only.
#pragma once

#include "effects/gui/SettableHitArea.h"
#include "effects/gui/SpriteStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace qz {

class SpriteLookAndFeel : public juce::LookAndFeel_V2, public SettableHitArea
{
public:
    // Copies the strip (the pictures are shared) and sets the hit area from
    // its hitKind: 0 the rectangle, 1 the circle inscribed in hitCircleBox;
    // any other kind leaves the whole component.
    explicit SpriteLookAndFeel(const SpriteStrip& source);
    ~SpriteLookAndFeel() override = default;

    // The frame for a slider position 0 ... 1: the nearest of N - 1 equal
    // steps; -1 without frames.
    int frameForProportion(double proportion) const noexcept;
    // The frame drawn for a button state and whether it is drawn fully
    // opaque: a missing state frame falls back to the normal frame, drawn at
    // the strip's inactive opacity when the button is disabled.
    std::pair<int, bool> chooseButtonFrame(bool toggledOn, bool enabled, bool over, bool down) const noexcept;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    SpriteStrip strip;
};

}  // namespace qz
