// The framework's older small look-and-feels, each changing one detail of
// juce::LookAndFeel_V2: a track-less linear slider with a picture for its
// thumb, a red frame round writable controls, and text buttons without a
// background. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz::legacy {

class ThumbSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    // A negative radius stands for half the thumb's larger side.
    ThumbSliderLookAndFeel(const juce::Image& thumb, int thumbRadius, float disabledOpacity);
    ~ThumbSliderLookAndFeel() override = default;

    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    // Vertical and horizontal sliders get the picture centred on the thumb
    // position, each half taken separately in whole pixels.
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;

    // Where the thumb picture's top-left corner goes, for the two linear
    // styles the picture is drawn for.
    juce::Point<int> thumbPosition(int x, int y, int width, int height, float sliderPos,
                                   juce::Slider::SliderStyle style) const noexcept;

private:
    juce::Image thumbImage;
    int thumbRadius;
    float disabledOpacity;
};

// Draws rotary sliders, buttons and labels with another look-and-feel and
// frames those whose component property "write_enable" is true in red.
class HighlightLookAndFeel : public juce::LookAndFeel_V2
{
public:
    static constexpr juce::uint32 kFrameColour = 0xffff0000;

    // A null wrapped look-and-feel leaves the drawing to LookAndFeel_V2.
    HighlightLookAndFeel(juce::LookAndFeel* wrapped, bool ownsWrapped);
    ~HighlightLookAndFeel() override;

    HighlightLookAndFeel(const HighlightLookAndFeel&) = delete;
    HighlightLookAndFeel& operator=(const HighlightLookAndFeel&) = delete;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawLabel(juce::Graphics& g, juce::Label& label) override;

private:
    static void frameIfWritable(juce::Graphics& g, const juce::Component& component, juce::Rectangle<int> area);

    juce::LookAndFeel* wrapped;
    bool ownsWrapped;
};

class MinimalTextButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    MinimalTextButtonLookAndFeel() = default;
    ~MinimalTextButtonLookAndFeel() override = default;

    // Null goes back to the default font.
    void setFont(const juce::Font* font);

    // Nothing: only the text is drawn.
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;

private:
    juce::Font customFont;
    bool hasCustomFont = false;
};

}  // namespace qz::legacy
