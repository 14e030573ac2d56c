#include "effects/gui/DrawableSpriteComponent.h"

#include "foundation/Log.h"

namespace qz {

DrawableSpriteComponent::DrawableSpriteComponent(const juce::String& componentName, int numFrames,
                                                 int currentFrameIndex)
    : juce::Component(componentName), currentFrame(currentFrameIndex)
{
    for (int i = 0; i < numFrames; ++i)
        frames.add(DrawableFrame());
}

DrawableSpriteComponent::~DrawableSpriteComponent()
{
    for (auto& frame : frames)
        if (frame.owned)
            delete frame.drawable;
}

void DrawableSpriteComponent::setFrameDrawable(int index, juce::Drawable* drawable, bool owned,
                                               juce::Point<float> position, float opacity)
{
    if (!juce::isPositiveAndBelow(index, frames.size()))
    {
        logError("Sprite %s has no frame %d\n", getName().toRawUTF8(), index);
        if (owned)
            delete drawable;
        return;
    }
    auto& frame = frames.getReference(index);
    if (frame.owned && frame.drawable != drawable)
        delete frame.drawable;
    frame = {drawable, owned, position, opacity};
    if (index == currentFrame)
        repaint();
}

void DrawableSpriteComponent::setFrameImage(int index, const juce::Image& image, juce::Point<float> position,
                                            float opacity)
{
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage(image);
    setFrameDrawable(index, drawable.release(), true, position, opacity);
}

void DrawableSpriteComponent::setCurrentFrame(int index)
{
    if (index == currentFrame)
        return;
    currentFrame = index;
    repaint();
}

juce::Drawable* DrawableSpriteComponent::getFrameDrawable(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, frames.size()) ? frames.getReference(index).drawable : nullptr;
}

juce::Point<float>& DrawableSpriteComponent::getFramePosition(int index)
{
    if (juce::isPositiveAndBelow(index, frames.size()))
        return frames.getReference(index).position;
    scratchPosition = {};
    return scratchPosition;
}

juce::Rectangle<float> DrawableSpriteComponent::getFrameBounds(int index) const
{
    const auto* drawable = getFrameDrawable(index);
    if (drawable == nullptr)
        return {};
    const auto& position = frames.getReference(index).position;
    return {position.x, position.y, static_cast<float>(drawable->getWidth()),
            static_cast<float>(drawable->getHeight())};
}

juce::Rectangle<float> DrawableSpriteComponent::getFramesBounds() const
{
    juce::Rectangle<float> bounds;
    for (int i = frames.size(); --i >= 0;)
    {
        const auto area = getFrameBounds(i);
        if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            continue;
        bounds = bounds.isEmpty() ? area : bounds.getUnion(area);
    }
    return bounds;
}

void DrawableSpriteComponent::paint(juce::Graphics& g)
{
    if (!juce::isPositiveAndBelow(currentFrame, frames.size()))
        return;
    const auto& frame = frames.getReference(currentFrame);
    if (frame.drawable == nullptr)
        return;
    // Cancels the drawable's own offset inside any parent it was laid out in.
    frame.drawable->drawAt(g, frame.position.x - static_cast<float>(frame.drawable->getX()),
                           frame.position.y - static_cast<float>(frame.drawable->getY()), frame.opacity);
}

}  // namespace qz
