// The table-driven triode stage: entry selection, the built-in curve data
// against its generator script and against itself (continuous, falling,
// resting at the quiescent voltage with the recorded gain), processing; and
// the bias-shift clipper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "effects/dsp/BiasShiftClipper.h"
#include "tests/support/PythonReference.h"
#include "foundation/Resources.h"
#include "effects/dsp/TableTubeStage.h"
#include "tests/support/TestSupport.h"

namespace {

using dsp::TableTubeStage;

TEST(TableTubeStageTest, EntriesFollowCircuitVoltageAndLoad)
{
    struct Case
    {
        float ra, rk, volts, rg;
        int32_t entry;
    };
    // An entry is circuit · 60 + voltage step · 10 + load step. Values need not match the table
    // exactly: 1820 ohms finds the 1800 row, 300 V lies midway between the 280 and 320 steps and
    // takes 320, and 430,000 takes the 400,000 load. A cathode resistor of 1200 is too far from
    // both 1000 and 1500 and gives −1.
    const Case cases[] = {
        {100000, 1500, 300, 1000000, 149},  // 2·60 + 2·10 + 9
        {100000, 820, 240, 100000, 0},
        {100000, 39000, 440, 1000000, 599},
        {220000, 1820, 400, 430000, 13 * 60 + 4 * 10 + 3},
        {220000, 1800, 100, 2000000, 13 * 60 + 0 + 9},   // voltage and load held in range
        {150000, 2200, 999, 40000, 11 * 60 + 50 + 0},
        {120000, 1500, 300, 1000000, -1},                // not in the table
        {100000, 1200, 300, 1000000, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableTubeStage::entryFor(c.ra, c.rk, c.volts, c.rg), c.entry)
            << c.ra << " " << c.rk;

    TableTubeStage stage;
    // A circuit outside the table leaves the stage empty rather than on some nearby curve, and the
    // same object can still load a valid circuit afterwards.
    stage.load(120000, 1500, 300, 1000000, 2.2e-8f, -1, -1);
    EXPECT_EQ(stage.baseIndex(), -1);
    EXPECT_EQ(stage.segmentCount(), 0);
    EXPECT_EQ(stage.capacitance(), 0.0f);
    stage.load(100000, 1500, 300, 1000000, 2.2e-8f, -1, -1);
    EXPECT_EQ(stage.entryIndex(), 149);
    // The base is the first of the ten loads that share a circuit and voltage: 149 − 9 = 140.
    EXPECT_EQ(stage.baseIndex(), 140);
    EXPECT_GT(stage.segmentCount(), 2);
}

TEST(TableTubeStageTest, BuiltInCurvesAreWhatTheScriptGenerates)
{
    if (!testsupport::havePythonModules("numpy"))
        GTEST_SKIP() << "/usr/bin/python3 with numpy is not available";
    const std::string script = testsupport::sourceDir() + "/tools/tubecurves/make_tube_curves.py";
    // The first entry, one inside the table, the last of the 100,000 ohm circuits and the last of
    // all.
    for (int32_t entry : {0, 149, 599, 1019}) {
        const auto result = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                                    testsupport::shellQuote(script) + " --entry " +
                                                    std::to_string(entry));
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::istringstream text(result.output);
        int32_t code = 0;
        double gain = 0, capacitance = 0, quiescent = 0;
        // The script prints the width code, gain, capacitance and quiescent voltage first, then
        // four numbers per segment up to the end of its output.
        text >> code >> gain >> capacitance >> quiescent;
        const TableTubeStage::IndexEntry e = TableTubeStage::indexEntry(entry);
        EXPECT_EQ(e.widthCode, code) << entry;
        EXPECT_FLOAT_EQ(e.gain, float(gain)) << entry;
        EXPECT_FLOAT_EQ(e.capacitance, float(capacitance)) << entry;
        EXPECT_FLOAT_EQ(e.quiescentVolts, float(quiescent)) << entry;

        std::vector<double> segments;
        double v;
        while (text >> v)
            segments.push_back(v);
        // Has to stop the test on a mismatch, because the loop below takes its count from the
        // script and would otherwise read into another entry's bytes.
        ASSERT_EQ(int32_t(segments.size()), 4 * e.segments) << entry;
        const auto data = findResource("TubeStage", "tube.bin");
        for (size_t i = 0; i < segments.size(); ++i) {
            float stored;
            // Copied bytewise, as the resource is plain bytes with no promise of float alignment.
            // The tolerance below grows with the value: about 1e-6 near zero, 3e-4 at 300.
            std::memcpy(&stored, data.data() + e.offset + 4 * i, 4);
            ASSERT_NEAR(stored, float(segments[i]), 1e-6 * (1.0 + std::fabs(segments[i])))
                << entry << " " << i;
        }
    }
}

TEST(TableTubeStageTest, EveryCurveIsContinuousFallingAndRestsAtItsQuiescentVoltage)
{
    const auto data = findResource("TubeStage", "tube.bin");
    ASSERT_FALSE(data.empty());
    // Entries must be packed in order without gaps, 16 bytes (four floats) per segment; the sum is
    // compared with the size of the whole resource at the end.
    int32_t expectedOffset = 0;
    for (int32_t entry = 0; entry < TableTubeStage::kEntryCount; ++entry) {
        const TableTubeStage::IndexEntry e = TableTubeStage::indexEntry(entry);
        ASSERT_EQ(e.offset, expectedOffset) << entry;
        expectedOffset += 16 * e.segments;
        ASSERT_TRUE(e.widthCode == 1 || e.widthCode == 2 || e.widthCode == 4 || e.widthCode == 8);

        // Rebuilds the circuit from the entry number, the reverse of entryFor. Entry 149: 149 / 60
        // = 2 gives 1500 ohms, 29 / 10 = 2 gives 320 V, and 149 % 10 = 9 gives a load of
        // 1,000,000.
        const float ra = entry / 60 < 10 ? 100000.0f : entry / 60 < 12 ? 150000.0f : 220000.0f;
        const float rks[] = {820, 1000, 1500, 2200, 2700, 3300, 4700, 10000, 22000, 39000,
                             1500, 2200, 1500, 1800, 2200, 2700, 3300};
        const float volts = 240.0f + 40.0f * float((entry % 60) / 10);
        const float rg = 100000.0f * float(entry % 10 + 1);
        TableTubeStage stage;
        stage.load(ra, rks[entry / 60], volts, rg, 2.2e-8f, -1, -1);
        ASSERT_EQ(stage.entryIndex(), entry);

        // Falling (more grid, more current, less plate voltage), without
        // jumps at the segment joins, flat beyond both ends.
        const float width = 0.25f * float(e.widthCode);
        // Starts below the first segment at −12 V, so the step from the flat part onto the curve
        // is checked too; the loop then takes eight points per segment and runs past the top.
        float previous = stage.curveAt(-13.0f);
        for (float x = -12.0f; x < stage.curveTop() + 2.0f; x += width / 8.0f) {
            const float y = stage.curveAt(x);
            ASSERT_LE(y, previous + 0.05f) << entry << " at " << x;
            previous = y;
        }
        for (int32_t i = 1; i < e.segments; ++i) {
            // Segment i begins here. The curve itself moves by gain · 1e-4 between the two
            // readings, 0.005 V at a gain of 50, so the 0.01 V limit leaves little room for a real
            // jump.
            const float join = -12.0f + float(i) * width;
            ASSERT_NEAR(stage.curveAt(join - 1e-4f), stage.curveAt(join), 0.01f)
                << entry << " join " << i;
        }
        // Exact equality holds only if the input is limited to the curve's range before the
        // segment is evaluated.
        EXPECT_EQ(stage.curveAt(-30.0f), stage.curveAt(-12.0f));
        EXPECT_EQ(stage.curveAt(stage.curveTop() + 100.0f), stage.curveAt(stage.curveTop()));
        ASSERT_LT(stage.curveAt(stage.curveTop()), stage.curveAt(-12.0f));
        EXPECT_LT(e.quiescentVolts, volts);
        // At rest the grid sits at 0 V: the quiescent voltage, with the
        // recorded gain as the slope.
        EXPECT_NEAR(stage.curveAt(0.0f), e.quiescentVolts, 0.2f) << entry;
        // Central difference over 0.02 V around rest. The curve falls, so its slope is negated to
        // compare with the gain, which is stored as a positive number.
        const float slope = (stage.curveAt(0.01f) - stage.curveAt(-0.01f)) / 0.02f;
        EXPECT_NEAR(-slope, e.gain, 0.02f * e.gain) << entry;
        // The grid-to-plate part is multiplied by 1 + gain, as the Miller effect has it: a gain of
        // 50 gives 1.6 + 1.7 · 51 = 88.3 pF.
        EXPECT_NEAR(e.capacitance, 1.6e-12f + 1.7e-12f * (1.0f + e.gain), 1e-15f);
        if (entry % 10 == 0) {
            // gain = µ·R/(R + rp) for both loads: the plate resistance lies
            // between 0 and the plate resistor.
            EXPECT_GT(stage.plateResistance(), 0.0f) << entry;
            EXPECT_LT(stage.plateResistance(), ra) << entry;
        }
    }
    EXPECT_EQ(size_t(expectedOffset), data.size());
}

// The sign picks the half wave: 1 returns the highest crest, −1 the depth of the lowest trough as
// a positive number. `from` skips the settling at the start.
float peak(const std::vector<float>& v, size_t from, float sign)
{
    float p = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        p = std::max(p, sign * v[i]);
    return p;
}

TEST(TableTubeStageTest, StageAmplifiesSmallSignalsAndClipsLargeOnesUnevenly)
{
    TableTubeStage stage;
    stage.setSampleRate(48000.0f);
    stage.load(100000, 1500, 300, 1000000, 2.2e-8f, -1, -1);
    const float gain = TableTubeStage::indexEntry(149).gain;
    auto run = [&](float amplitude, float hz) {
        // Each run starts from rest, or the charge left by the previous signal would leak into the
        // next measurement. The lambda uses whatever circuit the stage has loaded at the time of
        // the call.
        stage.reset();
        std::vector<float> x(48000);
        for (size_t n = 0; n < x.size(); ++n)
            x[n] = amplitude * std::sin(2.0f * 3.14159265f * hz * float(n) / 48000.0f);
        stage.process(x.data(), int32_t(x.size()));
        return x;
    };
    std::vector<float> silence(64, 0.0f);
    // Silence must come out as exact zeros, so the plate's resting voltage may not appear in the
    // output.
    stage.process(silence.data(), 64);
    for (float s : silence)
        EXPECT_EQ(s, 0.0f);

    const std::vector<float> small = run(0.01f, 1000.0f);
    EXPECT_NEAR(peak(small, 24000, 1.0f), 0.01f * gain, 0.03f * 0.01f * gain);
    // Large: the stage clips, the two half waves differently.
    const std::vector<float> large = run(8.0f, 1000.0f);
    const float up = peak(large, 24000, 1.0f), down = peak(large, 24000, -1.0f);
    // An unclipped stage would reach 8 · gain; at least a fifth of that must be lost. The next
    // check wants the half waves to differ by more than 5 % of the larger one.
    EXPECT_LT(up, 8.0f * gain * 0.8f);
    EXPECT_GT(std::fabs(up - down), 0.05f * std::max(up, down));

    // A cathode bypass capacitor: the treble gains (the network's boost),
    // the bass keeps the unbypassed gain.
    stage.load(100000, 1500, 300, 1000000, 2.2e-8f, 1e-6f, -1);
    const std::vector<float> treble = run(0.01f, 5000.0f);
    const std::vector<float> bass = run(0.01f, 20.0f);
    EXPECT_GT(peak(treble, 24000, 1.0f), 1.5f * 0.01f * gain);
    EXPECT_LT(peak(bass, 24000, 1.0f), 1.1f * 0.01f * gain);
}

TEST(TableTubeStageTest, DataFromAFileOrNone)
{
    testsupport::TempDir dir;
    const auto data = findResource("TubeStage", "tube.bin");
    const std::string path = dir.file("tube.bin");
    testsupport::writeBytes(path, std::vector<uint8_t>(data.begin(), data.end()));
    TableTubeStage builtIn, fromFile, missing;
    builtIn.load(100000, 3300, 360, 500000, 2.2e-8f, -1, -1);
    // The file has to be named before load, which is the call that fetches the curve.
    fromFile.setDataFile(path);
    fromFile.load(100000, 3300, 360, 500000, 2.2e-8f, -1, -1);
    // Begins below the curve's lower end, and the step of 0.37 V keeps moving the points to
    // different places within the segments.
    for (float x = -14.0f; x < 20.0f; x += 0.37f)
        EXPECT_EQ(fromFile.curveAt(x), builtIn.curveAt(x));
    // The file cannot be opened: the entry is chosen, nothing more happens.
    missing.setDataFile(dir.file("nothing-here.bin"));
    missing.load(100000, 3300, 360, 500000, 2.2e-8f, -1, -1);
    EXPECT_EQ(missing.entryIndex(), TableTubeStage::entryFor(100000, 3300, 360, 500000));
    EXPECT_EQ(missing.segmentCount(), 0);
}

TEST(BiasShiftClipperTest, PassesTheMiddleAndLimitsTheEnds)
{
    dsp::BiasShiftClipper clipper;
    // A divider of 1 lets the samples reach the curve unscaled, so the expected outputs are the
    // curve's own values.
    clipper.divider = 1.0f;
    float s[4] = {50.0f, 400.0f, -400.0f, -30.0f};
    clipper.process(s, 1);
    EXPECT_EQ(s[0], 50.0f);
    // Clipping charges the bias, which would shift the next sample, so each level is tried from a
    // cleared state.
    clipper.reset();
    clipper.process(s + 1, 1);
    EXPECT_EQ(s[1], 200.0f);
    clipper.reset();
    clipper.process(s + 2, 1);
    EXPECT_EQ(s[2], -110.0f);
    // The bends meet the straight part and the limits in value and slope.
    for (float edge : {90.0f, 310.0f, -60.0f, -160.0f}) {
        // On the straight part, points 2h = 0.02 apart differ by 0.02, within the 0.03 allowed for
        // a join. The one-sided slopes then catch a kink that the values alone would miss.
        const float h = 1e-2f;
        EXPECT_NEAR(clipper.shape(edge - h), clipper.shape(edge + h), 0.03f) << edge;
        const float left = (clipper.shape(edge) - clipper.shape(edge - h)) / h;
        const float right = (clipper.shape(edge + h) - clipper.shape(edge)) / h;
        EXPECT_NEAR(left, right, 0.02f) << edge;
    }
}

TEST(BiasShiftClipperTest, ClippingChargesTheBiasAndItRecovers)
{
    dsp::BiasShiftClipper clipper;
    std::vector<float> burst(4410, 0.0f);
    for (size_t n = 0; n < burst.size(); ++n)
        burst[n] = 600.0f * std::sin(2.0f * 3.14159265f * 200.0f * float(n) / 44100.0f);
    clipper.process(burst.data(), int32_t(burst.size()));
    // The positive half clips harder (at 200 V against −110 V beyond wider
    // knees): the capacitor charges and shifts the input down.
    EXPECT_GT(std::fabs(clipper.bias), 1.0f);
    // Kept before the quiet second is run, since process goes on changing the bias.
    const float charged = clipper.bias;
    std::vector<float> quiet(44100, 0.0f);
    clipper.process(quiet.data(), int32_t(quiet.size()));
    EXPECT_LT(std::fabs(clipper.bias), 0.5f * std::fabs(charged));
    EXPECT_TRUE(std::isfinite(clipper.bias));

    const float k = clipper.integration;
    // A zero resistance is refused and the earlier integration factor stays. With valid values the
    // divider is 220,000 / (22,000 + 220,000) = 0.909.
    clipper.setCircuit(0.0f, 4.7e-6f, 220000.0f);
    EXPECT_EQ(clipper.integration, k);
    clipper.setCircuit(22000.0f, 4.7e-6f, 220000.0f);
    EXPECT_NEAR(clipper.integration, 2.4123125f, 1e-5f);
    EXPECT_NEAR(clipper.divider, 0.90909094f, 1e-7f);
}

}  // namespace
