// The newest undo step of a song track renamed.
#include <gtest/gtest.h>

#include "songtrack/MRV2SongMidiTrack.h"

namespace {

TEST(UndoSteps, TheNewestUndoStepTakesTheNameAndAnEmptyHistoryStaysEmpty)
{
    MRV2SongMidiTrack track(nullptr, nullptr, nullptr);
    // No step exists yet, so this rename has nothing to act on. After two steps the rename must
    // reach the later one, "Second edit", and not the first.
    track.renameNewestUndoStep("Velocity");
    EXPECT_EQ(track.undoHistory().lastEntryName(), "");
    track.addUndoStep(0, false, "Edit");
    track.addUndoStep(0, false, "Second edit");
    track.renameNewestUndoStep("Change Velocity");
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Change Velocity");
}

}  // namespace
