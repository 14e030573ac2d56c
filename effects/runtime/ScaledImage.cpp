#include "effects/runtime/ScaledImage.h"

#include "foundation/Log.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>

namespace qz {
namespace {

// 0 while no display has been read.
std::atomic<double> cachedDesktopScale{0.0};

// The primary display's scale, or 0 when there is none to read. Without a
// message manager no Desktop is created: it would outlive JUCE's shutdown.
double readDisplayScale()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return 0.0;
    const juce::MessageManagerLock lock;
    if (!lock.lockWasGained())
        return 0.0;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr && display->scale > 0.0 ? display->scale : 0.0;
}

int desktopScaleAsInteger()
{
    return juce::roundToInt(getDesktopScale());
}

}  // namespace

double getDesktopScale()
{
    const double kept = cachedDesktopScale.load(std::memory_order_acquire);
    if (kept > 0.0)
        return kept;
    const double read = readDisplayScale();
    if (read <= 0.0)
        return 1.0;
    cachedDesktopScale.store(read, std::memory_order_release);
    return read;
}

void setCachedDesktopScale(double scale)
{
    cachedDesktopScale.store(scale > 0.0 ? scale : 0.0, std::memory_order_release);
}

ScaledImage::ScaledImage() : scale(std::max(1, desktopScaleAsInteger()))
{
}

void ScaledImage::setImage(const juce::Image& newImage, int newScale)
{
    if (newScale < 1)
    {
        logError("Image of scale %d has no logical size; it is left empty\n", newScale);
        *this = ScaledImage();
        return;
    }
    image = newImage;
    scale = newScale;
    if (!image.isValid())
    {
        bounds = {};
        boundsF = {};
        return;
    }
    const float width = static_cast<float>(image.getWidth()) / static_cast<float>(scale);
    const float height = static_cast<float>(image.getHeight()) / static_cast<float>(scale);
    bounds = {0, 0, static_cast<int>(width), static_cast<int>(height)};
    boundsF = {0.0f, 0.0f, width, height};
}

void ScaledImage::setImage(const juce::Image& newImage, int newScale, bool)
{
    setImage(newImage, newScale);
}

ScaledImage ScaledImage::createBlank(int logicalWidth, int logicalHeight, int scale)
{
    if (scale < 1 || logicalWidth < 1 || logicalHeight < 1)
        return {};
    return fromImage(juce::Image(juce::Image::ARGB, logicalWidth * scale, logicalHeight * scale, true), scale);
}

ScaledImage ScaledImage::createBlank(int logicalWidth, int logicalHeight)
{
    return createBlank(logicalWidth, logicalHeight, desktopScaleAsInteger());
}

ScaledImage ScaledImage::createBlank(int logicalWidth, int logicalHeight, int scale, bool)
{
    return createBlank(logicalWidth, logicalHeight, scale == 0 ? desktopScaleAsInteger() : scale);
}

ScaledImage ScaledImage::fromImage(const juce::Image& image, int scale)
{
    ScaledImage result;
    result.setImage(image, scale);
    return result;
}

ScaledImage ScaledImage::createCopy() const
{
    return fromImage(image.createCopy(), scale);
}

int ScaledImage::scaleFromFileName(const juce::String& name)
{
    if (name.endsWithIgnoreCase("@2x"))
        return 2;
    if (name.endsWithIgnoreCase("@1x"))
        return 1;
    return 0;
}

ScaledImage ScaledImage::loadFromFile(const juce::File& file)
{
    const int fileScale = scaleFromFileName(file.getFileNameWithoutExtension());
    if (fileScale == 0 || !file.existsAsFile())
        return {};
    return fromImage(juce::ImageFileFormat::loadFrom(file), fileScale);
}

ScaledImage ScaledImage::loadFromFileImageFirst(const juce::File& file)
{
    const juce::Image loaded = juce::ImageFileFormat::loadFrom(file);
    const int fileScale = scaleFromFileName(file.getFileNameWithoutExtension());
    // A name without a scale mark says nothing of the pixel density: such a
    // file gives a null image, as loadFromFile does.
    if (fileScale == 0)
        return {};
    return fromImage(loaded, fileScale);
}

