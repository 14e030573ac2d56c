// The More/Less amount of song blocks with a deterministic rhythm engine, and
// the private block copies the changer thread works on.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

#include "songtrack/BlockAmountChanger.h"
#include "songtrack/BlockWorkCopies.h"
#include "midi/Accent.h"
#include "midi/KitPieceTransform.h"
#include "midi/MidiLoop.h"
#include "songtrack/PercussionVariations.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace {

using songtest::BlockFixture;
using songtest::grooveOf;
using Kit = songtest::TestKitListener;

// Stands in for the rhythm engine: the instrument keeps round(amount x
// eighths) hits, on the eighth grid of the groove loop, played with the seed
// note; onsets are counted by their definition (eighth-of-a-beat cells).
class EighthGridEngine : public BlockRhythmEngine
{
public:
    // One request as the changer made it. Tests read the list for the order of instruments, the
    // seed chosen and the amount asked for, which can differ from the amount stored in the block.
    struct Call
    {
        int instrument, seed;
        double amount;
    };
    // Replaces the instrument's hits instead of adding to them, so the outcome depends on the
    // amount alone. In a block of 4 beats there are 8 eighths: 0.75 gives int(6.5) = 6 hits at 0.0
    // to 2.5, and 0.25 gives 2. A negative seed removes the old hits and adds none, but the call
    // is still recorded.
    void changeInstrument(MidiDrumContainer& block, int32_t instrument, int32_t seed, double amount) override
    {
        calls.push_back({instrument, seed, amount});
        MidiLoop* groove = block.getGrooveLoop();
        MidiDrumContainerListener& kit = *block.getListener();
        groove->removePieceEvents(instrument, 0.0, block.RealEndTime, kit);
        const int eighths = int(block.RealEndTime * 2);
        const int hits = int(amount * eighths + 0.5);
        for (int i = 0; i < hits && seed >= 0; ++i)
            songtest::addNote(*groove, i * 0.5, seed, 90);
        groove->sortEvents();
        // Runs once the groove loop is complete again, so a test can raise the abort flag between
        // two instruments without leaving one half done.
        if (afterCall)
            afterCall();
    }
    int32_t overshoot() const override { return overshootSteps; }
    // Setting 0 stores nextOvershoot instead, so a changer that clears the count and reads it back
    // finds the steps the test planned. With nextOvershoot left at 0 this is a plain setter.
    void setOvershoot(int32_t steps) override { overshootSteps = steps == 0 ? nextOvershoot : steps; }
    int32_t countGridOnsets(int32_t instrument, const MidiLoop& loop, int32_t minVelocity, double from,
                            double to) override
    {
        // The set counts a cell once, however many notes fall into it. Adding 0.0625, half a cell,
        // centres the cells on the grid: from 0, a note at 2.0 gives 16.5 and one at 2.05 gives
        // 16.9, both cell 16. A note must be louder than minVelocity; `from` is included and `to`
        // is not.
        std::set<long> cells;
        for (const MidiMessage& e : loop.events)
            if (e.isNoteOn() && e.data2 > minVelocity && e.time >= from && e.time < to &&
                kit->instrumentOfNote(e.data1) == instrument)
                cells.insert(long((e.time - from + 0.0625) * 8));
        return int32_t(cells.size());
    }

    // Borrowed, and needed before countGridOnsets looks up a note; the fixture's constructor sets
    // it.
    Kit* kit = nullptr;
    std::vector<Call> calls;
    int32_t overshootSteps = 0;
    int32_t nextOvershoot = 0;
    std::function<void()> afterCall;
};

