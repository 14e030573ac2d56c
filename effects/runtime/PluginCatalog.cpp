/*
 * Keeps a table of effect descriptors and hands out clones of them. createFromXml declares the
 * categories first, because addEffect looks them up, and then sends each entry through
 * addEntryFromXml into addEffect, which files it by key, in a category list and in the automation
 * map. That map holds raw pointers into entries owned by effectsById, so removeEffect has to drop
 * them before the entry is destroyed. Lookups answer null, false, an empty string or zero for what
 * is absent.
 */
#include "effects/runtime/PluginCatalog.h"

#include "foundation/Log.h"
#include "effects/runtime/ParameterFactory.h"
#include "effects/runtime/XmlAccess.h"

namespace qz {

std::unique_ptr<PluginCatalog> PluginCatalog::createFromXml(const juce::XmlElement& root, KeyLookup lookup)
{
    juce::StringPairArray categories(true);
    for (const auto* category : childrenNamed(root, "category"))
        categories.set(category->getStringAttribute("name"), category->getStringAttribute("label"));
    auto catalog = std::make_unique<PluginCatalog>(categories, lookup);
    for (const auto* entry : childrenNamed(root, "entry"))
        catalog->addEntryFromXml(*entry);
    return catalog;
}

PluginCatalog::PluginCatalog(const juce::StringPairArray& categories, KeyLookup lookup_) : lookup(lookup_)
{
    for (int i = 0; i < categories.size(); ++i)
        addCategory(categories.getAllKeys()[i], categories.getAllValues()[i]);
    // The unnamed category must exist: addEffect falls back to it and dereferences the result
    // without a test.
    addCategory({}, {});
}

PluginCatalog::PluginCatalog(const juce::StringArray& names, KeyLookup lookup_) : lookup(lookup_)
{
    for (const auto& name : names)
        addCategory(name, name);
    addCategory({}, {});
}

PluginCatalog::~PluginCatalog()
{
    // Entries in key order, then the categories; the group records go with the
    // last effect that shares them.
    effectsById.clear();
    categoriesByName.clear();
}

void PluginCatalog::addCategory(const juce::String& name, const juce::String& label)
{
    auto category = std::make_unique<CatalogCategory>();
    category->name = name;
    category->label = label;
    categoriesByName[name] = std::move(category);
    categoryNames.add(name);
}

void PluginCatalog::addEntryFromXml(const juce::XmlElement& element)
{
    const juce::String id = element.getStringAttribute("id");
    // Without a lookup function the entry gets the engine id -1.
    const int numericId = lookup != nullptr ? lookup(id) : -1;
    auto entry = std::make_unique<CatalogEffect>(id, element.getStringAttribute("label"), numericId,
                                                 element.getStringAttribute("category"),
                                                 static_cast<float>(element.getDoubleAttribute("processing_weight")));
    // The unnamed group comes first and the declared groups follow before any parameter, because
    // each parameter is added by group name and a missing "group" attribute reads as the empty
    // name.
    entry->addGroup({}, {});
    entry->addProperties(readPropertiesFromXml(element));
    entry->setHidden(element.getBoolAttribute("hidden"));
    for (const auto* group : childrenNamed(element, "paramgroup"))
        entry->addGroup(group->getStringAttribute("name"), group->getStringAttribute("label"));
    for (const auto* definition : childrenNamed(element, "param"))
    {
        auto parameter = createParameterFromXml(*definition);
        if (parameter == nullptr)
        {
            logError("Effect catalog: parameter \"%s\" of %s has the unknown type \"%s\"; left out\n",
                     definition->getStringAttribute("name").toRawUTF8(), id.toRawUTF8(),
                     definition->getStringAttribute("type").toRawUTF8());
            continue;
        }
        entry->addParameter(std::move(parameter), definition->getStringAttribute("group"));
    }
    addEffect(std::move(entry));
}

void PluginCatalog::addEffect(std::unique_ptr<CatalogEffect> entry)
{
    if (entry == nullptr)
        return;
    const juce::String id = entry->getId();
    // The old entry has to go completely before the new one is filed, or its key would be listed
    // twice and its automation pointers would dangle once the map slot is overwritten. The
    // replacement moves to the end of the key lists.
    if (hasEffect(id))
    {
        logError("Effect catalog: a second entry %s replaces the first\n", id.toRawUTF8());
        removeEffect(id);
    }
    auto category = categoriesByName.find(entry->getCategory());
    if (category == categoriesByName.end())
    {
        logError("Effect catalog: %s names the undeclared category \"%s\"; listed under the default one\n",
                 id.toRawUTF8(), entry->getCategory().toRawUTF8());
        // Only the listing changes; the entry itself keeps the undeclared name.
        category = categoriesByName.find(juce::String());
    }
    category->second->effectIds.add(id);

    CatalogEffect* added = entry.get();
    effectIds.add(id);
    effectsById[id] = std::move(entry);
    // Backwards, so that the first of two parameters claiming one index wins.
    for (int i = added->getNumParameters() - 1; i >= 0; --i)
    {
        Parameter* parameter = added->getParameter(i);
        const int index = parameter->getAutomationIndex();
        if (index < 0)
            continue;
        // Plain assignment, so the last write stays: if parameters 0 and 2 both claim index 5, 2
        // is written first and 0 then overwrites it. An entry added later likewise takes over an
        // index that an earlier entry claimed.
        automationTargets[index] = {added, parameter};
        // Starts at -1 and only grows; removal does not lower it, so it is an upper bound and no
        // proof that the index is in use.
        highestAutomationIndex = std::max(highestAutomationIndex, index);
    }
}

void PluginCatalog::removeEffect(const juce::String& key)
{
    const auto found = effectsById.find(key);
    if (found == effectsById.end())
        return;
    // This reference points into the map, so the erase stays last, after the automation pointers
    // to the entry's parameters are gone.
    const CatalogEffect& entry = *found->second;
    for (int i = 0; i < entry.getNumParameters(); ++i)
    {
        const int index = entry.getParameter(i)->getAutomationIndex();
        if (index >= 0)
            automationTargets.erase(index);
    }
    effectIds.removeString(key);
    // Each category is searched, not just the one the entry names, since an entry with an
    // undeclared category is listed under the default one.
    for (auto& category : categoriesByName)
        category.second->effectIds.removeString(key);
    effectsById.erase(found);
}

std::unique_ptr<Effect> PluginCatalog::createEffect(const juce::String& key) const
{
    const CatalogEffect* entry = getEffect(key);
    return entry != nullptr ? entry->clone() : nullptr;
}

// The catalog keeps ownership; the pointer holds until the entry is removed or replaced.
const PluginCatalog::CatalogEffect* PluginCatalog::getEffect(const juce::String& key) const
{
    const auto found = effectsById.find(key);
    return found != effectsById.end() ? found->second.get() : nullptr;
}

const CatalogCategory* PluginCatalog::getCategory(const juce::String& name) const
{
    const auto found = categoriesByName.find(name);
    return found != categoriesByName.end() ? found->second.get() : nullptr;
}

void PluginCatalog::setCategoryLabel(const juce::String& name, const juce::String& label)
{
    const auto found = categoriesByName.find(name);
    if (found != categoriesByName.end())
        found->second->label = label;
}

// Answers the descriptor's own parameter, not a copy; cloneParameter gives the caller one to own.
Parameter* PluginCatalog::getParameter(const juce::String& key, const juce::String& parameterName) const
{
    const CatalogEffect* entry = getEffect(key);
    return entry != nullptr ? entry->getParameter(parameterName) : nullptr;
}

std::unique_ptr<Parameter> PluginCatalog::cloneParameter(const juce::String& key,
                                                         const juce::String& parameterName) const
{
    const Parameter* parameter = getParameter(key, parameterName);
    return parameter != nullptr ? parameter->clone() : nullptr;
}

Parameter* PluginCatalog::getAutomationParameter(int index) const
{
    const auto found = automationTargets.find(index);
    return found != automationTargets.end() ? found->second.second : nullptr;
}

// On false both output references keep whatever the caller put in them.
bool PluginCatalog::getAutomationTarget(int index, const CatalogEffect*& entry, Parameter*& parameter) const
{
    const auto found = automationTargets.find(index);
    if (found == automationTargets.end())
        return false;
    entry = found->second.first;
    parameter = found->second.second;
    return true;
}

// A second alias for an index replaces the first. Aliases live apart from parameter targets, so
// one index can have both.
void PluginCatalog::addAutomationAlias(int index, const juce::String& name, float value)
{
    automationAliases[index] = {name, value};
    highestAutomationIndex = std::max(highestAutomationIndex, index);
}

juce::String PluginCatalog::getAutomationAliasName(int index) const
{
    const auto found = automationAliases.find(index);
    return found != automationAliases.end() ? found->second.first : juce::String();
}

// Zero also stands for a missing alias; hasAutomationAlias tells the two apart.
float PluginCatalog::getAutomationAliasValue(int index) const
{
    const auto found = automationAliases.find(index);
    return found != automationAliases.end() ? found->second.second : 0.0f;
}

// A parameter hides an alias on the same index; once its entry is removed, the alias shows through
// again.
juce::String PluginCatalog::getAutomationName(int index) const
{
    if (const Parameter* parameter = getAutomationParameter(index))
        return parameter->getLabel();
    return getAutomationAliasName(index);
}

float PluginCatalog::getAutomationValue(int index) const
{
    if (const Parameter* parameter = getAutomationParameter(index))
        return parameter->getDefaultNormalizedValue();
    return getAutomationAliasValue(index);
}

}  // namespace qz
