// The window's percussion variations over a user groove database: the list a
// block gets (the feel from the database's tag of the block's groove, else
// from its rhythm; the 4/4 fallback for a meter without files), the
// placeholders of the stored folders expanded, the variation files read from
// the disk, and no list without a database or with one that cannot be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "gui/editor/main/EditorPercussionSource.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "tests/Common/gui/editor/main/PercussionGrooveLibrary.h"
#include "songtrack/PercussionVariations.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace {

using percussiontest::PercussionGrooveLibrary;

// Runs PercussionVariations over an EditorPercussionSource that reads a real database and real
// MIDI files. The fixture prepares the source with the library's connection and folders, and
// hatBlock() makes the block whose meter, rhythm and browser path steer the choice. Tests then
// either build the list alone and compare its paths in order, or set an amount and look at the
// loop that lands in this slot. The last test prepares the same source again with unusable
// databases.
constexpr int kShakerSlot = 1;

// The members are complete before the constructor body runs, so prepare() gets an open connection.
struct PercussionSourceOnDatabase : songtest::BlockFixture
{
    PercussionSourceOnDatabase() { source.prepare(library.user.get(), library.midi, {}); }

    // One bar of straight eighths on the hi-hat, in the meter.
    std::unique_ptr<MidiDrumContainer> hatBlock(int numerator, int denominator, const std::string& grooveParts)
    {
        // Length in quarter notes: 4/4 gives 4.0 and 7/8 gives 7 * 4.0 / 8 = 3.5.
        const double beats = numerator * 4.0 / denominator;
        auto* groove = new MidiLoop(numerator, denominator, 24, 8);
        // The end of the bar is left out: 4/4 gets eight notes, 7/8 gets seven with the last at
        // 3.0. Steps of 0.5 are exact in a double, so no rounding adds a note.
        for (double t = 0.0; t < beats; t += 0.5)
            songtest::addNote(*groove, t, 42, 90);
        groove->sortEvents();
        groove->length = beats;
        groove->lengthFinal = 1;
        std::unique_ptr<MidiDrumContainer> b = block(groove);
        // Without a path the block names no groove, which leaves the rhythm to decide the feel.
        if (!grooveParts.empty())
            b->browserPathParts = StringList(grooveParts, '/');
        return b;
    }
    std::vector<std::string> listPaths() const
    {
        // Keeps the list's order, so a comparison also checks the sorting by intensity.
        std::vector<std::string> paths;
        for (const PercussionVariations::Record& r : variations.list())
            paths.push_back(r.path);
        return paths;
    }
    std::string straight(const char* file) const { return library.percussionPath("STRAIGHT_4#4", file); }
    std::string swing(const char* file) const { return library.percussionPath("SWING_4#4", file); }

    PercussionGrooveLibrary library;
    // Has to stay above variations, which is constructed from it.
    EditorPercussionSource source;
    PercussionVariations variations {source};
};

TEST_F(PercussionSourceOnDatabase, TheListHoldsTheShakerGroovesOfTheFeelTheDatabaseGivesTheBlocksGroove)
{
    // The placeholder form of the drum groove's path; fullPath below names the same groove by its
    // place on the disk.
    const std::string known = std::string("_MRV2MIDI_") + PercussionGrooveLibrary::kGrooveFolder + "/" +
                              PercussionGrooveLibrary::kGrooveFile;
    const std::string fullPath = library.midi.library + "/" + PercussionGrooveLibrary::kGrooveFolder + "/" +
                                 PercussionGrooveLibrary::kGrooveFile;
    struct Case
    {
        std::string parts;   // the block's browser path
        std::vector<std::string> list;
    };
    // Straight eighths: the rhythm alone says straight; the database's Swing
    // tag of the groove wins, whichever form its path has.
    const Case cases[] = {
        {"", {straight("4th.mid"), straight("8th_Acc_2_4.mid"), straight("16th.mid")}},
        {"_MRV2MIDI_01_@GROOVES/Rock/other.mid", {straight("4th.mid"), straight("8th_Acc_2_4.mid"), straight("16th.mid")}},
        {known, {swing("8th_Swing.mid"), swing("16th_Acc_2_4.mid")}},
        {fullPath, {swing("8th_Swing.mid"), swing("16th_Acc_2_4.mid")}},
    };
    // The second case names a file the database does not hold, so it falls back to the rhythm just
    // as the empty path does. The bar length of 0 is what files in the block's own meter carry,
    // unlike the 7/8 case further down.
    for (const Case& c : cases) {
        auto b = hatBlock(4, 4, c.parts);
        ASSERT_TRUE(variations.buildPercussionVariations(*b, kShakerSlot)) << c.parts;
        EXPECT_EQ(listPaths(), c.list) << c.parts;
        for (const PercussionVariations::Record& r : variations.list())
            EXPECT_EQ(r.barLength, 0.f);
    }
}

