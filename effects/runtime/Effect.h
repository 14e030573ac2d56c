// One effect type of the catalog, or one live effect made from it: its key,
// engine id, parameters and parameter groups.
#pragma once

#include "Parameter.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace qz {

// A named group of parameters, in attach order. Live effects made from one
// catalog entry share the entry's group records.
struct ParameterGroup
{
    juce::String name;    // empty for the default group
    juce::String label;
    juce::StringArray parameterNames;
};

// What the typed parameters rely on: the engine id by which engine-bound
// kinds find the engine's parameter rows, and attaching a parameter once.
// The catalog builds effects from its description and copies them for the
// chain's slots.
class Effect
{
public:
    Effect(const juce::String& id, const juce::String& label, int numericId,
           const juce::String& category, float processingWeight);
    virtual ~Effect();

    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    const juce::String& getId() const { return id; }
    const juce::String& getLabel() const { return label; }
    // Engine id of the type; negative for a key without an engine.
    int getNumericId() const { return numericId; }
    bool hasEngineId() const { return numericId >= 0; }
    const juce::String& getCategory() const { return category; }
    float getProcessingWeight() const { return processingWeight; }

    // Creates a group; a repeated name gives a second record, and the name
    // then finds the later one.
    void addGroup(const juce::String& name, const juce::String& label);

    // Takes the parameter; when it has no effect yet it is attached to this
    // one (engine-bound kinds compute their positions then). Its name finds
    // it (a repeated name finds the later parameter) and joins the named
    // group, which must have been added.
    void addParameter(std::unique_ptr<Parameter> parameter, const juce::String& groupName);

    int getNumParameters() const { return static_cast<int>(parameters.size()); }
    // Null outside the list.
    Parameter* getParameter(int index) const;
    // Null when no parameter has the name.
    Parameter* getParameter(const juce::String& name) const;
    bool hasParameter(const juce::String& name) const;

    int getNumGroups() const { return static_cast<int>(groups.size()); }
    // Null outside the list, or when no group has the name.
    const ParameterGroup* getGroup(int index) const;
    const ParameterGroup* getGroup(const juce::String& name) const;
    bool hasGroup(const juce::String& name) const;

private:
    juce::String id;
    juce::String label;
    int numericId;
    juce::String category;
    float processingWeight;
    std::map<juce::String, Parameter*> parametersByName;        // not owning
    std::vector<std::unique_ptr<Parameter>> parameters;           // in description order
    std::map<juce::String, std::shared_ptr<ParameterGroup>> groupsByName;
    std::vector<std::shared_ptr<ParameterGroup>> groups;          // in creation order
};

}  // namespace qz
