// One set of source pictures (a knob's positions) rendered once for 1x and
// once for 2x displays through pixel-snapping transforms; hands out the strip
// that suits the display. Message thread only.
#pragma once

#include "effects/runtime/PixelSnapTransform.h"
#include "effects/gui/SpriteStrip.h"

namespace qz {

class TwoResolutionFrames
{
public:
    // Prepares frameCount frames that show a source picture of sourceSize
    // pixels at targetSize logical pixels, the offset (in source pixels)
    // landing on a pixel centre; the strips' hit area becomes the circle of
    // radius sourceSize around the offset. Nothing when either size is not
    // positive.
    void setUp(int frameCount, int targetSize, int sourceSize, juce::Point<int> offset);

    // Renders the picture into frame index of both strips.
    void setFrame(int index, const juce::Image& image);

    // Frame i from folder/formatNumberedName(pattern, i); false at the first
    // missing or unreadable file (frames set so far stay).
    bool loadNumberedFiles(const juce::File& folder, const juce::String& pattern);
    // Frames cut from the cells of one grid image, row by row (rowMajor) or
    // column by column. False when the file gives no picture or the grid has
    // no cell.
    bool loadGrid(const juce::File& file, int rows, int columns, bool rowMajor);

    // The 2x strip when the display's scale rounds to 2, else the 1x strip.
    const SpriteStrip& getFrames() const;
    int getNumFrames() const { return frames1x.getNumFrames(); }

    PixelSnapTransform transform1x;
    PixelSnapTransform transform2x;
    SpriteStrip frames1x{0};
    SpriteStrip frames2x{0};
};

}  // namespace qz
