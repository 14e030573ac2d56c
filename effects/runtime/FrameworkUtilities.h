// Small free functions of the framework: RFC 4648 Base64 text of binary
// blocks (standard alphabet, "=" padding, no line breaks) as presets and
// parameter states store raw data, version texts, resource paths and a few
// XML, number and text helpers.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace qz {

// Every 3 bytes give 4 characters; a final 1 or 2 bytes give 2 or 3 characters
// and "==" or "=". An empty block gives an empty text.
juce::String toBase64(const juce::MemoryBlock& data);

// Empties `out`, then decodes groups of 4 characters into 3 bytes up to the
// first "="; a final group of 2 or 3 characters gives 1 or 2 bytes. Characters
// outside the alphabet are not rejected: they count as the value 255.
void fromBase64(const juce::String& text, juce::MemoryBlock& out);

// fromBase64 into a new block.
juce::MemoryBlock memoryBlockFromBase64(const juce::String& text);

// Number of bytes fromBase64 would produce, found without decoding.
size_t base64DecodedSize(const juce::String& text);

// fromBase64 for text from outside (files, presets): when the text would
// decode to more than maxBytes, logs it, leaves `out` empty and answers false.
bool fromBase64Bounded(const juce::String& text, juce::MemoryBlock& out, size_t maxBytes);

// The strict form for text from files and the clipboard: every character
// before the padding must be in the alphabet, the padding ("=" or "==") may
// only complete the last group of 4, and the text must not decode beyond
// maxBytes. Otherwise logs why, leaves `out` empty and answers false.
bool fromBase64Strict(const juce::String& text, juce::MemoryBlock& out, size_t maxBytes);

// Negative when version a is lower than b, 0 when equal, positive when higher.
// Versions are numeric parts separated by "."; a missing part counts as 0, so
// "" equals "0.0.0" and "1.2" equals "1.2.0".
int compareVersionStrings(const juce::String& a, const juce::String& b);

// The name itself when it contains "/", else "/fonts/" + name.
juce::String fontResourcePath(const juce::String& name);
// The name itself when it contains "/", else "/images/" + name.
juce::String imageResourcePath(const juce::String& name);

// The element itself when its attribute equals value, else the first match
// depth-first among its children, in order; null when none matches. A missing
// attribute reads as the empty text.
const juce::XmlElement* findElementWithAttribute(const juce::XmlElement& element,
                                                 const juce::String& attributeName,
                                                 const juce::String& value);

// target when |value - target| < tolerance, else value.
float snapTo(float value, float target, float tolerance);
int snapTo(int value, int target, int tolerance);

// flags | 2 when every text begins with one of "+-0123456789." (also for no
// texts at all), flags | 1 as soon as one does not; an empty text does not.
int classifyTexts(const juce::StringArray& texts, int flags);

}  // namespace qz
