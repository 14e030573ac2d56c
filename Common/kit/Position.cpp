/*
 * Switches a position between its drums, rebuilds the pad entries from the chosen one, and answers
 * lookups into that list by pad, view or name. The entries are copies, so an index or pointer into
 * them holds only until the next applyDrumChoice.
 */
#include "kit/Position.h"

Position::~Position() = default;

void Position::applyDrumChoice(int limit)
{
    layerLimit = limit;
    padEntries.clear();
    for (size_t i = 0; i < drums.size(); ++i)
    {
        Drum& drum = *drums[i];
        // With chosenDrum at -1 no index matches, so every drum gets variant -1 and padEntries
        // stays empty.
        if (static_cast<int>(i) == chosenDrum)
        {
            // A chosenVariant of -1 asks for variant 0, and a variant that setVariant refuses
            // falls back to 0 as well.
            if (!drum.setVariant(chosenVariant < 0 ? 0 : chosenVariant))
                drum.setVariant(0);
            drum.applyVariant(-1);
            for (const PadEntry* entry : drum.articulations())
                padEntries.push_back(*entry);
        }
        else
        {
            drum.setVariant(-1);
            drum.applyVariant(-1);
        }
    }
}

namespace {

// Index of the entry whose pointer `field` is `wanted`, -1 when absent or null.
template <typename T>
int indexOfEntry(const std::vector<PadEntry>& entries, T* PadEntry::*field, const T* wanted)
{
    // Without this test a null search would match the first entry whose field is null.
    if (wanted == nullptr)
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].*field == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

int Position::indexOfPad(const Pad* pad) const
{
    return indexOfEntry(padEntries, &PadEntry::pad, pad);
}

int Position::indexOfView(const PadView* view) const
{
    return indexOfEntry(padEntries, &PadEntry::view, view);
}

int findPadIndexByName(const Position& position, std::string_view text)
{
    for (size_t i = 0; i < position.padEntries.size(); ++i)
    {
        if (position.padEntries[i].lookupName() == text)
            return static_cast<int>(i);
    }
    return -1;
}
