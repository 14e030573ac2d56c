/*
 * Draws buttons and sliders as pictures by picking one frame from a list. The button and slider
 * classes turn a state or a proportion into an index, findFrame turns that into a frame or null,
 * and paintFrame draws it. Changing a frame clears a cached rectangle that getBounds rebuilds on
 * demand. The free functions read sprite geometry through a component's look-and-feel and have a
 * fallback for other look-and-feels, while the two factories at the end fill button frames from a
 * repository folder.
 */
#include "effects/gui/SpriteLaF.h"

#include "foundation/Log.h"
#include "effects/runtime/StuffRepository.h"

#include <algorithm>
#include <iterator>

namespace qz {

// Creates the frames without pictures. setFrame replaces entries but adds none, so numFrames fixes
// the valid indexes; zero or less gives an empty list.
SpriteLaF::SpriteLaF(int numFrames)
{
    for (int i = 0; i < numFrames; ++i)
        frames.add(SpriteFrame());
}

// Gives the reference-returning getters something to refer to when the index is bad. It is reset
// on each call, so what one caller wrote there does not reach the next, but all such references
// share this one object.
SpriteFrame& SpriteLaF::scratchFrame()
{
    scratch = SpriteFrame();
    return scratch;
}

void SpriteLaF::setFrame(int index, const ScaledImage& image, juce::Point<int> position)
{
    // The check also keeps the list's length fixed, since juce::Array::set appends when the index
    // lies past the end.
    if (!juce::isPositiveAndBelow(index, frames.size()))
    {
        logError("A sprite look-and-feel of %d frames has no frame %d\n", frames.size(), index);
        return;
    }
    frames.set(index, {image, position});
    cachedBounds = {};
}

// Make changes through the reference before getBounds is called again: the cache is cleared here,
// not at the moment of writing. A bad index yields the scratch picture, and writing to it changes
// no frame.
ScaledImage& SpriteLaF::getFrameImage(int index)
{
    // Writable: a caller may swap the picture, so the bounds are recomputed.
    cachedBounds = {};
    return juce::isPositiveAndBelow(index, frames.size()) ? frames.getReference(index).image : scratchFrame().image;
}

juce::Point<int>& SpriteLaF::getFramePosition(int index)
{
    cachedBounds = {};
    return juce::isPositiveAndBelow(index, frames.size()) ? frames.getReference(index).position
                                                          : scratchFrame().position;
}

// A bad index resets both outputs, so the caller does not go on with values left over from an
// earlier call.
void SpriteLaF::getFrame(int index, ScaledImage& image, juce::Point<int>& position) const
{
    const SpriteFrame* frame = findFrame(index);
    image = frame != nullptr ? frame->image : ScaledImage();
    position = frame != nullptr ? frame->position : juce::Point<int>();
}

// The pointer leads into the list itself and is null for a bad index. A non-null result may still
// be a frame without a picture.
const SpriteFrame* SpriteLaF::findFrame(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, frames.size()) ? &frames.getReference(index) : nullptr;
}

juce::Rectangle<int> SpriteLaF::getBounds() const
{
    // An empty rectangle doubles as the mark for "not computed", so a sprite without any pictures
    // is measured again on each call.
    if (!cachedBounds.isEmpty())
        return cachedBounds;
    cachedBounds = getFramesUnion(frames);
    return cachedBounds;
}

void SpriteLaF::paintFrame(juce::Graphics& g, const SpriteFrame& frame, bool enabled) const
{
    // Restores the context's opacity on return, so a dimmed sprite does not dim what is painted
    // after it.
    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(enabled ? 1.0f : inactiveOpacity);
    frame.image.paintAt(g, frame.position);
}

int SpriteButtonLaF::chooseFrame(bool toggledOn, bool enabled, bool over, bool down) const noexcept
{
    // The lambda reports which frames have a picture, so the choice can take into account states
    // that were left unfilled, as the factories below do.
    return chooseButtonStateFrame(toggledOn, enabled, over, down, [this](int index) {
        const SpriteFrame* frame = findFrame(index);
        return frame != nullptr && !frame->image.isNull();
    });
}

