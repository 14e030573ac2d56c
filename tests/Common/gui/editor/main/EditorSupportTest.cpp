// The panels' shared operations: a stick found by its shown name, the newest
// undo step renamed, and a library's version written to the groove database
// with bound values (read back with the sqlite3 program).
#include <gtest/gtest.h>

#include <string>

#include "kit/DrumStick.h"
#include "kit/DrumStickVector.h"
#include "gui/editor/main/EditorSupport.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "database/SQLMidiConnection.h"
#include "tests/support/TestSupport.h"

namespace {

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

TEST(EditorSupport, ALibrarysVersionIsWrittenAsABoundValue)
{
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/user.db";
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0) << connection.lastError();
    auto sqlite = [&](const std::string& sql) {
        const auto result = testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " " +
                                                    testsupport::shellQuote(sql));
        std::string out = result.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    };
    ASSERT_EQ(sqlite("INSERT INTO LIBRARY(Name, Path, Version) VALUES('A', 'A', '1');"
                     "INSERT INTO LIBRARY(Name, Path, Version) VALUES('B', 'B', '1');"),
              "");
    setLibraryVersion(connection, "2", "2.0'); DROP TABLE LIBRARY; --");
    setLibraryVersion(connection, "1 OR 1=1", "9");   // not an id: nothing queued
    ASSERT_EQ(connection.runPendingSql(false), 0);
    EXPECT_EQ(sqlite("SELECT group_concat(Version, '|') FROM (SELECT Version FROM LIBRARY ORDER BY ID)"),
              "1|2.0'); DROP TABLE LIBRARY; --");
    connection.close();
}

}  // namespace
