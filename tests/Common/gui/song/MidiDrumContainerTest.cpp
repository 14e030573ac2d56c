/*
 * Builds drum blocks straight from loops, without a track or view, and checks how their settings,
 * their window and their loops depend on each other. The groove loop is the material; rebuilding
 * derives the playing loop from it with velocities and note replacements applied, and baking makes
 * that result the new groove. StartTime, EndTime and resizeEnd count beats within the material,
 * while Offset places the block in the song. Setting a velocity directly needs a rebuild before it
 * is heard, whereas the factor set through the block's amounts rebuilds by itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "midi/DrumBlockAmounts.h"
#include "tests/Common/songtrack/SongTestKit.h"

using namespace songtest;

namespace {

// Blocks are handed pointers to the kit and to what the vendor holds. Each test keeps its blocks
// in local `unique_ptr`s, so they are gone before these members are.
struct BlockTest : ::testing::Test
{
    TestKitListener kit;
    GmVendor gm;
};

}  // namespace

TEST_F(BlockTest, ConstructionTakesItsWindowFromThePlayingLoop)
{
    std::unique_ptr<MidiDrumContainer> block(blockOf(kit, gm.get(), grooveOf(8.0, {{0.0, 42}, {1.0, 36}})));
    EXPECT_TRUE(block->moreLessLoop->events.empty());
    // The More/Less loop starts without notes but already has the groove's length.
    EXPECT_DOUBLE_EQ(block->moreLessLoop->length, 8.0);
    EXPECT_DOUBLE_EQ(block->resizeEnd, 8.0);
    EXPECT_EQ(block->type, 1);
    EXPECT_EQ(block->instIntensity.size(), static_cast<size_t>(kit.instrumentCount()));
    EXPECT_EQ(block->percussionLoopNotes, (std::vector<int>{2, 3}));
    ASSERT_EQ(block->transforms.size(), 1u);
    EXPECT_EQ(block->transforms[0].grooveNote, 42);
}

TEST_F(BlockTest, GrooveIntensityBoundsKeepTheirFirstValue)
{
    std::unique_ptr<MidiDrumContainer> block(
        new MidiDrumContainer(&kit, new MidiLoop(4, 4), new MidiLoop(4, 4), gm.get()));
    // -1 marks both bounds as unset, so the next intensity sets them: 20 gives 16 and 26.
    block->grooveIntensityHigh = -1;
    block->grooveIntensityLow = -1;
    block->setGrooveIntensity(20);
    EXPECT_EQ(block->grooveIntensityLow, 16);
    EXPECT_EQ(block->grooveIntensityHigh, 26);
    // 30 lies above the upper bound, yet it is stored as it is and moves neither bound.
    block->setGrooveIntensity(30);
    EXPECT_EQ(block->grooveIntensity, 30);
    EXPECT_EQ(block->grooveIntensityLow, 16);
    EXPECT_EQ(block->grooveIntensityHigh, 26);
}

TEST_F(BlockTest, PartTypeFromName)
{
    std::unique_ptr<MidiDrumContainer> block(
        new MidiDrumContainer(&kit, new MidiLoop(4, 4), new MidiLoop(4, 4), gm.get()));
    // The kind of part counts before the section it belongs to: "Chorus Fill 2" is a fill, 6, not
    // a chorus, 4. Case is ignored, and an empty name leaves the decision to the path.
    const struct
    {
        const char* name;
        const char* path;
        int type;
    } cases[] = {
        {"Chorus Fill 2", "", 6},  {"Pre-Chorus", "", 4},  {"pre chorus", "", 3},   {"", "Rock/Song 1/Intro A", 0},
        {"Groove 12", "", 1},      {"OUTRO", "", 5},       {"Ending 3", "", 7},     {"bridge", "", 2},
    };
    // One block serves all cases, so the type has to be set afresh each time: "Groove 12" must
    // give 1 right after the intro left 0.
    for (const auto& c : cases) {
        block->browserPathParts = StringList(c.path, '/');
        block->setTypeFromName(c.name);
        EXPECT_EQ(block->type, c.type) << c.name << " / " << c.path;
    }
}

TEST_F(BlockTest, SettersAndGettersKeepTheirDefaults)
{
    std::unique_ptr<MidiDrumContainer> block(blockOf(kit, gm.get(), grooveOf(4.0, {{0.0, 36}})));
    // A strength as small as 0.005 reads back as 0, while 0.3 is kept.
    block->setInstQuantize(0.005, 2);
    EXPECT_EQ(block->getInstQuantize(2), 0.0);
    block->setInstQuantize(0.3, 2);
    EXPECT_DOUBLE_EQ(block->getInstQuantize(2), 0.3);
    // Indexes outside the kit are answered with fixed values: 0.5 below the range, 0 above it.
    EXPECT_EQ(block->getInstQuantize(-1), 0.5);
    EXPECT_EQ(block->getInstQuantize(99), 0.0);
    EXPECT_EQ(block->getInstrumentVelocity(99), 0.0);
    EXPECT_EQ(block->getInstQuantizeType(99), 0);

    block->setEnabledInstruments({1, 3});
    EXPECT_EQ(block->enabledInstrumentCount(), 2);
    // An empty list lifts the restriction instead of silencing the block: the count is 0, yet
    // instrument 5 plays.
    block->setEnabledInstruments({});
    EXPECT_EQ(block->enabledInstrumentCount(), 0);
    EXPECT_TRUE(block->isInstrumentEnabled(5));
}

TEST_F(BlockTest, BakeAndSetGrooveLoopResetTheSettings)
{
    std::unique_ptr<MidiDrumContainer> block(blockOf(kit, gm.get(), grooveOf(4.0, {{0.0, 36}, {1.0, 38}})));
    block->setInstrumentVelocity(1.2, TestKitListener::kKick);
    // Carries the 1.2 into the playing loop, which is what the bake takes over.
    block->rebuildLoop();
    block->bakePlayingLoop();
    // The factor is now part of the notes; left at 1.2 it would be applied to them a second time.
    EXPECT_EQ(block->getInstrumentVelocity(TestKitListener::kKick), 1.0);
    // The baked groove holds the played velocity.
    EXPECT_EQ(noteOns(*block->getGrooveLoop()).front().velocity, 125);

    // The end follows the new material, from 4 beats to 6.
    block->setGrooveLoop(grooveOf(6.0, {{0.0, 42}}));
    EXPECT_DOUBLE_EQ(block->RealEndTime, 6.0);
}

TEST_F(BlockTest, AVelocityFactorSetsItsInstrumentsAndRebuildsThePlayingLoop)
{
    std::unique_ptr<MidiDrumContainer> block(blockOf(kit, gm.get(), grooveOf(4.0, {{0.0, 36}, {1.0, 38}})));
    block->rebuildLoop();
    // Held by value, so the rebuild below cannot change what is compared.
    const auto before = noteOns(*block->getPlayingLoop());
    ASSERT_EQ(before.size(), 2u);
    // No `rebuildLoop` call follows: the setter has to renew the playing loop itself, and for the
    // kick alone.
    amountsOf(*block).setVelocityFactor(1.2, {TestKitListener::kKick});
    EXPECT_DOUBLE_EQ(block->getInstrumentVelocity(TestKitListener::kKick), 1.2);
    EXPECT_DOUBLE_EQ(block->getInstrumentVelocity(TestKitListener::kSnare), 1.0);
    const auto after = noteOns(*block->getPlayingLoop());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_GT(after[0].velocity, before[0].velocity);
    EXPECT_EQ(after[1].velocity, before[1].velocity);
}

TEST_F(BlockTest, SetEndTimeMovesResizeEndOnlyWithinTheGroove)
{
    std::unique_ptr<MidiDrumContainer> block(blockOf(kit, gm.get(), grooveOf(8.0, {{0.0, 36}})));
    block->Offset = 10.0;
    // The argument is a song position: 16 less the Offset of 10 leaves an EndTime of 6, within the
    // 8-beat groove, so resizeEnd follows.
    block->setEndTime(16.0);
    EXPECT_DOUBLE_EQ(block->EndTime, 6.0);
    EXPECT_DOUBLE_EQ(block->resizeEnd, 6.0);
    block->setEndTime(26.0);   // longer than the groove: resizeEnd stays
    EXPECT_DOUBLE_EQ(block->EndTime, 16.0);
    EXPECT_DOUBLE_EQ(block->resizeEnd, 6.0);
    block->setEndTime(5.0);    // before the start: refused
    EXPECT_DOUBLE_EQ(block->EndTime, 16.0);
}

TEST_F(BlockTest, AssignFromCopiesSettingsAndDetectsOrCopiesTransforms)
{
    std::unique_ptr<MidiDrumContainer> source(blockOf(kit, gm.get(), grooveOf(8.0, {{0.0, 42}, {0.5, 42}, {1.0, 36}})));
    source->setInstrumentVelocity(0.8, TestKitListener::kKick);
    source->setIntensity(0.7, TestKitListener::kSnare);
    source->Name = "Verse";
    source->Offset = 4.0;
    source->type = 4;
    source->addAccent(Accent(2.0, 0, 49, 110));

    // Both loops are empty here, so whatever the copy holds afterwards came through `assignFrom`.
    std::unique_ptr<MidiDrumContainer> copy(new MidiDrumContainer(&kit, new MidiLoop(4, 4), new MidiLoop(4, 4), gm.get()));
    copy->assignFrom(*source);
    EXPECT_EQ(copy->Name, "Verse");
    EXPECT_EQ(copy->type, 4);
    EXPECT_DOUBLE_EQ(copy->getStartPosition(), 4.0);
    EXPECT_DOUBLE_EQ(copy->getInstrumentVelocity(TestKitListener::kKick), 0.8);
    EXPECT_DOUBLE_EQ(copy->getIntensity(TestKitListener::kSnare), 0.7);
    ASSERT_EQ(copy->accents.size(), 1u);
    ASSERT_EQ(copy->transforms.size(), 1u);
    EXPECT_EQ(copy->transforms[0].grooveNote, 42);

    // With transforms the list is copied, not detected again.
    source->transforms[0].replacementNote = 51;
    source->transforms[0].replacementLabel = "Ride Bow";
    std::unique_ptr<MidiDrumContainer> second(new MidiDrumContainer(&kit, new MidiLoop(4, 4), new MidiLoop(4, 4), gm.get()));
    second->assignFrom(*source);
    // A new detection would have found the groove's 42 without the replacement. The 51 in the
    // playing loop below also shows that `assignFrom` rebuilds it, as nothing else here does.
    EXPECT_EQ(second->transforms[0].replacementNote, 51);
    EXPECT_EQ(noteOns(*second->getPlayingLoop()).front().note, 51);
}

TEST_F(BlockTest, CopyVisiblePartStartsAtZero)
{
    std::unique_ptr<MidiDrumContainer> source(
        blockOf(kit, gm.get(), grooveOf(8.0, {{0.0, 36}, {2.0, 38}, {3.0, 42}, {5.0, 36}})));
    // The window from 2 to 4 takes in the notes at 2 and 3 and leaves out those at 0 and 5.
    source->StartTime = 2.0;
    source->EndTime = 4.0;
    source->Offset = 8.0;
    source->rebuildLoop();
    std::unique_ptr<MidiDrumContainer> copy(new MidiDrumContainer(&kit, new MidiLoop(4, 4), new MidiLoop(4, 4), gm.get()));
    copy->copyVisiblePartFrom(*source);
    // The Offset of 8 is not taken over, and the groove itself is trimmed: the notes at 2 and 3
    // move to 0 and 1.
    EXPECT_EQ(copy->Offset, 0.0);
    EXPECT_EQ(copy->StartTime, 0.0);
    EXPECT_EQ(copy->EndTime, 2.0);
    EXPECT_EQ(copy->resizeEnd, 2.0);
    const auto ons = noteOns(*copy->getGrooveLoop());
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].time, 0.0);
    EXPECT_EQ(ons[1].time, 1.0);
}
