// The older effect catalog: descriptors by key, categories, and the host
// automation indices that parameters claim. It reads the same catalog
// description as the current catalog, and it is the catalog that reads an
// effect's saved state back (createEffectFromXml), making the effect.
#pragma once

#include "effects/legacy/LegacyEffect.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qz::legacy {

using qz::CatalogCategory;

class Catalog
{
public:
    // Failure codes of createEffectFromXml (parameters add their own).
    static constexpr int32_t kNotAnEffect = 101;
    static constexpr int32_t kNoId = 102;
    static constexpr int32_t kUnnamedParameter = 103;
    static constexpr int32_t kUnknownEffect = 104;
    // A saved parameter the effect does not have, while names are not skipped.
    static constexpr int32_t kUnknownParameter = 105;

    // The description's "category" children (names that differ only in case
    // are one category), then an effect from every "entry" in order.
    static std::unique_ptr<Catalog> createFromXml(const juce::XmlElement& root);

    // One category per (name, label) pair in order, then the default one ("").
    explicit Catalog(const juce::StringPairArray& categories);
    virtual ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // Takes the effect. A key already present replaces the older entry, and
    // an undeclared category lists it under the default one (both logged).
    void addEffect(std::unique_ptr<Effect> effect);
    // Removes and deletes the entry and its automation targets; nothing
    // when the key is absent.
    void removeEffect(const juce::String& key);
    void addCatalogEffect(const juce::String& key, const juce::String& label, const juce::String& category,
                          bool hidden, float processingWeight, const juce::NamedValueSet& properties,
                          std::vector<std::unique_ptr<Parameter>> parameters, const juce::StringPairArray& groups);

    // A copy of the entry owned by the caller; null for an absent key.
    std::unique_ptr<Effect> createEffect(const juce::String& key) const;
    // An effect with the saved values of an "effect" element; null on
    // failure, with the code in errorCode (101-105 or the parameter's own).
    std::unique_ptr<Effect> createEffectFromXml(const juce::XmlElement& element, int32_t* errorCode,
                                                bool skipConstants, bool skipMissingNames) const;

    int getNumEffects() const { return effectIds.size(); }
    juce::String getEffectId(int index) const { return effectIds[index]; }
    bool hasEffect(const juce::String& key) const { return effectsById.count(key) != 0; }
    // Null for an absent key.
    const Effect* getEffect(const juce::String& key) const;
    int getNumCategories() const { return categoryNames.size(); }
    juce::String getCategoryName(int index) const { return categoryNames[index]; }
    const CatalogCategory* getCategory(const juce::String& name) const;
    bool hasCategory(const juce::String& name) const { return categoriesByName.count(name) != 0; }
    // Null unless both the key and the parameter exist.
    Parameter* getParameter(const juce::String& key, const juce::String& parameterName) const;
    std::unique_ptr<Parameter> cloneParameter(const juce::String& key, const juce::String& parameterName) const;
    int32_t getHighestAutomationIndex() const { return highestAutomationIndex; }
    bool getAutomationTarget(int32_t index, const Effect*& effect, Parameter*& parameter) const;

private:
    std::map<juce::String, std::unique_ptr<Effect>> effectsById;
    juce::StringArray effectIds;
    std::map<juce::String, std::unique_ptr<CatalogCategory>> categoriesByName;
    juce::StringArray categoryNames;
    int32_t highestAutomationIndex = -1;
    std::map<int32_t, std::pair<Effect*, Parameter*>> automationTargets;
};

}  // namespace qz::legacy
