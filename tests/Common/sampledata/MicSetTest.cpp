#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampledata/MicSet.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SampleMemory.h"
#include "sampledata/SoundStats.h"
#include "sampledata/Synonyms.h"
#include "tools/testkit/TestKit.h"
#include "foundation/TextStream.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/TestSupport.h"

namespace {

// A set with the kit's microphones and its product folder.
void setUpFromKit(MicSet& set, const testkit::Kit& kit, const std::string& location, bool withProduct)
{
    set.setLocation(location);
    for (const auto& mic : kit.spec.mics)
        set.createMic(mic.name);
    set.markOwnMics();
    set.numberMics();
    if (withProduct)
        set.addProduct("Core", kit.spec.productFolder, {1, 1, 0, 0, 0, 0, 0, 0, 9});
}

float peakOf(const Farray& f)
{
    return f.peakLevel();
}

}  // namespace

class MicSetKit : public ::testing::TestWithParam<int>
{
protected:
    testsupport::TempDir dir;
};

// 0: WAV files in a folder; 1: packed waves in a container; 2: a sound
// archive only (no product folder in use).
TEST_P(MicSetKit, LoadsTheCellThatWasAskedForOnEveryMicrophone)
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
        ASSERT_TRUE(set.addSoundContainer("Sounds/kit.bwbw"));
        EXPECT_NE(set.findInSoundBunches("Snare"), nullptr);
        EXPECT_EQ(set.findInSoundBunches("Tom"), nullptr);
        EXPECT_EQ(set.productFor("Snare"), 0);
    } else {
        EXPECT_EQ(set.productFor("Snare"), 1);
        EXPECT_EQ(set.productFor("Tom"), 0);
        const std::vector<std::pair<int, int>> takes{{'A', 1}, {'A', 2}, {'B', 1}, {'B', 2}, {'C', 1}, {'C', 2}};
        EXPECT_EQ(set.listTakes(1, "Kick", 2), takes);
    }
    for (int pad = 0; pad < 2; ++pad)
        for (int layer = 0; layer < spec.layers; ++layer)
            for (int take = 0; take < spec.takes; ++take) {
                for (int mic = 0; mic < 4; ++mic) {
                    FarrayRef s(set.loadSample(spec.pads[size_t(pad)], 'A' + layer, take + 1, mic, nullptr));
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
    set.closeSoundContainers();
    EXPECT_EQ(set.loadSample("Kick", 'D', 1, 0, nullptr), nullptr);
    EXPECT_EQ(set.loadSample("Kick", 'A', 1, 9, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sources, MicSetKit, ::testing::Values(0, 1, 2));

TEST(MicSet, ADrumIsFoundUnderItsOwnMicrophonesWhereverTheyStandInTheSet)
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
    set.addProduct("Toms", "Toms", {});
    EXPECT_EQ(set.productFor("Kick"), 1);
    EXPECT_EQ(set.productFor("Snare"), 1);
    EXPECT_EQ(set.productFor("Tom"), 2);
    EXPECT_EQ(set.productFor("Ride"), 0);
    EXPECT_TRUE(set.listTakes(1, "Snare", 0).empty());   // nothing under "Kick"
    EXPECT_EQ(set.listTakes(1, "Snare", 1).size(), size_t(spec.layers * spec.takes));
    for (int mic = 0; mic < 4; ++mic) {
        FarrayRef s(set.loadSample("Snare", 'B', 2, mic, nullptr));
        EXPECT_EQ(bool(s), mic != 0) << "mic " << mic;
    }
}

TEST(MicSet, StorageSettingsAndStatisticsOfLoadedSamples)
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
    FarrayRef packed(slot.loadSample("Snare", 'B', 2, 1, nullptr));
    ASSERT_TRUE(packed);
    EXPECT_TRUE(packed->isPacked());
    EXPECT_EQ(packed->packed().bits(), 16);
    master.setPacking(0);
    EXPECT_EQ(slot.packedSizeSlot(), -1);

    // Statistics from the archive's records equal those of the loaded sample.
    ASSERT_TRUE(slot.addSoundContainer("Sounds/kit.bwbw"));
    const auto fromRecords = slot.readStatistics("Snare", 'B', 2, 1);
    ASSERT_TRUE(fromRecords);
    FarrayRef plain(slot.loadSample("Snare", 'B', 2, 1, nullptr));
    EXPECT_EQ(fromRecords->frames, plain->frames());
    EXPECT_EQ(fromRecords->memoryBytes, uint64_t(plain->frames()) * 4);
    EXPECT_NEAR(fromRecords->envelope->loudness(), plain->energy(), plain->energy() * 1e-3);
    EXPECT_FALSE(fromRecords->envelope->hasTable());
    EXPECT_EQ(slot.readStatistics("Tom", 'A', 1, 0), nullptr);
}

// Statistics without levels: read from the file's header for samples kept
// as floats, the same frames, memory and loop as a loaded sample's; with
// packed storage the memory needs the sample itself, so it is loaded.
TEST(MicSet, StatisticsWithoutLevelsAgreeWithTheLoadedSample)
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
        FarrayRef loaded(set.loadSample(c.pattern, c.letter, 1, 0, nullptr));
        ASSERT_TRUE(loaded);
        const auto bare = set.readStatistics(c.pattern, c.letter, 1, 0, 512, false);
        const auto full = set.readStatistics(c.pattern, c.letter, 1, 0, 512, true);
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
    EXPECT_EQ(set.readStatistics("Loop", 'C', 1, 0, 512, false), nullptr);
}

