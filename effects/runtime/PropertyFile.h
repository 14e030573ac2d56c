// A set of named texts kept in an XML property file ("<PROPERTIES>" with one
// "<VALUE name=... val=...>" per property, the layout JUCE's own property
// files use), read with the bounded parser and written beside the file and
// renamed over it. A file from the user's disk can neither hold its reader up
// nor be lost half-written.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace qz {

class PropertyFile : public juce::PropertySet
{
public:
    // Reads the file when it exists. With saveOnChange every change is
    // written at once; otherwise only save and saveIfNeeded write.
    PropertyFile(const juce::File& file, bool saveOnChange);
    // Writes what changed since the last save.
    ~PropertyFile() override;

    PropertyFile(const PropertyFile&) = delete;
    PropertyFile& operator=(const PropertyFile&) = delete;

    const juce::File& getFile() const noexcept { return file; }
    // False when the file existed but could not be read (with a log line):
    // the set starts empty, and the next save replaces the file.
    bool isValidFile() const noexcept { return loadedOk; }
    bool needsToBeSaved() const;
    // save when something changed; true when nothing needed writing.
    bool saveIfNeeded();
    // Writes every property. False, with the file as it was, on failure.
    bool save();

protected:
    void propertyChanged() override;

private:
    bool load();

    const juce::File file;
    const bool saveOnChange;
    bool loadedOk = true;
    bool needsWriting = false;
    bool loading = false;
};

}  // namespace qz
