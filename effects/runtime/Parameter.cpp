#include "effects/runtime/Parameter.h"

#include "effects/runtime/XmlAccess.h"

namespace qz {

Parameter::Parameter(int automationIndex_, const juce::String& name_, const juce::String& label_,
                     const juce::String& tooltip_, int engineIndex_, bool persistent_)
    : name(name_),
      label(label_),
      automationIndex(automationIndex_),
      persistent(persistent_),
      tooltip(tooltip_),
      engineIndex(engineIndex_)
{
}

Parameter::Parameter(const Parameter& other)
    : name(other.name),
      label(other.label),
      automationIndex(other.automationIndex),
      persistent(other.persistent),
      retainable(other.retainable),
      tooltip(other.tooltip),
      properties(other.properties),
      engineIndex(other.engineIndex),
      effect(nullptr)
{
}

Parameter::~Parameter() = default;

std::unique_ptr<juce::XmlElement> Parameter::createStateXml() const
{
    auto element = createStateElement();
    element->setAttribute("user_value", static_cast<double>(getUserValue()));
    return element;
}

juce::Result Parameter::restoreStateFromXml(const juce::XmlElement& element)
{
    // Compared directly: JUCE's hasTagName asserts on a match that differs in
    // letter case, which older states may well hold.
    if (!element.getTagName().equalsIgnoreCase("parameter"))
        return juce::Result::fail("wrong parameter tag");
    const juce::String wrongName = checkStateName(element);
    if (wrongName.isNotEmpty())
        return juce::Result::fail(wrongName);
    if (!element.hasAttribute("user_value"))
        return juce::Result::fail("missing \"user_value\" attribute");
    setUserValue(floatAttribute(element, "user_value"));
    return juce::Result::ok();
}

bool Parameter::setBoolValue(bool) { return false; }
bool Parameter::setNormalizedValue(float) { return false; }
bool Parameter::setUserValue(float) { return false; }
bool Parameter::setIndex(int) { return false; }
bool Parameter::setSynced(bool) { return false; }
bool Parameter::setStringValue(const juce::String&) { return false; }
bool Parameter::setRawData(const juce::MemoryBlock&) { return false; }

bool Parameter::getBoolValue() const { return false; }
float Parameter::getNormalizedValue() const { return 0.0f; }
float Parameter::getUserValue() const { return 0.0f; }
int Parameter::getIndex() const { return 0; }
int Parameter::getNumSteps() const { return 0; }
bool Parameter::isSynced() const { return false; }
juce::String Parameter::getStringValue() const { return {}; }
juce::MemoryBlock Parameter::getRawData() const { return {}; }
bool Parameter::getDefaultBoolValue() const { return false; }
float Parameter::getDefaultNormalizedValue() const { return 0.0f; }
float Parameter::getDefaultUserValue() const { return 0.0f; }
int Parameter::getDefaultIndex() const { return 0; }

void Parameter::getValueText(bool, juce::String& text) const { text.clear(); }
void Parameter::getUnit(juce::String& text) const { text.clear(); }
void Parameter::getStepText(int, juce::String& text) const { text.clear(); }

void Parameter::attachedToEffect() {}

void Parameter::setProperty(const juce::Identifier& propertyName, const juce::var& value)
{
    if (effect == nullptr)
        properties.set(propertyName, value);
}

bool Parameter::attachToEffect(Effect& owner)
{
    if (effect != nullptr)
        return false;
    effect = &owner;
    attachedToEffect();
    return true;
}

bool Parameter::isEngineParameter() const
{
    switch (getKind())
    {
    case kParameterEngineContinuous:
    case kParameterEngineBool:
    case kParameterEngineDiscrete:
    case kParameterEngineList:
    case kParameterEngineSyncable:
        return true;
    default:
        return false;
    }
}

juce::StringArray Parameter::getStepTexts() const
{
    juce::StringArray texts;
    const int steps = getNumSteps();
    for (int i = 0; i < steps; ++i)
    {
        juce::String text;
        getStepText(i, text);
        texts.add(text);
    }
    return texts;
}

juce::String Parameter::checkStateName(const juce::XmlElement& element) const
{
    const juce::String stateName = element.getStringAttribute("name");
    if (stateName == name)
        return {};
    return "wrong name: expected \"" + name + "\", got \"" + stateName + "\"";
}

std::unique_ptr<juce::XmlElement> Parameter::createStateElement() const
{
    auto element = std::make_unique<juce::XmlElement>("parameter");
    element->setAttribute("name", name);
    return element;
}

}  // namespace qz
