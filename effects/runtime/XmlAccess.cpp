#include "effects/runtime/XmlAccess.h"

#include <cmath>
#include <limits>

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

float floatAttribute(const juce::XmlElement& element, juce::StringRef name, float fallback)
{
    const double value = element.getDoubleAttribute(name, fallback);
    if (std::fabs(value) <= double(std::numeric_limits<float>::max()))
        return static_cast<float>(value);
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

}  // namespace qz
