// Halving of "@2x" PNG files into "@1x" files: the 1x variants of a skin made
// from its 2x pictures. Message thread only.
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

// Writes the source image at half its size (odd sizes rounded up), drawn with
// high resampling quality, to the destination file, replacing it. False when
// the source is missing or no image, or the destination cannot be written.
bool halvePngFile(const juce::File& source, const juce::File& destination);

// Halves sourceFolder/formatNumberedName(sourcePattern, i) into
// destinationFolder/formatNumberedName(destinationPattern, i) for i from 0 to
// count - 1; answers whether every file was halved.
bool halvePngSequence(int count, const juce::File& sourceFolder, const juce::String& sourcePattern,
                      const juce::File& destinationFolder, const juce::String& destinationPattern);

// Halves every file of the folder (not its subfolders) that matches the
// wildcard, in name order, into the destination folder under its name with
// "@2x" replaced by "@1x"; the first matching file without "@2x" ends the
// walk. Answers how many files were halved.
int halvePngFolder(const juce::File& sourceFolder, const juce::String& wildcard,
                   const juce::File& destinationFolder);

}  // namespace qz
