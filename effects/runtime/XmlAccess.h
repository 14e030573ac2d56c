// Children of an XML element found by their exact tag name. JUCE's own
// lookups match tags without regard to case and assert in debug builds when
// only the case differs; stored states compare names exactly.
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

}  // namespace qz
