/*
 * Follows microphone settings from text to the finished microphone set. InstrumentSetup reads the
 * file into a MicConf and builds the MicSet from it, so the first test checks both sides of the
 * same data, then adds a second text to the same setup. The other test reads a MicConf directly
 * and shows where a faulty block stops it.
 */
#include "kit/MicConf.h"

#include <gtest/gtest.h>

#include "foundation/ConfigFile.h"
#include "kit/InstrumentSetup.h"
#include "tests/Common/kit/KitTestSupport.h"
#include "sampledata/MicChannel.h"
#include "sampledata/MicSet.h"

using namespace kittest;

TEST(MicConf, RecordsAndSettingsReachTheMicrophoneSet)
{
    LogCapture log;
    testsupport::TempDir library;
    testsupport::writeFile(library.file("micconf"), "miccount 3\n"
                                                    "samplerate 48000\n"
                                                    "laylim 1 2\n"
                                                    "fixedlayers 5\n"
                                                    "releasemargin 0.25\n"
                                                    "ambientmax 0.5\n"
                                                    "nobleedzeroesleak\n"
                                                    "mic {\n name \"Kick\"\n filename \"KickIn\"\n nobleed 1\n}\n"
                                                    "mic {\n name \"OH\"\n mixname \"Overheads\"\n stereo out\n always\n}\n"
                                                    "mic {\n name \"OHR\"\n stereo out in\n send {\n  bus 1\n }\n}\n"
                                                    "cabinet 12\n"
                                                    "mixes {\n \"Dry\" \"x\"\n}\n");
    InstrumentSetup setup;
    setup.libraryFolder = library.path();
    ASSERT_EQ(setup.readMicConf(), 1);
    // A reference to the setup's own record, not a copy, so the blocks read further down show up
    // in it as well.
    const MicConf& conf = setup.micConf();
    ASSERT_EQ(conf.mics.size(), 3u);
    EXPECT_EQ(conf.mics[0].fileName, "KickIn");
    EXPECT_EQ(conf.mics[1].shownText(), "Overheads");
    EXPECT_EQ(conf.mics[1].flags, MicChannel::kStereoOut | MicChannel::kAlways);
    EXPECT_EQ(conf.mics[2].flags, MicChannel::kStereoOut | MicChannel::kStereoIn);
    // The nested send block is not broken down here; its text stays in the microphone's block.
    EXPECT_NE(conf.mics[2].block.find("bus 1"), std::string::npos);
    // laylim gave two values, and a limit that is not given stays -1.
    EXPECT_EQ(conf.layerLimits, (std::array<int, 3> {1, 2, -1}));
    EXPECT_EQ(conf.findMic("OHR"), 2);
    // The text between the braces is kept as written, with its leading space and line break.
    EXPECT_EQ(conf.mixes, " \"Dry\" \"x\"\n");
    EXPECT_NE(log.errors().find("line 26 : unknown micconf entry 'cabinet'"), std::string::npos) << log.errors();

    const MicSet& mics = setup.micSet();
    EXPECT_EQ(mics.getMicCount(), 3);
    EXPECT_EQ(mics.libraryRate(), 48000.0f);
    EXPECT_EQ(mics.layerLimit(1), 2);
    EXPECT_EQ(mics.fixedLayerCount(), 5);
    EXPECT_FLOAT_EQ(mics.releaseMargin(), 0.25f);
    EXPECT_EQ(mics.mic(0)->sampleFileName(), "KickIn");
    EXPECT_EQ(mics.mic(1)->getMixName(), "Overheads");
    // Only an even stereo-out microphone takes the next as its right half.
    EXPECT_EQ(mics.mic(1)->rightPartner(), nullptr);

    // Further blocks, as the instrument adds its percussion microphones.
    ConfigFile perc("hidden\nmic {\n name \"Perc-dummy\"\n dummy\n}\nmic {\n name \"PercM-1\"\n mixname \"One Shot\"\n}\n",
                    "Perc x-mics");
    // These microphones are appended to the three already there. The hidden entry applies only to
    // those of its own text, and ownMicCount stays at 3 while the created count rises to 5.
    ASSERT_EQ(setup.readMicText(perc), 1);
    ASSERT_EQ(conf.mics.size(), 5u);
    EXPECT_TRUE(conf.mics[3].hidden);
    EXPECT_FALSE(conf.mics[2].hidden);
    EXPECT_EQ(mics.createdMicCount(), 5);
    EXPECT_EQ(mics.mic(3)->micKind(), MicChannel::kDummy);
    EXPECT_EQ(mics.ownMicCount(), 3);
}

TEST(MicConf, AMicBlockWithoutANameEndsTheReading)
{
    LogCapture log;
    ConfigFile text("mic {\n name \"A\"\n}\nmic {\n mixname \"nameless\"\n}\nmic {\n name \"C\"\n}\n", "micconf");
    MicConf conf;
    EXPECT_EQ(conf.read(text), 0);
    EXPECT_EQ(conf.mics.size(), 1u);
    EXPECT_NE(log.errors().find("Error in configfile 'micconf' line 6 :Mic definition ended without 'name' specified"),
              std::string::npos)
        << log.errors();
}
