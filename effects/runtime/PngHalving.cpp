/*
 * Scales images to half size and writes them as PNG, singly, by numbered name or by folder. Both
 * batch functions go through halvePngFile, which logs a missing or unreadable source, and both
 * carry on after a file that fails.
 */
#include "effects/runtime/PngHalving.h"

#include "foundation/Log.h"
#include "effects/runtime/NumberedName.h"
#include "effects/runtime/ScaledImage.h"

#include <juce_graphics/juce_graphics.h>

namespace qz {

bool halvePngFile(const juce::File& source, const juce::File& destination)
{
    if (!source.existsAsFile())
    {
        logError("No image %s to halve\n", source.getFullPathName().toRawUTF8());
        return false;
    }
    const juce::Image image = juce::ImageFileFormat::loadFrom(source);
    if (!image.isValid())
    {
        logError("%s is not an image; not halved\n", source.getFullPathName().toRawUTF8());
        return false;
    }
    // Adding one before dividing rounds up: 101 by 40 pixels become 51 by 20. The image starts out
    // transparent, and the odd last column is only half covered.
    juce::Image half(juce::Image::ARGB, (image.getWidth() + 1) / 2, (image.getHeight() + 1) / 2, true);
    {
        // The inner block ends the drawing context before the image is written out.
        juce::Graphics g(half);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImageTransformed(image, juce::AffineTransform::scale(0.5f));
    }
    return writePngFile(half, destination);
}

bool halvePngSequence(int count, const juce::File& sourceFolder, const juce::String& sourcePattern,
                      const juce::File& destinationFolder, const juce::String& destinationPattern)
{
    bool all = true;
    for (int i = 0; i < count; ++i)
    {
        const juce::String sourceName = formatNumberedName(sourcePattern, i);
        const juce::String destinationName = formatNumberedName(destinationPattern, i);
        if (sourceName.isEmpty() || destinationName.isEmpty())
            return false;
        // The call stands left of && so that it still runs after an earlier failure.
        all = halvePngFile(sourceFolder.getChildFile(sourceName), destinationFolder.getChildFile(destinationName)) &&
              all;
    }
    return all;
}

int halvePngFolder(const juce::File& sourceFolder, const juce::String& wildcard, const juce::File& destinationFolder)
{
    juce::Array<juce::File> files = sourceFolder.findChildFiles(juce::File::findFiles, false, wildcard);
    files.sort();
    int halved = 0;
    for (const auto& file : files)
    {
        const juce::String name = file.getFileName();
        if (!name.contains("@2x"))
            break;
        if (halvePngFile(file, destinationFolder.getChildFile(name.replace("@2x", "@1x"))))
            ++halved;
    }
    return halved;
}

}  // namespace qz
