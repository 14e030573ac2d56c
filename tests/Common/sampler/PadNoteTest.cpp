// A pad's note handling: mute and solo, velocity window, alternatives,
// polyphony, chokes, deferred hits; and its settings keywords.
#include <cmath>
#include <gtest/gtest.h>

#include "foundation/ConfigFile.h"
#include "tests/Common/sampler/KitRig.h"
#include "tests/Common/plugin/LogCapture.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

namespace {

using namespace samplertest;

// Each test builds a small synthetic kit, renders it through a KitRig and checks a pad by its
// sounding voices, its fields or the energy in the rendered microphone channels. Crash answers key
// 36 and Kick key 37, and the channels follow the order of the mics list, so direct[0] is the
// crash and direct[2] the overhead. Times in MIDI events and sample windows are frames at 44100
// per second, counted afresh after a clear. The settings tests feed keyword text straight into a
// pad and compare its fields, its log messages and the text it writes.
testkit::KitSpec cymbalKit(uint32_t frames = 44100)
{
    testkit::KitSpec spec;
    spec.pads = {"Crash", "Kick"};
    spec.mics = {{"Crash", 0.3f, 0}, {"Kick", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = frames;
    return spec;
}

TEST(PadNote, AftertouchChokesTheCymbalWithinTheFadeTime)
{
    const testkit::KitSpec spec = cymbalKit();
    // The crash fades out over 0.1 s when choked; the kick ignores chokes.
    KitRig rig(spec, padConfigFor(spec, " fade\n fadestart 0\n fadetime 0.1\n blocknoteoff\n"));
    rig.midi(0x90, 36, 110, 0);
    // With fadestart 0 the fade begins at the choke itself, so 0.1 s makes it last from frame 4410
    // to 8820.
    rig.midi(0xA0, 36, 120, 4410);   // 100 ms later: past the 10 ms guard
    rig.render(20000);
    const size_t choke = 4410, fade = 4410;
    const double before = energyOf(rig.direct[0], choke - 2000, choke);
    EXPECT_GT(before, 0.0);
    EXPECT_EQ(energyOf(rig.direct[0], choke + fade + 1), 0.0);
    // Only the crash was played, so the overhead must fall silent at the same frame as the close
    // microphone.
    EXPECT_EQ(energyOf(rig.direct[2], choke + fade + 1), 0.0);
    // Halfway through the fade the level is about half (a straight fade).
    const double half = energyOf(rig.direct[0], choke + fade / 2 - 200, choke + fade / 2 + 200);
    const double start = energyOf(rig.direct[0], choke - 200, choke + 200);
    // Half the level is about a quarter of the energy; the bounds 0.1 and 0.5 leave room around
    // that for the cymbal's own decay.
    EXPECT_LT(half, 0.5 * start);
    EXPECT_GT(half, 0.1 * start);
    // A note-off of velocity 0 does not fade a pad with blocknoteoff.
    rig.clear();
    rig.midi(0xA0, 36, 0, 0);   // the aftertouch let go: no choke follows the next note-on
    rig.midi(0x90, 36, 110, 0);
    rig.midi(0x80, 36, 0, 100);
    rig.render(10000);
    // A fade begun by the note-off at frame 100 would be over by 4510, so sound after frame 8000
    // proves that none ran.
    EXPECT_GT(energyOf(rig.direct[0], 8000, 10000), 0.0);
}

TEST(PadNote, MutedPadsStillEndTheirLoopsOnNoteOff)
{
    // The sample is only 4000 frames long, so what is heard after frame 9000 can come only from
    // the loop.
    const testkit::KitSpec spec = cymbalKit(4000);
    KitRig rig(spec, padConfigFor(spec, " loop\n fade\n fadestart 0\n fadetime 0.01\n"));
    Pad* crash = rig.pad("Crash");
    rig.midi(0x90, 36, 100, 0);
    rig.render(10000);
    ASSERT_EQ(crash->voiceCount(), 1);   // the loop rings on past its sample
    EXPECT_GT(peakOf(rig.direct[0], 9000), 0.0f);
    // The mute comes while the voice is still looping; if a muted pad ignored the note-off, that
    // voice would never end.
    crash->mute = 1;
    rig.clear();
    rig.midi(0x80, 36, 0, 0);
    rig.render(2000);
    // A fade time of 0.01 s is 441 frames, so from frame 442 on nothing may be left.
    EXPECT_EQ(peakOf(rig.direct[0], 442), 0.0f);
    EXPECT_EQ(crash->voiceCount(), 0);
    // The muted pad starts nothing new from the key map, but plays with bypass.
    EXPECT_EQ(crash->noteOn(100, 0), crash);
    // Getting the pad back from noteOn means the note was taken, not that a voice started.
    EXPECT_EQ(crash->voiceCount(), 0);
    crash->noteOn(100, 1);
    EXPECT_EQ(crash->voiceCount(), 1);
}

TEST(PadNote, SoloSilencesTheOtherPads)
{
    const testkit::KitSpec spec = cymbalKit(400);
    KitRig rig(spec, padConfigFor(spec));
    rig.pad("Kick")->setSolo(true);
    rig.midi(0x90, 36, 100, 0);
    rig.midi(0x90, 37, 100, 0);
    rig.render(10);
    EXPECT_EQ(rig.pad("Crash")->voiceCount(), 0);
    EXPECT_EQ(rig.pad("Kick")->voiceCount(), 1);
    // Reading "solo" twice counts the pad once.
    ConfigFile text("solo\nsolo\n", "pad");
    ReaderContext ctx(text);
    rig.pad("Crash")->readBlock(ctx);
    // The kick's setSolo counted one and the crash adds one; counting the repeated keyword again
    // would give 3.
    EXPECT_EQ(rig.sampler.pads().soloCounter, 2);
}

TEST(PadNote, VelocitiesAreClampedWindowedAndGated)
{
    const testkit::KitSpec spec = cymbalKit(400);
    KitRig rig(spec, padConfigFor(spec, " velrange 1 20 100\n"));
    Pad* crash = rig.pad("Crash");
    // A velocity outside the window 20 to 100 still returns the pad, so only the voice count shows
    // that nothing played.
    EXPECT_EQ(crash->noteOnFiltered(10, 0), crash);
    EXPECT_EQ(crash->noteOnFiltered(110, 0), crash);
    EXPECT_EQ(crash->voiceCount(), 0);
    crash->noteOnFiltered(50, 0);
    EXPECT_EQ(crash->voiceCount(), 1);
    // Plain noteOn does not apply the window: 200 is held to 127 and plays, although 127 lies
    // above the upper limit of 100.
    crash->noteOn(200, 0);
    EXPECT_EQ(crash->currentVelocity(), 127);
    EXPECT_EQ(crash->noteOn(-5, 0), nullptr);
    crash->gate = 30;
    crash->noteOn(20, 0);
    // The hits at 50 and 200 made the two voices; -5 is refused with null, and 20 stays below the
    // gate of 30.
    EXPECT_EQ(crash->voiceCount(), 2);
}

TEST(PadNote, AlternatesWithItsAlternativeStartingThere)
{
    const testkit::KitSpec spec = cymbalKit(400);
    // The kick is made second, so the crash can name it only afterwards.
    KitRig rig(spec, padConfigFor(spec) + "pad \"Crash\" {\n alternate\n alternative Kick\n}\n");
    Pad* crash = rig.pad("Crash");
    Pad* kick = rig.pad("Kick");
    std::vector<Pad*> played;
    for (int i = 0; i < 4; ++i)
        played.push_back(crash->noteOn(100, 0));
    // The first hit already goes to the alternative, and the crash itself takes every second one.
    EXPECT_EQ(played, (std::vector<Pad*>{kick, crash, kick, crash}));
}

TEST(PadNote, PolyphonyLimitFadesTheQuietestVoice)
{
    const testkit::KitSpec spec = cymbalKit();
    KitRig rig(spec, padConfigFor(spec, " maxpoly 2\n polytime 0.01\n"));
    Pad* crash = rig.pad("Crash");
    rig.midi(0x90, 36, 120, 0);
    rig.midi(0x90, 36, 30, 100);
    // This third hit exceeds the limit of 2. The 0.01 s polytime is 441 frames, so a fade begun
    // here ends near frame 641, well inside the 2000 rendered.
    rig.midi(0x90, 36, 120, 200);
    rig.render(2000);
    int fading = 0;
    for (Beat* v = crash->voices(); v != nullptr; v = v->next)
        fading += v->fading;
    EXPECT_EQ(crash->voiceCount(), 2);   // the faded one has ended after 10 ms
    EXPECT_EQ(fading, 0);
}

TEST(PadNote, DeferredHitsPlayAtTheNoteOffWithTheNoteOnVelocity)
{
    const testkit::KitSpec spec = cymbalKit(400);
    KitRig rig(spec, padConfigFor(spec, " futurehit 10\n"));
    Pad* crash = rig.pad("Crash");
    rig.midi(0x90, 36, 90, 0);
    rig.render(100);
    EXPECT_EQ(crash->voiceCount(), 0);
    rig.midi(0x80, 36, 0, 0);
    rig.render(10);
    EXPECT_EQ(crash->voiceCount(), 1);
    // The note-off carried velocity 0, so 90 can only have been kept from the note-on.
    EXPECT_EQ(crash->voices()->velocity, 90);
}

TEST(PadNote, PitchRatioStaysWithinFourOctaves)
{
    const testkit::KitSpec spec = cymbalKit(400);
    KitRig rig(spec, padConfigFor(spec));
    Pad* crash = rig.pad("Crash");
    crash->setPitchRatio(100.0f);
    // Four octaves up is 2 to the power 4, or 16; four down is 1/16, or 0.0625.
    EXPECT_EQ(crash->pitchRatio(), 16.0f);
    crash->setPitchRatio(0.01f);
    EXPECT_EQ(crash->pitchRatio(), 0.0625f);
}

TEST(PadLoading, TheLoudestRowLoadsFirstThenTheRest)
{
    testkit::KitSpec spec = cymbalKit(400);
    spec.layers = 3;
    KitRig rig(spec, padConfigFor(spec));
    PadHolder& holder = rig.sampler.pads();
    Pad* crash = rig.pad("Crash");
    // The rig's pad is emptied first, so that the load passes below start with no row in memory.
    crash->unloadAll();
    holder.setLastRowLoading(1);
    crash->enableAllLayers();
    EXPECT_GT(crash->loadRequested(), 0);
    // The first pass loads the last row alone; hits take it meanwhile.
    EXPECT_TRUE(crash->matrix().rows[2].isLoaded());
    EXPECT_FALSE(crash->matrix().rows[0].isLoaded());
    EXPECT_EQ(crash->lastRowMode(), 2);
    // While only the last row is loaded, 10 gets row 2; after the second pass the same call gets
    // row 0.
    EXPECT_EQ(crash->selectLayer(10, nullptr, false), 2);
    crash->loadRequested();
    EXPECT_TRUE(crash->matrix().rows[0].isLoaded());
    EXPECT_EQ(crash->lastRowMode(), 0);
    EXPECT_EQ(crash->selectLayer(10, nullptr, false), 0);
}

TEST(PadSettings, KeywordsTheirDefaultsAndReports)
{
    const testkit::KitSpec spec = cymbalKit(400);
    KitRig rig(spec, padConfigFor(spec));
    LogCapture log;
    Pad pad(rig.sampler.micSet(), nullptr, &rig.sampler.pads().groups(), nullptr);
    ConfigFile text("polytime 0\ngatherashape 3\nfadeloop 1 4\nwavelen 0 96\nalternative none\n"
                    "colour blue\nautoattackoff 0\nvelvol\nsubstitute Nobody\n",
                    "pad");
    ReaderContext ctx(text);
    // Reading goes on past a bad entry: 'colour' is reported, yet the later 'substitute Nobody' is
    // still reached and the result is not 0.
    EXPECT_NE(pad.readBlock(ctx), 0);
    // Out-of-range values are held at the nearest limit rather than refused: polytime 0 becomes
    // 0.0002 and gatherashape 3 becomes 1.
    EXPECT_EQ(pad.polyTime, 0.0002f);
    EXPECT_EQ(pad.gatherAShape, 1.0f);
    EXPECT_EQ(pad.fadeLoopCount, 4);
    EXPECT_EQ(pad.fadeLoopLength, 12);
    EXPECT_EQ(pad.waveLength, 96.0f);
    EXPECT_EQ(pad.alternative, nullptr);
    // The keyword is the inverse of the field, so "autoattackoff 0" leaves auto attack on, while
    // the bare keyword further down turns it off.
    EXPECT_EQ(pad.autoAttackOn, 1);
    EXPECT_EQ(pad.velVol, 1);
    const std::string errors = log.errorText();
    EXPECT_NE(errors.find(" unknown Pad entry 'colour'"), std::string::npos);
    EXPECT_NE(errors.find(" no such pad 'Nobody'"), std::string::npos);
    // "none" is a word of its own here and must not be looked up, and reported, as a pad of that
    // name.
    EXPECT_EQ(errors.find("alternative"), std::string::npos);

    ConfigFile more("wavelen 0 1\nautoattackoff\n", "pad");
    ReaderContext ctx2(more);
    pad.readBlock(ctx2);
    // A refused length does not leave the earlier 96 in place; the field goes to 0.
    EXPECT_EQ(pad.waveLength, 0.0f);
    EXPECT_EQ(pad.autoAttackOn, 0);
    EXPECT_NE(log.errorText().find("illegal wave length 1"), std::string::npos);
}

TEST(PadSettings, GroupsWriteWhatDiffersAndReadBackTheSame)
{
    const testkit::KitSpec spec = cymbalKit(400);
    KitRig rig(spec, padConfigFor(spec, " fade 1\n fadetime 0.25\n attack 0.01\n pvolume 0.5\n maxpoly 3\n"
                                        " velocityknee L 30\n softlev 1.5\n pitch 1.25\n swell 2\n"));
    Pad* crash = rig.pad("Crash");
    std::string text;
    TextStream out(text);
    // The three writers append to the same string, which is then read back as a single block.
    crash->writeEnvelopeGroup(out);
    crash->writeAdjustable(out);
    crash->writePitchGroup(out);
    EXPECT_NE(text.find("fadetime 0.25\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pvolume 0.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("swell 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("velocityknee L 30\n"), std::string::npos) << text;
    Pad copy(rig.sampler.micSet(), nullptr, nullptr, nullptr);
    ConfigFile back(text, "settings");
    ReaderContext ctx(back);
    copy.readBlock(ctx);
    EXPECT_EQ(copy.fadeTime, 0.25f);
    // The comparison is exact, so 0.01 must survive the trip through text as the very same float.
    EXPECT_EQ(copy.envelope[Beat::kAttack], 0.01f);
    EXPECT_EQ(copy.pVolume, 0.5f);
    EXPECT_EQ(copy.swell, 2.0f);
    EXPECT_EQ(copy.maxPoly, 3);
    EXPECT_EQ(copy.loKnee, 30);
    EXPECT_EQ(copy.softLevel, 1.5f);
    EXPECT_EQ(copy.pitchSetting, 1.25f);
    // The reset of the adjustable settings brings the defaults back.
    crash->resetAdjustable();
    EXPECT_EQ(crash->pVolume, 1.0f);
    EXPECT_EQ(crash->swell, 1.0f);
    EXPECT_EQ(crash->maxPoly, 0);
    EXPECT_EQ(crash->loKnee, 20);
}

}  // namespace
