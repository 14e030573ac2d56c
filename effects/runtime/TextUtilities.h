// Small text and byte-block helpers shared by the framework.
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

// -1, 0 or 1: bytes compared as unsigned, in order; when one block is a prefix
// of the other, the shorter one orders first.
int compareBytes(const juce::MemoryBlock& a, const juce::MemoryBlock& b);

// Splits at spaces, tabs, carriage returns and line feeds; text in double
// quotes stays one token (quotes included, as JUCE keeps them).
juce::StringArray tokensOf(const juce::String& text);

// Splits at any of breakCharacters; text between two quoteCharacters stays one
// token.
juce::StringArray tokensOfWith(const juce::String& text, const juce::String& breakCharacters,
                               const juce::String& quoteCharacters);

// Every "\n" and "\r" replaced by a space: log lines stay one line.
juce::String withoutLineBreaks(const juce::String& text);

}  // namespace qz
