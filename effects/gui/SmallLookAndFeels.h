// Two small look-and-feels that each change one detail of
// juce::LookAndFeel_V2: linear sliders shown only as a thumb picture, and text
// buttons drawn as bare text. Message thread only.
#pragma once

#include "effects/runtime/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class ThumbSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    // A negative radius stands for half the thumb's larger logical side.
    ThumbSliderLookAndFeel(const ScaledImage& thumb, int radius, float inactiveOpacity);
    ~ThumbSliderLookAndFeel() override = default;

    // Nothing: the slider has no track.
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    // Vertical and horizontal sliders get the picture centred on the thumb
    // position (logical units); other styles are drawn by LookAndFeel_V2.
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;

    // Where the picture's top-left corner goes for the two linear styles.
    juce::Point<int> thumbPosition(int x, int y, int width, int height, float sliderPos,
                                   juce::Slider::SliderStyle style) const noexcept;

    ScaledImage thumbImage;
    int thumbRadius;
    float inactiveOpacity;
};

class MinimalTextButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    MinimalTextButtonLookAndFeel() = default;
    ~MinimalTextButtonLookAndFeel() override = default;

    // Null goes back to LookAndFeel_V2's font.
    void setFont(const juce::Font* font);

    // Nothing: only the text is drawn.
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    // The text in the button's on or off text colour (by its toggle state),
    // at half alpha when disabled, fitted into the button in two lines at
    // most.
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;

    juce::Font customFont;
    bool hasCustomFont = false;
    juce::Justification textJustification{juce::Justification::centred};
};

}  // namespace qz
