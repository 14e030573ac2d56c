#include "effects/runtime/PixelSnapTransform.h"

#include "foundation/Log.h"

#include <cmath>

namespace qz {

PixelSnapTransform::PixelSnapTransform()
{
    recompute();
}

void PixelSnapTransform::setScaleFactor(float newScaleFactor)
{
    scaleFactor = newScaleFactor;
    recompute();
}

void PixelSnapTransform::setPixelFactor(int newPixelFactor)
{
    if (newPixelFactor < 1)
    {
        logError("Pixel factor %d taken as 1\n", newPixelFactor);
        newPixelFactor = 1;
    }
    pixelFactor = newPixelFactor;
    recompute();
}

void PixelSnapTransform::setOffset(juce::Point<int> newOffset)
{
    offset = newOffset;
    recompute();
}

void PixelSnapTransform::recompute()
{
    // Scale c maps source pixels to cells of pixelFactor output pixels; the
    // translation puts the offset point on the centre of a cell.
    const float c = scaleFactor / static_cast<float>(pixelFactor);
    const float cx = c * static_cast<float>(offset.x);
    const float cy = c * static_cast<float>(offset.y);
    const float dx = static_cast<float>(juce::roundToInt(cx));
    const float dy = static_cast<float>(juce::roundToInt(cy));
    transform = juce::AffineTransform::scale(c)
                    .translated(dx + 0.5f - cx, dy + 0.5f - cy)
                    .scaled(static_cast<float>(pixelFactor));
}

float PixelSnapTransform::scaleValue(float value) const
{
    return value * scaleFactor;
}

int PixelSnapTransform::toPixels(int value, bool snap) const
{
    const float scaled = static_cast<float>(value) * scaleFactor;
    if (!snap)
        return juce::roundToInt(scaled);
    return pixelFactor * juce::roundToInt(scaled / static_cast<float>(pixelFactor));
}

juce::Point<float> PixelSnapTransform::transformPoint(float x, float y) const
{
    transform.transformPoint(x, y);
    return {x, y};
}

juce::Point<int> PixelSnapTransform::transformIntPoint(juce::Point<int> point) const
{
    const auto p = transformPoint(static_cast<float>(point.x) + 0.5f, static_cast<float>(point.y) + 0.5f);
    const auto f = static_cast<float>(pixelFactor);
    return {pixelFactor * juce::roundToInt(p.x / f), pixelFactor * juce::roundToInt(p.y / f)};
}

juce::Rectangle<float> PixelSnapTransform::transformRect(juce::Rectangle<float> rectangle) const
{
    return {transformPoint(rectangle.getX(), rectangle.getY()),
            transformPoint(rectangle.getRight(), rectangle.getBottom())};
}

juce::Rectangle<int> PixelSnapTransform::transformIntRect(juce::Rectangle<int> rectangle) const
{
    const auto t = transformRect(rectangle.toFloat().translated(0.5f, 0.5f));
    const auto f = static_cast<float>(pixelFactor);
    const int left = static_cast<int>(std::floor(t.getX() / f));
    const int top = static_cast<int>(std::floor(t.getY() / f));
    const int right = static_cast<int>(std::ceil(t.getRight() / f));
    const int bottom = static_cast<int>(std::ceil(t.getBottom() / f));
    return {left * pixelFactor, top * pixelFactor, (right - left) * pixelFactor, (bottom - top) * pixelFactor};
}

juce::Image PixelSnapTransform::render(const juce::Image& image) const
{
    if (!image.isValid())
        return {};
    const auto target = transformIntRect(image.getBounds());
    const int width = target.getRight();
    const int height = target.getBottom();
    if (width < 1 || height < 1)
    {
        logError("Rendering a %d x %d image at scale %g leaves nothing to draw\n", image.getWidth(),
                 image.getHeight(), static_cast<double>(scaleFactor));
        return {};
    }
    juce::Image result(image.getFormat(), width, height, true);
    juce::Graphics g(result);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    g.drawImageTransformed(image, transform);
    return result;
}

}  // namespace qz
