/*
 * Turns the button or slider state that JUCE passes in into a frame index and leaves the painting
 * to the strip. The constructor copies the strip and sets the hit area once, so changing the
 * copy's hit fields later does not move the hit area. Sliders go through frameForProportion and
 * buttons through chooseButtonFrame; paintIndexedFrame draws nothing for an index outside the
 * strip, such as the -1 of an empty one.
 */
#include "effects/gui/SpriteLookAndFeel.h"

namespace qz {

SpriteLookAndFeel::SpriteLookAndFeel(const SpriteStrip& source) : strip(source)
{
    if (strip.hitKind == 0)
    {
        setHitRectangle(strip.hitRectangle);
    }
    else if (strip.hitKind == 1)
    {
        const auto& box = strip.hitCircleBox;
        setHitCircle({box.getX() + box.getWidth() * 0.5f, box.getY() + box.getHeight() * 0.5f},
                     box.getWidth() * 0.5f);
    }
}

int SpriteLookAndFeel::frameForProportion(double proportion) const noexcept
{
    const int count = strip.getNumFrames();
    if (count <= 0)
        return -1;
    if (count == 1)
        return 0;
    // Adding 0.5 before the cast rounds to the nearest step: with 5 frames, 0.6 gives 2.9 and so
    // frame 2.
    return static_cast<int>((count - 1) * proportion + 0.5);
}

std::pair<int, bool> SpriteLookAndFeel::chooseButtonFrame(bool toggledOn, bool enabled, bool over,
                                                          bool down) const noexcept
{
    const int base = toggledOn ? 4 : 0;
    int wanted = -1;
    if (!enabled)
        wanted = base + 3;
    else if (down)
        wanted = base + 2;
    else if (over)
        wanted = base + 1;
    if (wanted >= 0 && wanted < strip.getNumFrames())
    {
        // A frame counts as present with a picture or a position of its own.
        const auto& frame = strip.getFrame(wanted);
        if (!frame.image.isNull() || frame.position != juce::Point<int>())
            return {wanted, true};
    }
    // A disabled, toggled-on button wants frame 7; if that is empty it gets {4, false}, so dimming
    // replaces the missing picture.
    return {base, enabled};
}

void SpriteLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto [index, fullOpacity] = chooseButtonFrame(button.getToggleState(), button.isEnabled(),
                                                        shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    strip.paintIndexedFrame(g, index, fullOpacity);
}

void SpriteLookAndFeel::drawLinearSlider(juce::Graphics& g, int, int, int, int, float, float, float,
                                         juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The frame follows the slider's value, not the pixel position passed in.
    strip.paintIndexedFrame(g, frameForProportion(slider.valueToProportionOfLength(slider.getValue())),
                            slider.isEnabled());
}

void SpriteLookAndFeel::drawRotarySlider(juce::Graphics& g, int, int, int, int, float sliderPosProportional,
                                         float, float, juce::Slider& slider)
{
    strip.paintIndexedFrame(g, frameForProportion(sliderPosProportional), slider.isEnabled());
}

}  // namespace qz
