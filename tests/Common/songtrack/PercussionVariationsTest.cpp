// Percussion variations: the list a block gets from the groove library (with
// the 4/4 and 6/8 fallbacks and the meter filters), the variation an amount
// chooses, and the names adapted to the block's meter.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "midi/MidiLoop.h"
#include "songtrack/PercussionVariations.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace {

using songtest::BlockFixture;
using songtest::grooveOf;

// The groove library's percussion grooves: (piece, meter, swing) -> rows in
// intensity order, and the grooves themselves by path.
class FixtureLibrary : public PercussionSource
{
public:
    // Settable per test. The initial kFeelStraight picks rows stored with swing false;
    // kFeelUnknown makes the block's own groove decide.
    Feel grooveFeel(const LoopContainer&) override { return feel; }
    std::vector<Row> percussionGrooves(const std::string& piece, const std::string& meter, bool swing) override
    {
        // Recorded before the lookup, so a meter without rows shows up too. The fallback test
        // reads the order of the attempts from this list.
        queries.push_back(meter);
        // find, not operator[], keeps a failed query from leaving an empty row list in the map.
        auto found = rows.find({piece, meter, swing});
        return found == rows.end() ? std::vector<Row>() : found->second;
    }
    std::unique_ptr<MidiLoop> readMidiLoop(const std::string& path) override
    {
        // Counted before the failure check, so an attempt that ends in a null loop counts as well.
        ++reads;
        if (unreadable == path)
            return nullptr;
        // Every fixture groove: one shaker hit (note 2) per eighth over one 4/4 bar.
        auto loop = std::make_unique<MidiLoop>(4, 4);
        // Hits at 0.0, 0.5 up to 3.5 with velocities 60 to 67. The last one, at 3.5, is the hit
        // that a cut to 3.5 beats must drop.
        for (int i = 0; i < 8; ++i)
            songtest::addNote(*loop, i * 0.5, 2, 60 + i);
        loop->length = 4.0;
        loop->lengthFinal = 1;
        return loop;
    }
    void decodeLoopVelocities(MidiLoop&) override {}

    void add(const std::string& piece, const std::string& meter, bool swing, const std::string& folder,
             const std::vector<std::pair<std::string, double>>& files)
    {
        // operator[] creates the list on the first call and extends it on later ones. A test that
        // adds to the fixture's shaker list therefore gets its file behind the six that are
        // already there.
        auto& list = rows[{piece, meter, swing}];
        // A row carries its intensity as text: 10 becomes "10.000000".
        for (const auto& [file, intensity] : files)
            list.push_back({folder, file, std::to_string(intensity)});
    }

    Feel feel = kFeelStraight;
    std::map<std::tuple<std::string, std::string, bool>, std::vector<Row>> rows;
    std::vector<std::string> queries;
    std::string unreadable;
    int reads = 0;
};

constexpr int kShakerSlot = 1;
constexpr int kShaker = songtest::TestKitListener::kShaker;   // instrument 6 + 1

struct PercussionVariationsTest : BlockFixture
{
    PercussionVariationsTest()
    {
        // The tests count on these positions: 0 is 4th, 1 is 8th_Acc_2_4 (where amount 0.5 lands),
        // 2 is 16th, 3 is 16th_Acc_1_2_3_4, 4 is 8th_Acc_3 and 5 is 16th_Acc_4.
        library.add("Shaker Pad", "4/4", false, "/perc/STRAIGHT_4#4",
                    {{"4th.mid", 10}, {"8th_Acc_2_4.mid", 20}, {"16th.mid", 30}, {"16th_Acc_1_2_3_4.mid", 40},
                     {"8th_Acc_3.mid", 45}, {"16th_Acc_4.mid", 50}});
    }
    std::unique_ptr<MidiDrumContainer> kickBlock(int numerator = 4, int denominator = 4, double beats = 4.0)
    {
        // Kicks only: with shaker hits of its own the groove could play as "Custom" near 0.5
        // instead of taking a library entry.
        MidiLoop* groove = grooveOf(beats, {{0.0, 36}, {1.0, 36}});
        // The meter has to be set before block(), which builds the playing loop from the groove's
        // numerator and denominator.
        groove->numerator = numerator;
        groove->denominator = denominator;
        return block(groove);
    }
    // Declared before variations, because members are built in this order and the constructor
    // below is handed the library.
    FixtureLibrary library;
    PercussionVariations variations {library};
};

