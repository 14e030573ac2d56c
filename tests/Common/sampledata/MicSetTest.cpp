/*
 * Builds small microphone sets and checks their numbering, lookup, written blocks and what linked
 * sets share. A set given a master reads its sample rate, clock, layer limits and memory limit
 * through that chain, while its products come through the separate source link. The search for a
 * similar microphone also accepts synonyms, whose lists are tested on their own, both the global
 * table and a local one. Microphones are adopted in a fixed order because many expected results
 * are their indexes.
 */
#include "sampledata/MicSet.h"
#include "sampledata/SampleLibrary.h"
#include "sampledata/SampleMemory.h"
#include "sampledata/Synonyms.h"
#include "foundation/TextStream.h"

#include <gtest/gtest.h>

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
    // Marking comes after the five adoptions and before anything else is added: indexes 0 to 4
    // become the set's own microphones, and one added later counts as an extra that may be
    // removed.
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
    // Lifts the forced count again; with 4 still in force, the later check that getMicCount gives
    // 5 would fail.
    set.setExplicitMicCount(0, false);

    EXPECT_EQ(set.findMic("Room"), set.mic(4));
    EXPECT_EQ(set.findMic("room"), nullptr);
    EXPECT_EQ(set.findMicByMixName("Ambience"), set.mic(4));
    EXPECT_EQ(set.findMicByDisplayName("My Room"), set.mic(4));
    // Kick has no mix name, so the search by mix name must fall back on its plain name.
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
    // Five own microphones, one dummy and the two previews make 8. The dummy fills index 5 so that
    // the pair starts at the even index 6, and getMicCount leaves all three out.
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
    // 0.01 s × 48000 Hz = 480 frames, within the maximum of 0.1 s. The 0.2 s set below lies beyond
    // it.
    EXPECT_EQ(set.micOffset(4), 480);
    EXPECT_EQ(set.micOffset(0), 0);
    set.setAmbientOffset(0.2);
    EXPECT_EQ(set.micOffset(4), 0);

    // The writer: normal microphones in the mask.
    std::string text;
    TextStream stream(text);
    // Only index 1, Snare, is masked out. Preview at index 6 passes the mask and must still be
    // missing from the text, because the writer also looks at the kind of microphone.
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
    // 512 added on the master and 100 on the grandchild: both calls move the one clock at the top
    // of the chain.
    EXPECT_EQ(master.getSampleClock(), 612u);
    // The clock that pads and channels keep from their set is the master's.
    EXPECT_EQ(&grandchild.clock(), &master.clock());
    master.setLayerLimits(1, -1, 3);
    EXPECT_EQ(grandchild.layerLimit(2), 3);
    EXPECT_EQ(grandchild.layerLimit(5), -1);

    resetSampleMemoryForTesting();
    // As is the memory limit they keep.
    EXPECT_EQ(&grandchild.memoryLimit(), &master.memoryLimit());
    master.setMemoryLimitMB(2);
    EXPECT_FALSE(grandchild.overMemoryLimit());
    trackSampleMemory(3 << 20);
    EXPECT_TRUE(grandchild.overMemoryLimit());
    // A limit of 0 switches the check off: the 3 MiB are still counted, yet the set no longer
    // reports being over.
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
    // The set's own flag is enough here, since no microphone has been marked yet.
    EXPECT_TRUE(child.markCheck());
    auto marked = std::make_unique<MicDefinition>("Kick");
    marked->loadMark = true;
    master.adoptMic(std::move(marked));
    EXPECT_TRUE(grandchild.markCheck());

    // Products come from the end of the source chain.
    MicSet source;
    source.library().addProduct("Core", "Sounds", {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The zero in front is what matters: firstTwoSet needs both leading numbers, so {1, 2} gives 1
    // and {0, 2} gives 0.
    source.library().addProduct("Extra", "Extra", {0, 2, 0, 0, 0, 0, 0, 0, 1});
    // The child now has both a master and a source, and its library must be the source's.
    child.setSource(&source);
    ASSERT_EQ(child.library().getProductCount(), 2);
    SampleLibrary::ProductInfo info;
    child.library().getProductInfo(0, info);
    EXPECT_STREQ(info.folder, "Sounds");
    EXPECT_EQ(info.description[7], 8);
    EXPECT_EQ(info.firstTwoSet, 1);
    EXPECT_EQ(info.extra, 9);
    child.library().getProductInfo(1, info);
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
    // Cut at 63 characters, 70 would fall into pieces of 63 and 7; those are the two lengths
    // looked up below.
    const std::string longName(70, 'x');
    local.addList(longName + ",Short,,");
    EXPECT_TRUE(local.areSynonyms(longName, "Short"));
    EXPECT_EQ(local.find(std::string(63, 'x')), nullptr);
    EXPECT_EQ(local.find(std::string(7, 'x')), nullptr);
    // The empty names after the trailing commas are not stored, which leaves two keys.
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
    // KickExt reaches Kick_Out (0) as a synonym, and Top reaches Snare (1) through the mix name
    // SnareTop. RoomFar and AmbienceWide name no microphone in the set; the stereo flag sends the
    // mono one to MonoRoom (4) and the stereo one to Room (5). -1 means that nothing matched.
    const Case cases[] = {
        {false, "Snare", "", 1},         {false, "KickExt", "", 0},     {false, "Top", "SnareTop", 1},
        {true, "OH", "", 2},             {true, "Room", "", 5},         {false, "AmbMono", "", 4},
        {false, "RoomFar", "", 4},       {true, "AmbienceWide", "", 5}, {false, "Tom", "", -1},
        {false, "Hihat", "Hats", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set.findSimilarMic(c.stereo, c.name, c.mix), c.expected) << c.name;
}
