#include "effects/legacy/LegacyCatalog.h"

#include "foundation/Log.h"
#include "effects/runtime/XmlAccess.h"

#include <algorithm>

namespace qz::legacy {

std::unique_ptr<Catalog> Catalog::createFromXml(const juce::XmlElement& root)
{
    juce::StringPairArray categories(true);
    for (const auto* category : childrenNamed(root, "category"))
        categories.set(category->getStringAttribute("name"), category->getStringAttribute("label"));
    auto catalog = std::make_unique<Catalog>(categories);
    for (const auto* entry : childrenNamed(root, "entry"))
        catalog->addEffect(Effect::createFromXml(*entry));
    return catalog;
}

Catalog::Catalog(const juce::StringPairArray& categories)
{
    auto add = [this](const juce::String& name, const juce::String& label) {
        auto category = std::make_unique<CatalogCategory>();
        category->name = name;
        category->label = label;
        categoriesByName[name] = std::move(category);
        categoryNames.add(name);
    };
    for (int i = 0; i < categories.size(); ++i)
        add(categories.getAllKeys()[i], categories.getAllValues()[i]);
    add({}, {});
}

Catalog::~Catalog()
{
    // The effects in key order, then the categories.
    automationTargets.clear();
    for (auto& entry : effectsById)
        entry.second.reset();
    effectsById.clear();
    categoriesByName.clear();
}

void Catalog::addEffect(std::unique_ptr<Effect> effect)
{
    if (effect == nullptr)
        return;
    const juce::String key = effect->getId();
    if (hasEffect(key)) {
        logError("Legacy effect catalog: a second entry %s replaces the first\n", key.toRawUTF8());
        removeEffect(key);
    }
    auto category = categoriesByName.find(effect->getCategory());
    if (category == categoriesByName.end()) {
        logError("Legacy effect catalog: %s names the undeclared category \"%s\"; listed under the default one\n",
                 key.toRawUTF8(), effect->getCategory().toRawUTF8());
        category = categoriesByName.find(juce::String());
    }
    Effect* added = effect.get();
    effectsById[key] = std::move(effect);
    effectIds.add(key);
    category->second->effectIds.add(key);
    // Backwards, so that the first parameter of the effect wins a shared
    // index; a later effect takes it from an earlier one.
    for (int i = added->getNumParameters() - 1; i >= 0; --i) {
        Parameter* parameter = added->getParameter(i);
        if (!parameter->isAutomatable())
            continue;
        automationTargets[parameter->getAutomationIndex()] = {added, parameter};
        highestAutomationIndex = std::max(highestAutomationIndex, parameter->getAutomationIndex());
    }
}

void Catalog::removeEffect(const juce::String& key)
{
    const auto found = effectsById.find(key);
    if (found == effectsById.end())
        return;
    const Effect* effect = found->second.get();
    for (auto it = automationTargets.begin(); it != automationTargets.end();)
        it = it->second.first == effect ? automationTargets.erase(it) : std::next(it);
    effectIds.removeString(key);
    for (auto& category : categoriesByName)
        category.second->effectIds.removeString(key);
    // The group records stay with the effects copied from the entry.
    effectsById.erase(found);
}

void Catalog::addCatalogEffect(const juce::String& key, const juce::String& label, const juce::String& category,
                               bool hidden, float processingWeight, const juce::NamedValueSet& properties,
                               std::vector<std::unique_ptr<Parameter>> parameters, const juce::StringPairArray& groups)
{
    auto effect = std::make_unique<CatalogEffect>(key, label, category, hidden, processingWeight, properties);
    effect->attachParametersAndGroups(std::move(parameters), groups);
    addEffect(std::move(effect));
}

std::unique_ptr<Effect> Catalog::createEffect(const juce::String& key) const
{
    const Effect* entry = getEffect(key);
    return entry != nullptr ? entry->clone() : nullptr;
}

std::unique_ptr<Effect> Catalog::createEffectFromXml(const juce::XmlElement& element, int32_t* errorCode,
                                                     bool skipConstants, bool skipMissingNames) const
{
    auto fail = [errorCode](int32_t code) {
        if (errorCode != nullptr)
            *errorCode = code;
        return std::unique_ptr<Effect>();
    };
    if (element.getTagName() != "effect")
        return fail(kNotAnEffect);
    const juce::String key = element.getStringAttribute("id");
    if (key.isEmpty())
        return fail(kNoId);
    if (!hasEffect(key))
        return fail(kUnknownEffect);
    auto effect = createEffect(key);
    const juce::XmlElement* list = firstChildNamed(element, "parameters");
    if (list == nullptr)
        return effect;
    for (const auto* state : childrenNamed(*list, "parameter")) {
        if (!state->hasAttribute("name"))
            return fail(kUnnamedParameter);
        Parameter* parameter = effect->getParameter(state->getStringAttribute("name"));
        if (parameter == nullptr) {
            if (skipMissingNames)
                continue;
            logError("Legacy effect %s: the saved state names the unknown parameter \"%s\"\n", key.toRawUTF8(),
                     state->getStringAttribute("name").toRawUTF8());
            return fail(kUnknownParameter);
        }
        if (skipConstants && parameter->isConstant())
            continue;
        int32_t code = 0;
        if (!parameter->restoreFromXml(*state, &code))
            return fail(code);
    }
    return effect;
}

const Effect* Catalog::getEffect(const juce::String& key) const
{
    const auto found = effectsById.find(key);
    return found != effectsById.end() ? found->second.get() : nullptr;
}

const CatalogCategory* Catalog::getCategory(const juce::String& name) const
{
    const auto found = categoriesByName.find(name);
    return found != categoriesByName.end() ? found->second.get() : nullptr;
}

Parameter* Catalog::getParameter(const juce::String& key, const juce::String& parameterName) const
{
    const Effect* effect = getEffect(key);
    return effect != nullptr ? effect->getParameter(parameterName) : nullptr;
}

std::unique_ptr<Parameter> Catalog::cloneParameter(const juce::String& key, const juce::String& parameterName) const
{
    const Parameter* parameter = getParameter(key, parameterName);
    return parameter != nullptr ? parameter->clone() : nullptr;
}

bool Catalog::getAutomationTarget(int32_t index, const Effect*& effect, Parameter*& parameter) const
{
    const auto found = automationTargets.find(index);
    if (found == automationTargets.end())
        return false;
    effect = found->second.first;
    parameter = found->second.second;
    return true;
}

}  // namespace qz::legacy
