/*
 * Builds strips from files or repository images and fills them through setFrame. The folder,
 * numbered-file and numbered-image loaders need a picture for each frame and give up at the first
 * one missing, dropping the strip built so far. The on/off, push-button and switch loaders are
 * content with one of their two main pictures and leave the other frame empty. Button strips have
 * eight frames so that their indices match the states SpriteLookAndFeel chooses from.
 */
#include "effects/gui/SpriteStripLoaders.h"

#include "foundation/Log.h"
#include "effects/runtime/NumberedName.h"

#include <algorithm>

namespace qz {
namespace {

// The folder name as a prefix of image names: with a trailing "/".
juce::String folderPrefix(const juce::String& folder)
{
    return folder.endsWithChar('/') ? folder : folder + "/";
}

// Must pass before a loader sizes a strip or divides by count; loader only names the caller in the
// log.
bool countIsValid(int count, const char* loader)
{
    if (count >= 1)
        return true;
    logError("%s: no strip of %d frames\n", loader, count);
    return false;
}

// A frame at (0, 0) from the repository's image, or an empty one.
SpriteFrame frameOf(const StuffRepository& repository, const juce::String& name)
{
    // A missing image quietly gives an empty frame, so callers that need the picture check
    // hasImage first.
    const ScaledImage* image = repository.getImage(name);
    return {image != nullptr ? *image : ScaledImage(), {}};
}

// A strip of `count` frames holding the folder's images `first` and `second`
// at their indices, each when present; null when neither is.
std::unique_ptr<SpriteStrip> stripOfTwo(const StuffRepository& repository, const juce::String& folder, int count,
                                        const char* first, int firstIndex, const char* second, int secondIndex)
{
    const juce::String prefix = folderPrefix(folder);
    if (!repository.hasImage(prefix + first) && !repository.hasImage(prefix + second))
    {
        logError("No image %s%s or %s%s for a strip\n", prefix.toRawUTF8(), first, prefix.toRawUTF8(), second);
        return nullptr;
    }
    auto strip = std::make_unique<SpriteStrip>(count);
    strip->setFrame(firstIndex, frameOf(repository, prefix + first));
    strip->setFrame(secondIndex, frameOf(repository, prefix + second));
    return strip;
}

}  // namespace

std::unique_ptr<SpriteStrip> loadSpriteStripFromFolder(const juce::File& folder, const juce::String& wildcard)
{
    juce::Array<juce::File> files = folder.findChildFiles(juce::File::findFiles, false, wildcard);
    if (files.isEmpty())
    {
        logError("No file %s in %s for a strip\n", wildcard.toRawUTF8(), folder.getFullPathName().toRawUTF8());
        return nullptr;
    }
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0;
    });
    auto strip = std::make_unique<SpriteStrip>(files.size());
    for (int i = 0; i < files.size(); ++i)
    {
        const ScaledImage image = ScaledImage::loadFromFile(files[i]);
        if (image.isNull())
        {
            logError("%s gives no picture for a strip (a name needs \"@2x\" or \"@1x\")\n",
                     files[i].getFullPathName().toRawUTF8());
            return nullptr;
        }
        strip->setFrame(i, {image, {}});
    }
    return strip;
}

std::unique_ptr<SpriteStrip> loadSpriteStripFromNumberedFiles(int count, const juce::File& folder,
                                                              const juce::String& pattern)
{
    if (!countIsValid(count, "Numbered files"))
        return nullptr;
    auto strip = std::make_unique<SpriteStrip>(count);
    for (int i = 0; i < count; ++i)
    {
        const juce::String name = formatNumberedName(pattern, i);
        // An empty name is treated like a file without a picture and never reaches the loader.
        const ScaledImage image = name.isEmpty() ? ScaledImage() : ScaledImage::loadFromFile(folder.getChildFile(name));
        if (image.isNull())
        {
            logError("%s gives no picture for a strip (a name needs \"@2x\" or \"@1x\")\n",
                     folder.getChildFile(name).getFullPathName().toRawUTF8());
            return nullptr;
        }
        strip->setFrame(i, {image, {}});
    }
    return strip;
}

std::unique_ptr<SpriteStrip> loadSpriteStripFromRepository(int count, const StuffRepository& repository,
                                                           const juce::String& pattern)
{
    if (!countIsValid(count, "Repository strip"))
        return nullptr;
    auto strip = std::make_unique<SpriteStrip>(count);
    for (int i = 0; i < count; ++i)
    {
        const juce::String name = formatNumberedName(pattern, i);
        if (name.isEmpty() || !repository.hasImage(name))
        {
            logError("No image %s for a strip\n", name.toRawUTF8());
            return nullptr;
        }
        strip->setFrame(i, frameOf(repository, name));
    }
    return strip;
}

