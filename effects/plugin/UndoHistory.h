// The plug-in core's undo history: state snapshots with their descriptions
// and the position of the current one.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qz {

class UndoHistory
{
public:
    void clear();
    // Drops every snapshot after the current one (no redo past a new point).
    void addPoint(std::unique_ptr<juce::XmlElement> snapshot, const juce::String& description);
    // The snapshot one step back or forward (still owned here), or null.
    const juce::XmlElement* undo();
    const juce::XmlElement* redo();
    bool canUndo() const { return currentIndex > 0; }
    bool canRedo() const { return snapshots.size() > 0 && currentIndex < snapshots.size() - 1; }

    int getCurrentIndex() const { return currentIndex; }
    int size() const { return snapshots.size(); }
    const juce::StringArray& getDescriptions() const { return descriptions; }

private:
    int currentIndex = -1;  // -1 while empty
    juce::OwnedArray<juce::XmlElement> snapshots;
    juce::StringArray descriptions;
};

}  // namespace qz