// The amount is an absolute offset from entry 1, not a step from the last choice: 0.499 comes
// right after 0.502 (entry 3) on the same block and still gives entry 1 - 1 = 0.
TEST_F(PercussionVariationsTest, AmountStepsFromTheDefaultVariationOneEntryPerThousandth)
{
    auto b = kickBlock();
    const struct
    {
        double amount;
        const char* file;
    } cases[] = {{0.5, "8th_Acc_2_4.mid"}, {0.501, "16th.mid"}, {0.502, "16th_Acc_1_2_3_4.mid"}, {0.499, "4th.mid"}};
    for (const auto& c : cases) {
        int overshoot = 0;
        ASSERT_TRUE(variations.changePercussionVariation(c.amount, kShakerSlot, *b, overshoot)) << c.amount;
        EXPECT_EQ(b->getPercussionLoopName(), std::string("/perc/STRAIGHT_4#4/") + c.file) << c.amount;
        EXPECT_EQ(overshoot, 0);
        ASSERT_TRUE(b->percussionLoops.at(kShakerSlot));
        // The fixture bar of four beats fills the four-beat block exactly once, so its eight hits
        // arrive unrepeated.
        EXPECT_EQ(songtest::noteOns(*b->percussionLoops[kShakerSlot]).size(), 8u);
    }
    // The label is made from the file name without its extension; the last case left 4th.mid
    // chosen.
    EXPECT_EQ(variations.label(), "4th");
    // The same entry again reads nothing.
    const int reads = library.reads;
    int overshoot = 0;
    EXPECT_TRUE(variations.changePercussionVariation(0.499, kShakerSlot, *b, overshoot));
    EXPECT_EQ(library.reads, reads);
}

// Slot 2 is the tambourine, whose rows are filed under its kit name plus " Pad". None of these
// file names qualifies as a default, hence the -1, and 0.5 then starts at index 2.
TEST_F(PercussionVariationsTest, WithoutADefaultTheMiddleOfTheListIsTheStart)
{
    library.add("Tambourine Pad", "4/4", false, "/perc/STRAIGHT_4#4",
                {{"a.mid", 1}, {"b.mid", 2}, {"c.mid", 3}, {"d.mid", 4}, {"e.mid", 5}, {"f.mid", 6}, {"g.mid", 7}});
    auto b = kickBlock();
    int overshoot = 0;
    ASSERT_TRUE(variations.changePercussionVariation(0.5, 2, *b, overshoot));
    EXPECT_EQ(variations.defaultPercussionVariation(2), -1);
    EXPECT_EQ(b->getPercussionLoopName(), "/perc/STRAIGHT_4#4/c.mid");   // entry 2 of 0..6
}

TEST_F(PercussionVariationsTest, TheEndsOfTheListReportTheirOvershoot)
{
    auto b = kickBlock();
    int lower = 0, upper = 0;
    // The first hook belongs to the lower end, the second to the upper. Both refer to locals of
    // this test while variations outlives them, so nothing may trigger them after the body ends.
    variations.setPanelHooks({[&] { ++lower; }, [&] { ++upper; }});
    int overshoot = 0;
    // Default at 1: 0.49 asks for entry 1 - 10.
    EXPECT_FALSE(variations.changePercussionVariation(0.49, kShakerSlot, *b, overshoot));
    // Entry 1 - 10 is -9, and the overshoot is counted from entry 0. Falling off this end empties
    // the slot and sets the label to "None".
    EXPECT_EQ(overshoot, -9);
    EXPECT_EQ(variations.label(), "None");
    EXPECT_EQ(b->percussionLoops.at(kShakerSlot), nullptr);
    EXPECT_EQ(lower, 1);
    // 0.504 is entry 5, the last one; 0.506 lies two past it.
    EXPECT_TRUE(variations.changePercussionVariation(0.504, kShakerSlot, *b, overshoot));
    EXPECT_EQ(overshoot, 0);
    // 1 + 6 asks for entry 7 where 5 is the last. Unlike at the lower end, the label stays on the
    // last entry.
    EXPECT_FALSE(variations.changePercussionVariation(0.506, kShakerSlot, *b, overshoot));
    EXPECT_EQ(overshoot, 2);
    // Counted over the whole test, so it covers the call that reaches the last entry together with
    // the one that passes it.
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(variations.label(), "16th Acc 4");
}

