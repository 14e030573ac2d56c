// The panels' shared operations: a stick found by its shown name and the
// newest undo step renamed.
#include <gtest/gtest.h>

#include <string>

#include "kit/DrumStick.h"
#include "kit/DrumStickVector.h"
#include "songtrack/MRV2SongMidiTrack.h"

namespace {

// A display name replaces the plain name in the search: the first stick answers to "Hot Rods" and
// no longer to "Sticks", while "Brushes", which was given none, is found by its name. Case counts,
// and no match or an empty vector gives -1.
TEST(EditorSupport, AStickIsFoundByItsDisplayNameElseByItsName)
{
    DrumStickVector<DrumStick> sticks;
    auto* first = new DrumStick("Sticks", std::nullopt);
    first->displayName = "Hot Rods";
    sticks.append(first);
    sticks.append(new DrumStick("Brushes", std::nullopt));
    EXPECT_EQ(sticks.findIndexByDisplayName("Brushes"), 1);
    EXPECT_EQ(sticks.findIndexByDisplayName("Hot Rods"), 0);
    EXPECT_EQ(sticks.findIndexByDisplayName("Sticks"), -1);
    EXPECT_EQ(sticks.findIndexByDisplayName("hot rods"), -1);
    EXPECT_EQ(DrumStickVector<DrumStick>().findIndexByDisplayName("Brushes"), -1);
}

// Renaming with no step recorded must not create one, so the last name stays empty. Of two
// recorded steps, the later takes the new name.
TEST(EditorSupport, TheNewestUndoStepTakesTheNameAndAnEmptyHistoryStaysEmpty)
{
    MRV2SongMidiTrack track(nullptr, nullptr, nullptr);
    track.renameNewestUndoStep("Velocity");
    EXPECT_EQ(track.undoHistory().lastEntryName(), "");
    track.addUndoStep(0, false, "Edit");
    track.addUndoStep(0, false, "Second edit");
    track.renameNewestUndoStep("Change Velocity");
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Change Velocity");
}

}  // namespace
