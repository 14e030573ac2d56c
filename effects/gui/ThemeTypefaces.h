// The light theme's embedded typefaces: typeface files (JUCE's serialised
// custom typeface, zlib-compressed) of one sans-serif family, made by the
// build from installed fonts.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <span>

namespace qz {

std::span<const unsigned char> regularTypefaceData();
std::span<const unsigned char> semiboldTypefaceData();

// A typeface read from serialised bytes that stay in place (not copied);
// null for empty data.
juce::Typeface::Ptr loadEmbeddedTypeface(const void* data, size_t size);

} // namespace qz
