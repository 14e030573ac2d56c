// The bar grid: lanes and name tests of kit pieces, positions and the
// snapping of early hits, the grid of a song block and of hit strings, free
// positions, onset counts, and the sizing of the grid per meter.
#include <gtest/gtest.h>

#include <random>

#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "rhythmsearch/MidiNowListener.h"
#include "tests/Common/rhythmsearch/RhythmTestSupport.h"
#include "database/HitPatternMaker.h"

using namespace rhythmtest;

namespace {

// Instrument i plays notes[i]; its main note is that note.
class NoteListener : public MidiNowListener
{
public:
    explicit NoteListener(std::vector<int> notes) : notes_(std::move(notes)) {}
    bool stopRequested() override { return false; }
    void markBusy(bool) override {}
    int instrumentOfNote(int note) override
    {
        for (size_t i = 0; i < notes_.size(); ++i)
            if (notes_[i] == note)
                return static_cast<int>(i);
        return -1;
    }
    int mainNoteOfInstrument(int instrument) override
    {
        return instrument >= 0 && static_cast<size_t>(instrument) < notes_.size() ? notes_[static_cast<size_t>(instrument)]
                                                                                   : -1;
    }

private:
    std::vector<int> notes_;
};

// The block's editor as the grid sees it: pad pieces 2 and 3 left out.
class BlockListener : public MidiDrumContainerListener
{
public:
    int matchingNoteInInstrument(int, int) override { return -1; }
    std::string noteDisplayName(int, bool, bool) override { return " -"; }
    std::string articulationOfNote(int) override { return {}; }
    int noteOfArticulation(int, const std::string&) override { return -1; }
    int instrumentOfNote(int note) override { return note; }
    std::vector<bool> instrumentsPlayedIn(const MidiLoop&, float, float) override { return {}; }
    void notesOfInstrument(int, std::vector<int>&, bool) override {}
    int noteOfPad(int, int) override { return -1; }
    int instrumentCount() override { return 0; }
    int instrumentIndexByName(const std::string&) override { return -1; }
    std::string instrumentName(int) override { return {}; }
    int adjustVelocity(int delta, int velocity, bool) override { return velocity + delta; }
    bool hasMultipleArticulationVelocities(int, int) override { return false; }
    bool pieceSettingUnused(int, double) override { return false; }
};

constexpr const char* kLayout = "Product \"Test Kit\"\n"
                                "name \"Kick\" {\n note 36\n}\n"
                                "name \"Snare\" {\n note 38\n note 40\n}\n"
                                "name \"Hi-Hat Closed\" {\n note 42\n}\n"
                                "name \"Hi-Hat Pedal\" {\n note 44\n}\n"
                                "name \"Ride\" {\n note 51\n}\n"
                                "name \"Crash\" {\n note 49\n}\n"
                                "name \"Tom\" {\n note 45\n}\n"
                                "name \"Shaker\" {\n note 2\n}\n";
// Lanes of the pieces above.
constexpr int kKickLane = 6, kSnareLane = 4, kHatLane = 0, kRideLane = 2, kCrashLane = 3, kTomLane = 5;

TEST(RhythmLanes, FollowTheLowerCasedNameInTheLayoutsOrder)
{
    const struct
    {
        const char* product;
        const char* name;
        int lane;
    } cases[] = {
        {"Drums", "Hi-Hat Pedal", 1},     {"Drums", "Hi-Hat Open", 0},  {"Drums", "Hi-Hat Closed", 0},
        {"Drums", "Ride Crash", 2},       {"Drums", "Footstomp", 5},    {"Drums", "Claps", 7},
        {"Drums", "HIHAT", 0},            {"Drums", "Hats", 0},         {"Drums", "China", 3},
        {"Drums", "Splash", 3},           {"Drums", "Cymbals", 3},      {"Drums", "Sidestick", 4},
        {"Drums", "Snare", 4},            {"Drums", "Kick", 6},         {"Drums", "Cajon", 7},
        {"Latin Percussion", "Shakers", 4}, {"Latin Percussion", "Cymbals", 6}, {"Latin Percussion", "Crash", 7},
        {"Latin Percussion", "Cajon", 0}, {"Latin Percussion", "Timbales", 1}, {"Latin Percussion", "Bongos", 2},
        {"Latin Percussion", "Udu", 3},   {"Latin Percussion", "Congas", 5},  {"Latin Percussion", "Kick", 6},
        {"latin percussion", "Shakers", 7},   // the product name is matched as written
    };
    for (const auto& c : cases)
    {
        auto vendor = vendorOf(c.product, {c.name});
        EXPECT_EQ(laneForPiece(*vendor, 0), c.lane) << c.product << " / " << c.name;
    }
    auto vendor = vendorOf("Drums", {"Kick"});
    LogFolder logs;
    EXPECT_EQ(laneForPiece(*vendor, 5), 7);
    EXPECT_NE(logs.errors().find("No kit piece 5"), std::string::npos);
}

TEST(RhythmLanes, NameTestsAndInstrumentTests)
{
    const struct
    {
        const char* name;
        bool cymbal, kick, snare, tom, hat;
    } names[] = {
        {"Crash Left", true, false, false, false, false}, {"CHINA", true, false, false, false, false},
        {"Cymbals", true, false, false, false, false},    {"Ride", false, false, false, false, false},
        {"Kick 2", false, true, false, false, false},     {"Snare Rim", false, false, true, false, false},
        {"Footstomp", false, false, false, true, false},  {"Hi-Hat Pedal", false, false, false, false, true},
        {"HiHat", false, false, false, false, true},      {"Hats Open", false, false, false, false, true},
    };
    for (const auto& n : names)
    {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(isCymbalPieceName(n.name), n.cymbal);
        EXPECT_EQ(isKickPieceName(n.name), n.kick);
        EXPECT_EQ(isSnarePieceName(n.name), n.snare);
        EXPECT_EQ(isTomPieceName(n.name), n.tom);
        EXPECT_EQ(isHiHatPieceName(n.name), n.hat);
    }

    auto vendor = vendorFromText(kLayout);
    // Instruments: kick, snare by its second note, crash, a note no piece
    // plays, and an instrument without a pad.
    NoteListener listener({36, 40, 49, 99, -1});
    EXPECT_TRUE(isKickInstrument(0, listener, *vendor));
    EXPECT_TRUE(isSnareInstrument(1, listener, *vendor));
    EXPECT_FALSE(isKickInstrument(1, listener, *vendor));
    EXPECT_TRUE(isCymbalInstrument(2, listener, *vendor));
    EXPECT_FALSE(isTomInstrument(2, listener, *vendor));
    for (int instrument : {3, 4, 7})
    {
        EXPECT_FALSE(isCymbalInstrument(instrument, listener, *vendor));
        EXPECT_FALSE(isKickInstrument(instrument, listener, *vendor));
        EXPECT_FALSE(isHiHatInstrument(instrument, listener, *vendor));
    }
}

TEST(RhythmGrid, PositionsRoundToTheNearestEighthOfABeatHalvesUp)
{
    EXPECT_EQ(gridPosition(1.9375, 0.0), 16);
    EXPECT_EQ(gridPosition(1.93, 0.0), 15);
    EXPECT_EQ(gridPosition(5.9375, 4.0), 16);
    EXPECT_EQ(gridPosition(3.99, 4.0), 0);
    EXPECT_EQ(hitDigit("0101", 1), 1);
    EXPECT_EQ(hitDigit("0101", 2), 0);
    EXPECT_EQ(hitDigit("0101", 4), 0);
    EXPECT_EQ(hitDigit("0101", -1), 0);
}

TEST(RhythmGrid, OnsetsCountPositionsNotNotes)
{
    NoteListener listener({36, 38});
    MidiLoop loop(4, 4);
    loop.addNote(0.0, 38, 100, 0.005, 9);
    loop.addNote(0.01, 38, 100, 0.05, 9);
    loop.addNote(0.5, 38, 100, 0.1, 9);
    loop.addNote(0.5, 36, 100, 0.1, 9);   // another instrument
    loop.addNote(1.0, 38, 20, 0.1, 9);    // too soft for 30
    loop.addNote(3.5, 38, 100, 0.1, 9);
    loop.length = 4.0;
    EXPECT_EQ(countGridOnsets(1, loop, 0, 0.0, 1.0, listener), 2);
    EXPECT_EQ(countGridOnsets(1, loop, 0, 0.0, -1.0, listener), 4);
    EXPECT_EQ(countGridOnsets(1, loop, 30, 0.0, -1.0, listener), 3);
    EXPECT_EQ(countGridOnsets(1, loop, 0, 0.5, 3.5, listener), 2);   // to is exclusive
    EXPECT_EQ(countGridOnsets(0, loop, 0, 0.0, -1.0, listener), 1);
    EXPECT_EQ(countGridOnsets(1, MidiLoop(4, 4), 0, 0.0, -1.0, listener), 0);
}

class RhythmBlockGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::mt19937 random {7};
        weights.putSet("44", 256, 50, random);
        weights.putSet("34", 192, 200, random);
        weights.putSet("Latin", 256, 50, random);
    }
    WeightResources weights;
    VendorPtr vendor = vendorFromText(kLayout);
    MidiNow engine;
};

