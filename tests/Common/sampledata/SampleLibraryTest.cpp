#include "sampledata/SampleLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampledata/MicSet.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SoundStats.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"

namespace {

// A set with the kit's microphones and its product folder.
void setUpFromKit(MicSet& set, const testkit::Kit& kit, const std::string& location, bool withProduct)
{
    set.library().setLocation(location);
    for (const auto& mic : kit.spec.mics)
        set.createMic(mic.name);
    set.markOwnMics();
    set.numberMics();
    if (withProduct)
        set.library().addProduct("Core", kit.spec.productFolder, {1, 1, 0, 0, 0, 0, 0, 0, 9});
}

float peakOf(const Farray& f)
{
    return f.peakLevel();
}

}  // namespace

class SampleLibraryKit : public ::testing::TestWithParam<int>
{
protected:
    testsupport::TempDir dir;
};

// 0: WAV files in a folder; 1: packed waves in a container; 2: a sound
// archive only (no product folder in use).
TEST_P(SampleLibraryKit, LoadsTheCellThatWasAskedForOnEveryMicrophone)
{
    testkit::KitSpec spec;
    spec.packedWaves = GetParam() == 1;
    spec.container = GetParam() == 1;
    spec.soundArchive = GetParam() == 2;
    testkit::Kit kit;
    ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), spec, &kit));
    MicSet set;
    setUpFromKit(set, kit, GetParam() == 1 ? "&" + kit.container : kit.folder, GetParam() != 2);
    if (GetParam() == 2) {
        ASSERT_TRUE(set.library().addSoundContainer("Sounds/kit.bwbw"));
        EXPECT_NE(set.library().findInSoundBunches("Snare"), nullptr);
        EXPECT_EQ(set.library().findInSoundBunches("Tom"), nullptr);
        EXPECT_EQ(set.library().productFor("Snare"), 0);
    } else {
        EXPECT_EQ(set.library().productFor("Snare"), 1);
        EXPECT_EQ(set.library().productFor("Tom"), 0);
        const std::vector<std::pair<int, int>> takes{{'A', 1}, {'A', 2}, {'B', 1}, {'B', 2}, {'C', 1}, {'C', 2}};
        EXPECT_EQ(set.library().listTakes(1, "Kick", 2), takes);
    }
    for (int pad = 0; pad < 2; ++pad)
        for (int layer = 0; layer < spec.layers; ++layer)
            for (int take = 0; take < spec.takes; ++take) {
                for (int mic = 0; mic < 4; ++mic) {
                    FarrayRef s(set.library().loadSample(spec.pads[size_t(pad)], 'A' + layer, take + 1, mic, nullptr));
                    ASSERT_TRUE(s) << pad << layer << take << mic;
                    std::vector<float> audio(s->frames());
                    s->decode(audio.data(), 0, s->frames());
                    int p, l, t;
                    ASSERT_TRUE(testkit::identifyCell(spec, audio.data(), s->frames(), p, l, t));
                    EXPECT_EQ(std::make_tuple(p, l, t), std::make_tuple(pad, layer, take)) << "mic " << mic;
                    // The delay: silence before the bleed arrives.
                    const uint32_t delay = testkit::micDelay(spec, pad, mic);
                    if (delay > 2) {
                        EXPECT_EQ(audio[delay - 2], 0.0f);
                    }
                    EXPECT_NE(audio[delay + 10], 0.0f);
                    // The microphone's gain: the peak the generator rendered for it.
                    float expected = 0;
                    for (float v : testkit::renderCell(spec, pad, layer, take, mic))
                        expected = std::max(expected, std::abs(v));
                    EXPECT_NEAR(peakOf(*s), expected, 1e-4) << "mic " << mic;
                }
            }
    set.library().closeSoundContainers();
    EXPECT_EQ(set.library().loadSample("Kick", 'D', 1, 0, nullptr), nullptr);
    EXPECT_EQ(set.library().loadSample("Kick", 'A', 1, 9, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sources, SampleLibraryKit, ::testing::Values(0, 1, 2));

TEST(SampleLibrary, ADrumIsFoundUnderItsOwnMicrophonesWhereverTheyStandInTheSet)
{
    // As recorded libraries keep them: the snare only under "Snare", "OH" and
    // "Room", never under the first microphone ("Kick"); a second product
    // holds a tom under "Room" alone.
    testsupport::TempDir dir;
    testkit::KitSpec spec;
    spec.ownFoldersOnly = true;
    testkit::Kit kit;
    ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), spec, &kit));
    testkit::KitSpec toms = spec;
    toms.pads = {"Tom"};
    toms.mics = {{"Room", 1.0f, 0}};
    toms.productFolder = "Toms";
    ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), toms));
    MicSet set;
    setUpFromKit(set, kit, kit.folder, true);
    set.library().addProduct("Toms", "Toms", {});
    EXPECT_EQ(set.library().productFor("Kick"), 1);
    EXPECT_EQ(set.library().productFor("Snare"), 1);
    EXPECT_EQ(set.library().productFor("Tom"), 2);
    EXPECT_EQ(set.library().productFor("Ride"), 0);
    EXPECT_TRUE(set.library().listTakes(1, "Snare", 0).empty());   // nothing under "Kick"
    EXPECT_EQ(set.library().listTakes(1, "Snare", 1).size(), size_t(spec.layers * spec.takes));
    for (int mic = 0; mic < 4; ++mic) {
        FarrayRef s(set.library().loadSample("Snare", 'B', 2, mic, nullptr));
        EXPECT_EQ(bool(s), mic != 0) << "mic " << mic;
    }
}