// The groove has shaker hits (note 2) of its own. At 0.5003, less than one step from 0.5, they win
// over the library: the call succeeds, yet no loop is put in the slot.
TEST_F(PercussionVariationsTest, OwnHitsInTheDeadBandPlayAsCustom)
{
    auto b = block(grooveOf(4.0, {{0.0, 36}, {0.5, 2}, {1.5, 2}}, 70));
    int overshoot = 0;
    ASSERT_TRUE(variations.changePercussionVariation(0.5003, kShakerSlot, *b, overshoot));
    EXPECT_EQ(variations.label(), "Custom");
    EXPECT_EQ(b->percussionLoops.at(kShakerSlot), nullptr);
    EXPECT_EQ(b->getPercussionLoopName(), "");
}

TEST_F(PercussionVariationsTest, FallbackMetersAndTheirFilters)
{
    // Appended as a seventh file, so the filter has to drop a name at the end of the list besides
    // 8th_Acc_3 and 16th_Acc_4.
    library.add("Shaker Pad", "4/4", false, "/perc/STRAIGHT_4#4", {{"Only_Acc_4.mid", 60}});
    {
        auto b = kickBlock(2, 4, 2.0);
        ASSERT_TRUE(variations.buildPercussionVariations(*b, kShakerSlot));
        for (const auto& r : variations.list()) {
            // A plain substring search: 16th_Acc_1_2_3_4 contains neither "Acc_3" nor "Acc_4", so
            // these two checks say nothing about it.
            EXPECT_EQ(r.path.find("Acc_3"), std::string::npos) << r.path;
            EXPECT_EQ(r.path.find("Acc_4"), std::string::npos) << r.path;
            EXPECT_FLOAT_EQ(r.barLength, 2.f);
        }
        EXPECT_EQ(library.queries, (std::vector<std::string> {"2/4", "4/4"}));
    }
    {
        // 7/8: the 4/4 files cut to 3.5 beats, in 7/8.
        auto b = kickBlock(7, 8, 3.5);
        // The fixture's eight hits lie at 0.0 to 3.5. A 7/8 bar lasts 7 * 4 / 8 = 3.5 beats and
        // its end is exclusive, so the hit at 3.5 has to go.
        int overshoot = 0;
        ASSERT_TRUE(variations.changePercussionVariation(0.5, kShakerSlot, *b, overshoot));
        EXPECT_FLOAT_EQ(variations.list().front().barLength, 3.5f);
        const MidiLoop* slot = b->percussionLoops.at(kShakerSlot).get();
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->numerator, 7);
        EXPECT_EQ(slot->denominator, 8);
        for (const auto& e : songtest::noteOns(*slot))
            EXPECT_LT(e.time, 3.5);
    }
    {
        MidiLoop* groove = grooveOf(6.0, {{0.0, 36}});
        groove->numerator = 12;
        groove->denominator = 8;
        auto b = block(groove);
        // The blocks above left their meters in the list, and the comparison below is exact.
        library.queries.clear();
        // 12/8 falls back to 6/8 alone. The 4/4 rows exist but are not asked for, so the build
        // fails.
        EXPECT_FALSE(variations.buildPercussionVariations(*b, kShakerSlot));
        EXPECT_EQ(library.queries, (std::vector<std::string> {"12/8", "6/8"}));
    }
}

