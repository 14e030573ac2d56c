/*
 * Replaces single drawing steps of LookAndFeel_V2 and leaves the rest to it. For linear sliders
 * the track stays blank and the thumb becomes an image placed by thumbPosition, while other slider
 * styles go back to the base. For text buttons the background stays blank and the text uses the
 * custom font if one is set.
 */
#include "effects/gui/SmallLookAndFeels.h"

#include "effects/runtime/GraphicsHelpers.h"

namespace qz {

// A negative radius is worked out from the image: a 30 by 21 thumb gives 15. Zero is kept as a
// real radius.
ThumbSliderLookAndFeel::ThumbSliderLookAndFeel(const ScaledImage& thumb, int radius, float opacity)
    : thumbImage(thumb),
      thumbRadius(radius < 0 ? std::max(thumb.getLogicalWidth(), thumb.getLogicalHeight()) / 2 : radius),
      inactiveOpacity(opacity)
{
}

void ThumbSliderLookAndFeel::drawLinearSliderBackground(juce::Graphics&, int, int, int, int, float, float, float,
                                                        juce::Slider::SliderStyle, juce::Slider&)
{
}

juce::Point<int> ThumbSliderLookAndFeel::thumbPosition(int x, int y, int width, int height, float sliderPos,
                                                       juce::Slider::SliderStyle style) const noexcept
{
    // The slider position marks the thumb's centre along the track, and the other axis is centred
    // in the given area: in a vertical slider 20 wide, a 10 by 10 thumb at position 50 goes to (x
    // + 5, 45).
    const int tw = thumbImage.getLogicalWidth(), th = thumbImage.getLogicalHeight();
    if (style == juce::Slider::LinearVertical)
        return {x + (width - tw) / 2, juce::roundToInt(sliderPos) - th / 2};
    return {juce::roundToInt(sliderPos) - tw / 2, y + (height - th) / 2};
}

void ThumbSliderLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                                   float sliderPos, float minSliderPos, float maxSliderPos,
                                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Gives the caller its opacity back on both return paths.
    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(slider.isEnabled() ? 1.0f : inactiveOpacity);
    if (style == juce::Slider::LinearVertical || style == juce::Slider::LinearHorizontal)
    {
        thumbImage.paintAt(g, thumbPosition(x, y, width, height, sliderPos, style));
        return;
    }
    juce::LookAndFeel_V2::drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
}

int ThumbSliderLookAndFeel::getSliderThumbRadius(juce::Slider&)
{
    return thumbRadius;
}

void MinimalTextButtonLookAndFeel::setFont(const juce::Font* font)
{
    copyOptionalFont(customFont, hasCustomFont, font);
}

void MinimalTextButtonLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool,
                                                        bool)
{
}

juce::Font MinimalTextButtonLookAndFeel::getTextButtonFont(juce::TextButton& button, int buttonHeight)
{
    return hasCustomFont ? customFont : juce::LookAndFeel_V2::getTextButtonFont(button, buttonHeight);
}

void MinimalTextButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont(getTextButtonFont(button, button.getHeight()));
    const int colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // The false keeps the colour look-up away from parent components.
    g.setColour(button.findColour(colourId, false).withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    // A minimum scale of 0 stands for JUCE's default limit on squeezing, not for unlimited
    // squeezing.
    g.drawFittedText(button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(), textJustification, 2, 0.0f);
}

}  // namespace qz
