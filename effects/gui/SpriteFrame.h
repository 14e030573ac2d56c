// One frame of a sprite: a picture and where its top-left corner sits in the
// component, in logical units.
#pragma once

#include "ScaledImage.h"

namespace qz {

struct SpriteFrame
{
    ScaledImage image;   // null when the frame has no picture
    juce::Point<int> position;
};

}  // namespace qz
