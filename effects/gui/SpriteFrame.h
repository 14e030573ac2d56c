// One frame of a sprite: a picture and where its top-left corner sits in the
// component, in logical units.
#pragma once

#include "effects/runtime/ScaledImage.h"

namespace qz {

struct SpriteFrame
{
    ScaledImage image;   // null when the frame has no picture
    juce::Point<int> position;
};

// The union of the frames' logical rectangles (position, picture size),
// frames without a picture or size left out; empty when none is left.
inline juce::Rectangle<int> getFramesUnion(const juce::Array<SpriteFrame>& frames)
{
    juce::Rectangle<int> bounds;
    bool first = true;
    for (const auto& frame : frames)
    {
        if (frame.image.isNull() || frame.image.getLogicalWidth() <= 0 || frame.image.getLogicalHeight() <= 0)
            continue;
        const juce::Rectangle<int> area = frame.image.getBounds() + frame.position;
        bounds = first ? area : bounds.getUnion(area);
        first = false;
    }
    return bounds;
}

}  // namespace qz
