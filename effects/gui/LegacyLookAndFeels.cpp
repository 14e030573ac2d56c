/*
 * Overrides single drawing hooks that JUCE calls while painting sliders, buttons and labels, and
 * leaves the other hooks to LookAndFeel_V2. The slider class empties the track hook and paints a
 * picture in the thumb hook, at a spot worked out by thumbPosition(). The highlighting class
 * forwards each of its three hooks to a wrapped look-and-feel, or to LookAndFeel_V2 if there is
 * none, and then lays a frame on top. The text button class suppresses the background and can
 * substitute a stored font.
 */
#include "effects/gui/LegacyLookAndFeels.h"

#include "foundation/Log.h"

namespace qz::legacy {

// For a 31 x 20 picture a radius of -1 becomes max(31, 20) / 2 = 15, while 0 is kept as given.
ThumbSliderLookAndFeel::ThumbSliderLookAndFeel(const juce::Image& thumb, int radius, float opacity)
    : thumbImage(thumb),
      thumbRadius(radius < 0 ? std::max(thumb.getWidth(), thumb.getHeight()) / 2 : radius),
      disabledOpacity(opacity)
{
}

// Left empty so that no track appears beneath the thumb.
void ThumbSliderLookAndFeel::drawLinearSliderBackground(juce::Graphics&, int, int, int, int, float, float, float,
                                                        juce::Slider::SliderStyle, juce::Slider&)
{
}

juce::Point<int> ThumbSliderLookAndFeel::thumbPosition(int x, int y, int width, int height, float sliderPos,
                                                       juce::Slider::SliderStyle style) const noexcept
{
    // Along the track sliderPos is already a component coordinate, so only the other axis adds x
    // or y. Halving separately matters for odd sizes: x 10, width 40 and a picture 15 wide give 10
    // + 20 - 7 = 23, whereas halving the difference would give 22.
    if (style == juce::Slider::LinearVertical)
        return {x + width / 2 - thumbImage.getWidth() / 2, juce::roundToInt(sliderPos) - thumbImage.getHeight() / 2};
    return {juce::roundToInt(sliderPos) - thumbImage.getWidth() / 2, y + height / 2 - thumbImage.getHeight() / 2};
}

void ThumbSliderLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                                   float sliderPos, float minSliderPos, float maxSliderPos,
                                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Restores the graphics state on either way out, so the reduced opacity does not reach later
    // drawing.
    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(slider.isEnabled() ? 1.0f : disabledOpacity);
    if (style == juce::Slider::LinearVertical || style == juce::Slider::LinearHorizontal)
    {
        const auto at = thumbPosition(x, y, width, height, sliderPos, style);
        g.drawImageAt(thumbImage, at.x, at.y);
        return;
    }
    // Styles other than the two plain linear ones, such as two- and three-value sliders, get the
    // standard thumbs.
    juce::LookAndFeel_V2::drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
}

// The slider keeps this much room at the ends of the thumb's travel, so the radius should suit the
// picture's size.
int ThumbSliderLookAndFeel::getSliderThumbRadius(juce::Slider&)
{
    return thumbRadius;
}

HighlightLookAndFeel::HighlightLookAndFeel(juce::LookAndFeel* wrappedLookAndFeel, bool owns)
    : wrapped(wrappedLookAndFeel), ownsWrapped(owns)
{
    if (wrapped == nullptr)
        logError("A highlight look-and-feel without a look-and-feel to wrap draws as LookAndFeel_V2\n");
}

HighlightLookAndFeel::~HighlightLookAndFeel()
{
    // Without ownership the wrapped object must outlive this one, as the drawing methods keep
    // using the raw pointer.
    if (ownsWrapped)
        delete wrapped;
}

void HighlightLookAndFeel::frameIfWritable(juce::Graphics& g, const juce::Component& component,
                                           juce::Rectangle<int> area)
{
    // A component that lacks the property counts as not writable and gets no frame.
    if (!static_cast<bool>(component.getProperties().getWithDefault("write_enable", false)))
        return;
    g.setColour(juce::Colour(kFrameColour));
    g.drawRect(area, 1);
}

void HighlightLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider& slider)
{
    // The cast of a null pointer is null too, so a missing wrapped object ends up in the
    // LookAndFeel_V2 branch without a check of its own.
    if (auto* methods = dynamic_cast<juce::Slider::LookAndFeelMethods*>(wrapped))
        methods->drawRotarySlider(g, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle,
                                  slider);
    else
        juce::LookAndFeel_V2::drawRotarySlider(g, x, y, width, height, sliderPosProportional, rotaryStartAngle,
                                               rotaryEndAngle, slider);
    // Drawn last so the control cannot paint over it. It surrounds the area handed to this method,
    // which may be smaller than the slider.
    frameIfWritable(g, slider, {x, y, width, height});
}

void HighlightLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                const juce::Colour& background, bool shouldDrawButtonAsHighlighted,
                                                bool shouldDrawButtonAsDown)
{
    if (auto* methods = dynamic_cast<juce::Button::LookAndFeelMethods*>(wrapped))
        methods->drawButtonBackground(g, button, background, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    else
        juce::LookAndFeel_V2::drawButtonBackground(g, button, background, shouldDrawButtonAsHighlighted,
                                                   shouldDrawButtonAsDown);
    frameIfWritable(g, button, button.getLocalBounds());
}

void HighlightLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    if (auto* methods = dynamic_cast<juce::Label::LookAndFeelMethods*>(wrapped))
        methods->drawLabel(g, label);
    else
        juce::LookAndFeel_V2::drawLabel(g, label);
    frameIfWritable(g, label, label.getLocalBounds());
}

void MinimalTextButtonLookAndFeel::setFont(const juce::Font* font)
{
    // The font is copied, so the caller's object may go away after the call. Null merely clears
    // the flag; customFont keeps its old value unused.
    hasCustomFont = font != nullptr;
    if (font != nullptr)
        customFont = *font;
}

void MinimalTextButtonLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool,
                                                        bool)
{
}

juce::Font MinimalTextButtonLookAndFeel::getTextButtonFont(juce::TextButton& button, int buttonHeight)
{
    // A custom font is used at its own size, whatever the button's height.
    return hasCustomFont ? customFont : juce::LookAndFeel_V2::getTextButtonFont(button, buttonHeight);
}

}  // namespace qz::legacy