TEST_F(RhythmBlockGrid, GridHoldsTheBarsHitsOfEditedAndMoreLessLoopsAndAccents)
{
    const double s = 4.0;   // the second bar
    auto* groove = new MidiLoop(4, 4);
    groove->addNote(s - 0.2, 49, 100, 0.1, 9);        // previous bar
    groove->addNote(s - 0.03, 38, 100, 0.1, 9);       // early: the edited loop's window is 0.06
    groove->addNote(s + 1.9375, 42, 100, 0.1, 9);     // position 16
    groove->addNote(s + 1.93, 36, 100, 0.05, 9);      // position 15
    groove->addNote(s + 2.5, 2, 100, 0.1, 9);         // shaker pad: left out
    groove->addNote(s + 4.0, 45, 100, 0.1, 9);        // next bar
    groove->insertEvent(s + 3.0, 0xB9, 45, 127);      // a controller is no hit
    groove->length = 12.0;
    auto* playing = new MidiLoop(4, 4);
    playing->copyFrom(*groove);
    BlockListener listener;
    MidiDrumContainer block(&listener, playing, groove, vendor.get());
    block.moreLessLoop->addNote(s - 0.015, 45, 100, 0.1, 9);   // within 0.02: position 0
    block.moreLessLoop->addNote(s - 0.03, 51, 100, 0.1, 9);    // outside 0.02: ignored
    block.accents.push_back(Accent(s + 1.0, -1, 49, 110));     // position 8
    block.accents.push_back(Accent(-1.0, -1, -1, 100));        // not placed

    std::vector<bool> mask;
    ASSERT_TRUE(engine.prepareGrid(*groove, *vendor, mask));
    ASSERT_EQ(engine.grid.size(), 32u);
    block.accentsOn = true;
    engine.fillGridFromBlock(block, *vendor, static_cast<float>(s));

    std::vector<std::pair<int, int>> cells;
    for (size_t p = 0; p < engine.grid.size(); ++p)
        for (size_t l = 0; l < 8; ++l)
            if (engine.grid[p][l] != 0.0f)
            {
                EXPECT_EQ(engine.grid[p][l], 1.0f);
                cells.emplace_back(static_cast<int>(p), static_cast<int>(l));
            }
    const std::vector<std::pair<int, int>> want = {
        {0, kSnareLane}, {0, kTomLane}, {8, kCrashLane}, {15, kKickLane}, {16, kHatLane}};
    EXPECT_EQ(cells, want);
    EXPECT_EQ(engine.gridRows, engine.grid);

    block.accentsOn = false;
    engine.fillGridFromBlock(block, *vendor, static_cast<float>(s));
    EXPECT_EQ(engine.grid[8][kCrashLane], 0.0f);
    EXPECT_EQ(engine.grid[0][kSnareLane], 1.0f);
    EXPECT_EQ(engine.grid[0][kRideLane], 0.0f);
}

