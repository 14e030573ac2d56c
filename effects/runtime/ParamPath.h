// A parameter's address as text parts joined by a separator: the chain core
// writes channel, slot and parameter name as "0;3;gain".
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

class ParamPath
{
public:
    explicit ParamPath(const juce::String& separator);
    // Split at every separator, empty parts kept; an empty text gives no part.
    ParamPath(const juce::String& text, const juce::String& separator);

    int size() const { return parts.size(); }
    // Part i; empty out of range.
    juce::String part(int index) const { return parts[index]; }
    void append(const juce::String& text) { parts.add(text); }
    void appendInt(int value) { parts.add(juce::String(value)); }
    // Nothing out of range.
    void removePart(int index) { parts.remove(index); }
    void clear() { parts.clear(); }
    // No part: empty; one part: that part; several: joined by the separator.
    juce::String toString() const { return parts.joinIntoString(separator); }

    const juce::String& getSeparator() const { return separator; }

private:
    juce::String separator;
    juce::StringArray parts;
};

}  // namespace qz
