/*
 * Holds a fixed number of frames, reads and paints them by index, and writes them to disk as
 * separate pictures or one stacked picture. The index checks let callers pass an index the strip
 * does not have. Replacing a frame drops the cached union, and the next getBounds builds it again.
 * Both save functions create the folder if needed and give up when that fails.
 */
#include "effects/gui/SpriteStrip.h"

#include "foundation/Log.h"
#include "effects/runtime/NumberedName.h"

namespace qz {
namespace {

bool ensureFolder(const juce::File& folder)
{
    if (!folder.isDirectory())
        folder.createDirectory();
    if (folder.isDirectory())
        return true;
    logError("Cannot create the folder %s\n", folder.getFullPathName().toRawUTF8());
    return false;
}

}  // namespace

SpriteStrip::SpriteStrip(int numFrames)
{
    for (int i = 0; i < numFrames; ++i)
        frames.add(SpriteFrame());
}

const SpriteFrame& SpriteStrip::getFrame(int index) const
{
    if (juce::isPositiveAndBelow(index, frames.size()))
        return frames.getReference(index);
    static const SpriteFrame none;
    return none;
}

void SpriteStrip::setFrame(int index, const SpriteFrame& frame)
{
    if (!juce::isPositiveAndBelow(index, frames.size()))
        return;
    frames.set(index, frame);
    cachedBounds = {};
}

juce::Rectangle<int> SpriteStrip::getBounds() const
{
    // An empty union does not count as cached, so a strip without pictures is worked out again on
    // each call.
    if (!cachedBounds.isEmpty())
        return cachedBounds;
    cachedBounds = getFramesUnion(frames);
    return cachedBounds;
}

juce::Rectangle<int> SpriteStrip::getExtent() const
{
    const auto bounds = getBounds();
    return {0, 0, bounds.getRight(), bounds.getBottom()};
}

void SpriteStrip::paintIndexedFrame(juce::Graphics& g, int index, bool fullOpacity) const
{
    if (!juce::isPositiveAndBelow(index, frames.size()))
        return;
    // Restores the opacity afterwards, so later drawing in the same context is not dimmed.
    const juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(fullOpacity ? 1.0f : inactiveOpacity);
    const SpriteFrame& frame = frames.getReference(index);
    frame.image.paintAt(g, frame.position);
}

bool saveSpriteStripFrames(const SpriteStrip& strip, const juce::File& folder, const juce::String& pattern)
{
    if (!ensureFolder(folder))
        return false;
    bool all = true;
    for (int i = 0; i < strip.getNumFrames(); ++i)
    {
        const juce::String name = formatNumberedName(pattern, i);
        // The old value of all is tested last, so one failed frame does not keep later ones from
        // being saved.
        all = !name.isEmpty() && strip.getFrame(i).image.saveAsPng(folder, name) && all;
    }
    return all;
}

bool saveSpriteStripAsStrip(const SpriteStrip& strip, const juce::File& folder, const juce::String& name)
{
    const int count = strip.getNumFrames();
    if (count == 0)
    {
        logError("A strip without frames is not saved as %s\n", name.toRawUTF8());
        return false;
    }
    if (!ensureFolder(folder))
        return false;
    const ScaledImage& first = strip.getFrame(0).image;
    const int width = first.getLogicalWidth();
    const int height = first.getLogicalHeight();
    ScaledImage stacked = ScaledImage::createBlank(width, height * count, first.getScale());
    if (stacked.isNull())
    {
        logError("Frame 0 of the strip has no picture; %s not saved\n", name.toRawUTF8());
        return false;
    }
    {
        // The block destroys the graphics context before the picture is saved, so drawing has
        // ended by then.
        const auto g = stacked.createGraphics();
        // Frame positions are ignored: with 4 frames 20 high, frame 3 is painted at y = 60.
        for (int i = 0; i < count; ++i)
            strip.getFrame(i).image.paintAt(*g, 0, i * height);
    }
    return stacked.saveAsPng(folder, name);
}

}  // namespace qz
