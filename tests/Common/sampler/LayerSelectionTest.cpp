// The sample matrix's layers from file names, their classes, and the choice
// of layer and take for a velocity.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <filesystem>
#include <set>

#include "foundation/ConfigFile.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "foundation/ReaderContext.h"
#include "sampler/Layer.h"
#include "sampledata/MicSet.h"
#include "sampledata/SampleLibrary.h"
#include "sampler/Pad.h"
#include "sampledata/SampleFile.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"

namespace {

// A library folder whose one microphone "M" holds a file for every name.
class NamedFiles
{
public:
    // Every file gets the same 64-frame sine, so differences between the resulting pads come from
    // the file names and the settings alone. The files are written before the library location and
    // the microphone are set up.
    explicit NamedFiles(const std::vector<std::string>& names)
    {
        const std::string folder = dir.file("Sounds/M");
        std::filesystem::create_directories(folder);
        FarrayRef sample(Farray::create(64));
        for (int i = 0; i < 64; ++i)
            sample->data()[i] = 0.5f * std::sin(0.3f * float(i));
        for (const std::string& name : names)
            EXPECT_TRUE(writeSampleWaveFile((folder + "/" + name + ".wav").c_str(), 16, sample.get(), nullptr, nullptr));
        set.library().setLocation(dir.path());
        set.library().addProduct("Test", "Sounds", {});
        set.createMic("M");
        set.numberMics();
    }
    testsupport::TempDir dir;
    MicSet set;
};

// A pad over the files of a pattern, with settings lines, initialised.
std::unique_ptr<Pad> padOver(MicSet& set, const std::string& pattern, const std::string& settings = {})
{
    // The pad works on the caller's MicSet, so the tests create the files before the pad and the
    // pad is destroyed first. The settings follow the fixed lines within the same block text.
    auto pad = std::make_unique<Pad>(set, nullptr, nullptr, nullptr);
    ConfigFile text("name \"P\"\nfilename \"" + pattern + "\"\nusemic ALL\nclosemic M\n" + settings, "pad");
    ReaderContext ctx(text);
    pad->readBlock(ctx);
    pad->initialize(false);
    return pad;
}

std::string rowName(const Pad& pad, int32_t row)
{
    // Drops the first word of the row's description and keeps the rest, such as "A1". Without a
    // space, find() returns npos, npos + 1 wraps to 0, and the whole text is returned.
    const std::string text = pad.describeRow(row);
    return text.substr(text.find(' ') + 1);
}

TEST(TakeGenerator, FromSeedOne)
{
    // The state is passed by reference and advanced by each call, so the three expected values
    // depend on this order.
    uint32_t state = 1;
    EXPECT_EQ(nextRandom(state), 12141428u);
    EXPECT_EQ(nextRandom(state), 14207322u);
    EXPECT_EQ(nextRandom(state), 9834497u);
}

TEST(LayerScan, LayersAscendFromTheSoftestLetterAndTakesFromTheFirst)
{
    // Layer A is the softest: its rows come first, take 1 before take 2.
    NamedFiles files({"KickA1", "KickA2", "KickB1", "KickC", "Kick", "KickAx", "Kickb1", "SnareA1"});
    // Three of the eight names become rows. KickC has no take number, Kick has neither letter nor
    // number, KickAx has a letter in place of the number, Kickb1 has a lower-case layer letter,
    // and SnareA1 belongs to another pattern.
    auto pad = padOver(files.set, "Kick");
    ASSERT_EQ(pad->rowCount(), 3);
    EXPECT_EQ(rowName(*pad, 0), "A1");
    EXPECT_EQ(rowName(*pad, 1), "A2");
    EXPECT_EQ(rowName(*pad, 2), "B1");
    // Two lettered layers are both middle layers: A below B.
    EXPECT_EQ(pad->layerTableAt(30), 0);
    EXPECT_EQ(pad->layerTableAt(126), 1);
}

TEST(LayerScan, ClassesOfLetteredAndNamedLayers)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> files;
        std::string settings;
        // The counts use different units: soft and loud count the takes of the outer layers,
        // middle counts layers, and rows counts all takes. In the first case A has two takes, B
        // and C one each and D two, giving 2, 2, 2 and 6 rows.
        int soft, middle, loud, rows;
    };
    const Row rows[] = {
        {"four letters: soft, two middle, hard", {"PA1", "PA2", "PB1", "PC1", "PD1", "PD2"}, "", 2, 2, 2, 6},
        {"two letters: two middle", {"PA1", "PB1"}, "", 0, 2, 0, 2},
        {"btxstyle, one layer: hard", {"PA1"}, "btxstyle\n", 0, 0, 1, 1},
        {"btxstyle, two layers: soft and hard", {"PA1", "PB1"}, "btxstyle\n", 1, 0, 1, 2},
        {"named: S with three takes is three middle layers", {"PL1", "PS1", "PS2", "PS3", "PH1"}, "", 1, 3, 1, 5},
        {"middle limit 2 keeps takes 1 and 2", {"PA1", "PB1", "PB2", "PB3", "PC1", "PC3", "PD1"}, "laylim -1 2 -1\n",
         1, 2, 1, 6},
        {"middle limit 0 removes the class", {"PA1", "PB1", "PC1", "PD1"}, "laylim -1 0 -1\n", 1, 0, 1, 2},
        {"noload 1 keeps the lowest take of middle layers", {"PA1", "PB1", "PB2", "PC2", "PC4", "PD1"}, "noload 1\n", 1,
         2, 1, 4},
    };
    for (const Row& r : rows) {
        NamedFiles files(r.files);
        auto pad = padOver(files.set, "P", r.settings);
        EXPECT_EQ(pad->nSoft, r.soft) << r.name;
        EXPECT_EQ(pad->nMid, r.middle) << r.name;
        EXPECT_EQ(pad->nLoud, r.loud) << r.name;
        EXPECT_EQ(pad->rowCount(), r.rows) << r.name;
    }
    // The limit counts the takes present and ignores their numbers: B loses its third take, B3,
    // while C has only two, so C3 stays. The rows are A1, B1, B2, C1, C3, D1.
    NamedFiles limited({"PA1", "PB1", "PB2", "PB3", "PC1", "PC3", "PD1"});
    auto pad = padOver(limited.set, "P", "laylim -1 2 -1\n");
    EXPECT_EQ(rowName(*pad, 1), "B1");
    EXPECT_EQ(rowName(*pad, 2), "B2");
    EXPECT_EQ(rowName(*pad, 3), "C1");
    EXPECT_EQ(rowName(*pad, 4), "C3");
}