TEST_F(PercussionSourceOnDatabase, ABlockThatTakesAnotherGrooveGetsTheListOfItsFeel)
{
    auto b = hatBlock(4, 4, "");
    ASSERT_TRUE(variations.buildPercussionVariations(*b, kShakerSlot));
    EXPECT_EQ(listPaths().front(), straight("4th.mid"));
    // The swing groove of the database dropped on the same block.
    b->browserPathParts = StringList(std::string("_MRV2MIDI_") + PercussionGrooveLibrary::kGrooveFolder + "/" +
                                         PercussionGrooveLibrary::kGrooveFile,
                                     '/');
    // Only the path has changed; the notes are still straight eighths. A list kept from the first
    // call would fail here.
    ASSERT_TRUE(variations.buildPercussionVariations(*b, kShakerSlot));
    EXPECT_EQ(listPaths(), (std::vector<std::string>{swing("8th_Swing.mid"), swing("16th_Acc_2_4.mid")}));
}

TEST_F(PercussionSourceOnDatabase, AnAmountPutsTheVariationFileFromTheDiskIntoTheBlocksSlot)
{
    auto b = hatBlock(4, 4, "");
    // With three files the middle one belongs to exactly 0.5, and the smallest move up or down
    // already gives the last or the first. The third step goes from 16th to 4th without stopping
    // at 8th, so the amount counts by itself and not from the previous choice.
    const struct
    {
        double amount;
        const char* file;
        size_t hits;
    } steps[] = {{0.5, "8th_Acc_2_4.mid", 8}, {0.501, "16th.mid", 16}, {0.499, "4th.mid", 4}};
    for (const auto& s : steps) {
        int32_t overshoot = 0;
        ASSERT_TRUE(variations.changePercussionVariation(s.amount, kShakerSlot, *b, overshoot)) << s.amount;
        EXPECT_EQ(b->getPercussionLoopName(), straight(s.file));
        // at() throws if the slot has no entry, which gtest reports as a failure; the check itself
        // catches an empty pointer.
        ASSERT_TRUE(b->percussionLoops.at(kShakerSlot));
        // The count matches the hits written into the file, which shows that its notes were read.
        EXPECT_EQ(songtest::noteOns(*b->percussionLoops[kShakerSlot]).size(), s.hits) << s.file;
        EXPECT_DOUBLE_EQ(b->percussionLoops[kShakerSlot]->length, 4.0);
    }
    // Follows the last step, 0.499: the file name without its folder and extension.
    EXPECT_EQ(variations.label(), "4th");
}

TEST_F(PercussionSourceOnDatabase, AMeterWithoutFilesTakesTheFourFourFilesAtItsOwnBarLength)
{
    auto b = hatBlock(7, 8, "");
    int32_t overshoot = 0;
    ASSERT_TRUE(variations.changePercussionVariation(0.5, kShakerSlot, *b, overshoot));
    ASSERT_EQ(variations.list().size(), 3u);
    // 7 * 4 / 8 = 3.5 beats, a value a float holds exactly, so a plain comparison works.
    EXPECT_EQ(variations.list().front().barLength, 3.5f);
    EXPECT_EQ(b->getPercussionLoopName(), straight("8th_Acc_2_4.mid"));
    const MidiLoop* loop = b->percussionLoops.at(kShakerSlot).get();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->numerator, 7);
    EXPECT_EQ(loop->denominator, 8);
    // The file itself is four beats long; the loop takes the block's bar instead.
    EXPECT_DOUBLE_EQ(loop->length, 3.5);
}

TEST_F(PercussionSourceOnDatabase, WithoutAUsableDatabaseNoListIsBuiltAndTheSlotStaysEmpty)
{
    testsupport::writeFile(library.dir.file("broken.db"), "not a database");
    SQLMidiConnection broken(library.dir.file("broken.db"), nullptr);
    // The cast gives both entries of the braced list one type, which the range loop needs to
    // deduce it.
    for (SQLMidiConnection* database : {static_cast<SQLMidiConnection*>(nullptr), &broken}) {
        source.prepare(database, library.midi, {});
        // A new block for each pass, so a slot filled earlier cannot hide or cause a failure.
        auto b = hatBlock(4, 4, "");
        int32_t overshoot = 0;
        // Made before the call and anew in each pass, so the error found below comes from this
        // database.
        LogCapture log;
        EXPECT_FALSE(variations.changePercussionVariation(0.5, kShakerSlot, *b, overshoot));
        EXPECT_TRUE(variations.list().empty());
        EXPECT_EQ(b->getPercussionLoopName(), "");
        EXPECT_NE(log.errors().find("Couldn't find any percussion"), std::string::npos);
    }
}

}  // namespace
