/*
 * Creates, hands out and deletes the one SharedRes instance, and builds its tables. getInstance
 * reads an atomic pointer and takes the lock only when that is null; deleteInstance takes the same
 * lock. The constructor fills the key table, then has the catalog built, whose reader asks for
 * engine ids through lookupEffectId, and finally derives the load budget from the finished
 * catalog.
 */
#include "effects/chain/SharedRes.h"

#include "effects/engines/EffectEngines.h"
#include "effects/core/EffectTypeTable.h"
#include "foundation/Log.h"
#include "effects/runtime/PluginCatalog.h"
#include "foundation/Resources.h"

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<SharedRes*> instance{nullptr};
std::mutex lifecycleMutex;
bool creating = false;
// The instance whose constructor ran last: the catalog reader's key lookup.
SharedRes* constructing = nullptr;

}  // namespace

// The size is passed along, so the resource needs no terminating zero.
std::string builtInCatalogDescription()
{
    const auto bytes = findResource("EffectCatalog", "catalog.xml");
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

SharedRes* SharedRes::getInstance()
{
    // Pairs with the release store below: a thread that sees the pointer also sees the finished
    // tables behind it.
    if (SharedRes* existing = instance.load(std::memory_order_acquire))
        return existing;
    std::lock_guard lock(lifecycleMutex);
    // Tested again under the lock, since another thread may have created the instance while this
    // one waited.
    if (instance.load(std::memory_order_relaxed) == nullptr && !creating)
    {
        creating = true;
        try
        {
            instance.store(new SharedRes, std::memory_order_release);
        }
        catch (...)
        {
            // Without this reset, one failed construction would block every later attempt.
            creating = false;
            throw;
        }
        creating = false;
    }
    return instance.load(std::memory_order_acquire);
}

bool SharedRes::initialise()
{
    juce::Random::getSystemRandom().setSeedRandomly();
    registerEffectEngines();
    getInstance();
    return true;
}

bool SharedRes::deleteInstance()
{
    std::lock_guard lock(lifecycleMutex);
    // The pointer is cleared before the deletion, so hasInstance already answers false while the
    // destructor runs. Pointers obtained earlier from getInstance become invalid here.
    SharedRes* existing = instance.exchange(nullptr, std::memory_order_acq_rel);
    delete existing;
    return true;
}

bool SharedRes::hasInstance()
{
    return instance.load(std::memory_order_acquire) != nullptr;
}

int SharedRes::lookupEffectId(const juce::String& key)
{
    return constructing != nullptr ? constructing->idForKey(key) : kUnknownKeyId;
}

SharedRes::SharedRes() : lookAndFeel(std::make_unique<juce::LookAndFeel_V2>())
{
    // Must precede the catalog, as must the key table: lookupEffectId is static and finds the
    // table through this pointer.
    constructing = this;
    for (const EffectTypeKey& row : effectTypeKeys())
        setKeyId(row.key, row.effectId);

    const std::string text = builtInCatalogDescription();
    std::unique_ptr<juce::XmlElement> root = juce::XmlDocument::parse(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    if (root == nullptr)
    {
        logError("SharedRes: the built-in effect catalog description does not parse\n");
        // getCatalog and the loop below dereference the catalog, so it must not stay null.
        catalog = std::make_unique<qz::PluginCatalog>(juce::StringArray(), &SharedRes::lookupEffectId);
    }
    else
    {
        catalog = qz::PluginCatalog::createFromXml(*root, &SharedRes::lookupEffectId);
    }

    float heaviest = 0.0f;
    for (int i = 0; i < catalog->getNumEffects(); ++i)
    {
        if (const auto* entry = catalog->getEffect(catalog->getEffectId(i)))
            heaviest = std::max(heaviest, entry->getProcessingWeight());
    }
    // With a heaviest weight of 2.5 this gives 2.5 * 4 * 5 + 7 = 57; an empty catalog gives 7.
    loadBudget = heaviest * 4.0f * 5.0f + 7.0f;
}

SharedRes::~SharedRes()
{
    SharedRes* self = this;
    // Clears the pointer only if it still names this object; after deleteInstance it is already
    // null.
    instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    if (constructing == this)
        constructing = nullptr;
    lookAndFeel.reset();
    keyTable.clear();
    catalog.reset();
}

int SharedRes::idForKey(const juce::String& key) const
{
    // find, unlike operator[], adds no entry for an unknown key.
    const auto found = keyTable.find(key.toStdString());
    return found != keyTable.end() ? found->second : kUnknownKeyId;
}

bool SharedRes::hasKey(const juce::String& key) const
{
    return keyTable.count(key.toStdString()) != 0;
}

void SharedRes::setKeyId(const juce::String& key, int id)
{
    keyTable[key.toStdString()] = id;
}
