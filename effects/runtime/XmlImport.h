// XML read from files that users bring along (presets, banks), bounded in
// size so that a huge or endless file cannot exhaust memory.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qz {

// Generous for any preset, impulse responses and samples in Base64 included.
inline constexpr juce::int64 kMaxImportedXmlBytes = 64 * 1024 * 1024;

// The document element of the file, or null with a log line when the file
// cannot be read, is larger than maxBytes or is not well-formed XML. External
// entities are never fetched.
std::unique_ptr<juce::XmlElement> readXmlFileBounded(const juce::File& file,
                                                     juce::int64 maxBytes = kMaxImportedXmlBytes);

// The same for XML text already in memory (a clipboard, a chunk).
std::unique_ptr<juce::XmlElement> parseXmlBounded(const juce::String& text,
                                                  juce::int64 maxBytes = kMaxImportedXmlBytes);

}  // namespace qz