struct AmountFixture : BlockFixture
{
    AmountFixture() { engine.kit = &kit; }
    // Builds a fresh context on each call, which a test may adjust before handing it to a changer.
    // It points to the fixture's engine and its callback reads the fixture's abort flag, so a flag
    // raised in the middle of a pass is seen at the changer's next check.
    BlockAmountChanger::Context context()
    {
        BlockAmountChanger::Context c;
        c.engine = &engine;
        c.drumViews = 6;
        c.aborted = [this] { return abort.load(); };
        c.countHits = true;
        return c;
    }
    // Counts in the groove loop, not the playing loop, so changes show even when no rebuild
    // followed.
    int hitsOf(const MidiDrumContainer& b, int instrument)
    {
        int n = 0;
        for (const auto& e : songtest::noteOns(*b.getGrooveLoop()))
            n += kit.instrumentOfNote(e.note) == instrument;
        return n;
    }
    EighthGridEngine engine;
    std::atomic<bool> abort {false};
};

TEST_F(AmountFixture, AmountsCloserThanAThousandthChangeNothing)
{
    auto b = block(grooveOf(4.0, {{0.0, 36}, {1.0, 38}, {2.0, 36}, {3.0, 38}}));
    BlockAmountChanger changer(context());
    // The block starts at 0.5. A request for 0.5005 is 0.0005 away and is dropped without touching
    // the stored amount, so the next request is again measured from 0.5; 0.501 is a full
    // thousandth away and goes through.
    changer.changeInstrumentAmount(*b, 0.5005, Kit::kKick, false);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_DOUBLE_EQ(b->getIntensity(Kit::kKick), 0.5);
    changer.changeInstrumentAmount(*b, 0.501, Kit::kKick, false);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0].seed, 36);
    EXPECT_DOUBLE_EQ(b->getIntensity(Kit::kKick), 0.501);
}

TEST_F(AmountFixture, EveryPlayedInstrumentAndTheBlockAmount)
{
    auto b = block(grooveOf(4.0, {{0.0, 36}, {1.0, 38}, {0.5, 42}, {3.0, 1}}));
    BlockAmountChanger changer(context());
    // An instrument of -1 stands for the instruments the block plays. Note 1 in the groove belongs
    // to the percussion pad, so it is there to be passed over.
    changer.changeInstrumentAmount(*b, 0.75, -1, false);
    std::vector<int> changed;
    for (const auto& call : engine.calls)
        changed.push_back(call.instrument);
    // The one-shot percussion pad (instrument 6) has its own operation.
    EXPECT_EQ(changed, (std::vector<int> {Kit::kKick, Kit::kSnare, Kit::kHiHat}));
    EXPECT_FLOAT_EQ(b->blockAmount, 0.75f);
    EXPECT_EQ(hitsOf(*b, Kit::kSnare), 6);   // 0.75 of 8 eighths
}

TEST_F(AmountFixture, AnUnplayedHiHatGrowsFromItsPedal)
{
    // Declared before the block that uses its vendor, so it is destroyed after it.
    songtest::OwnedVendor layout;
    layout.add("Hi-Hat", {42, 46});
    layout.add("Hi-Hat Pedal", {44});
    std::unique_ptr<MidiDrumContainer> b(songtest::blockOf(kit, layout.vendor, grooveOf(4.0, {{0.0, 36}})));
    BlockAmountChanger changer(context());
    // The groove has no hi-hat note to take as a seed, so the changer must pick one from the
    // layout: here the pedal's 44, not the closed note 42.
    changer.changeInstrumentAmount(*b, 0.6, Kit::kHiHat, false);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0].seed, 44);
    // With the GM layout (no piece named "Hi-Hat") the closed note stays the seed.
    auto gmBlock = block(grooveOf(4.0, {{0.0, 36}}));
    changer.changeInstrumentAmount(*gmBlock, 0.6, Kit::kHiHat, false);
    EXPECT_EQ(engine.calls.back().seed, 42);
}

