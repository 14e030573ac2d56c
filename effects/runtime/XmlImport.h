// XML read from files that users bring along (presets, banks) and from texts
// that hosts hand back (a mixer slot's chunk): checked as UTF-8, bounded in
// size, and parsed by expat, whose time grows with the text's length alone,
// so that no document can exhaust memory or hold its caller up.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>

namespace qz {

// Generous for any preset, impulse responses and samples in Base64 included.
inline constexpr juce::int64 kMaxImportedXmlBytes = 64 * 1024 * 1024;

// The document element of the file, or null with a log line when the file
// cannot be read (a folder, a pipe or a device is never opened), is larger
// than maxBytes, is not UTF-8 or is not well-formed XML. Document type
// declarations are refused; no external entity is ever fetched.
std::unique_ptr<juce::XmlElement> readXmlFileBounded(const juce::File& file,
                                                     juce::int64 maxBytes = kMaxImportedXmlBytes);

// The same for XML text already in memory (a clipboard).
std::unique_ptr<juce::XmlElement> parseXmlBounded(const juce::String& text,
                                                  juce::int64 maxBytes = kMaxImportedXmlBytes);

// The same for bytes from outside (a chunk): no juce::String is made from
// them before they are known to be UTF-8. A UTF-8 byte order mark is skipped.
// origin names the source in the log line.
std::unique_ptr<juce::XmlElement> parseXmlBytes(std::string_view bytes, const char* origin,
                                                juce::int64 maxBytes = kMaxImportedXmlBytes);

}  // namespace qz
