// A scale transform that keeps whole logical pixels on the output's pixel
// grid: it renders one source picture once for 1x (pixel factor 1) and once
// for 2x displays (pixel factor 2), the offset point landing on the centre of
// a cell of pixelFactor x pixelFactor output pixels. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qz {

class PixelSnapTransform
{
public:
    PixelSnapTransform();

    // Each setter recomputes the transform. A pixel factor below 1 is logged
    // and taken as 1.
    void setScaleFactor(float scaleFactor);
    void setPixelFactor(int pixelFactor);
    void setOffset(juce::Point<int> offset);

    float getScaleFactor() const noexcept { return scaleFactor; }
    int getPixelFactor() const noexcept { return pixelFactor; }
    juce::Point<int> getOffset() const noexcept { return offset; }
    const juce::AffineTransform& getTransform() const noexcept { return transform; }

    // value x scaleFactor.
    float scaleValue(float value) const;
    // The value scaled and rounded; with snap rounded to a multiple of the
    // pixel factor.
    int toPixels(int value, bool snap) const;
    juce::Point<float> transformPoint(float x, float y) const;
    // The transform of the pixel's centre, each coordinate rounded to a
    // multiple of the pixel factor.
    juce::Point<int> transformIntPoint(juce::Point<int> point) const;
    // The rectangle spanned by the transformed top-left and bottom-right
    // corners.
    juce::Rectangle<float> transformRect(juce::Rectangle<float> rectangle) const;
    // The whole cells of pixelFactor x pixelFactor pixels that the transformed
    // pixel rectangle touches.
    juce::Rectangle<int> transformIntRect(juce::Rectangle<int> rectangle) const;

    // The image drawn through the transform (medium resampling quality) on a
    // cleared image of the source's format that reaches to the right and
    // bottom edges of the transformed bounds; null for a null image or an
    // empty result.
    juce::Image render(const juce::Image& image) const;

private:
    void recompute();

    float scaleFactor = 1.0f;
    int pixelFactor = 1;
    juce::Point<int> offset;
    juce::AffineTransform transform;
};

}  // namespace qz