TEST_F(AmountFixture, AnAbortKeepsEarlierInstrumentsAndSkipsTheRebuild)
{
    auto b = block(grooveOf(4.0, {{0.0, 36}, {1.0, 38}, {0.5, 42}}));
    // Gives the block a playing loop to compare with; after the abort it must still hold these
    // notes although the groove loop has changed.
    b->rebuildLoop();
    const auto playingBefore = songtest::noteEvents(*b->getPlayingLoop());
    // The flag goes up at the end of the first engine call. The kick is therefore finished, with
    // its amount stored and 0.25 × 8 = 2 hits, while the snare keeps 0.5 and is never sent to the
    // engine.
    engine.afterCall = [this] { abort = true; };
    BlockAmountChanger changer(context());
    changer.changeInstrumentAmount(*b, 0.25, -1, false);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(b->getIntensity(Kit::kKick), 0.25);
    EXPECT_DOUBLE_EQ(b->getIntensity(Kit::kSnare), 0.5);
    EXPECT_EQ(hitsOf(*b, Kit::kKick), 2);
    EXPECT_EQ(songtest::noteEvents(*b->getPlayingLoop()), playingBefore);
    // The whole computation answers 0 once aborted.
    EXPECT_EQ(changer.computeAmountChange({b.get()}, 0.7, Kit::kSnare, 0), 0);
}

TEST_F(AmountFixture, TheStepCorrectionOfTheDrumPass)
{
    auto first = block(grooveOf(4.0, {{0.0, 36}, {2.0, 36}}));
    auto second = block(grooveOf(4.0, {{1.0, 36}}));
    // Both blocks start from neutral drag amounts, matching the reference amount of 0.5 set in the
    // context below.
    for (auto* b : {first.get(), second.get()})
        b->setDragAmounts(std::vector<double>(9, 0.5));
    auto c = context();
    c.referenceAmount = 0.5;
    c.selectedPieces = {Kit::kKick};
    {
        BlockAmountChanger changer(c);
        engine.nextOvershoot = 3;
        // The three steps the engine overshot are returned and also taken off the stored amount, a
        // thousandth each: 0.510 - 3 × 0.001 = 0.507.
        EXPECT_EQ(changer.computeAmountChange({first.get(), second.get()}, 0.510, Kit::kKick, 0), 3);
        EXPECT_NEAR(first->getIntensity(Kit::kKick), 0.507, 1e-9);
        EXPECT_TRUE(changer.blocksChanged);
        // The block keeps the power hand it had: no new list, no sign to move.
        EXPECT_EQ(changer.focusedPiece, -1);
        EXPECT_FALSE(changer.signRefresh);
        ASSERT_EQ(first->transforms.size(), 1u);
        EXPECT_EQ(first->transforms[0].replacementNote, 36);
    }
    {
        // Exactly 0.5 with no percussion piece: 0, whatever the blocks did.
        BlockAmountChanger changer(c);
        EXPECT_EQ(changer.computeAmountChange({first.get(), second.get()}, 0.5, Kit::kKick, 0), 0);
    }
    {
        // No block selected: nothing set a correction.
        BlockAmountChanger changer(c);
        // kNoResult keeps an empty selection apart from a correction of 0, which the scope above
        // gets with blocks selected.
        EXPECT_EQ(changer.computeAmountChange({}, 0.6, Kit::kKick, 0), BlockAmountChanger::kNoResult);
    }
}

TEST_F(AmountFixture, TheEngineAimsPastAChangePendingOnTheSameInstrumentOnly)
{
    struct Case
    {
        int pendingOn;
        double engineAmount;
    };
    // With 0.1 pending on the kick, the engine is asked for 0.6 instead of 0.7; the same change
    // pending on the snare leaves the kick's request alone. The block stores the requested 0.7
    // either way.
    const Case cases[] = {{Kit::kKick, 0.6}, {Kit::kSnare, 0.7}};
    for (const Case& c : cases) {
        auto b = block(grooveOf(4.0, {{0.0, 36}, {1.0, 38}}));
        b->setIntensityTarget(0.1, c.pendingOn);
        // The engine is shared by both cases, so the earlier call has to go before the count of
        // one below can hold.
        engine.calls.clear();
        BlockAmountChanger changer(context());
        changer.changeInstrumentAmount(*b, 0.7, Kit::kKick, false);
        ASSERT_EQ(engine.calls.size(), 1u);
        EXPECT_NEAR(engine.calls[0].amount, c.engineAmount, 1e-9) << "pending on " << c.pendingOn;
        EXPECT_DOUBLE_EQ(b->getIntensity(Kit::kKick), 0.7);
    }
}