TEST(LayerScan, ReinitialisingWithKeepKeepsTheSamplesOfTakesThatStillExist)
{
    NamedFiles files({"PA1", "PA2", "PB1"});
    auto pad = padOver(files.set, "P");
    pad->enableAllLayers();
    pad->loadRequested();
    // Row 1 is take A2, on the only microphone, 0.
    Farray* a2 = pad->matrix().cell(1, 0).loadedSample();
    ASSERT_NE(a2, nullptr);
    // With A1 gone, A2 moves from row 1 to row 0. The same sample pointer must turn up there,
    // which shows that kept samples follow their take and not their row number.
    std::filesystem::remove(files.dir.file("Sounds/M/PA1.wav"));
    pad->markUninitialized();
    pad->initialize(true);
    ASSERT_EQ(pad->rowCount(), 2);
    EXPECT_EQ(rowName(*pad, 0), "A2");
    EXPECT_EQ(pad->matrix().cell(0, 0).loadedSample(), a2);
}

// 3/4/4/2 takes: a soft layer, two middle layers and a hard layer.
class VelocityMap : public ::testing::Test
{
protected:
    // The resulting rows are A 0-2, B 3-6, C 7-10 and D 11-12; the tests below rely on these
    // numbers.
    VelocityMap()
        : files({"PA1", "PA2", "PA3", "PB1", "PB2", "PB3", "PB4", "PC1", "PC2", "PC3", "PC4", "PD1", "PD2"})
    {
    }
    NamedFiles files;
};