std::unique_ptr<SpriteStrip> cutSpriteStrip(const StuffRepository& repository, const juce::String& name, int count,
                                            bool vertical)
{
    const ScaledImage* source = repository.getImage(name);
    if (source == nullptr || source->isNull())
    {
        logError("No image %s to cut into a strip\n", name.toRawUTF8());
        return nullptr;
    }
    // This check has to stay ahead of the divisions below, since a count of 0 would divide by
    // zero.
    if (!countIsValid(count, "Cut strip"))
        return nullptr;
    const juce::Image& pixels = source->getImage();
    // Integer division rounds down: 100 pixels cut side by side into 3 frames gives 33 each, and
    // the last pixel column is left out. Sizes here are in image pixels, not logical units.
    const int frameWidth = vertical ? pixels.getWidth() : pixels.getWidth() / count;
    const int frameHeight = vertical ? pixels.getHeight() / count : pixels.getHeight();
    // Having more frames than pixels along the cut gives a size of 0, for example 3 pixels for 5
    // frames.
    if (frameWidth < 1 || frameHeight < 1)
    {
        logError("Image %s is too small for %d frames\n", name.toRawUTF8(), count);
        return nullptr;
    }
    auto strip = std::make_unique<SpriteStrip>(count);
    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<int> cell = vertical ? juce::Rectangle<int>(0, i * frameHeight, frameWidth, frameHeight)
                                                   : juce::Rectangle<int>(i * frameWidth, 0, frameWidth, frameHeight);
        // The clipped image refers to the source's pixels instead of copying them. Passing on the
        // source's scale keeps each frame's logical size in step with the whole image.
        strip->setFrame(i, {ScaledImage::fromImage(pixels.getClippedImage(cell), source->getScale()), {}});
    }
    return strip;
}

std::unique_ptr<SpriteStrip> loadOnOffSpriteStrip(const StuffRepository& repository, const juce::String& folder)
{
    return stripOfTwo(repository, folder, 2, "off", 0, "on", 1);
}

std::unique_ptr<SpriteStrip> makeFadeSpriteStrip(const StuffRepository& repository, const juce::String& folder,
                                                 int count)
{
    const juce::String prefix = folderPrefix(folder);
    const ScaledImage* on = repository.getImage(prefix + "on");
    // At least two frames are needed, because the opacity divides by count - 1. The "on" picture
    // is required as it sets the size and scale of each frame; "off" is optional.
    if (count < 2 || on == nullptr || on->isNull())
    {
        logError("No fade of %d frames to %son\n", count, prefix.toRawUTF8());
        return nullptr;
    }
    const ScaledImage* off = repository.getImage(prefix + "off");
    auto strip = std::make_unique<SpriteStrip>(count);
    for (int i = 0; i < count; ++i)
    {
        // With 5 frames the opacities are 0, 0.25, 0.5, 0.75 and 1. The last is set directly, so
        // the fade ends exactly at fully opaque.
        const float opacity = i == count - 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(count - 1);
        ScaledImage image = ScaledImage::createBlank(on->getLogicalWidth(), on->getLogicalHeight(), on->getScale());
        // The context lives only as long as this if statement, so drawing has finished when the
        // image is put into the strip.
        if (const auto g = image.createGraphics())
        {
            if (off != nullptr)
                off->paintAt(*g, 0, 0);
            // Set after "off" is painted, so that only "on" fades and "off" stays at full strength
            // beneath it.
            g->setOpacity(opacity);
            on->paintAt(*g, 0, 0);
        }
        strip->setFrame(i, {image, {}});
    }
    return strip;
}

std::unique_ptr<SpriteStrip> loadPushButtonSpriteStrip(const StuffRepository& repository, const juce::String& folder)
{
    // The indices are the normal and pressed states of a button that is not toggled on. Frame 1
    // stays empty, so with the mouse over it chooseButtonFrame falls back to frame 0.
    return stripOfTwo(repository, folder, 8, "released", 0, "pressed", 2);
}

std::pair<juce::String, juce::String> switchImageNames(int kind)
{
    switch (kind)
    {
        case 0: return {"up", "down"};
        case 1: return {"down", "up"};
        case 2: return {"left", "right"};
        case 3: return {"right", "left"};
        case 4: return {"on", "off"};
        default: return {};
    }
}

std::unique_ptr<SpriteStrip> loadSwitchSpriteStrip(const StuffRepository& repository, const juce::String& folder,
                                                   int kind)
{
    const juce::String prefix = folderPrefix(folder);
    const auto [onName, offName] = switchImageNames(kind);
    // Unknown kinds must stop here, or the bare folder prefix would be looked up as an image name.
    if (onName.isEmpty())
    {
        logError("Switch kind %d has no pictures\n", kind);
        return nullptr;
    }
    const juce::String on = prefix + onName, off = prefix + offName, mid = prefix + "mid";
    // A "mid" picture alone is not enough; the switch needs its on or off picture.
    if (!repository.hasImage(on) && !repository.hasImage(off))
    {
        logError("No image %s or %s for a switch strip\n", on.toRawUTF8(), off.toRawUTF8());
        return nullptr;
    }
    auto strip = std::make_unique<SpriteStrip>(8);
    // Skipping absent images matters: frameOf would give an empty frame, and storing it would wipe
    // out a picture set earlier at the same index.
    const auto setIfPresent = [&](int index, const juce::String& name) {
        if (repository.hasImage(name))
            strip->setFrame(index, frameOf(repository, name));
    };
    setIfPresent(0, off);
    setIfPresent(4, on);
    setIfPresent(2, mid);
    setIfPresent(6, mid);
    // These come after "mid" so that they win where they exist. For kind 0 in folder "sw", frame 2
    // is "sw/down-pressed" if present, otherwise "sw/mid"; frame 6 is "sw/up-pressed", otherwise
    // "sw/mid". With neither, the frame stays empty and a pressed button shows its normal frame.
    setIfPresent(2, off + "-pressed");
    setIfPresent(6, on + "-pressed");
    return strip;
}

}  // namespace qz