// A block without a powerhand takes the changed piece as one; a block with
// one keeps it, and the changer's focus stays where it was.
TEST_F(AmountFixture, OnlyABlockWithoutPowerhandTakesTheChangedPieceAsOne)
{
    struct Case
    {
        const char* name;
        bool withPowerhand;
    };
    for (const Case& row : {Case {"no powerhand", false}, Case {"a kick powerhand", true}}) {
        SCOPED_TRACE(row.name);
        auto b = block(grooveOf(4.0, {{0.0, 36}, {1.0, 38}}));
        b->setDragAmounts(std::vector<double>(9, 0.5));
        // Drops any powerhand the block was created with, so that the first row really starts
        // without one.
        b->transforms.clear();
        if (row.withPowerhand) {
            // The notes are equal and only the labels differ, which is enough for inForce() to be
            // true. "Kick 2" also serves as a marker: it would be lost if the changer put its own
            // entry in place of this one.
            KitPieceTransform kick;
            kick.grooveNote = kick.replacementNote = 36;
            kick.grooveInstrument = Kit::kKick;
            kick.grooveLabel = "Kick";
            kick.replacementLabel = "Kick 2";
            b->transforms = {kick};
        }
        // A reset from 0.7 back to neutral: the rebuild plays the engine's
        // snare hits, which the hit count sees.
        b->setIntensity(0.7, Kit::kSnare);
        auto c = context();
        c.selectedPieces = {Kit::kSnare};
        BlockAmountChanger changer(c);
        changer.computeAmountChange({b.get()}, 0.6, Kit::kSnare, 1);
        // Makes sure the pass counted hits, so that the powerhand checks below do not rest on a
        // silent block.
        ASSERT_GT(changer.hitCount, 0);
        ASSERT_EQ(b->transforms.size(), 1u);
        const KitPieceTransform& powerhand = b->transforms[0];
        if (row.withPowerhand) {
            EXPECT_EQ(powerhand.grooveNote, 36);
            EXPECT_EQ(powerhand.replacementLabel, "Kick 2");
            EXPECT_TRUE(powerhand.inForce());
            EXPECT_EQ(changer.focusedPiece, -1);
            EXPECT_FALSE(changer.signRefresh);
        } else {
            // The new powerhand maps the snare to itself, with equal notes and labels, so it is
            // present but not in force. The changer reports it through focusedPiece and
            // signRefresh, which stay at -1 and false when the block had one already.
            EXPECT_EQ(powerhand.grooveNote, 38);
            EXPECT_EQ(powerhand.replacementNote, 38);
            EXPECT_EQ(powerhand.grooveInstrument, Kit::kSnare);
            EXPECT_EQ(powerhand.replacementLabel, powerhand.grooveLabel);
            EXPECT_FALSE(powerhand.inForce());
            EXPECT_EQ(changer.focusedPiece, Kit::kSnare);
            EXPECT_TRUE(changer.signRefresh);
        }
    }
}

