// What every effect chain of the process shares and what is costly to build:
// the effect type key table, the effect catalog read from the built-in
// description, and the load budget against which a preset's processing load
// is measured. At most one instance per process.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace juce {
class LookAndFeel_V2;
class String;
}
namespace qz {
class PluginCatalog;
}

// The first effect chain core creates the instance (initialise), the last one
// destroyed deletes it (deleteInstance); a preset that needs the catalog
// before any core exists creates it through getInstance. Creation and
// deletion run under one process-wide lock; afterwards the table, the catalog
// and the budget are only read, without locks.
class SharedRes
{
public:
    // The id that a key missing from the table yields: no engine has it.
    static constexpr int32_t kUnknownKeyId = -1;

    // The existing instance, else a new one. A call made while the instance
    // is being built (from inside its constructor) gets null.
    static SharedRes* getInstance();
    // Seeds JUCE's system random generator, hands the engines of this build to
    // the engine factory and makes sure the instance exists. Answers true.
    static bool initialise();
    // Deletes the instance, if any. Answers true.
    static bool deleteInstance();
    // Whether an instance exists now (nothing is made).
    static bool hasInstance();
    // The engine id of a key through the instance under construction; only
    // the catalog reader calls it, while the instance builds its catalog.
    static int lookupEffectId(const juce::String& key);

    virtual ~SharedRes();
    SharedRes(const SharedRes&) = delete;
    SharedRes& operator=(const SharedRes&) = delete;

    const qz::PluginCatalog& getCatalog() const { return *catalog; }
    // The engine id of a key (case-sensitive); kUnknownKeyId when absent.
    int idForKey(const juce::String& key) const;
    bool hasKey(const juce::String& key) const;
    // 20 times the largest processing weight of the catalog, plus 7.
    float getLoadBudget() const { return loadBudget; }
    // Inserts the key or overwrites its id.
    void setKeyId(const juce::String& key, int id);
    // The one look-and-feel that the effects framework's controls share;
    // made and destroyed with the instance.
    juce::LookAndFeel_V2& getLookAndFeel() const { return *lookAndFeel; }

private:
    SharedRes();

    std::unique_ptr<qz::PluginCatalog> catalog;
    float loadBudget = 0.0f;
    std::map<std::string, int32_t, std::less<>> keyTable;
    // Destroyed first: the framework's controls draw with it, never the tables.
    std::unique_ptr<juce::LookAndFeel_V2> lookAndFeel;
};

// The built-in catalog description (UTF-8 XML), as compiled into the program.
std::string builtInCatalogDescription();