void SpriteButtonLaF::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const int index = chooseFrame(button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted,
                                  shouldDrawButtonAsDown);
    if (const SpriteFrame* frame = findFrame(index))
        paintFrame(g, *frame, button.isEnabled());
}

int SpriteSliderLaF::frameForProportion(double proportion) const noexcept
{
    const int count = getNumFrames();
    if (count <= 0)
        return -1;
    // Splits the range into equal parts, one per frame. With 5 frames, 0.5 gives 2; 1.0 gives 5,
    // which the clamp brings back to 4, the last frame.
    const int index = static_cast<int>(count * proportion);
    return std::clamp(index, 0, count - 1);
}

void SpriteSliderLaF::paintProportion(juce::Graphics& g, double proportion, const juce::Slider& slider) const
{
    if (const SpriteFrame* frame = findFrame(frameForProportion(proportion)))
        paintFrame(g, *frame, slider.isEnabled());
}

void SpriteSliderLaF::drawLinearSlider(juce::Graphics& g, int, int, int, int, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The position arguments of a linear slider are pixels, so the proportion is worked out afresh
    // from the value, including any skew the slider has.
    paintProportion(g, slider.valueToProportionOfLength(slider.getValue()), slider);
}

void SpriteSliderLaF::drawRotarySlider(juce::Graphics& g, int, int, int, int, float sliderPosProportional, float,
                                       float, juce::Slider& slider)
{
    // A rotary slider already receives its position as a proportion from 0 to 1, so it needs no
    // conversion.
    paintProportion(g, sliderPosProportional, slider);
}

namespace {

const SpriteLaF* spriteOf(juce::LookAndFeel* lookAndFeel)
{
    return dynamic_cast<const SpriteLaF*>(lookAndFeel);
}

const SpriteLaF* spriteOf(const juce::Component& component)
{
    // getLookAndFeel falls back to the parents' look-and-feel and then to the default one, so a
    // component also counts as a sprite when it merely inherits a SpriteLaF.
    return dynamic_cast<const SpriteLaF*>(&component.getLookAndFeel());
}

// Lets callers name a folder either way: "knobs" and "knobs/" both become "knobs/".
juce::String withSlash(const juce::String& folder)
{
    return folder.endsWithChar('/') ? folder : folder + "/";
}

}  // namespace

juce::Rectangle<int> getSpriteBounds(const juce::Component& component)
{
    const auto* sprite = spriteOf(component);
    return sprite != nullptr ? sprite->getBounds() : component.getLocalBounds();
}

juce::Point<int> getSpriteCentre(const juce::Component& component)
{
    if (const auto* sprite = spriteOf(component))
        return sprite->getCentre();
    const auto bounds = component.getLocalBounds();
    return {bounds.getX() + bounds.getWidth() / 2, bounds.getY() + bounds.getHeight() / 2};
}

float getSpriteRadius(const juce::Component& component)
{
    if (const auto* sprite = spriteOf(component))
        return sprite->getRadius();
    return static_cast<float>(std::min(component.getWidth(), component.getHeight())) * 0.5f;
}

juce::Rectangle<int> getSpriteActiveArea(const juce::Component& component)
{
    const auto* sprite = spriteOf(component);
    return sprite != nullptr ? sprite->getActiveArea() : component.getLocalBounds();
}

// With no component to measure, the overloads that take a look-and-feel fall back to empty or zero
// values. A null pointer ends up there too, because dynamic_cast passes null through.
juce::Rectangle<int> getSpriteBounds(juce::LookAndFeel* lookAndFeel)
{
    const auto* sprite = spriteOf(lookAndFeel);
    return sprite != nullptr ? sprite->getBounds() : juce::Rectangle<int>();
}

