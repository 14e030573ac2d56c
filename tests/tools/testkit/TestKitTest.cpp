/*
 * Checks the synthetic drum kit from two sides. The command-line program writes a kit to disk, and
 * sox's reading of one sample is compared with the frequency the library computes for that cell.
 * The second test stays in memory: it renders cells, has them identified from their samples alone,
 * and compares a distant microphone with the close one.
 */
#include "tools/testkit/TestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/support/TestSupport.h"

using testsupport::runCommand;
using testsupport::shellQuote;

// sox reads the generated samples with the format asked for, and sox's own
// frequency estimate of a close-microphone sample is the cell's tone.
TEST(TestKit, CommandLineKitIsReadBySoxWithTheCellTone)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox missing";
    testsupport::TempDir dir;
    const std::string kit = dir.file("kit");
    ASSERT_EQ(runCommand(std::string(TESTKIT_PROGRAM) + " " + shellQuote(kit) +
                         " --pads Kick,Snare --mics Kick,Snare,OH --layers 2 --takes 3 --rate 48000 --frames 9600 --bits 16 --container")
                  .exitCode,
              0);
    EXPECT_TRUE(std::filesystem::exists(kit + ".bwfs"));
    EXPECT_TRUE(std::filesystem::exists(kit + "/Sounds/soundstats"));
    EXPECT_TRUE(std::filesystem::exists(kit + "/micconf"));
    // Layer letters and take numbers map to zero-based indices: SnareB3 is pad 1, layer 1, take 2,
    // the arguments of cellFrequency below.
    const std::string wav = kit + "/Sounds/Snare/SnareB3.wav";
    EXPECT_EQ(runCommand("soxi -r " + shellQuote(wav)).output, "48000\n");
    EXPECT_EQ(runCommand("soxi -b " + shellQuote(wav)).output, "16\n");
    EXPECT_EQ(runCommand("soxi -s " + shellQuote(wav)).output, "9600\n");

    // Pads, layers and takes repeat the command line above, so that the indices name the same cell
    // in both.
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare"};
    spec.layers = 2;
    spec.takes = 3;
    const double expected = testkit::cellFrequency(spec, 1, 1, 2);
    // sox prints its statistics on stderr, hence the redirection.
    const auto stat = runCommand("sox " + shellQuote(wav) + " -n stat 2>&1").output;
    const auto at = stat.find("Rough   frequency:");
    ASSERT_NE(at, std::string::npos) << stat;
    // The label is 18 characters long, so the number is parsed from just behind the colon; stod
    // skips the blanks.
    EXPECT_NEAR(std::stod(stat.substr(at + 18)), expected, expected * 0.03);
}

TEST(TestKit, CellsAreDistinctAndMicrophonesKeepTheirGainAndDelay)
{
    testkit::KitSpec spec;
    for (int pad = 0; pad < 2; ++pad)
        for (int layer = 0; layer < spec.layers; ++layer)
            for (int take = 0; take < spec.takes; ++take) {
                // The last argument is the microphone; the pad's own index selects its close one.
                const auto close = testkit::renderCell(spec, pad, layer, take, pad);
                int p, l, t;
                ASSERT_TRUE(testkit::identifyCell(spec, close.data(), uint32_t(close.size()), p, l, t));
                EXPECT_EQ(std::make_tuple(p, l, t), std::make_tuple(pad, layer, take));
                const auto room = testkit::renderCell(spec, pad, layer, take, 3);
                // With a delay of 400, room[399] is still silent and room[400] is close[0] * 0.25.
                // The loop compares every 97th frame from there.
                const uint32_t d = testkit::micDelay(spec, pad, 3);
                EXPECT_EQ(d, 400u);
                EXPECT_EQ(room[d - 1], 0.0f);
                // Delayed and scaled copy of the close signal.
                for (uint32_t i = d; i < close.size(); i += 97)
                    ASSERT_NEAR(room[i], close[i - d] * 0.25f, 1e-6);
            }
    // Louder layer by layer.
    EXPECT_LT(testkit::layerAmplitude(spec, 0), testkit::layerAmplitude(spec, 1));
}