TEST_F(PercussionVariationsTest, NamesFollowTheBlocksMeter)
{
    // Becomes entry 6, the one the 5/4 case reads.
    library.add("Shaker Pad", "4/4", false, "/perc/STRAIGHT_4#4", {{"16th_Acc_1_3.mid", 70}});
    const struct
    {
        // Accents run on to the last beat that the bar begins, counted in quarters: 11/8 is 5.5
        // quarters and gets 1 to 6, 9/8 is 4.5 and gets 1 to 5, 5/8 is 2.5 and keeps only the 2.
        // The 3/4 case leaves "2_4" as it is.
        int numerator, denominator;
        int entry;
        const char* name;
    } cases[] = {
        {6, 4, 1, "8th_Acc_2_4_6"},       {5, 8, 1, "8th_Acc_2"},        {4, 4, 1, "8th_Acc_2_4"},
        {11, 8, 3, "16th_Acc_1_2_3_4_5_6"}, {9, 8, 3, "16th_Acc_1_2_3_4_5"}, {5, 4, 6, "16th_Acc_1_3_5"},
        {6, 4, 3, "16th_Acc_1_2_3_4_5_6"},  {3, 4, 1, "8th_Acc_2_4"},
    };
    for (const auto& c : cases) {
        auto b = kickBlock(c.numerator, c.denominator, c.numerator * 4.0 / c.denominator);
        ASSERT_TRUE(variations.buildPercussionVariations(*b, kShakerSlot)) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(variations.accentPatternNameForMeter(c.entry), c.name) << c.numerator << "/" << c.denominator;
        // The index past the list is the last entry, never adapted.
        const int size = int(variations.list().size());
        // In 5/4 entry 6 itself reads 16th_Acc_1_3_5, while the index past the end gives the bare
        // file name. The size is taken anew for each meter because filters can shorten the list.
        EXPECT_EQ(variations.accentPatternNameForMeter(size), "16th_Acc_1_3");
    }
}

TEST_F(PercussionVariationsTest, TheFeelComesFromTheGrooveWhenTheLibraryDoesNotKnowIt)
{
    library.add("Shaker Pad", "4/4", true, "/perc/SWING_4#4", {{"16th_Acc_2_4.mid", 20}});
    library.feel = PercussionSource::kFeelUnknown;
    // The off-beat hits at 2/3 and 5/3 sit on the triplet, which selects the rows stored with
    // swing true. The second groove has them at 0.5 and 1.5 and gets the straight rows.
    auto triplets = block(grooveOf(4.0, {{0.0, 42}, {2.0 / 3.0, 42}, {1.0, 42}, {5.0 / 3.0, 42}, {2.0, 42}}));
    ASSERT_TRUE(variations.buildPercussionVariations(*triplets, kShakerSlot));
    EXPECT_EQ(variations.list().front().path, "/perc/SWING_4#4/16th_Acc_2_4.mid");
    auto straight = block(grooveOf(4.0, {{0.0, 42}, {0.5, 42}, {1.0, 42}, {1.5, 42}}));
    ASSERT_TRUE(variations.buildPercussionVariations(*straight, kShakerSlot));
    EXPECT_EQ(variations.list().front().path, "/perc/STRAIGHT_4#4/4th.mid");
}

TEST_F(PercussionVariationsTest, AnUnreadableVariationLeavesTheBlock)
{
    auto b = kickBlock();
    // Must equal folder, slash and file name, since the whole path is compared. This is the entry
    // that 0.5 chooses, so the list builds and only the read fails.
    library.unreadable = "/perc/STRAIGHT_4#4/8th_Acc_2_4.mid";
    int overshoot = 0;
    EXPECT_FALSE(variations.changePercussionVariation(0.5, kShakerSlot, *b, overshoot));
    EXPECT_EQ(b->getPercussionLoopName(), "");
}

}  // namespace
