// The effect catalog: every effect type a chain slot can hold, each with its
// descriptor (key, label, engine id, category, weight, properties, parameters
// with their defaults, groups), read from a catalog description, plus the host
// automation indices its parameters claim.
#pragma once

#include "effects/runtime/Effect.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <utility>

namespace qz {

// One category of the catalog and the keys of its entries, in the order they
// were added.
struct CatalogCategory
{
    juce::String name;
    juce::String label;
    juce::StringArray effectIds;
};

class PluginCatalog
{
public:
    // A descriptor owned by the catalog; only the reader builds one.
    class CatalogEffect : public Effect
    {
    public:
        using Effect::Effect;

    private:
        friend class PluginCatalog;
    };

    // The engine id of an effect type key; the shared effect resources pass
    // their own lookup while they build the catalog.
    using KeyLookup = int (*)(const juce::String& key);

    // The entries of the description's "catalog" root: its "category"
    // children first (a name repeated in any case keeps its first place and
    // takes the later label), then every "entry". The root's own name is not
    // checked.
    static std::unique_ptr<PluginCatalog> createFromXml(const juce::XmlElement& root, KeyLookup lookup);

    // Categories in order as (name, label) pairs (keys compared without regard
    // to case), then the default category "" last.
    PluginCatalog(const juce::StringPairArray& categories, KeyLookup lookup);
    // The same with each name as its own label.
    PluginCatalog(const juce::StringArray& categoryNames, KeyLookup lookup);
    virtual ~PluginCatalog();

    PluginCatalog(const PluginCatalog&) = delete;
    PluginCatalog& operator=(const PluginCatalog&) = delete;

    // Builds one entry from an "entry" element and adds it. Parameters whose
    // "type" names no kind are left out with a log line.
    void addEntryFromXml(const juce::XmlElement& entry);
    // Takes the entry. A key already present replaces the older entry, and a
    // category that was never declared lists the entry under the default
    // category; both are logged.
    void addEffect(std::unique_ptr<CatalogEffect> entry);
    // Removes and deletes the entry; nothing when the key is absent. Effects
    // created from it keep its group records.
    void removeEffect(const juce::String& key);

    // A new effect copied from the entry, with the description's defaults;
    // null when the key is absent.
    std::unique_ptr<Effect> createEffect(const juce::String& key) const;

    int getNumEffects() const { return effectIds.size(); }
    // Empty outside the list.
    juce::String getEffectId(int index) const { return effectIds[index]; }
    bool hasEffect(const juce::String& key) const { return effectsById.count(key) != 0; }
    int indexOfEffect(const juce::String& key) const { return effectIds.indexOf(key); }
    // Null when the key is absent.
    const CatalogEffect* getEffect(const juce::String& key) const;

    int getNumCategories() const { return categoryNames.size(); }
    juce::String getCategoryName(int index) const { return categoryNames[index]; }
    // Null when the name is absent.
    const CatalogCategory* getCategory(const juce::String& name) const;
    bool hasCategory(const juce::String& name) const { return categoriesByName.count(name) != 0; }
    void setCategoryLabel(const juce::String& name, const juce::String& label);

    // Null unless both the key and the parameter exist.
    Parameter* getParameter(const juce::String& key, const juce::String& parameterName) const;
    std::unique_ptr<Parameter> cloneParameter(const juce::String& key, const juce::String& parameterName) const;

    // Host automation: indices claimed by parameters, and aliases that name a
    // display text and a value instead.
    bool hasAutomationTarget(int index) const { return automationTargets.count(index) != 0; }
    Parameter* getAutomationParameter(int index) const;
    bool getAutomationTarget(int index, const CatalogEffect*& entry, Parameter*& parameter) const;
    void addAutomationAlias(int index, const juce::String& name, float value);
    bool hasAutomationAlias(int index) const { return automationAliases.count(index) != 0; }
    juce::String getAutomationAliasName(int index) const;
    float getAutomationAliasValue(int index) const;
    bool isAutomationIndexUsed(int index) const { return hasAutomationTarget(index) || hasAutomationAlias(index); }
    // The target parameter's label, else the alias name, else empty.
    juce::String getAutomationName(int index) const;
    // The target parameter's default position, else the alias value, else 0.
    float getAutomationValue(int index) const;
    int getHighestAutomationIndex() const { return highestAutomationIndex; }

private:
    void addCategory(const juce::String& name, const juce::String& label);

    KeyLookup lookup;
    std::map<juce::String, std::unique_ptr<CatalogEffect>> effectsById;
    juce::StringArray effectIds;
    std::map<juce::String, std::unique_ptr<CatalogCategory>> categoriesByName;
    juce::StringArray categoryNames;
    std::map<int, std::pair<CatalogEffect*, Parameter*>> automationTargets;
    std::map<int, std::pair<juce::String, float>> automationAliases;
    int highestAutomationIndex = -1;
};

}  // namespace qz