TEST_F(RhythmBlockGrid, GridAndMaskFollowTheMeterAndStayWithoutWeights)
{
    std::vector<bool> mask;
    MidiLoop waltz(3, 4);
    ASSERT_TRUE(engine.prepareGrid(waltz, *vendor, mask));
    EXPECT_EQ(engine.grid.size(), 24u);
    EXPECT_EQ(mask, std::vector<bool>(24, true));
    EXPECT_FALSE(engine.network.latin);

    // A Latin percussion layout takes the Latin set for 4/4 and 6/8 only.
    auto latin = vendorOf("Latin Percussion", {"Congas", "Bongos"});
    MidiLoop fourFour(4, 4);
    ASSERT_TRUE(engine.prepareGrid(fourFour, *latin, mask));
    EXPECT_TRUE(engine.network.latin);
    EXPECT_EQ(engine.grid.size(), 32u);
    ASSERT_TRUE(engine.prepareGrid(waltz, *latin, mask));
    EXPECT_FALSE(engine.network.latin);
    // 6/8 under the Latin set: 24 positions meet the set's first 192 inputs.
    MidiLoop sixEight(6, 8);
    ASSERT_TRUE(engine.prepareGrid(sixEight, *latin, mask));
    EXPECT_TRUE(engine.network.latin);
    EXPECT_EQ(engine.grid.size(), 24u);
    EXPECT_EQ(engine.reconstructGrid().at(0).size(), 256u);

    // No set for 7/8: grid and mask stay as they were.
    LogFolder logs;
    engine.grid[3][2] = 1.0f;
    mask[5] = false;
    MidiLoop seven(7, 8);
    EXPECT_FALSE(engine.prepareGrid(seven, *vendor, mask));
    EXPECT_EQ(engine.grid.size(), 24u);
    EXPECT_EQ(engine.grid[3][2], 1.0f);
    EXPECT_FALSE(mask[5]);
    EXPECT_NE(logs.errors().find("at timesig 7 / 8"), std::string::npos);
}

