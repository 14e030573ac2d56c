// The older effect model: an effect descriptor read from the catalog
// description, or a live effect copied from one. Unlike the current model an
// effect has no engine id, its parameters no owner, groups may come from
// parameter names ("autogroups"), the default group comes last, and constant
// or volatile parameters are never saved.
#pragma once

#include "effects/legacy/LegacyParameter.h"
#include "effects/runtime/PluginCatalog.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace qz::legacy {

using qz::ParameterGroup;

class Effect
{
public:
    Effect(const juce::String& id, const juce::String& label, const juce::String& category, bool hidden,
           float processingWeight, const juce::NamedValueSet& properties);
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // An effect from an "entry" element of the catalog description.
    static std::unique_ptr<Effect> createFromXml(const juce::XmlElement& entry);

    // Groups from the (name, label) pairs in order, then the default group;
    // each parameter joins the group its own group field names (a group the
    // pairs do not declare: the default group, with a log line).
    void attachParametersAndGroups(std::vector<std::unique_ptr<Parameter>> parameters,
                                   const juce::StringPairArray& groupPairs);
    // Takes the parameter; a repeated name finds the later one.
    void addParameter(std::unique_ptr<Parameter> parameter);

    // A plain effect (never a catalog entry) with copies of the parameters
    // and their current values; the group records are shared.
    std::unique_ptr<Effect> clone() const;
    // "effect" with "id" and a "parameters" list of every parameter that is
    // neither constant nor volatile.
    std::unique_ptr<juce::XmlElement> createXml() const;

    const juce::String& getId() const { return id; }
    const juce::String& getLabel() const { return label; }
    const juce::String& getCategory() const { return category; }
    bool isHidden() const { return hidden; }
    float getProcessingWeight() const { return processingWeight; }
    const juce::PropertySet& getProperties() const { return properties; }
    int getNumParameters() const { return static_cast<int>(parameters.size()); }
    // Null outside the list or for a name the effect lacks.
    Parameter* getParameter(int index) const;
    Parameter* getParameter(const juce::String& name) const;
    bool hasParameter(const juce::String& name) const { return parametersByName.count(name) != 0; }
    int getNumGroups() const { return static_cast<int>(groups.size()); }
    const ParameterGroup* getGroup(int index) const;
    const ParameterGroup* getGroup(const juce::String& name) const;
    bool hasGroup(const juce::String& name) const { return groupsByName.count(name) != 0; }

private:
    juce::String id;
    juce::String label;
    juce::String category;
    bool hidden;
    float processingWeight;
    juce::PropertySet properties{false};
    std::map<juce::String, Parameter*> parametersByName;   // not owning
    std::vector<std::unique_ptr<Parameter>> parameters;     // in description order
    // Shared with the effects copied from this one, so that no copy ever
    // points at a freed record, whatever outlives what.
    std::map<juce::String, std::shared_ptr<ParameterGroup>> groupsByName;
    std::vector<std::shared_ptr<ParameterGroup>> groups;
};

// A descriptor made from explicit values (Catalog::addCatalogEffect).
class CatalogEffect : public Effect
{
public:
    using Effect::Effect;
};

}  // namespace qz::legacy
