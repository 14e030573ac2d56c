// One effect type of the catalog, or one live effect made from it: its key,
// engine id, properties, parameters and parameter groups, and the effect's
// state as XML.
#pragma once

#include "effects/runtime/Parameter.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace qz {

// A named group of parameters, in attach order. Live effects made from one
// catalog entry share the entry's group records, so an effect never points at
// a freed record, whatever outlives what.
struct ParameterGroup
{
    juce::String name;    // empty for the default group
    juce::String label;
    juce::StringArray parameterNames;
};

// The catalog builds effects from its description and copies them for the
// chain's slots with clone; a copy carries the slot's live values and saves
// and restores them as an "effect" element.
class Effect
{
public:
    // Bits of restoreState's flags; other bits are ignored.
    enum RestoreFlags : int {
        // Leave parameters marked "retainable" (or "_master") as they are.
        kKeepRetainable = 1,
        // Restore constant parameters too.
        kRestoreConstants = 4,
    };
    // What the chain's presets pass: retainable parameters are restored,
    // constant ones keep their catalog values.
    static constexpr int kPresetRestoreFlags = 2;

    Effect(const juce::String& id, const juce::String& label, int numericId,
           const juce::String& category, float processingWeight);
    virtual ~Effect();

    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // A plain effect (never a catalog entry) equal to this one: same identity,
    // flags and properties, the same group records, and its own copy of every
    // parameter with its current values, attached to the copy.
    std::unique_ptr<Effect> clone() const;

    // "effect" with "id", holding "parameters" with the state element of each
    // persistent parameter in order ("parameters" is there even when empty).
    std::unique_ptr<juce::XmlElement> createXml() const;

    // Restores the parameters named in the element's "parameters" list.
    // Fails on another effect's id ("Mismatching class id: …", ending with a
    // blank), on a "parameter" without "name", and with a parameter's own
    // failure; parameters restored before a failure keep their new values.
    // Names this effect does not have are skipped, so states of older or newer
    // descriptions restore what both share.
    juce::Result restoreState(const juce::XmlElement& element, int flags);

    const juce::String& getId() const { return id; }
    const juce::String& getLabel() const { return label; }
    // Engine id of the type; negative for a key without an engine.
    int getNumericId() const { return numericId; }
    bool hasEngineId() const { return numericId >= 0; }
    const juce::String& getCategory() const { return category; }
    float getProcessingWeight() const { return processingWeight; }
    // Types for the chain's own use (its global and output parameters).
    bool isHidden() const { return hidden; }
    // The description's "_" attributes, names kept with the underscore.
    const juce::PropertySet& getProperties() const { return properties; }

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

protected:
    // The catalog reader sets what only descriptions carry.
    void setHidden(bool isHidden) { hidden = isHidden; }
    void addProperties(const juce::NamedValueSet& values);

private:
    juce::PropertySet properties{false};   // names compared with their case
    juce::String id;
    juce::String label;
    int numericId;
    juce::String category;
    float processingWeight;
    bool hidden = false;
    std::map<juce::String, Parameter*> parametersByName;        // not owning
    std::vector<std::unique_ptr<Parameter>> parameters;           // in description order
    std::map<juce::String, std::shared_ptr<ParameterGroup>> groupsByName;
    std::vector<std::shared_ptr<ParameterGroup>> groups;          // in creation order
};

}  // namespace qz
