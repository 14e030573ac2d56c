#include "effects/runtime/XmlAccess.h"

namespace qz {

juce::XmlElement* firstChildNamed(const juce::XmlElement& parent, juce::StringRef name)
{
    for (auto* child : parent.getChildIterator())
    {
        if (!child->isTextElement() && child->getTagName() == name)
            return child;
    }
    return nullptr;
}

std::vector<juce::XmlElement*> childrenNamed(const juce::XmlElement& parent, juce::StringRef name)
{
    std::vector<juce::XmlElement*> found;
    for (auto* child : parent.getChildIterator())
    {
        if (!child->isTextElement() && child->getTagName() == name)
            found.push_back(child);
    }
    return found;
}

std::vector<juce::XmlElement*> childElements(const juce::XmlElement& parent)
{
    std::vector<juce::XmlElement*> found;
    for (auto* child : parent.getChildIterator())
    {
        if (!child->isTextElement())
            found.push_back(child);
    }
    return found;
}

}  // namespace qz