TEST_F(VelocityMap, DefaultsSpreadSoftMiddleAndHardZones)
{
    // Humanize is turned off so that velocity alone decides the take and the row table can be
    // checked value by value.
    auto pad = padOver(files.set, "P", "humanizeoff\n");
    ASSERT_EQ(pad->rowCount(), 13);
    EXPECT_EQ(int(pad->nSoft), 3);
    EXPECT_EQ(int(pad->nMid), 2);
    EXPECT_EQ(int(pad->nLoud), 2);
    for (int v = 0; v < 128; ++v) {
        const int layer = v < 20 ? 0 : v < 73 ? 1 : v < 127 ? 2 : 3;
        EXPECT_EQ(pad->layerTableAt(v), layer) << v;
    }
    // Both centres agree with half the sum of a zone's half-open bounds, rounded down: (20 + 73) /
    // 2 gives 46 and (73 + 127) / 2 gives 100.
    EXPECT_EQ(pad->layerVector().layer(1).centreVelocity, 46);
    EXPECT_EQ(pad->layerVector().layer(2).centreVelocity, 100);
    // Without humanize the row table picks the soft layer's takes by
    // velocity: 0-5, 6-12, 13-19 (half-open parts: no overlap).
    for (int v = 0; v < 20; ++v)
        EXPECT_EQ(pad->rowTableAt(v), v < 6 ? 0 : v < 13 ? 1 : 2) << v;
    // A middle layer's four takes over its own range 20-72 (53 velocities).
    for (int v = 20; v < 73; ++v) {
        // The parts start at 20, 33, 46 and 59, because 13.25, 26.5 and 39.75 are cut to whole
        // numbers. Velocity 45 is thus still take index 1, row 4, and velocity 46 is row 5.
        int take = 0;
        while (take + 1 < 4 && v >= 20 + int(float(take + 1) * 53.0f / 4.0f))
            ++take;
        EXPECT_EQ(pad->rowTableAt(v), 3 + take) << v;
    }
    // A hard zone of one velocity for two takes: the velocity is in the last part.
    EXPECT_EQ(pad->rowTableAt(127), 12);
    // selectLayer() returns a row of the matrix, not a layer: velocity 10 lies in the second soft
    // part, 6-12.
    EXPECT_EQ(pad->selectLayer(10, nullptr, false), 1);
}

TEST_F(VelocityMap, SoftLevelMovesTheLowBound)
{
    auto pad = padOver(files.set, "P", "normalized\nsoftlev 2\n");
    EXPECT_EQ(pad->softSlope, 10.0f);
    // The fraction f / (f + 1) inverts v / (128 - v), so 20 / 108 alone would give back the
    // default bound of 20. Subtracting ln(2) / 10 leaves about 0.116, which becomes 13.29 and
    // rounds to 13.
    const float f = 20.0f / 108.0f - std::log(2.0f) / 10.0f;
    EXPECT_EQ(int(pad->PadBack::lo), int(128.0f * f / (f + 1.0f) + 0.5f));
    EXPECT_EQ(int(pad->PadBack::lo), 13);
    // The bound itself belongs to the middle zone: 12 is the last soft velocity.
    EXPECT_EQ(pad->layerTableAt(12), 0);
    EXPECT_EQ(pad->layerTableAt(13), 1);
}

TEST_F(VelocityMap, RandomTakesNeverRepeatInARow)
{
    auto pad = padOver(files.set, "P");
    // No row is -1, so the first hit passes the comparison.
    int previous = -1;
    std::set<int> seen;
    for (int hit = 0; hit < 200; ++hit) {
        // Velocity 50 falls in layer B, whose four takes are rows 3 to 6.
        const int row = pad->selectLayer(50, nullptr, false);
        ASSERT_GE(row, 3);
        ASSERT_LT(row, 7);
        EXPECT_NE(row, previous) << hit;
        seen.insert(row);
        previous = row;
    }
    EXPECT_EQ(seen.size(), 4u);
    // The generator restarts from the seed with the selection state.
    pad->resetSelection();
    // Both picks directly follow a reset. Without the second reset they would have to differ,
    // since a take does not repeat in a row.
    const int first = pad->selectLayer(50, nullptr, false);
    pad->resetSelection();
    EXPECT_EQ(pad->selectLayer(50, nullptr, false), first);
}

TEST_F(VelocityMap, VelocityCutoffScalesSoftHits)
{
    auto pad = padOver(files.set, "P", "velocitycutoff 10\nnormalized\n");
    float gain = 0.0f;
    pad->selectLayer(5, &gain, false);
    float reference = 0.0f;
    auto plain = padOver(files.set, "P", "normalized\n");
    plain->selectLayer(5, &reference, false);
    // Dividing by the gain of a pad without the cutoff, hit at the same velocity, cancels the rest
    // of the velocity curve. What remains is (5 - 1) / (10 - 1) = 4/9.
    EXPECT_NEAR(gain / reference, 4.0f / 9.0f, 1e-5f);
}

}  // namespace
