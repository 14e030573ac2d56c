#include "effects/runtime/ParamPath.h"

namespace qz {

ParamPath::ParamPath(const juce::String& separator_) : separator(separator_) {}

ParamPath::ParamPath(const juce::String& text, const juce::String& separator_) : separator(separator_)
{
    if (text.isEmpty())
        return;
    if (separator.isEmpty())
    {
        parts.add(text);
        return;
    }
    // StringArray's tokenizer splits at any one of several characters; the
    // separator is a whole text here.
    int start = 0;
    for (int found = text.indexOf(separator); found >= 0; found = text.indexOf(start, separator))
    {
        parts.add(text.substring(start, found));
        start = found + separator.length();
    }
    parts.add(text.substring(start));
}

}  // namespace qz
