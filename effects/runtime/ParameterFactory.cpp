#include "effects/runtime/ParameterFactory.h"

#include "effects/runtime/EngineParameters.h"
#include "effects/runtime/FrameworkUtilities.h"
#include "effects/runtime/XmlAccess.h"

namespace qz {

// Sets the fields that every definition carries. A friend of Parameter: the
// flags and properties have no public setters once a parameter exists.
class ParameterDefinitionReader
{
public:
    static void readCommon(Parameter& parameter, const juce::XmlElement& definition)
    {
        parameter.name = definition.getStringAttribute("name");
        parameter.label = definition.hasAttribute("label") ? definition.getStringAttribute("label")
                                                           : parameter.name;
        parameter.automationIndex = definition.getIntAttribute("automation", -1);
        parameter.persistent = !definition.getBoolAttribute("volatile", false);
        parameter.retainable = definition.getBoolAttribute("retainable", false)
                               || definition.getBoolAttribute("_master", false);
        parameter.tooltip = definition.getStringAttribute("tooltip");
        parameter.properties = readPropertiesFromXml(definition);
        parameter.engineIndex = definition.getIntAttribute("engine_index", -1);
    }
};

namespace {

// The identity that the constructors take; readCommon sets it again with the
// rest of the common fields.
struct Identity
{
    int automation;
    juce::String name;
    juce::String label;
    juce::String tooltip;
    int engineIndex;
};

Identity identityOf(const juce::XmlElement& definition)
{
    const juce::String name = definition.getStringAttribute("name");
    return {definition.getIntAttribute("automation", -1), name,
            definition.hasAttribute("label") ? definition.getStringAttribute("label") : name,
            definition.getStringAttribute("tooltip"), definition.getIntAttribute("engine_index", -1)};
}

float numberAttribute(const juce::XmlElement& element, const char* attribute)
{
    return static_cast<float>(element.getDoubleAttribute(attribute, 0.0));
}

juce::StringArray positionLabels(const juce::XmlElement& definition)
{
    juce::StringArray labels;
    for (const auto* position : childrenNamed(definition, "position"))
        labels.add(position->getStringAttribute("label"));
    return labels;
}

ListParameterItems positionItems(const juce::XmlElement& definition)
{
    ListParameterItems items;
    for (const auto* position : childrenNamed(definition, "position"))
        items.addItem(position->getStringAttribute("label"), numberAttribute(*position, "user_value"));
    return items;
}

std::unique_ptr<Parameter> createKind(const juce::String& type, const juce::XmlElement& d)
{
    const Identity id = identityOf(d);
    const juce::String unit = d.getStringAttribute("unit");
    if (type == "constant")
        return std::make_unique<ConstantParameter>(id.name, id.engineIndex, numberAttribute(d, "default"));
    if (type == "engine_continuous")
        return std::make_unique<EngineContinuousParameter>(id.automation, id.name, id.label, id.engineIndex,
                                                           numberAttribute(d, "default"), unit, id.tooltip);
    if (type == "bool")
        return std::make_unique<BoolParameter>(id.automation, id.name, id.label, d.getBoolAttribute("default"),
                                               d.getStringAttribute("off_display"),
                                               d.getStringAttribute("on_display"), id.tooltip);
    if (type == "engine_bool")
        return std::make_unique<EngineBoolParameter>(id.automation, id.name, id.label, id.engineIndex,
                                                     d.getBoolAttribute("default"),
                                                     d.getStringAttribute("off_display"),
                                                     d.getStringAttribute("on_display"), id.tooltip);
    if (type == "engine_syncable")
        return std::make_unique<EngineSyncableParameter>(
            id.automation, id.name, id.label, d.getIntAttribute("engine_unsynced"),
            numberAttribute(d, "default_unsynced"), unit, d.getIntAttribute("engine_synced"),
            d.getIntAttribute("default_synced"), positionLabels(d), d.getIntAttribute("engine_sync"),
            d.getBoolAttribute("default_sync"), id.tooltip);
    if (type == "engine_discrete")
        return std::make_unique<EngineDiscreteParameter>(id.automation, id.name, id.label, id.engineIndex,
                                                         d.getIntAttribute("default"), positionLabels(d),
                                                         id.tooltip);
    if (type == "engine_list")
        return std::make_unique<EngineListParameter>(id.automation, id.name, id.label, id.engineIndex,
                                                     d.getIntAttribute("default"), positionItems(d), id.tooltip);
    if (type == "engine_raw")
    {
        const auto hash = d.getStringAttribute("hash").equalsIgnoreCase("MD5") ? EngineRawParameter::kHashMd5
                                                                              : EngineRawParameter::kHashNone;
        return std::make_unique<EngineRawParameter>(id.automation, id.name, id.label, id.engineIndex, hash,
                                                    memoryBlockFromBase64(d.getStringAttribute("default")),
                                                    id.tooltip);
    }
    if (type == "string")
        return std::make_unique<StringParameter>(id.name, id.label, d.getStringAttribute("default"), id.tooltip);
    if (type == "discrete")
        return std::make_unique<DiscreteParameter>(id.automation, id.name, id.label, d.getIntAttribute("default"),
                                                   positionLabels(d), id.tooltip);
    if (type == "float")
        return std::make_unique<FloatParameter>(id.automation, id.name, id.label, numberAttribute(d, "default"),
                                                unit, id.tooltip);
    if (type == "list")
        return std::make_unique<ListParameter>(id.automation, id.name, id.label, d.getIntAttribute("default"),
                                               positionItems(d), id.tooltip);
    return nullptr;
}

}  // namespace

std::unique_ptr<Parameter> createParameterFromXml(const juce::XmlElement& definition)
{
    auto parameter = createKind(definition.getStringAttribute("type"), definition);
    if (parameter != nullptr)
        ParameterDefinitionReader::readCommon(*parameter, definition);
    return parameter;
}

juce::NamedValueSet readPropertiesFromXml(const juce::XmlElement& element)
{
    juce::NamedValueSet properties;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const juce::String& attribute = element.getAttributeName(i);
        if (attribute.startsWithChar('_'))
            properties.set(attribute, element.getAttributeValue(i));
    }
    return properties;
}

}  // namespace qz
