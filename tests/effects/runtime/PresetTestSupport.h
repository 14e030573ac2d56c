// Test helpers for preset databases: the sqlite3 program on a file, a recorder
// of listener calls and action messages in the order they happen, and
// preset contents in the plug-in state's binary form.
#pragma once

#include "effects/runtime/PresetManager.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <string>
#include <vector>

namespace presettest {

// Output of the sqlite3 program running `sql` on the file ("" on failure).
std::string sqlite(const std::string& file, const std::string& sql);

// The file's bytes, to see that a refused change left it as it was.
std::string fileBytes(const std::string& file);

// Python's sqlite3 module checks the file: consecutive indexes from 0, empty
// slots without name or flag, each content row owned by exactly one preset,
// integrity and foreign keys. "ok\n" or the broken rules.
std::string checkFile(const std::string& file, int slots);

// Listener calls ("bankInserted 0") and action messages ("message pm_bi;0")
// of one manager, in the order they arrive.
class Recorder : public qz::PresetManager::Listener, public juce::ActionListener
{
public:
    explicit Recorder(qz::PresetManager& manager);
    ~Recorder() override;

    // Every event so far, in order.
    std::vector<std::string> events() const;
    // Only the action messages.
    std::vector<std::string> messages() const;
    void clear();

    void databaseOpened(qz::PresetManager&) override;
    void databaseClosed(qz::PresetManager&) override;
    void bankInserted(qz::PresetManager&, int bank) override;
    void bankDeleted(qz::PresetManager&, int bank) override;
    void bankEmptied(qz::PresetManager&, int bank) override;
    void bankChanged(qz::PresetManager&, int bank) override;
    void bankMoved(qz::PresetManager&, int from, int to) override;
    void presetInserted(qz::PresetManager&, int bank, int preset) override;
    void presetDeleted(qz::PresetManager&, int bank, int preset) override;
    void presetChanged(qz::PresetManager&, int bank, int preset) override;
    void presetMoved(qz::PresetManager&, int bank, int from, int to) override;
    void banksAvailabilityChanged(qz::PresetManager&) override;
    void actionListenerCallback(const juce::String& message) override;

private:
    void add(const std::string& event);
    qz::PresetManager& manager;
    // Listener calls may come from another thread than the messages.
    mutable std::mutex mutex;
    std::vector<std::string> recorded;
};

// A preset content: the XML text in the plug-in state's binary form.
juce::MemoryBlock stateContent(const juce::String& xml);

// A new preset database with the three tables, or an empty path on failure.
std::string newDatabase(const std::string& file);

}  // namespace presettest
