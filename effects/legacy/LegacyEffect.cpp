/*
 * Builds effects from catalog entries, copies them and writes their saved state. Data runs from an
 * entry's "paramgroup" and "param" children through createFromXml into attachParametersAndGroups,
 * which sets up the groups before it files the parameters under them. The effect owns its
 * parameters through a vector, and a name map points at the same objects, so both are filled
 * together in addParameter. A clone gets parameters of its own but holds the same group records
 * through shared pointers.
 */
#include "effects/legacy/LegacyEffect.h"

#include "foundation/Log.h"
#include "effects/runtime/ParameterFactory.h"
#include "effects/runtime/XmlAccess.h"

namespace qz::legacy {

Effect::Effect(const juce::String& id_, const juce::String& label_, const juce::String& category_, bool hidden_,
               float processingWeight_, const juce::NamedValueSet& properties_)
    : id(id_), label(label_), category(category_), hidden(hidden_), processingWeight(processingWeight_)
{
    for (int i = 0; i < properties_.size(); ++i)
        properties.setValue(properties_.getName(i).toString(), properties_.getValueAt(i));
}

Effect::~Effect() = default;

std::unique_ptr<Effect> Effect::createFromXml(const juce::XmlElement& entry)
{
    const bool autogroups = entry.getBoolAttribute("autogroups");
    const juce::String id = entry.getStringAttribute("id");
    // Names that differ only in case are one group: the first place, the
    // later label.
    juce::StringPairArray groupPairs(true);
    for (const auto* group : childrenNamed(entry, "paramgroup"))
        groupPairs.set(group->getStringAttribute("name"), group->getStringAttribute("label"));
    std::vector<std::unique_ptr<Parameter>> parameters;
    for (const auto* definition : childrenNamed(entry, "param")) {
        auto parameter = Parameter::createFromXml(*definition, autogroups);
        // An unknown type costs the entry just this one parameter; the effect is still made from
        // the others.
        if (parameter == nullptr) {
            logError("Legacy effect catalog: parameter \"%s\" of %s has the unknown type \"%s\"; left out\n",
                     definition->getStringAttribute("name").toRawUTF8(), id.toRawUTF8(),
                     definition->getStringAttribute("type").toRawUTF8());
            continue;
        }
        parameters.push_back(std::move(parameter));
    }
    auto effect = std::make_unique<Effect>(id, entry.getStringAttribute("label"), entry.getStringAttribute("category"),
                                           entry.getBoolAttribute("hidden"),
                                           static_cast<float>(entry.getDoubleAttribute("processing_weight", 0.0)),
                                           readPropertiesFromXml(entry));
    effect->attachParametersAndGroups(std::move(parameters), groupPairs);
    return effect;
}

void Effect::attachParametersAndGroups(std::vector<std::unique_ptr<Parameter>> list,
                                       const juce::StringPairArray& groupPairs)
{
    // The vector keeps the order for lookups by index and the map serves lookups by name. Both
    // hold the same record, so parameter names added through one are seen through the other.
    auto addGroup = [this](const juce::String& name, const juce::String& groupLabel) {
        auto group = std::make_shared<ParameterGroup>();
        group->name = name;
        group->label = groupLabel;
        groups.push_back(group);
        groupsByName[name] = group;
    };
    for (int i = 0; i < groupPairs.size(); ++i)
        addGroup(groupPairs.getAllKeys()[i], groupPairs.getAllValues()[i]);
    // Unlike the current model, the default group comes last.
    addGroup({}, {});
    for (auto& parameter : list) {
        if (parameter == nullptr)
            continue;
        // The name is copied and the group looked up before the move below, which leaves this
        // pointer null.
        const juce::String name = parameter->getName();
        auto group = groupsByName.find(parameter->getGroup());
        if (group == groupsByName.end()) {
            logError("Legacy effect %s: parameter \"%s\" names the undeclared group \"%s\"; it joins the default group\n",
                     id.toRawUTF8(), name.toRawUTF8(), parameter->getGroup().toRawUTF8());
            // This lookup cannot fail, because the default group was added above before the first
            // parameter is handled.
            group = groupsByName.find(juce::String());
        }
        addParameter(std::move(parameter));
        group->second->parameterNames.add(name);
    }
}

void Effect::addParameter(std::unique_ptr<Parameter> parameter)
{
    if (parameter == nullptr)
        return;
    // The raw pointer stays valid when the vector grows, since just the owning pointers move. With
    // a repeated name both parameters stay in the list and in the count, and the map entry
    // switches to the later one.
    parametersByName[parameter->getName()] = parameter.get();
    parameters.push_back(std::move(parameter));
}

std::unique_ptr<Effect> Effect::clone() const
{
    auto copy = std::make_unique<Effect>(id, label, category, hidden, processingWeight, juce::NamedValueSet());
    copy->properties.addAllPropertiesFrom(properties);
    copy->groupsByName = groupsByName;
    copy->groups = groups;
    // Going through addParameter gives the copy a name map that points at its own parameters.
    // Copying the map instead would leave it pointing at those of the source.
    for (const auto& parameter : parameters)
        copy->addParameter(parameter->clone());
    return copy;
}

std::unique_ptr<juce::XmlElement> Effect::createXml() const
{
    auto element = std::make_unique<juce::XmlElement>("effect");
    element->setAttribute("id", id);
    auto* list = element->createNewChildElement("parameters");
    // A parameter that returns no element is skipped. The list element takes ownership of each
    // child, hence the release.
    for (const auto& parameter : parameters)
        if (!parameter->isConstant() && !parameter->isVolatile())
            if (auto state = parameter->createXml())
                list->addChildElement(state.release());
    return element;
}

Parameter* Effect::getParameter(int index) const
{
    // The range is tested on the signed index, because a negative one would turn into a huge
    // size_t in the cast.
    return index >= 0 && index < getNumParameters() ? parameters[static_cast<size_t>(index)].get() : nullptr;
}

Parameter* Effect::getParameter(const juce::String& name) const
{
    const auto found = parametersByName.find(name);
    return found != parametersByName.end() ? found->second : nullptr;
}

const ParameterGroup* Effect::getGroup(int index) const
{
    return index >= 0 && index < getNumGroups() ? groups[static_cast<size_t>(index)].get() : nullptr;
}

// The empty name finds the default group once attachParametersAndGroups has run, and in clones
// made after that.
const ParameterGroup* Effect::getGroup(const juce::String& name) const
{
    const auto found = groupsByName.find(name);
    return found != groupsByName.end() ? found->second.get() : nullptr;
}

}  // namespace qz::legacy