juce::Point<int> getSpriteCentre(juce::LookAndFeel* lookAndFeel)
{
    const auto* sprite = spriteOf(lookAndFeel);
    return sprite != nullptr ? sprite->getCentre() : juce::Point<int>();
}

float getSpriteRadius(juce::LookAndFeel* lookAndFeel)
{
    const auto* sprite = spriteOf(lookAndFeel);
    return sprite != nullptr ? sprite->getRadius() : 0.0f;
}

juce::Rectangle<int> getSpriteActiveArea(juce::LookAndFeel* lookAndFeel)
{
    const auto* sprite = spriteOf(lookAndFeel);
    return sprite != nullptr ? sprite->getActiveArea() : juce::Rectangle<int>();
}

// Moves and sizes the component so that its visual centre lands on the point, given in the
// parent's coordinates. A plain 50 by 30 component has its centre at (25, 15); for the point (100,
// 80) it goes to (75, 65) and keeps its size.
void placeSpriteCentreAt(juce::Component& component, juce::Point<int> point)
{
    const auto bounds = getSpriteBounds(component);
    const auto centre = getSpriteCentre(component);
    // The size reaches from the component's origin to the far edge of the sprite, because frames
    // are painted at their own offsets. Bounds with x 4 and width 40 need a width of 44, or the
    // right edge would be cut off.
    component.setBounds(point.x - centre.x, point.y - centre.y, bounds.getX() + bounds.getWidth(),
                        bounds.getY() + bounds.getHeight());
}

std::unique_ptr<SpriteButtonLaF> createPushButtonLaF(const StuffRepository& repo, const juce::String& folder)
{
    const juce::String path = withSlash(folder);
    const auto* pressed = repo.getImage(path + "pressed");
    const auto* released = repo.getImage(path + "released");
    // Both pictures are required; the caller must be ready for null. The toggled-on frames stay
    // without a picture.
    if (pressed == nullptr || released == nullptr)
        return nullptr;
    auto lookAndFeel = std::make_unique<SpriteButtonLaF>();
    lookAndFeel->setFrame(SpriteButtonLaF::offNormal, *released, {});
    lookAndFeel->setFrame(SpriteButtonLaF::offPressed, *pressed, {});
    return lookAndFeel;
}

std::unique_ptr<SpriteButtonLaF> createSwitchButtonLaF(const StuffRepository& repo, const juce::String& folder,
                                                       int kind)
{
    // Indexed by kind, with the name of the on picture first and the off picture second: kind 0
    // shows "up" when on, kind 1 shows "down".
    static const char* const names[][2] = {{"up", "down"}, {"down", "up"}, {"left", "right"}, {"right", "left"},
                                           {"on", "off"}};
    const juce::String path = withSlash(folder);
    const bool known = juce::isPositiveAndBelow(kind, static_cast<int>(std::size(names)));
    const ScaledImage* on = known ? repo.getImage(path + names[kind][0]) : nullptr;
    const ScaledImage* off = known ? repo.getImage(path + names[kind][1]) : nullptr;
    // One picture is enough here, unlike for a push button. An unknown kind leaves both null and
    // ends here as well.
    if (on == nullptr && off == nullptr)
        return nullptr;
    auto lookAndFeel = std::make_unique<SpriteButtonLaF>();
    if (off != nullptr)
        lookAndFeel->setFrame(SpriteButtonLaF::offNormal, *off, {});
    if (on != nullptr)
        lookAndFeel->setFrame(SpriteButtonLaF::onNormal, *on, {});
    // The optional middle picture serves as the pressed look in both toggle states; without it the
    // pressed frames stay empty.
    if (const auto* mid = repo.getImage(path + "mid"))
    {
        lookAndFeel->setFrame(SpriteButtonLaF::offPressed, *mid, {});
        lookAndFeel->setFrame(SpriteButtonLaF::onPressed, *mid, {});
    }
    return lookAndFeel;
}

}  // namespace qz
