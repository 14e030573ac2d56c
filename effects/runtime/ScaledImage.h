// An image prepared for one pixel density: a juce::Image with its integer
// pixel scale (2 on a 2x display), answering every geometric question in
// logical units. Files carry the scale in their names: "knob@2x.png" holds a
// 2x image, "knob@1x.png" a 1x image. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

namespace qz {

// The most pixels an image made from outside data (an archive entry, a
// rescaling factor) may have: 64 Mi pixels, 256 MiB of ARGB pixels.
inline constexpr int64_t kMaxImagePixels = int64_t(64) << 20;

// The main display's scale (1 for a standard display, 2 for a 2x one) among
// juce::Desktop's displays, read once and kept for the process. Read under a
// juce::MessageManagerLock; while no message manager or no display exists
// there is nothing to read: the answer is then 1 and the next call reads
// again.
double getDesktopScale();

// Replaces the kept display scale (0: the next call reads the displays again).
// The display-change handler and tests set it.
void setCachedDesktopScale(double scale);

class ScaledImage
{
public:
    // A null image at the desktop's scale (rounded to an integer).
    ScaledImage();

    // Stores both and sets the logical bounds. A scale below 1 has no logical
    // size: it is logged and leaves a null image at the desktop's scale.
    void setImage(const juce::Image& image, int scale);
    // The same; the flag is accepted for older callers and ignored (the pixels
    // are always shared, never copied).
    void setImage(const juce::Image& image, int scale, bool ignored);

    // A cleared ARGB image of (width x scale) by (height x scale) pixels in
    // logical width by height; a default ScaledImage for a scale or a size
    // below 1.
    static ScaledImage createBlank(int logicalWidth, int logicalHeight, int scale);
    // At the desktop's scale.
    static ScaledImage createBlank(int logicalWidth, int logicalHeight);
    // Scale 0 stands for the desktop's scale; the flag is ignored.
    static ScaledImage createBlank(int logicalWidth, int logicalHeight, int scale, bool ignored);

    static ScaledImage fromImage(const juce::Image& image, int scale);

    // A deep copy of the pixels at the same scale.
    ScaledImage createCopy() const;

    // 2 for a name ending in "@2x", 1 for "@1x" (either case), else 0. Callers
    // pass a file's name without its extension.
    static int scaleFromFileName(const juce::String& nameWithoutExtension);

    // The image of a file whose name carries a scale mark, at that scale; a
    // null image for a name without a mark or a missing or unreadable file.
    static ScaledImage loadFromFile(const juce::File& file);
    // The same result, reading the image before looking at the name.
    static ScaledImage loadFromFileImageFirst(const juce::File& file);

    const juce::Image& getImage() const noexcept { return image; }
    int getScale() const noexcept { return scale; }
    bool isNull() const noexcept { return !image.isValid(); }
    bool isValid() const noexcept { return image.isValid(); }

    int getLogicalWidth() const noexcept { return bounds.getWidth(); }
    int getLogicalHeight() const noexcept { return bounds.getHeight(); }
    // (0, 0, pixel width / scale, pixel height / scale), truncated.
    juce::Rectangle<int> getBounds() const noexcept { return bounds; }
    // The same without truncation.
    juce::Rectangle<float> getBoundsF() const noexcept { return boundsF; }
    bool isAtDesktopScale() const;

    // The pixel at logical (x, y), i.e. pixel (x x scale, y x scale);
    // transparent black outside the image.
    juce::Colour getPixelAt(int x, int y) const;

    // Clears the logical rectangle (every coordinate x scale) to the colour.
    void clearRegion(juce::Rectangle<int> logicalArea, juce::Colour colour);

    // Crops to the bounding box of the pixels whose alpha (0 ... 1) is at least
    // the threshold (for 0: not fully transparent; for 1: fully opaque), with
    // alignToScale widened to whole logical pixels. No such pixel: the image
    // becomes null.
    void cropToOpaque(bool alignToScale, float alphaThreshold);

    // A Graphics on the image that draws in logical units; null for a null
    // image.
    std::unique_ptr<juce::Graphics> createGraphics() const;

    // Draws the image with its top-left corner at logical (x, y).
    void paintAt(juce::Graphics& g, int x, int y) const;
    void paintAt(juce::Graphics& g, juce::Point<int> position) const;
    // Draws the image with the transform, whose scale part applies to logical
    // units (its translation is kept as given).
    void paintTransformed(juce::Graphics& g, const juce::AffineTransform& transform) const;
    // Draws the logical source rectangle into the logical destination one.
    void paintRegion(juce::Graphics& g, int destX, int destY, int destWidth, int destHeight, int sourceX,
                     int sourceY, int sourceWidth, int sourceHeight) const;
    void paintRegion(juce::Graphics& g, juce::Rectangle<int> destination, juce::Rectangle<int> source) const;

    // Writes folder/(name + "@2x" or "@1x" by scale, nothing for other scales
    // + ".png"), replacing an existing file. False for a null image, a file
    // that cannot be replaced or opened, or a failed write.
    bool saveAsPng(const juce::File& folder, const juce::String& name) const;

private:
    juce::Image image;
    int scale;
    juce::Rectangle<int> bounds;
    juce::Rectangle<float> boundsF;
};

// Plain juce::Image helpers of the same family (0 and empty for a null image).
inline int getImageWidth(const juce::Image& image)
{
    return image.getWidth();
}
inline int getImageHeight(const juce::Image& image)
{
    return image.getHeight();
}
inline juce::Rectangle<int> getImageBounds(const juce::Image& image)
{
    return {0, 0, image.getWidth(), image.getHeight()};
}
// Clears the whole image to transparent black.
void clearImage(juce::Image& image);

// Writes the image as a PNG file through a 32768-byte buffer, replacing an
// existing file; false when the file cannot be replaced or opened or the
// write fails.
bool writePngFile(const juce::Image& image, const juce::File& file);

}  // namespace qz
