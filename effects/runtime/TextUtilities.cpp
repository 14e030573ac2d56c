#include "effects/runtime/TextUtilities.h"

#include <algorithm>
#include <cstring>

namespace qz {

int compareBytes(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const size_t common = std::min(a.getSize(), b.getSize());
    if (common > 0)
    {
        // memcmp compares as unsigned char.
        const int order = std::memcmp(a.getData(), b.getData(), common);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    if (a.getSize() == b.getSize())
        return 0;
    return a.getSize() < b.getSize() ? -1 : 1;
}

juce::StringArray tokensOf(const juce::String& text)
{
    return juce::StringArray::fromTokens(text, " \t\r\n", "\"");
}

juce::StringArray tokensOfWith(const juce::String& text, const juce::String& breakCharacters,
                               const juce::String& quoteCharacters)
{
    return juce::StringArray::fromTokens(text, breakCharacters, quoteCharacters);
}

juce::String withoutLineBreaks(const juce::String& text)
{
    return text.replaceCharacters("\n\r", "  ");
}

}  // namespace qz