TEST_F(RhythmBlockGrid, HitStringsOfPiecesSharingALaneAddUp)
{
    auto layout = vendorOf("Drums", {"Claps", "Cowbell", "Kick"}, 60);
    MidiLoop loop(4, 4);
    loop.addNote(0.0, 62, 100, 0.1, 9);
    loop.addNote(1.0, 60, 100, 0.1, 9);
    loop.addNote(2.0, 61, 100, 0.1, 9);
    loop.addNote(4.5, 60, 100, 0.1, 9);   // the next bar
    loop.length = 8.0;
    std::vector<bool> mask;
    ASSERT_TRUE(engine.prepareGrid(loop, *layout, mask));
    const HitPatternMaker hitPatterns(nullptr);
    engine.fillGridFromHitStrings(hitPatterns, loop, *layout, 0.0f);
    EXPECT_EQ(engine.grid[0][6], 1.0f);
    EXPECT_EQ(engine.grid[8][7], 1.0f);
    EXPECT_EQ(engine.grid[16][7], 1.0f);
    EXPECT_EQ(engine.grid[4][7], 0.0f);
    engine.fillGridFromHitStrings(hitPatterns, loop, *layout, 4.0f);
    EXPECT_EQ(engine.grid[4][7], 1.0f);
    EXPECT_EQ(engine.grid[8][7], 0.0f);
    EXPECT_EQ(engine.gridRows, engine.grid);
}

TEST(RhythmFreePositions, ChordsOfOtherInstrumentsTakeAPosition)
{
    auto vendor = vendorFromText(kLayout);
    MidiLoop loop(4, 4);
    loop.addNote(-0.015, 38, 100, 0.1, 9);   // snapped to 0, with the hi-hat
    loop.addNote(0.0, 42, 100, 0.1, 9);
    loop.addNote(1.0, 38, 100, 0.1, 9);      // snare and hi-hat: position 8
    loop.addNote(1.0, 42, 100, 0.1, 9);
    loop.addNote(2.0, 36, 100, 0.1, 9);      // kick and hi-hat: position 16
    loop.addNote(2.0, 42, 100, 0.1, 9);
    loop.addNote(2.5, 42, 100, 0.1, 9);      // one note twice: position 20
    loop.addNote(2.52, 42, 100, 0.1, 9);
    loop.addNote(3.0, 44, 100, 0.1, 9);      // pedal and snare: position 24
    loop.addNote(3.0, 40, 100, 0.1, 9);
    loop.addNote(3.875, 49, 100, 0.1, 9);    // crash and ride on the last position
    loop.addNote(3.875, 51, 100, 0.1, 9);
    loop.sortEvents();
    loop.length = 4.0;
    std::vector<bool> mask(32, false);
    MidiNow engine;
    engine.markFreePositions(loop, 0.0f, *vendor, mask);
    std::vector<int> taken;
    for (size_t p = 0; p < mask.size(); ++p)
        if (!mask[p])
            taken.push_back(static_cast<int>(p));
    EXPECT_EQ(taken, (std::vector<int> {0, 8, 31}));
}

} // namespace
