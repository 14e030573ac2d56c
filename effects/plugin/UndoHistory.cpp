#include "effects/plugin/UndoHistory.h"

#include "foundation/Log.h"

namespace qz {

void UndoHistory::clear()
{
    snapshots.clear();
    descriptions.clear();
    currentIndex = -1;
}

void UndoHistory::addPoint(std::unique_ptr<juce::XmlElement> snapshot, const juce::String& description)
{
    if (snapshot == nullptr)
    {
        logError("Undo history: the point \"%s\" has no snapshot and is not added\n", description.toRawUTF8());
        return;
    }
    ++currentIndex;
    snapshots.removeRange(currentIndex, snapshots.size() - currentIndex);
    descriptions.removeRange(currentIndex, descriptions.size() - currentIndex);
    snapshots.add(snapshot.release());
    descriptions.add(description);
}

const juce::XmlElement* UndoHistory::undo()
{
    if (! canUndo())
        return nullptr;
    return snapshots[--currentIndex];
}

const juce::XmlElement* UndoHistory::redo()
{
    if (! canRedo())
        return nullptr;
    return snapshots[++currentIndex];
}

}  // namespace qz
