// Preferences identified by small integers, kept as JSON texts in an XML
// property file and announced to listeners, with carers that bind one
// preference to one widget in both directions. Message thread only.
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "effects/runtime/PropertyFile.h"

#include <map>
#include <memory>

namespace qz {

class PreferencesSet : public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void preferenceChanged(PreferencesSet& set, int preferenceId) = 0;
    };

    class Carer;
    class SinglePreferenceCarer;
    class ComboBoxCarer;
    class SwitchCarer;
    class RadioCarer;

    PreferencesSet() = default;
    // Saves, forgets the listeners and closes the file.
    ~PreferencesSet() override;

    PreferencesSet(const PreferencesSet&) = delete;
    PreferencesSet& operator=(const PreferencesSet&) = delete;

    // Sets the preference's key and its value to the default, replacing a
    // value already there.
    void addPreference(int id, const juce::String& key, const juce::var& defaultValue, bool saveNow);

    // setValue with a delay of 0 ms (save now) or -1 (no saving now).
    bool setValue(int id, const juce::var& value, bool saveNow, bool notify);
    // Stores the value when the preference exists and the value differs
    // (compared as juce::var, the stored value's type deciding); saves at once
    // (delay 0), after the delay (above 0; a later change restarts it) or not
    // now (below 0); with notify tells the listeners, the last added first.
    // Answers whether the value changed.
    bool setValue(int id, const juce::var& value, int delayMilliseconds, bool notify);

    // A preference never added gives a shared void value.
    const juce::var& getValue(int id) const;

    // Saves and closes the file open so far, then opens `file` (none: an
    // empty juce::File) as an XML property file that only this set saves.
    void setFile(const juce::File& file);
    PropertyFile* getFile() const noexcept { return propertyFile.get(); }

    // Takes the stored value of every preference whose key is in the file;
    // a text that is not JSON gives a void value. Listeners are not told.
    void load();
    // Writes every preference with a key as JSON text and saves the file if
    // it changed. Without a file: nothing, and true.
    bool save();

    // Listeners are referenced, not owned; one is listed once.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void timerCallback() override;

private:
    void notifyListeners(int id);

    std::map<int, juce::var> values;
    std::map<int, juce::String> keys;
    std::unique_ptr<PropertyFile> propertyFile;
    juce::Array<Listener*> listeners;
};

// Keeps one widget and the set in step; listens to the set from construction
// to destruction.
class PreferencesSet::Carer : public PreferencesSet::Listener
{
public:
    explicit Carer(PreferencesSet& set);
    ~Carer() override;

    Carer(const Carer&) = delete;
    Carer& operator=(const Carer&) = delete;

    // Whether a change made through the widget is saved at once.
    void setSaveOnChange(bool shouldSave) noexcept { saveOnChange = shouldSave; }

    // Shows the preference's value in the widget.
    virtual void refresh() { updateWidget(); }
    virtual void updateWidget() = 0;

protected:
    PreferencesSet& set;
    bool saveOnChange = false;
};

class PreferencesSet::SinglePreferenceCarer : public PreferencesSet::Carer
{
public:
    SinglePreferenceCarer(PreferencesSet& set, int preferenceId) : Carer(set), preferenceId(preferenceId) {}

    void preferenceChanged(PreferencesSet& changedSet, int id) override;

protected:
    const int preferenceId;
};

// An integer preference as the selected item's index, or its id.
class PreferencesSet::ComboBoxCarer : public PreferencesSet::SinglePreferenceCarer, public juce::ComboBox::Listener
{
public:
    ComboBoxCarer(PreferencesSet& set, int preferenceId, juce::ComboBox& comboBox);
    ~ComboBoxCarer() override;

    void setUsesItemIds(bool shouldUseIds) noexcept { usesItemIds = shouldUseIds; }

    void updateWidget() override;
    void comboBoxChanged(juce::ComboBox* changed) override;

private:
    juce::ComboBox& comboBox;
    bool usesItemIds = false;
};

// A two-valued preference as a toggle button; other values leave the button.
class PreferencesSet::SwitchCarer : public PreferencesSet::SinglePreferenceCarer, public juce::Button::Listener
{
public:
    SwitchCarer(PreferencesSet& set, int preferenceId, juce::Button& button);
    ~SwitchCarer() override;

    void updateWidget() override;
    void buttonClicked(juce::Button* clicked) override;
    void buttonStateChanged(juce::Button*) override {}

    juce::var offValue{false};
    juce::var onValue{true};

private:
    juce::Button& button;
};

// One value of a preference as one button of a radio group.
class PreferencesSet::RadioCarer : public PreferencesSet::SinglePreferenceCarer, public juce::Button::Listener
{
public:
    RadioCarer(PreferencesSet& set, int preferenceId, const juce::var& value, juce::Button& button);
    ~RadioCarer() override;

    void updateWidget() override;
    void buttonClicked(juce::Button* clicked) override;
    void buttonStateChanged(juce::Button*) override {}

private:
    juce::Button& button;
    const juce::var value;
};

}  // namespace qz
