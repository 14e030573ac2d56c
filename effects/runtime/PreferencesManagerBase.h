// Base of a product's own typed preferences, held in plain members and kept in
// step with one XML property file that is saved on every change.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "effects/runtime/PropertyFile.h"

#include <memory>

namespace qz {

class PreferencesManagerBase
{
public:
    PreferencesManagerBase() = default;
    virtual ~PreferencesManagerBase() = default;

    PreferencesManagerBase(const PreferencesManagerBase&) = delete;
    PreferencesManagerBase& operator=(const PreferencesManagerBase&) = delete;

    // A member changed through a writer with notification.
    virtual void preferenceChanged(const juce::String& key) = 0;
    // Reads every member through the readers; called by setFile.
    virtual void readPreferences(bool notify) = 0;

    // Closes the file open so far; opens `file` (none: an empty juce::File)
    // as an XML property file saved on every change, then readPreferences.
    void setFile(const juce::File& file, bool notify);
    PropertyFile* getFile() const noexcept { return propertyFile.get(); }

protected:
    // Readers: the key's value as the member's type, the member's value as
    // the default; a key missing from the file is written with the member's
    // value. Each answers whether the member changed. Without an open file
    // they log and change nothing.
    bool readBool(bool& member, const juce::String& key);
    bool readInt(int& member, const juce::String& key);
    // A NaN always differs.
    bool readFloat(float& member, const juce::String& key);
    // Stored as decimal text.
    bool readInt64(juce::int64& member, const juce::String& key);
    bool readString(juce::String& member, const juce::String& key);
    // Stored as the full path; a stored path that is not absolute is ignored.
    bool readFile(juce::File& member, const juce::String& key);

    // Writers: nothing when equal; otherwise assign, store when a file is
    // open, and with notify call preferenceChanged.
    void writeFile(juce::File& member, const juce::File& newValue, const juce::String& key, bool notify);
    void writeInt64(juce::int64& member, juce::int64 newValue, const juce::String& key, bool notify);

private:
    // The open file, or null after a log line naming the reader's key.
    PropertyFile* fileForReading(const juce::String& key) const;
    // Writes the member's own value when the key is missing.
    void storeWhenMissing(const juce::String& key, const juce::var& value);

    std::unique_ptr<PropertyFile> propertyFile;
};

}  // namespace qz
