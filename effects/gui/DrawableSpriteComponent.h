// A component that shows one of several drawables, each at its own position
// and opacity; the drawables may be owned or borrowed. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class DrawableSpriteComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    // numFrames empty frames (none for 0 or less).
    DrawableSpriteComponent(const juce::String& componentName, int numFrames, int currentFrame);
    ~DrawableSpriteComponent() override;

    // Deletes the frame's previous drawable when it was owned. An index
    // outside the frames is logged and ignored (an owned drawable is then
    // deleted at once).
    void setFrameDrawable(int index, juce::Drawable* drawable, bool owned, juce::Point<float> position,
                          float opacity);
    // An owned juce::DrawableImage of the image.
    void setFrameImage(int index, const juce::Image& image, juce::Point<float> position, float opacity);

    void setCurrentFrame(int index);
    int getCurrentFrame() const noexcept { return currentFrame; }
    int getNumFrames() const noexcept { return frames.size(); }
    juce::Drawable* getFrameDrawable(int index) const noexcept;

    // The frame's position, writable; a scratch point outside the frames.
    juce::Point<float>& getFramePosition(int index);
    // (position, drawable size); empty outside the frames or without a drawable.
    juce::Rectangle<float> getFrameBounds(int index) const;
    // The union of the frames with a drawable of positive size.
    juce::Rectangle<float> getFramesBounds() const;

    void paint(juce::Graphics& g) override;

private:
    struct DrawableFrame
    {
        juce::Drawable* drawable = nullptr;
        bool owned = false;
        juce::Point<float> position;
        float opacity = 0.0f;
    };

    juce::Array<DrawableFrame> frames;
    int currentFrame;
    juce::Point<float> scratchPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawableSpriteComponent)
};

}  // namespace qz
