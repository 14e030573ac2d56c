// The pre-rendered frames of one animated or multi-state control (a knob in N
// positions, a switch in its states, a button in its eight states), painted
// one frame at a time; with the hit area the producer gives it. Copies share
// the pictures. Message thread only.
#pragma once

#include "effects/gui/SpriteFrame.h"

#include <juce_graphics/juce_graphics.h>

namespace qz {

class SpriteStrip
{
public:
    // numFrames empty frames (none for 0 or less); the count never changes.
    explicit SpriteStrip(int numFrames);

    int getNumFrames() const noexcept { return frames.size(); }
    // The frame at the index; a shared empty frame outside the strip.
    const SpriteFrame& getFrame(int index) const;
    // Replaces the frame at an index inside the strip; other indices are
    // ignored (the strip never grows).
    void setFrame(int index, const SpriteFrame& frame);

    // The union of the frames' logical rectangles, frames without a picture
    // or size left out; kept once it is not empty.
    juce::Rectangle<int> getBounds() const;
    // From the origin to the bottom-right corner of getBounds.
    juce::Rectangle<int> getExtent() const;

    // Draws the frame at its position, fully opaque or at inactiveOpacity
    // (a disabled control); nothing for an index outside the strip.
    void paintIndexedFrame(juce::Graphics& g, int index, bool fullOpacity) const;

    // Hit area for hitKind 1: the circle inscribed in this box.
    juce::Rectangle<float> hitCircleBox;
    // Hit area for hitKind 0.
    juce::Rectangle<int> hitRectangle;
    // 0 rectangle, 1 circle, any other value none.
    int hitKind = 0;
    float inactiveOpacity = 0.5f;

private:
    juce::Array<SpriteFrame> frames;
    mutable juce::Rectangle<int> cachedBounds;
};

// Saves every frame's picture as folder/(formatNumberedName(pattern, i) +
// scale mark + ".png"), creating the folder. True only when every frame was
// saved (a frame without a picture cannot be).
bool saveSpriteStripFrames(const SpriteStrip& strip, const juce::File& folder, const juce::String& pattern);

// Saves the frames stacked top to bottom as one picture of frame 0's width
// and scale, every frame taken to be frame 0's size, as folder/(name + scale
// mark + ".png"). False for a strip without frames or a frame 0 without a
// picture.
bool saveSpriteStripAsStrip(const SpriteStrip& strip, const juce::File& folder, const juce::String& name);

}  // namespace qz