bool ScaledImage::isAtDesktopScale() const
{
    return static_cast<double>(scale) == getDesktopScale();
}

juce::Colour ScaledImage::getPixelAt(int x, int y) const
{
    return image.getPixelAt(x * scale, y * scale);
}

void ScaledImage::clearRegion(juce::Rectangle<int> logicalArea, juce::Colour colour)
{
    if (image.isValid())
        image.clear(logicalArea * scale, colour);
}

void ScaledImage::cropToOpaque(bool alignToScale, float alphaThreshold)
{
    if (!image.isValid())
        return;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    int x0 = pixels.width, y0 = pixels.height, x1 = 0, y1 = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const juce::uint8 alpha = pixels.getPixelColour(x, y).getAlpha();
            bool counts = static_cast<float>(alpha) / 255.0f >= alphaThreshold;
            if (alphaThreshold <= 0.0f)
                counts = counts && alpha > 0;
            if (alphaThreshold >= 1.0f)
                counts = counts && alpha == 255;
            if (counts)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
    if (x1 <= x0 || y1 <= y0)
    {
        setImage(juce::Image(), scale);
        return;
    }
    if (alignToScale)
    {
        x0 -= x0 % scale;
        y0 -= y0 % scale;
        x1 = (x1 + scale - 1) / scale * scale;
        y1 = (y1 + scale - 1) / scale * scale;
    }
    setImage(image.getClippedImage(juce::Rectangle<int>::leftTopRightBottom(x0, y0, x1, y1)), scale);
}

std::unique_ptr<juce::Graphics> ScaledImage::createGraphics() const
{
    if (!image.isValid())
        return nullptr;
    auto g = std::make_unique<juce::Graphics>(image);
    g->addTransform(juce::AffineTransform::scale(static_cast<float>(scale)));
    return g;
}

void ScaledImage::paintAt(juce::Graphics& g, int x, int y) const
{
    if (!image.isValid())
        return;
    const juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / static_cast<float>(scale)));
    g.drawImageAt(image, x * scale, y * scale);
}

void ScaledImage::paintAt(juce::Graphics& g, juce::Point<int> position) const
{
    paintAt(g, position.x, position.y);
}

void ScaledImage::paintTransformed(juce::Graphics& g, const juce::AffineTransform& transform) const
{
    if (image.isValid())
        g.drawImageTransformed(image,
                               juce::AffineTransform::scale(1.0f / static_cast<float>(scale)).followedBy(transform));
}

void ScaledImage::paintRegion(juce::Graphics& g, int destX, int destY, int destWidth, int destHeight, int sourceX,
                              int sourceY, int sourceWidth, int sourceHeight) const
{
    if (!image.isValid())
        return;
    const juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / static_cast<float>(scale)));
    g.drawImage(image, destX * scale, destY * scale, destWidth * scale, destHeight * scale, sourceX * scale,
                sourceY * scale, sourceWidth * scale, sourceHeight * scale);
}

void ScaledImage::paintRegion(juce::Graphics& g, juce::Rectangle<int> destination, juce::Rectangle<int> source) const
{
    paintRegion(g, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

bool ScaledImage::saveAsPng(const juce::File& folder, const juce::String& name) const
{
    const juce::String suffix = scale == 2 ? "@2x" : scale == 1 ? "@1x" : "";
    return writePngFile(image, folder.getChildFile(name + suffix + ".png"));
}

void clearImage(juce::Image& image)
{
    if (image.isValid())
        image.clear(image.getBounds());
}

bool writePngFile(const juce::Image& image, const juce::File& file)
{
    if (!image.isValid())
    {
        logError("No image to save as %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    file.deleteFile();
    if (file.exists())
    {
        logError("Cannot replace %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    juce::FileOutputStream stream(file, 32768);
    if (!stream.openedOk())
    {
        logError("Cannot write %s: %s\n", file.getFullPathName().toRawUTF8(),
                 stream.getStatus().getErrorMessage().toRawUTF8());
        return false;
    }
    juce::PNGImageFormat png;
    const bool written = png.writeImageToStream(image, stream);
    stream.flush();
    if (!written || stream.getStatus().failed())
    {
        logError("Writing %s failed\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}

}  // namespace qz