TEST_F(AmountFixture, ANeutralPercussionPieceSwitchedOffRemembersItsOwnHits)
{
    constexpr int kShaker = Kit::kShaker;
    auto withHits = block(grooveOf(4.0, {{0.0, 36}, {0.5, 2}, {1.5, 2}}, 30));
    auto without = block(grooveOf(4.0, {{0.0, 36}}));
    auto c = context();
    c.selectedPieces = {kShaker};
    BlockAmountChanger changer(c);
    // One pass over a block with shaker hits (note 2) and one without, both at the neutral 0.5.
    EXPECT_EQ(changer.computeAmountChange({withHits.get(), without.get()}, 0.0, kShaker, 0), 0);
    // The minus sign marks the piece as switched off while the size keeps the old amount, 0.5. The
    // block that had no shaker hits stays at plain 0.5. Switching off also needs no engine call.
    EXPECT_DOUBLE_EQ(withHits->getIntensity(kShaker), -0.5);
    EXPECT_DOUBLE_EQ(without->getIntensity(kShaker), 0.5);
    EXPECT_EQ(withHits->percussionLoops.at(1), nullptr);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(AmountFixture, TheHitCountTakesOffAPlayingAccentOfACountedPiece)
{
    // Kicks in three eighth-of-a-beat cells (2.0 and 2.05 share one), one snare.
    auto b = block(grooveOf(4.0, {{0.0, 36}, {1.0, 36}, {2.0, 36}, {2.05, 36}, {1.5, 38}}));
    // An accent on the kick's note at the start of the block, where a kick is played. It lowers
    // the count only while accents are on and the kick is among the counted pieces: 3 - 1 = 2 for
    // the kick, 1 for the snare, and 3 + 1 - 1 = 3 for both.
    b->accents.push_back(Accent(0.0, -1, 36, 100));
    const std::vector<MidiDrumContainer*> blocks {b.get()};
    struct Case
    {
        std::vector<int32_t> pieces;
        bool accentsOn;
        int32_t hits;
    };
    const Case cases[] = {
        {{Kit::kKick}, false, 3},
        {{Kit::kKick}, true, 2},
        {{Kit::kSnare}, true, 1},
        {{Kit::kKick, Kit::kSnare}, true, 3},
    };
    for (const Case& c : cases) {
        // The switch is read when counting, so the same block serves all rows without a rebuild.
        b->accentsOn = c.accentsOn;
        EXPECT_EQ(BlockAmountChanger::countHitsOf(blocks, c.pieces, &engine), c.hits)
            << "pieces " << c.pieces.size() << ", accents " << (c.accentsOn ? "on" : "off");
    }
}

TEST_F(AmountFixture, WorkCopiesLeaveTheBlocksUntilCollectionAndYieldToUserEdits)
{
    auto kept = block(grooveOf(4.0, {{0.0, 36}, {1.0, 38}}));
    auto edited = block(grooveOf(4.0, {{0.0, 36}, {2.0, 38}}));
    kept->rebuildLoop();
    edited->rebuildLoop();
    BlockWorkCopies copies;
    // From here on the changer is given the copies; the two originals can be read and edited
    // independently until swapIn.
    copies.take({kept.get(), edited.get()});
    ASSERT_EQ(copies.copies().size(), 2u);
    BlockAmountChanger changer(context());
    for (MidiDrumContainer* copy : copies.copies())
        changer.changeInstrumentAmount(*copy, 1.0, Kit::kSnare, false);
    // The originals are untouched while the change is out.
    EXPECT_EQ(hitsOf(*kept, Kit::kSnare), 1);
    EXPECT_DOUBLE_EQ(kept->getIntensity(Kit::kSnare), 0.5);
    // The user edits one block meanwhile.
    edited->setIntensity(0.3, Kit::kKick);
    // The callback accepts each block it is asked about, so the edit made after take() is what
    // holds one back: 1 of 2 copies goes in. The kept block then has 1.0 × 8 = 8 snare hits, while
    // the edited one keeps its single snare and the user's 0.3.
    EXPECT_EQ(copies.swapIn([](const MidiDrumContainer*) { return true; }), 1);
    EXPECT_EQ(hitsOf(*kept, Kit::kSnare), 8);
    EXPECT_DOUBLE_EQ(kept->getIntensity(Kit::kSnare), 1.0);
    EXPECT_EQ(hitsOf(*edited, Kit::kSnare), 1);
    EXPECT_DOUBLE_EQ(edited->getIntensity(Kit::kKick), 0.3);
    // The copy that was turned down is let go as well, so nothing remains to be swapped in later
    // over the user's edit.
    EXPECT_TRUE(copies.empty());
}

}  // namespace
