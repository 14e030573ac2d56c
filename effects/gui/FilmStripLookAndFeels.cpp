#include "effects/gui/FilmStripLookAndFeels.h"

#include "foundation/Log.h"
#include "effects/gui/SpriteLaF.h"

namespace qz::legacy {

FilmStripBaseLookAndFeel::FilmStripBaseLookAndFeel(int numFrames)
{
    for (int i = 0; i < numFrames; ++i)
        frames.add(Frame());
}

FilmStripBaseLookAndFeel::Frame& FilmStripBaseLookAndFeel::scratchFrame()
{
    scratch = Frame();
    return scratch;
}

void FilmStripBaseLookAndFeel::setFrame(int index, const juce::Image& image, juce::Point<int> offset)
{
    if (!juce::isPositiveAndBelow(index, frames.size()))
    {
        logError("A film-strip look-and-feel of %d frames has no frame %d\n", frames.size(), index);
        return;
    }
    frames.set(index, {image, offset});
}

juce::Image& FilmStripBaseLookAndFeel::getFrameImage(int index)
{
    return juce::isPositiveAndBelow(index, frames.size()) ? frames.getReference(index).image : scratchFrame().image;
}

juce::Point<int>& FilmStripBaseLookAndFeel::getFrameOffset(int index)
{
    return juce::isPositiveAndBelow(index, frames.size()) ? frames.getReference(index).offset
                                                          : scratchFrame().offset;
}

void FilmStripBaseLookAndFeel::getFrame(int index, juce::Image& image, juce::Point<int>& offset) const
{
    const Frame* frame = findFrame(index);
    image = frame != nullptr ? frame->image : juce::Image();
    offset = frame != nullptr ? frame->offset : juce::Point<int>();
}

const FilmStripBaseLookAndFeel::Frame* FilmStripBaseLookAndFeel::findFrame(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, frames.size()) ? &frames.getReference(index) : nullptr;
}

int FilmStripSliderLookAndFeel::frameForPosition(float sliderPosProportional) const noexcept
{
    const int count = getNumFrames();
    if (count <= 0)
        return -1;
    // Computed in float and truncated, as the frames were cut for.
    const float scaled = static_cast<float>(count) * sliderPosProportional;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= static_cast<float>(count) ? count - 1 : static_cast<int>(scaled);
}

void FilmStripSliderLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int, int,
                                                  float sliderPosProportional, float, float, juce::Slider& slider)
{
    const Frame* frame = findFrame(frameForPosition(sliderPosProportional));
    if (frame == nullptr || !frame->image.isValid())
        return;
    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(slider.isEnabled() ? 1.0f : kDisabledOpacity);
    g.drawImageAt(frame->image, x + frame->offset.x, y + frame->offset.y);
}

int FilmStripButtonLookAndFeel::chooseFrame(bool toggledOn, bool enabled, bool over, bool down) const noexcept
{
    return chooseButtonStateFrame(toggledOn, enabled, over, down, [this](int index) {
        const Frame* frame = findFrame(index);
        return frame != nullptr && frame->image.isValid();
    });
}

void FilmStripButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const Frame* frame = findFrame(chooseFrame(button.getToggleState(), button.isEnabled(),
                                               shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    if (frame == nullptr)
        return;
    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(button.isEnabled() ? 1.0f : kDisabledOpacity);
    g.drawImageAt(frame->image, frame->offset.x, frame->offset.y);
}

}  // namespace qz::legacy
