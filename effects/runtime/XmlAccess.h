// Children of an XML element found by their exact tag name (JUCE's own
// lookups match tags without regard to case and assert in debug builds when
// only the case differs; stored states compare names exactly), and number
// attributes read without undefined conversions.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace qz {

// The first child element whose tag equals name exactly; null when none.
juce::XmlElement* firstChildNamed(const juce::XmlElement& parent, juce::StringRef name);

// Every child element whose tag equals name exactly, in document order.
std::vector<juce::XmlElement*> childrenNamed(const juce::XmlElement& parent, juce::StringRef name);

// Every child element, text elements left out, in document order.
std::vector<juce::XmlElement*> childElements(const juce::XmlElement& parent);

// A number attribute as a float, fallback when it is missing. A number beyond
// float's range becomes an infinity of its sign (never an undefined
// conversion); NaN stays NaN, for the caller's range check.
float floatAttribute(const juce::XmlElement& element, juce::StringRef name, float fallback = 0.0f);

}  // namespace qz
