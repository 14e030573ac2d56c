/*
 * Checks the text form of a drum block in both directions: blocks built in memory are written with
 * writeText and compared line by line, and short texts are read back and the resulting fields
 * inspected. The fixture's textOf and read are those two directions, and the round trip test feeds
 * the output of one into the other. In the text an event is one packed integer followed by its
 * time. One test reads event sections straight into loops through MidiSequenceReader, without a
 * block.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "foundation/ConfigFile.h"
#include "midi/MidiSequenceReader.h"
#include "foundation/ReaderContext.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "foundation/TextStream.h"
#include "midi/MidiMessage.h"

using namespace songtest;

namespace {

struct BlockTextTest : ::testing::Test
{
    TestKitListener kit;
    GmVendor gm;

    std::unique_ptr<MidiDrumContainer> emptyBlock()
    {
        return std::unique_ptr<MidiDrumContainer>(
            new MidiDrumContainer(&kit, new MidiLoop(4, 4), new MidiLoop(4, 4), gm.get()));
    }
    static std::string textOf(MidiDrumContainer& block, int part)
    {
        TextStream out;
        block.writeText(out, part);
        return out.text();
    }
    // The body holds the rows of a block without the closing brace, which is added here so that
    // the reader meets the end of the block.
    static void read(MidiDrumContainer& block, const std::string& body)
    {
        ConfigFile file(body + "}\n", "block");
        ReaderContext ctx(file);
        block.readBlock(ctx);
    }
    // The key must be followed by a space or be the whole line, so a longer key that merely begins
    // with the same letters is not matched.
    static std::vector<std::string> linesWithKey(const std::string& text, const std::string& key)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key + " ", 0) == 0 || line == key)
                lines.push_back(line);
        return lines;
    }
};

// Counts the value and time pairs after the key. "Events 6562960 1.5 " has two tokens after the
// key and gives 1; the trailing space adds none.
size_t pairsOnLine(const std::string& line)
{
    std::istringstream in(line);
    std::string token;
    size_t count = 0;
    in >> token;   // the key
    while (in >> token)
        ++count;
    return count / 2;
}

}  // namespace

TEST_F(BlockTextTest, EventListsBreakAfter29ThenEvery30)
{
    auto block = emptyBlock();
    for (int i = 0; i < 61; ++i)
        block->getGrooveLoop()->events.push_back(MidiMessage{i * 0.25, 36, 0x90, 100});
    // The 61 events split as 29 + 30 + 2, so both the shorter first line and the full second line
    // are reached, with a rest on a third.
    const auto lines = linesWithKey(textOf(*block, -1), "Events");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(pairsOnLine(lines[0]), 29u);
    EXPECT_EQ(pairsOnLine(lines[1]), 30u);
    EXPECT_EQ(pairsOnLine(lines[2]), 2u);

    auto single = emptyBlock();
    single->getGrooveLoop()->events.push_back(MidiMessage{1.5, 36, 0x90, 100});
    // The packed value is status | data1 << 8 | data2 << 16: 0x90 + 36 * 256 + 100 * 65536 =
    // 6562960. The row ends in a space because one follows each number.
    EXPECT_EQ(linesWithKey(textOf(*single, 6), "Events"), (std::vector<std::string>{"Events 6562960 1.5 "}));
}

// A part number limits writeText to one group of rows, and -1 writes all of them. A part with
// nothing to say gives an empty string, as part 0 does here.
TEST_F(BlockTextTest, PartsSelectTheirRows)
{
    auto block = emptyBlock();
    block->addAccent(Accent(2.0, 0, 49, 110));
    block->accentsOn = true;
    EXPECT_EQ(textOf(*block, 9), "AccentsOn 1\nAccent 2 49 110\n");
    EXPECT_EQ(textOf(*block, 0), "");
    EXPECT_EQ(textOf(*block, 3), "Mute 0\n");
    EXPECT_EQ(textOf(*block, 7), "Type 1\n");
    // No More/Less hits: no MoreLess line; empty slots: one line each.
    block->setPercussionLoop(0, nullptr, "");
    const std::string all = textOf(*block, -1);
    EXPECT_TRUE(linesWithKey(all, "MoreLess").empty());
    EXPECT_EQ(linesWithKey(all, "PercussionLoop").size(), 3u);
    EXPECT_TRUE(linesWithKey(all, "PercussionNote").empty());
    EXPECT_EQ(linesWithKey(all, "InstIntensity").size(), static_cast<size_t>(kit.instrumentCount()));
}

TEST_F(BlockTextTest, ReaderKeepsTheLastAccentAndTheTransformsFromPositionZero)
{
    auto block = emptyBlock();
    // Two accents are read but only the later one is left. Of the transforms, the first two rows
    // have a 1 among their last three numbers and neither is left afterwards; the third has 0 in
    // all three and stays.
    read(*block,
         "Accent 1 49 100\nAccent 3 57 90\n"
         "KitPieceTransform \" \" 42 42 \"Hi-Hat Closed\" \"Hi-Hat Closed\" 0 2 0 1 0 0\n"
         "KitPieceTransform \"Bell\" 53 53 \"Original\" \"Ride Bell\" 0 3 0 0 0 1\n"
         "KitPieceTransform \"Bow\" 51 51 \"Original\" \"Ride Bow\" 0 3 0 0 0 0\n"
         "Events 6562960\n");
    ASSERT_EQ(block->accents.size(), 1u);
    EXPECT_EQ(block->accents[0].time, 3.0);
    EXPECT_EQ(block->accents[0].note, 57);
    ASSERT_EQ(block->transforms.size(), 1u);
    EXPECT_EQ(block->transforms[0].replacementNote, 51);
    EXPECT_EQ(block->transforms[0].articulation, "Bow");
    EXPECT_FALSE(block->transforms[0].byArticulation);
    // A packed value without its time lands at 0.
    ASSERT_EQ(block->getGrooveLoop()->events.size(), 1u);
    EXPECT_EQ(block->getGrooveLoop()->events[0].time, 0.0);
    EXPECT_TRUE(block->eventsRead);
}

TEST_F(BlockTextTest, MidiEventsSectionSkipsMutedNotesAndDrawsCurves)
{
    MidiLoop groove(4, 4), playing(4, 4);
    {
        MidiSequenceReader reader(&groove, &playing);
        // A note may carry a start and an end, so "6562960 2 2.25" becomes a note-on at 2 and a
        // note-off at 2.25. The first note is marked with m and leaves no event. 4194736 is 0xB0 +
        // 1 * 256 + 64 * 65536, a controller event with a single time.
        ConfigFile file("EndTime 4\nEvents 6562960 0 0.5 m 4194736 1 6562960 2 2.25\n}\n", "seq");
        ReaderContext ctx(file);
        reader.readBlock(ctx);
    }
    EXPECT_EQ(groove.length, 4.0);
    ASSERT_EQ(groove.events.size(), 3u);
    EXPECT_EQ(groove.events[0].status, 0xB0);
    EXPECT_EQ(groove.events[0].data1, 1);
    EXPECT_EQ(groove.events[0].data2, 64);
    EXPECT_EQ(groove.events[0].time, 1.0);
    EXPECT_EQ(groove.events[1].status, 0x90);
    EXPECT_EQ(groove.events[2].status, 0x80);
    EXPECT_EQ(groove.events[2].time, 2.25);
    EXPECT_EQ(playing.events.size(), 3u);

    MidiLoop curve(4, 4);
    {
        // The second loop is optional: with a null pointer only the first one is filled.
        MidiSequenceReader reader(&curve, nullptr);
        ConfigFile file("CC 7 0 0.0 1 0.5\nCC 200 0 1\n}\n", "seq");
        ReaderContext ctx(file);
        reader.readBlock(ctx);
    }
    std::vector<std::pair<double, int>> points;
    for (const MidiMessage& e : curve.events)
        points.emplace_back(e.time, e.data2);
    // The curve runs from value 0.0 at time 0 to 0.5 at time 1, and 0.5 * 127 cut to an integer is
    // 63. Points come at steps of 8 in value, so 8 falls at 8 / 63, and the end point is added
    // exactly. The row for controller 200 adds no points, or the count would differ.
    std::vector<std::pair<double, int>> expected{{0.0, 0}};
    for (int v = 8; v <= 56; v += 8)
        expected.emplace_back(v / 63.0, v);
    expected.emplace_back(1.0, 63);
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].first, expected[i].first, 1e-12) << i;
        EXPECT_EQ(points[i].second, expected[i].second) << i;
    }
}

TEST_F(BlockTextTest, WriteReadWriteKeepsEveryEdit)
{
    auto block = std::unique_ptr<MidiDrumContainer>(
        blockOf(kit, gm.get(), grooveOf(8.0, {{0.0, 42}, {0.5, 42}, {1.0, 38}, {2.0, 36}, {3.5, 46}})));
    block->Name = "Verse \"A\"";
    block->FileName = "grooves/verse a.mid";
    block->browserPathParts = StringList("Rock/Verse", '/');
    block->favoritePathParts = StringList("Mine", '/');
    block->Offset = 16.0;
    block->Velocity = -5;
    block->type = 4;
    block->mute = true;
    block->setSelected(true);
    block->setIntensity(0.62, TestKitListener::kSnare);
    block->setInstrumentVelocity(1.25, TestKitListener::kKick);
    addNote(*block->moreLessLoop, 1.5, 38, 70);
    MidiLoop shaker(4, 4);
    addNote(shaker, 0.0, 2, 30, 0.2);
    shaker.length = 1.0;
    block->setPercussionLoop(1, &shaker, "Shaker 1");
    block->setPowerhandNote(51, 0, false, "Bow");
    block->setInstrumentArticulation(40, TestKitListener::kSnare);
    block->addAccent(Accent(2.0, 0, 49, 115));
    block->setAccentsOn(true);

    // Comparing the two texts covers each row the writer produces, so a written field that the
    // reader loses or alters shows up here without a check of its own.
    const std::string first = textOf(*block, -1);
    auto read = emptyBlock();
    // The class name is needed because the local variable read hides the fixture's function.
    BlockTextTest::read(*read, first);
    const std::string second = textOf(*read, -1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(read->Name, "Verse \"A\"");
    EXPECT_TRUE(read->mute);
    EXPECT_EQ(read->transforms.size(), 2u);
    ASSERT_EQ(read->percussionLoops.size(), 3u);
    EXPECT_TRUE(read->percussionLoops[1] != nullptr);
}

TEST_F(BlockTextTest, AmountsOfUnknownInstrumentsAreSkipped)
{
    auto block = emptyBlock();
    // The unknown name drops only its own row; the rows after it must still take effect.
    read(*block, "ClearNotes\nInstIntensity \"Cowbell\" 0.9\nInstIntensity \"Tom\" 0.7\nInstrumentVelocity \"Kick\" 1.5\n");
    EXPECT_DOUBLE_EQ(block->getIntensity(TestKitListener::kTom), 0.7);
    EXPECT_DOUBLE_EQ(block->getInstrumentVelocity(TestKitListener::kKick), 1.5);
    // The text has no Events row, and the flag must tell that apart from a block whose events were
    // read.
    EXPECT_FALSE(block->eventsRead);
}
