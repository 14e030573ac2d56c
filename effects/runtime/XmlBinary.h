// The plug-in state as XML in binary form, as JUCE's AudioProcessor writes it
// for hosts: the four bytes "VC2!", the length of the XML text as a 32-bit
// little-endian integer, the XML text in UTF-8 on one line and a zero byte.
// Preset contents are stored in this form.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qz {

// Replaces what `out` held with the element in binary form.
void copyXmlToBinary(const juce::XmlElement& element, juce::MemoryBlock& out);

// The element wrapped in `data`, or null (with a log line) when the bytes do
// not start with the magic, announce no text, or the text is not UTF-8 or not
// well-formed XML (parseXmlBytes). A length beyond the bytes given is cut to
// them; the text ends at its first zero byte.
std::unique_ptr<juce::XmlElement> getXmlFromBinary(const void* data, size_t size);

}  // namespace qz