TEST(SampleLibrary, StorageSettingsAndStatisticsOfLoadedSamples)
{
    testsupport::TempDir dir;
    testkit::KitSpec spec;
    spec.soundArchive = true;
    testkit::Kit kit;
    ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), spec, &kit));
    MicSet master;
    MicSet slot(&master);
    setUpFromKit(slot, kit, kit.folder, true);
    master.setPacking(2);
    master.set16Bit(true);
    EXPECT_EQ(slot.packing(), 2);   // read through the root
    EXPECT_EQ(slot.packedSizeSlot(), 1);
    FarrayRef packed(slot.library().loadSample("Snare", 'B', 2, 1, nullptr));
    ASSERT_TRUE(packed);
    EXPECT_TRUE(packed->isPacked());
    EXPECT_EQ(packed->packed().bits(), 16);
    master.setPacking(0);
    EXPECT_EQ(slot.packedSizeSlot(), -1);

    // Statistics from the archive's records equal those of the loaded sample.
    ASSERT_TRUE(slot.library().addSoundContainer("Sounds/kit.bwbw"));
    const auto fromRecords = slot.library().readStatistics("Snare", 'B', 2, 1);
    ASSERT_TRUE(fromRecords);
    FarrayRef plain(slot.library().loadSample("Snare", 'B', 2, 1, nullptr));
    EXPECT_EQ(fromRecords->frames, plain->frames());
    EXPECT_EQ(fromRecords->memoryBytes, uint64_t(plain->frames()) * 4);
    EXPECT_NEAR(fromRecords->envelope->loudness(), plain->energy(), plain->energy() * 1e-3);
    EXPECT_FALSE(fromRecords->envelope->hasTable());
    EXPECT_EQ(slot.library().readStatistics("Tom", 'A', 1, 0), nullptr);
}

// Statistics without levels: read from the file's header for samples kept
// as floats, the same frames, memory and loop as a loaded sample's; with
// packed storage the memory needs the sample itself, so it is loaded.
TEST(SampleLibrary, StatisticsWithoutLevelsAgreeWithTheLoadedSample)
{
    testsupport::TempDir dir;
    testkit::KitSpec spec;
    spec.frames = 5000;
    testkit::Kit kit;
    ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), spec, &kit));
    // A looped sample under the kit's first microphone, as WAV and as a
    // packed wave (which the set prefers).
    FarrayRef looped(Farray::create(3000));
    for (uint32_t i = 0; i < 3000; ++i)
        looped->data()[i] = 0.5f * std::sin(0.02f * float(i));
    looped->sampleRate = 44100.0f;
    looped->loopStart = 700;
    looped->loopEnd = 2500;
    const std::string folder = kit.folder + "/" + spec.productFolder + "/" + spec.mics[0].name + "/";
    ASSERT_TRUE(writeSampleWaveFile((folder + "LoopA1.wav").c_str(), 24, looped.get(), nullptr, nullptr));
    ASSERT_TRUE(writePackedSampleFile((folder + "LoopB1.bwpw").c_str(), 16, 2, looped.get(), nullptr));

    MicSet set;
    setUpFromKit(set, kit, kit.folder, true);
    struct Case
    {
        const char* pattern;
        int letter;
        int packing;
    };
    for (const Case c : {Case{"Snare", 'B', 0}, Case{"Loop", 'A', 0}, Case{"Loop", 'B', 0}, Case{"Snare", 'B', 2},
                         Case{"Loop", 'B', 2}}) {
        SCOPED_TRACE(std::string(c.pattern) + char(c.letter) + " packing " + std::to_string(c.packing));
        set.setPacking(c.packing);
        FarrayRef loaded(set.library().loadSample(c.pattern, c.letter, 1, 0, nullptr));
        ASSERT_TRUE(loaded);
        const auto bare = set.library().readStatistics(c.pattern, c.letter, 1, 0, 512, false);
        const auto full = set.library().readStatistics(c.pattern, c.letter, 1, 0, 512, true);
        ASSERT_TRUE(bare && full);
        for (const SampleStatistics* stats : {bare.get(), full.get()}) {
            EXPECT_EQ(stats->frames, loaded->frames());
            EXPECT_EQ(stats->memoryBytes, loaded->memorySize());
            EXPECT_EQ(stats->loopStart, loaded->loopStart);
            EXPECT_EQ(stats->loopEnd, loaded->loopEnd);
        }
        EXPECT_EQ(bare->envelope == nullptr, c.packing == 0);
        ASSERT_NE(full->envelope, nullptr);
        EXPECT_TRUE(full->envelope->hasTable());
    }
    EXPECT_EQ(set.library().readStatistics("Loop", 'C', 1, 0, 512, false), nullptr);
}

// The product of a pattern is remembered while the set's file system stands;
// a drum whose samples arrive later is found once loading has let go of it.
TEST(SampleLibrary, ANewDrumIsFoundAfterTheLoadPassEnds)
{
    testsupport::TempDir dir;
    testkit::KitSpec spec;
    testkit::Kit kit;
    ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), spec, &kit));
    MicSet set;
    setUpFromKit(set, kit, kit.folder, true);
    EXPECT_EQ(set.library().productFor("Tom"), 0);
    testkit::KitSpec toms = spec;
    toms.pads = {"Tom"};
    ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), toms));
    set.library().closeSoundContainers();
    EXPECT_EQ(set.library().productFor("Tom"), 1);
    FarrayRef tom(set.library().loadSample("Tom", 'A', 1, 2, nullptr));
    EXPECT_TRUE(tom);
}
