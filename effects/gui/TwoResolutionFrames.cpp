#include "effects/gui/TwoResolutionFrames.h"

#include "effects/runtime/GraphicsHelpers.h"
#include "foundation/Log.h"
#include "effects/runtime/NumberedName.h"

namespace qz {

void TwoResolutionFrames::setUp(int frameCount, int targetSize, int sourceSize, juce::Point<int> offset)
{
    if (targetSize <= 0 || sourceSize <= 0)
        return;
    const float scale = static_cast<float>(targetSize) / static_cast<float>(sourceSize);
    transform1x.setScaleFactor(scale);
    transform1x.setPixelFactor(1);
    transform1x.setOffset(offset);
    transform2x.setScaleFactor(2.0f * scale);
    transform2x.setPixelFactor(2);
    transform2x.setOffset(offset);
    frames1x = SpriteStrip(frameCount);
    frames2x = SpriteStrip(frameCount);

    const auto size = static_cast<float>(sourceSize);
    const juce::Rectangle<float> box = transform1x.transformRect(
        {static_cast<float>(offset.x) - size, static_cast<float>(offset.y) - size, 2.0f * size, 2.0f * size});
    for (SpriteStrip* strip : {&frames1x, &frames2x})
    {
        strip->hitKind = 1;
        strip->hitCircleBox = box;
        strip->hitRectangle = box.getSmallestIntegerContainer();
    }
}

void TwoResolutionFrames::setFrame(int index, const juce::Image& image)
{
    frames1x.setFrame(index, {ScaledImage::fromImage(transform1x.render(image), 1), {}});
    frames2x.setFrame(index, {ScaledImage::fromImage(transform2x.render(image), 2), {}});
}

bool TwoResolutionFrames::loadNumberedFiles(const juce::File& folder, const juce::String& pattern)
{
    for (int i = 0; i < getNumFrames(); ++i)
    {
        const juce::String name = formatNumberedName(pattern, i);
        const juce::File file = folder.getChildFile(name);
        const juce::Image image = name.isEmpty() ? juce::Image() : juce::ImageFileFormat::loadFrom(file);
        if (!image.isValid())
        {
            logError("Frame %d: %s gives no picture\n", i, file.getFullPathName().toRawUTF8());
            return false;
        }
        setFrame(i, image);
    }
    return true;
}

bool TwoResolutionFrames::loadGrid(const juce::File& file, int rows, int columns, bool rowMajor)
{
    if (rows < 1 || columns < 1)
    {
        logError("A grid of %d x %d cells has no frames\n", rows, columns);
        return false;
    }
    const juce::Image grid = juce::ImageFileFormat::loadFrom(file);
    if (!grid.isValid())
    {
        logError("%s gives no picture\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    for (int i = 0; i < getNumFrames(); ++i)
    {
        const int row = rowMajor ? i / columns : i % rows;
        const int column = rowMajor ? i % columns : i / rows;
        setFrame(i, getGridCell(grid, row, column, rows, columns));
    }
    return true;
}

const SpriteStrip& TwoResolutionFrames::getFrames() const
{
    return juce::roundToInt(getDesktopScale()) == 2 ? frames2x : frames1x;
}

}  // namespace qz
