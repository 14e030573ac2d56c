#include "effects/runtime/Effect.h"

#include "foundation/Log.h"
#include "effects/runtime/XmlAccess.h"

namespace qz {

Effect::Effect(const juce::String& id_, const juce::String& label_, int numericId_,
               const juce::String& category_, float processingWeight_)
    : id(id_), label(label_), numericId(numericId_), category(category_), processingWeight(processingWeight_)
{
}

Effect::~Effect()
{
    // Parameters go last first, the reverse of their creation.
    parametersByName.clear();
    while (!parameters.empty())
        parameters.pop_back();
}

void Effect::addGroup(const juce::String& name, const juce::String& groupLabel)
{
    auto group = std::make_shared<ParameterGroup>();
    group->name = name;
    group->label = groupLabel;
    groupsByName[name] = group;
    groups.push_back(std::move(group));
}

void Effect::addParameter(std::unique_ptr<Parameter> parameter, const juce::String& groupName)
{
    if (parameter == nullptr)
        return;
    parameter->attachToEffect(*this);
    Parameter& added = *parameter;
    parametersByName[added.getName()] = &added;
    parameters.push_back(std::move(parameter));
    const auto group = groupsByName.find(groupName);
    if (group != groupsByName.end())
        group->second->parameterNames.add(added.getName());
    else
        logError("Effect %s: parameter %s names the undeclared group \"%s\"\n", id.toRawUTF8(),
                 added.getName().toRawUTF8(), groupName.toRawUTF8());
}

Parameter* Effect::getParameter(int index) const
{
    return index >= 0 && index < getNumParameters() ? parameters[static_cast<size_t>(index)].get() : nullptr;
}

Parameter* Effect::getParameter(const juce::String& name) const
{
    const auto found = parametersByName.find(name);
    return found != parametersByName.end() ? found->second : nullptr;
}

bool Effect::hasParameter(const juce::String& name) const
{
    return parametersByName.count(name) != 0;
}

const ParameterGroup* Effect::getGroup(int index) const
{
    return index >= 0 && index < getNumGroups() ? groups[static_cast<size_t>(index)].get() : nullptr;
}

const ParameterGroup* Effect::getGroup(const juce::String& name) const
{
    const auto found = groupsByName.find(name);
    return found != groupsByName.end() ? found->second.get() : nullptr;
}

bool Effect::hasGroup(const juce::String& name) const
{
    return groupsByName.count(name) != 0;
}

void Effect::addProperties(const juce::NamedValueSet& values)
{
    for (const auto& value : values)
        properties.setValue(value.name.toString(), value.value);
}

std::unique_ptr<Effect> Effect::clone() const
{
    auto copy = std::make_unique<Effect>(id, label, numericId, category, processingWeight);
    copy->hidden = hidden;
    copy->properties = properties;
    copy->groupsByName = groupsByName;
    copy->groups = groups;
    for (const auto& parameter : parameters)
    {
        auto parameterCopy = parameter->clone();
        parameterCopy->attachToEffect(*copy);
        copy->parametersByName[parameterCopy->getName()] = parameterCopy.get();
        copy->parameters.push_back(std::move(parameterCopy));
    }
    return copy;
}

std::unique_ptr<juce::XmlElement> Effect::createXml() const
{
    auto element = std::make_unique<juce::XmlElement>("effect");
    element->setAttribute("id", id);
    auto* list = new juce::XmlElement("parameters");
    for (const auto& parameter : parameters)
    {
        if (!parameter->isPersistent())
            continue;
        if (auto state = parameter->createStateXml())
            list->addChildElement(state.release());
    }
    element->addChildElement(list);
    return element;
}

juce::Result Effect::restoreState(const juce::XmlElement& element, int flags)
{
    const juce::String elementId = element.getStringAttribute("id");
    if (elementId != id)
    {
        if (id == "TA_NEWLOOPER" && elementId == "TA_LOOPER")
            return juce::Result::ok();
        return juce::Result::fail("Mismatching class id: \"" + id + "\" expected, got \"" + elementId
                                  + "\" instead ");
    }
    const juce::XmlElement* list = firstChildNamed(element, "parameters");
    if (list == nullptr)
        return juce::Result::ok();
    for (const auto* state : childrenNamed(*list, "parameter"))
    {
        if (!state->hasAttribute("name"))
            return juce::Result::fail("Parameter is missing its \"name\" attribute, which is required");
        Parameter* parameter = getParameter(state->getStringAttribute("name"));
        if (parameter == nullptr)
            continue;
        if (parameter->isRetainable() && (flags & kKeepRetainable) != 0)
            continue;
        if (parameter->getKind() == kParameterConstant && (flags & kRestoreConstants) == 0)
            continue;
        const juce::Result restored = parameter->restoreStateFromXml(*state);
        if (restored.failed())
            return restored;
    }
    return juce::Result::ok();
}

}  // namespace qz