// The product of a pattern is remembered while the set's file system stands;
// a drum whose samples arrive later is found once loading has let go of it.
TEST(MicSet, ANewDrumIsFoundAfterTheLoadPassEnds)
{
    testsupport::TempDir dir;
    testkit::KitSpec spec;
    testkit::Kit kit;
    ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), spec, &kit));
    MicSet set;
    setUpFromKit(set, kit, kit.folder, true);
    EXPECT_EQ(set.productFor("Tom"), 0);
    testkit::KitSpec toms = spec;
    toms.pads = {"Tom"};
    ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), toms));
    set.closeSoundContainers();
    EXPECT_EQ(set.productFor("Tom"), 1);
    FarrayRef tom(set.loadSample("Tom", 'A', 1, 2, nullptr));
    EXPECT_TRUE(tom);
}

TEST(MicSet, CountsNamesAndStereoPairs)
{
    MicSet set;
    for (const char* name : {"Kick", "Snare", "OH", "OHR", "Room"}) {
        auto mic = std::make_unique<MicDefinition>(name);
        if (std::string(name).rfind("OH", 0) == 0)
            mic->flags = MicChannel::kStereoOut;
        if (std::string(name) == "Room") {
            mic->flags = MicChannel::kAmbientOffset;
            mic->mixName = "Ambience";
            mic->userName = "My Room";
        }
        set.adoptMic(std::move(mic));
    }
    set.markOwnMics();
    set.numberMics();
    EXPECT_EQ(set.mic(2)->rightPartner(), set.mic(3));
    EXPECT_EQ(set.mic(0)->rightPartner(), nullptr);
    EXPECT_EQ(set.getMicCount(), 5);
    set.setExplicitMicCount(4, false);
    EXPECT_EQ(set.getMicCount(), 5);
    EXPECT_EQ(set.getDeclaredMicCount(), 4);
    set.setExplicitMicCount(4, true);
    EXPECT_EQ(set.getMicCount(), 4);
    set.setExplicitMicCount(0, false);

    EXPECT_EQ(set.findMic("Room"), set.mic(4));
    EXPECT_EQ(set.findMic("room"), nullptr);
    EXPECT_EQ(set.findMicByMixName("Ambience"), set.mic(4));
    EXPECT_EQ(set.findMicByDisplayName("My Room"), set.mic(4));
    EXPECT_EQ(set.findMicByMixName("Kick"), set.mic(0));

    // Extra microphones beyond the own ones, removed from the end only.
    MicSet other;
    other.createMic("Perc");
    EXPECT_EQ(set.addExtraMic(*other.mic(0), "Perc-1"), 5);
    EXPECT_EQ(set.removeExtraMic(4), 0);   // an own microphone
    EXPECT_EQ(set.removeExtraMic(5), 1);
    EXPECT_EQ(set.createdMicCount(), 5);
    // Preview pair after a dummy (odd count), only once.
    EXPECT_TRUE(set.addPreviewPair());
    EXPECT_EQ(set.createdMicCount(), 8);
    EXPECT_EQ(set.mic(5)->micKind(), MicChannel::kDummy);
    EXPECT_EQ(set.mic(6)->getName(), "Preview");
    EXPECT_EQ(set.mic(7)->getName(), "PreviewR");
    EXPECT_EQ(set.mic(6)->rightPartner(), set.mic(7));
    EXPECT_FALSE(set.addPreviewPair());
    EXPECT_EQ(set.getMicCount(), 5);

    // Ambient offset: only microphones with the flag; out of range → 0.
    set.setSampleRate(48000);
    set.setAmbientMax(0.1);
    set.setAmbientOffset(0.01);
    EXPECT_EQ(set.micOffset(4), 480);
    EXPECT_EQ(set.micOffset(0), 0);
    set.setAmbientOffset(0.2);
    EXPECT_EQ(set.micOffset(4), 0);

    // The writer: normal microphones in the mask.
    std::string text;
    TextStream stream(text);
    std::vector<bool> mask{true, false, true, true, true, true, true, true};
    set.writeMicBlocks(stream, &mask);
    EXPECT_EQ(text.find("\"Snare\" {"), std::string::npos);
    EXPECT_NE(text.find("\"Room\" {\nname \"Room\"\nmixname \"Ambience\"\nambientoffset\n}\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"Preview\" {"), std::string::npos);
}

