// Filling a song structure's blocks with the source groove and suggestions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "songtrack/MRV2SongMidiTrack.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "songwright/SongStructureFill.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace {

using namespace songtest;

// A loop of that length whose intensity reads (truncated) as target.
MidiLoop* loopOfIntensity(int target, double length)
{
    // The pairs of hit count and velocity are tried in a fixed order, fewest hits first, because
    // the intensity can only be read back from a finished loop and not set directly.
    for (int hits = 1; hits <= 64; ++hits) {
        for (int velocity = 1; velocity <= 105; ++velocity) {
            auto loop = std::make_unique<MidiLoop>(4, 4);
            // Hits are spread evenly from beat 0: 4 hits over 8 beats land on 0, 2, 4 and 6, so
            // the last one still lies inside the loop.
            for (int h = 0; h < hits; ++h)
                addNote(*loop, h * length / hits, 36, velocity, 0.01);
            loop->sortEvents();
            loop->length = length;
            loop->lengthFinal = 1;
            if (static_cast<int>(loop->computeIntensity()) == target)
                return loop.release();
        }
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a one-note groove
    // is returned and the caller still gets a loop. The caller owns the result on both paths.
    ADD_FAILURE() << "no loop of intensity " << target;
    return grooveOf(length, {{0.0, 36}});
}

// Holds one song track plus the input for fillSongStructure. A test sets the source's type, adds
// blocks and candidates, runs the fill, then reads the result through the block pointers it kept,
// so the fill has to change blocks in place. The track is given the addresses of plug, kit and
// editor, which therefore stand before it and outlive it.
struct FillFixture : ::testing::Test
{
    TestKitListener kit;
    GmVendor gm;
    ScriptedPlug plug;
    ScriptedEditor editor;
    MRV2SongMidiTrack track {&plug, &kit, &editor};
    std::unique_ptr<MidiDrumContainer> source;
    // A path without an entry here makes readLoop return null, which is how a test scripts an
    // unreadable file.
    std::map<std::string, int> fileIntensity;   // path -> intensity of the file's loop
    std::map<std::string, double> fileLength;
    StructureFillInput in;
    // Counts calls of the default random source set in the constructor; a test that assigns its
    // own in.random no longer adds to it.
    int randomCalls = 0;

    FillFixture()
    {
        track.setPieceVendor(gm.get());
        source.reset(blockOf(kit, gm.get(), grooveOf(4.0, {{0.0, 36}, {1.0, 38}, {2.0, 36}, {3.0, 38}})));
        source->setName("Source Groove");
        source->setBrowserPathParts(StringList("S/src.mid", '/'));
        in.source = source.get();
        // Stands in for reading a file: a loop with the intensity and length registered for the
        // path is built anew on each call, and ownership goes to the caller.
        in.readLoop = [this](const std::string& path) -> std::unique_ptr<MidiLoop> {
            auto it = fileIntensity.find(path);
            if (it == fileIntensity.end())
                return nullptr;
            return std::unique_ptr<MidiLoop>(loopOfIntensity(it->second, fileLength[path]));
        };
        in.random = [this] {
            ++randomCalls;
            return 99;   // never below the thresholds: the choice follows the intensities alone
        };
    }
    int fillTarget();
    // Intro (8 beats), Fill (4), Chorus (8) with a Verse source; t: the fill's target intensity.
    MidiDrumContainer* fillBetweenIntroAndChorus(int& t)
    {
        // With a Verse source neither the Intro nor the Chorus block takes the source groove, so
        // both get their candidates.
        source->type = 1;
        candidate(0, "I/i1.mid", "Intro 1", 10, 8.0);
        candidate(3, "C/c1.mid", "Chorus 1", 20, 8.0);
        // The target has to be measured after the Intro and Chorus candidates exist, since they
        // set the neighbours' intensities, and before any fill candidate is added, since the probe
        // run expects to stop at the fill.
        t = fillTarget();
        addBlock(0.0, 8.0, 0);
        MidiDrumContainer* fill = addBlock(8.0, 4.0, 6);
        addBlock(12.0, 8.0, 4);
        return fill;
    }
    MidiDrumContainer* addBlock(double at, double beats, int type) { return addBlockTo(track, at, beats, type); }
    MidiDrumContainer* addBlockTo(MRV2SongMidiTrack& target, double at, double beats, int type)
    {
        MidiDrumContainer* block = blockOf(kit, gm.get(), new MidiLoop(4, 4));
        block->getPlayingLoop()->length = beats;
        block->getGrooveLoop()->length = beats;
        block->StartTime = 0.0;
        block->EndTime = beats;
        block->RealEndTime = beats;
        block->setStartPosition(at);
        block->type = type;
        target.insertBlock(block, 0);
        return block;
    }
    // The list index is not the block type: list 3 serves blocks of type 4, list 5 those of type 6
    // and list 6 those of type 7, while 0 and 1 agree. Path and label are pushed together, so the
    // same index in both vectors means the same candidate.
    void candidate(int list, const std::string& path, const std::string& label, int intensity, double length)
    {
        in.pathParts[list].push_back(StringList(path, '/'));
        in.labels[list].push_back(label);
        fileIntensity[path] = intensity;
        fileLength[path] = length;
    }
};

TEST_F(FillFixture, SourcePartGetsTheSourceOthersTheirFirstCandidateFirstOfEachPartTheCrash)
{
    source->type = 4;   // a chorus groove
    MidiDrumContainer* intro = addBlock(0.0, 8.0, 0);
    MidiDrumContainer* verse1 = addBlock(8.0, 8.0, 1);
    MidiDrumContainer* verse2 = addBlock(16.0, 8.0, 1);
    MidiDrumContainer* chorus = addBlock(24.0, 8.0, 4);
    candidate(0, "I/i1.mid", "Intro 1", 10, 8.0);
    candidate(1, "V/v1.mid", "Verse 1", 12, 8.0);
    // A second verse candidate is on offer, yet both verse blocks are expected to take the first
    // one: the choice does not advance from block to block.
    candidate(1, "V/v2.mid", "Verse 2", 14, 8.0);
    candidate(3, "C/c1.mid", "Chorus 1", 20, 8.0);

    ASSERT_TRUE(fillSongStructure(track, in));

    EXPECT_EQ(intro->Name, "Intro 1");
    EXPECT_EQ(verse1->Name, "Verse 1");
    EXPECT_EQ(verse2->Name, "Verse 1");
    EXPECT_EQ(chorus->Name, "Source Groove");
    EXPECT_EQ(chorus->browserPathParts, StringList("S/src.mid", '/'));
    // The 4-beat source is repeated over the 8-beat block, which keeps its place.
    EXPECT_DOUBLE_EQ(chorus->getStartPosition(), 24.0);
    EXPECT_DOUBLE_EQ(chorus->getEndPosition(), 32.0);
    // Two rounds of the 4-beat source give 8 beats; the loop may be longer, but a shorter one
    // would leave the end of the block silent.
    EXPECT_GE(chorus->getPlayingLoop()->length, 8.0);
    EXPECT_EQ(verse1->FileName, "v1.mid");
    // Only the first of the two verses gets the crash accent.
    ASSERT_FALSE(verse1->accents.empty());
    EXPECT_TRUE(verse1->accentsOn);
    EXPECT_EQ(verse1->accents[0].note, 49);
    EXPECT_DOUBLE_EQ(verse1->accents[0].time, 0.0);
    EXPECT_FALSE(verse2->accentsOn);
    EXPECT_TRUE(intro->accentsOn);
    EXPECT_TRUE(chorus->accentsOn);
}

// The intensity a fill between an Intro and a Chorus aims at: (N + G) / 2 + 4
// of the neighbours as the parts pass left them, read from a run that stops
// at the fill (no fill candidates yet).
int FillFixture::fillTarget()
{
    // A track of its own keeps the measuring run away from the blocks the test is about to check,
    // while the candidates in the shared input are the same.
    MRV2SongMidiTrack probe {&plug, &kit, &editor};
    probe.setPieceVendor(gm.get());
    addBlockTo(probe, 0.0, 8.0, 0);
    addBlockTo(probe, 8.0, 4.0, 6);
    addBlockTo(probe, 12.0, 8.0, 4);
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    EXPECT_FALSE(fillSongStructure(probe, in));
    // Both intensities are truncated before the integer division, so the rounding matters: 20 and
    // 11 give 31 / 2 + 4 = 19, the same as 20 and 10.
    const int p = static_cast<int>(probe.drumBlockAt(0)->getPlayingLoop()->computeIntensity());
    const int n = static_cast<int>(probe.drumBlockAt(2)->getPlayingLoop()->computeIntensity());
    return (n + p) / 2 + 4;
}

TEST_F(FillFixture, FillAimsBetweenItsNeighboursAndEndingTakesItsOwnLength)
{
    int t = 0;
    MidiDrumContainer* fill = fillBetweenIntroAndChorus(t);
    MidiDrumContainer* ending = addBlock(20.0, 4.0, 7);
    // The best match stands second, so neither taking the first candidate nor taking the most
    // intense one would pass.
    candidate(5, "F/low.mid", "Fill 1", t - 7, 4.0);
    candidate(5, "F/aim.mid", "Fill 2", t, 4.0);
    candidate(5, "F/high.mid", "Fill 3", t + 6, 4.0);
    // The ending's loop is 6 beats long against a block of 4. Unlike the fill, which stays at 8 to
    // 12, the block takes the loop's length.
    candidate(6, "E/e1.mid", "Ending 1", 8, 6.0);

    ASSERT_TRUE(fillSongStructure(track, in));

    EXPECT_EQ(fill->Name, "Fill 2");
    EXPECT_DOUBLE_EQ(fill->getStartPosition(), 8.0);
    EXPECT_DOUBLE_EQ(fill->getEndPosition(), 12.0);
    EXPECT_EQ(ending->Name, "Ending 1");
    EXPECT_DOUBLE_EQ(ending->getLength(), 6.0);   // grown to the ending's rounded length
    EXPECT_FALSE(fill->accentsOn);
}

TEST_F(FillFixture, RandomSourceDecidesBetweenCloseFills)
{
    int t = 0;
    MidiDrumContainer* fill = fillBetweenIntroAndChorus(t);
    // Both candidates miss the target by 1. With the default 99 the first one stays; with 0 the
    // later one replaces it.
    candidate(5, "F/below.mid", "Fill 1", t - 1, 4.0);
    candidate(5, "F/above.mid", "Fill 2", t + 1, 4.0);   // as close: taken only by chance

    ASSERT_TRUE(fillSongStructure(track, in));
    EXPECT_EQ(fill->Name, "Fill 1");
    // Shows that chance was really consulted, as the first candidate would also win if the random
    // source were ignored.
    EXPECT_GT(randomCalls, 0);

    in.random = [] { return 0; };   // every chance taken
    // The same blocks are filled a second time, so a fill that already has a groove must be open
    // to a new choice.
    ASSERT_TRUE(fillSongStructure(track, in));
    EXPECT_EQ(fill->Name, "Fill 2");
}

TEST_F(FillFixture, FillWithoutCandidatesStopsBeforeEndingsAndAccents)
{
    source->type = 1;
    MidiDrumContainer* verse = addBlock(0.0, 8.0, 1);
    addBlock(8.0, 4.0, 6);
    MidiDrumContainer* ending = addBlock(12.0, 4.0, 7);
    // A marker name: it survives only if the run ends before this block, although a valid ending
    // candidate is waiting.
    ending->setName("Empty");
    candidate(6, "E/e1.mid", "Ending 1", 8, 6.0);

    EXPECT_FALSE(fillSongStructure(track, in));

    // The false result does not undo earlier work: the verse was filled before the fill block
    // stopped the run, and it keeps its groove.
    EXPECT_EQ(verse->Name, "Source Groove");
    EXPECT_EQ(ending->Name, "Empty");
    EXPECT_FALSE(verse->accentsOn);
}

TEST_F(FillFixture, UnreadablePartGrooveStopsTheFill)
{
    source->type = 1;
    MidiDrumContainer* intro = addBlock(0.0, 8.0, 0);
    MidiDrumContainer* chorus = addBlock(8.0, 8.0, 4);
    chorus->setName("Empty");
    // The path is pushed by hand instead of through candidate(), so it has no intensity entry and
    // readLoop returns null for it.
    in.pathParts[0].push_back(StringList("I/missing.mid", '/'));
    in.labels[0].push_back("Intro 1");
    candidate(3, "C/c1.mid", "Chorus 1", 20, 8.0);

    EXPECT_FALSE(fillSongStructure(track, in));
    // The chorus has a readable candidate, but it comes after the failing intro and is left
    // untouched.
    EXPECT_EQ(chorus->Name, "Empty");
    EXPECT_FALSE(intro->accentsOn);
}

}  // namespace
