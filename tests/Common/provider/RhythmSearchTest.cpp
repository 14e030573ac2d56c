// The tap-rhythm search on a one-bar query against a generated database.
#include <gtest/gtest.h>

#include "MidiLoop.h"
#include "PieceVendor.h"
#include "ProviderFakes.h"
#include "RhythmSearch.h"
#include "SQLMidiConnection.h"
#include "TestSupport.h"

using namespace providertest;

namespace {

// Runs through all pieces without stopping at a hit, so the highest matching index is returned.
// With pieces named Kick, Snare, Kick 2, the word "Kick" gives 2. The match is a case-sensitive
// substring test, and -1 means that no name contains the word.
int lastGroupNamed(const PieceVendor& vendor, const std::string& word)
{
    int found = -1;
    for (size_t g = 0; g < vendor.pieceCount(); ++g)
    {
        if (vendor.getPiece(static_cast<int64_t>(g))->name().find(word) != std::string::npos)
            found = static_cast<int>(g);
    }
    return found;
}

TEST(RhythmSearch, OneBarQueryUsesKickAndSnareGroupsAndRanksAscending)
{
    FakeBridge bridge;
    const PieceVendor* vendor = bridge.kitPieces.getVendor(0);
    ASSERT_NE(vendor, nullptr);
    const int kick = lastGroupNamed(*vendor, "Kick");
    const int snare = lastGroupNamed(*vendor, "Snare");
    ASSERT_GE(kick, 0);
    ASSERT_GE(snare, 0);

    // Kick on beats 1 and 3, snare on 2 and 4 (GM notes 36 and 38).
    MidiLoop loop(4, 4);
    loop.addNote(0.0, 36, 100, 0.1, 9);
    loop.addNote(2.0, 36, 100, 0.1, 9);
    loop.addNote(1.0, 38, 100, 0.1, 9);
    loop.addNote(3.0, 38, 100, 0.1, 9);
    // Four beats at 4/4 make exactly one bar, which is what the bar count of 1 below rests on.
    loop.length = 4.0;

    const std::string path = bridge.root.file("grooves.db");
    const std::string script = testsupport::sourceDir() + "/tests/Common/database/data/make_groove_db.py";
    ASSERT_EQ(testsupport::runCommand(std::string(testsupport::kPython) + " " + testsupport::shellQuote(script) + " " +
                                      testsupport::shellQuote(path) + " --grooves 300 --libraries 2 --folders 3 --seed 7")
                  .exitCode,
              0);
    SQLMidiConnection connection(path, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);

    const RhythmQuery query = makeRhythmQuery(connection, loop, *vendor);
    EXPECT_EQ(query.kickGroup, kick);
    EXPECT_EQ(query.snareGroup, snare);
    EXPECT_EQ(query.barCount, 1);
    // One bar of four beats is compared in 32 slots, so a beat spans 8 slots.
    EXPECT_EQ(query.compareLength, 32.0f);
    // There is one pattern list per kit piece, in the vendor's order. The size is asserted first
    // because the kick and snare indices are used on it below.
    ASSERT_EQ(query.patterns.size(), vendor->pieceCount());
    std::string kickPattern(32, '0'), snarePattern(32, '0');
    // At 8 slots per beat, the kicks at 0.0 and 2.0 fall in slots 0 and 16, and the snares at 1.0
    // and 3.0 in slots 8 and 24.
    kickPattern[0] = kickPattern[16] = '1';
    snarePattern[8] = snarePattern[24] = '1';
    EXPECT_EQ(query.patterns[static_cast<size_t>(kick)][0], kickPattern);
    EXPECT_EQ(query.patterns[static_cast<size_t>(snare)][0], snarePattern);

    std::vector<RhythmMatch> results;
    searchGroovesByRhythm(connection, loop, *vendor, GrooveQuery {}, results, 50);
    ASSERT_FALSE(results.empty());
    EXPECT_LE(results.size(), 50u);
    // Starts at 1 so that a previous result exists. Equal distances may stand next to each other.
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_LE(results[i - 1].distance, results[i].distance) << i;
    connection.close();
}

} // namespace