TEST(MicSet, MasterChainRatesClockLimitsAndMarks)
{
    MicSet master;
    MicSet child(&master);
    MicSet grandchild(&child);
    EXPECT_EQ(grandchild.getSampleRate(), 44100.0f);
    master.setSampleRate(96000);
    EXPECT_EQ(grandchild.getSampleRate(), 96000.0f);
    master.advanceSampleClock(512);
    grandchild.advanceSampleClock(100);
    EXPECT_EQ(master.getSampleClock(), 612u);
    // The clock that pads and channels keep from their set is the master's.
    EXPECT_EQ(&grandchild.clock(), &master.clock());
    master.setLayerLimits(1, -1, 3);
    EXPECT_EQ(grandchild.layerLimit(2), 3);
    EXPECT_EQ(grandchild.layerLimit(5), -1);

    resetSampleMemoryForTesting();
    master.setMemoryLimitMB(2);
    EXPECT_FALSE(grandchild.overMemoryLimit());
    trackSampleMemory(3 << 20);
    EXPECT_TRUE(grandchild.overMemoryLimit());
    master.setMemoryLimitMB(0);
    EXPECT_FALSE(grandchild.overMemoryLimit());
    resetSampleMemoryForTesting();

    grandchild.setNeedsClean(true);
    EXPECT_TRUE(master.needsClean());
    EXPECT_TRUE(child.needsClean());
    master.setNeedsClean(false);
    EXPECT_TRUE(grandchild.needsClean());   // only the set and its parents

    EXPECT_FALSE(child.markCheck());
    child.setLoadMarkFlag(true);
    EXPECT_TRUE(child.markCheck());
    auto marked = std::make_unique<MicDefinition>("Kick");
    marked->loadMark = true;
    master.adoptMic(std::move(marked));
    EXPECT_TRUE(grandchild.markCheck());

    // Products come from the end of the source chain.
    MicSet library;
    library.addProduct("Core", "Sounds", {1, 2, 3, 4, 5, 6, 7, 8, 9});
    library.addProduct("Extra", "Extra", {0, 2, 0, 0, 0, 0, 0, 0, 1});
    child.setSource(&library);
    ASSERT_EQ(child.getProductCount(), 2);
    MicSet::ProductInfo info;
    child.getProductInfo(0, info);
    EXPECT_STREQ(info.folder, "Sounds");
    EXPECT_EQ(info.description[7], 8);
    EXPECT_EQ(info.firstTwoSet, 1);
    EXPECT_EQ(info.extra, 9);
    child.getProductInfo(1, info);
    EXPECT_EQ(info.firstTwoSet, 0);
}

TEST(Synonyms, StandardListsAndWholeLongNames)
{
    const Synonyms& s = Synonyms::global();
    EXPECT_TRUE(s.areSynonyms("Kick_Out", "KickExt"));
    EXPECT_TRUE(s.areSynonyms("Kit-L", "OH"));
    EXPECT_FALSE(s.areSynonyms("oh", "OH"));   // case counts
    EXPECT_FALSE(s.areSynonyms("Kick-In", "KickOut"));
    EXPECT_EQ(s.keyCount(), 4u + 4u + 5u + 3u + 8u + 6u);

    // A name beyond 63 characters stays one name (no pieces become aliases).
    Synonyms local;
    const std::string longName(70, 'x');
    local.addList(longName + ",Short,,");
    EXPECT_TRUE(local.areSynonyms(longName, "Short"));
    EXPECT_EQ(local.find(std::string(63, 'x')), nullptr);
    EXPECT_EQ(local.find(std::string(7, 'x')), nullptr);
    EXPECT_EQ(local.keyCount(), 2u);
    // A name in a later list moves to the new entry.
    local.addList("Short,Other");
    EXPECT_FALSE(local.areSynonyms(longName, "Short"));
    EXPECT_TRUE(local.areSynonyms("Short", "Other"));
}

TEST(MicSet, FindSimilarMicTriesNameSynonymMixNameThenFamily)
{
    MicSet set;
    auto add = [&set](const char* name, const char* mix, bool stereo) {
        auto mic = std::make_unique<MicDefinition>(name);
        mic->mixName = mix;
        mic->flags = stereo ? MicChannel::kStereoOut : 0;
        set.adoptMic(std::move(mic));
    };
    add("Kick_Out", "", false);
    add("Snare", "SnareTop", false);
    add("Overheads", "", true);
    add("OverheadsR", "", true);
    add("MonoRoom", "", false);
    add("Room", "", true);
    struct Case
    {
        bool stereo;
        const char* name;
        const char* mix;
        int expected;
    };
    const Case cases[] = {
        {false, "Snare", "", 1},         {false, "KickExt", "", 0},     {false, "Top", "SnareTop", 1},
        {true, "OH", "", 2},             {true, "Room", "", 5},         {false, "AmbMono", "", 4},
        {false, "RoomFar", "", 4},       {true, "AmbienceWide", "", 5}, {false, "Tom", "", -1},
        {false, "Hihat", "Hats", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set.findSimilarMic(c.stereo, c.name, c.mix), c.expected) << c.name;
}
