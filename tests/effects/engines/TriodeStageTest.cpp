// The triode stage and its circuit calculators: the generated curve against
// its sample points and its generator, the operating point and bias shift,
// the per-sample recurrence against a float64 numpy run, and the gains and
// filters of the two calculators against their formulas and scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/effects/engines/DriveAmpReference.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "foundation/Resources.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/TriodeCircuit.h"
#include "effects/engines/amp/TriodeStage.h"
#include "effects/dsp/OnePoleFilter.h"

namespace triode_stage_test {

namespace {

using amp::LoadedTriodeCircuit;
using amp::TriodeCircuit;
using amp::TriodeStage;

// Checks a tabulated triode curve, the stage that runs audio through it and the calculators that
// supply gains, voltages and filters. The function below is a double-precision reading of the
// table, used to judge both the table and the stage's quiescent output. Stage tests set the sample
// rate, operating point and network before reset and then process two buffers in place, with
// coupling and bias state carried between calls. Results that need an independent model are sent
// as a text request to a Python script, and those tests are skipped when scipy is absent.
double curveAt(const TriodeStage::Curve& curve, double u)
{
    // Row 64 begins at u = 0. Truncation goes towards zero, so a position between −1 and 0 still
    // reads row 0 and the limit of 0 applies only from −1 downwards.
    const int32_t r = int32_t(std::trunc(u * TriodeStage::kRowsPerUnit + 64.0));
    if (r < 0)
        return 0.0;
    if (r > 127)
        return 1.0;
    const TriodeStage::Row& row = curve[size_t(r)];
    // The polynomial takes u itself, not the distance from the row's start, so coefficients cannot
    // be moved to another row unchanged. At u = 0 row 64 gives just its d, 0.4981345.
    return ((double(row.a) * u + row.b) * u + row.c) * u + row.d;
}

TEST(TriodeCurve, FollowsItsSamplePointsAndKeepsTheGivenRows)
{
    const TriodeStage::Curve& curve = TriodeStage::baseCurve();
    const double samples[] = {-0.0001, -0.0002, -0.0001, 0.0013, 0.0047, 0.0095, 0.0154, 0.0225, 0.0312, 0.0416,
                              0.0540,  0.0709,  0.1007,  0.1587, 0.2538, 0.3734, 0.4981, 0.6186, 0.7316, 0.8330,
                              0.9134,  0.9616,  0.9794,  0.9916, 0.9982, 1.0004, 1.0004, 1.0001, 1.0000};
    for (size_t i = 0; i < std::size(samples); ++i) {
        // The 29 samples run from u = −4 to 3 in steps of 0.25; index 16 is u = 0 with 0.4981.
        const double u = -4.0 + 0.25 * double(i);
        EXPECT_NEAR(curveAt(curve, u), samples[i], 5e-4) << u;
    }
    const float given[3][5] = {{0, 0.0f, 5e-9f, 3.5e-8f, 6.5e-8f},
                               {64, -0.03150945f, -0.03951927f, 0.4936247f, 0.4981345f},
                               {127, 0.0f, -5e-9f, 2e-8f, 0.99999994f}};
    for (const auto& g : given) {
        const TriodeStage::Row& row = curve[size_t(g[0])];
        // These rows are compared exactly, unlike the samples above, so a refitted curve that is
        // merely close will fail here.
        EXPECT_EQ(row.a, g[1]);
        EXPECT_EQ(row.b, g[2]);
        EXPECT_EQ(row.c, g[3]);
        EXPECT_EQ(row.d, g[4]);
    }
}

TEST(TriodeCurve, IsContinuousRisesFromZeroToOneAndIsWhatItsScriptWrites)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    const std::string curveFile = testsupport::sourceDir() + "/resources/TriodeStage/curve.bin";
    const auto answers = testsupport::runPythonReference(enginetest::driveAmpScript(), "curve c " + curveFile + "\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    const auto& c = answers.at("c");
    ASSERT_EQ(c.size(), 4u);
    EXPECT_GT(c[0], -0.00025);  // the only dip: the samples' own, near u = −3.75
    EXPECT_NEAR(c[1], -3.75, 0.15);
    // The samples themselves overshoot to 1.0004, so the limit lies slightly above 1.
    EXPECT_LT(c[2], 1.0006);
    EXPECT_LT(c[3], 1.3e-6);    // neighbouring rows meet

    // A fresh run of the generator writes the same bytes as the built-in table.
    testsupport::TempDir dir;
    const auto run = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                             testsupport::shellQuote(testsupport::sourceDir() +
                                                                     "/tools/triodecurve/make_triode_curve.py") +
                                             " " + testsupport::shellQuote(dir.path()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<uint8_t> fresh = testsupport::readBytes(dir.file("curve.bin"));
    const auto builtIn = findResource("TriodeStage", "curve.bin");
    // The sizes must match before memcmp, which reads fresh.size() bytes from both tables.
    // Changing the generator or the stored table alone makes this comparison fail.
    ASSERT_EQ(fresh.size(), builtIn.size());
    EXPECT_EQ(std::memcmp(fresh.data(), builtIn.data(), fresh.size()), 0);
}

TEST(TriodeStage, OperatingPointSetsShiftQuiescentValueAndScales)
{
    struct Case
    {
        float vLow, vQ, vHigh;
        int32_t shift;  // bias table entry − 65
    };
    // n = trunc(32·(vQ − vLow)/(vHigh − vLow)).
    const Case cases[] = {{0.0f, 0.0f, 100.0f, 47 - 65}, {0.0f, 50.0f, 100.0f, 65 - 65},
                          {0.0f, 99.9f, 100.0f, 76 - 65}, {10.0f, 40.0f, 110.0f, 61 - 65}};
    // Tracing the last case: 32·(40 − 10)/(110 − 10) = 9.6 truncates to 9, whose table entry 61
    // gives a shift of −4. The 99.9 case truncates 31.968 to 31, the highest index used here.
    for (const Case& c : cases) {
        TriodeStage stage;
        stage.setOperatingPoint(c.vLow, c.vQ, c.vHigh);
        EXPECT_EQ(stage.tableShift(), c.shift) << c.vQ;
        // One step of shift moves the resting point by 0.115 along the curve's input, so −4 rests
        // at u = −0.46.
        const float g = float(c.shift) * 0.115f;
        EXPECT_NEAR(stage.quiescentOutput(), curveAt(TriodeStage::baseCurve(), g), 2e-6) << c.vQ;
        EXPECT_FLOAT_EQ(stage.inputScale(), 1.0f / (c.vHigh - c.vLow));
        // The output scale is negative because the stage inverts: a rising input lowers the output
        // by up to the full voltage range.
        EXPECT_FLOAT_EQ(stage.outputScale(), -(c.vHigh - c.vLow));
    }
}

TEST(TriodeStage, SilenceGivesZeroAndInputsBeyondTheTableStayBounded)
{
    TriodeStage stage;
    stage.setSampleRate(44100.0f, 2);
    stage.setOperatingPoint(20.0f, 150.0f, 250.0f);
    stage.setNetwork(1000.0f, 50.0f, 0.0f, 0.0f);  // Cc·Rc = 0: the first difference
    EXPECT_FLOAT_EQ(stage.biasDecay(), 0.98961177f);
    stage.reset();
    std::vector<float> a(64, 0.0f), b(64, 0.0f);
    stage.process(a.data(), b.data(), 64);
    // Zero is required exactly, so the resting value of the curve has to cancel completely and
    // leave no offset.
    for (float x : a)
        EXPECT_EQ(x, 0.0f);
    // Far below the table the curve holds −q, far above 1 − q: with the first
    // difference as the coupling, a step between them moves the output by
    // exactly S·(1 − q − (−q)) = S, once.
    const float swing = 230.0f;
    std::vector<float> low = {-1e6f, 0.0f};
    std::vector<float> other(low.size());
    stage.reset();
    // Only the first sample is processed. Reset leaves the coupling with no earlier value, so the
    // whole step to −q comes out at once, and the negative scale turns it into +q·230.
    stage.process(low.data(), other.data(), 1);
    EXPECT_FLOAT_EQ(low[0], stage.quiescentOutput() * swing);  // −q · S
    std::vector<float> step = {-1e6f, 120.0f, 1e6f, 1e6f};
    std::vector<float> none(step.size());
    stage.reset();
    stage.process(step.data(), none.data(), 4);
    float total = 0.0f;
    for (float x : step)
        total += x;
    // Summed first differences leave only the last curve value, 1 − q, times −230. The 120 V
    // sample in between cancels out, which is why its own output is not checked.
    EXPECT_NEAR(total, (1.0f - stage.quiescentOutput()) * -swing, 1e-3f);
    // The input repeats its last value, so the difference is exactly zero.
    EXPECT_EQ(step[3], 0.0f);
    // NaN never reaches the next block.
    std::vector<float> bad = {std::nanf(""), 0.0f}, bad1(2);
    // The output of the block holding the NaN is not judged; the requirement is that the following
    // block is finite, so no NaN may stay in the stored state.
    stage.process(bad.data(), bad1.data(), 2);
    std::vector<float> after(16, 0.0f), after1(16, 0.0f);
    stage.process(after.data(), after1.data(), 16);
    for (float x : after)
        EXPECT_TRUE(std::isfinite(x));
}

TEST(TriodeStage, RecurrenceMatchesAFloat64ModelAndTheBiasRecovers)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    constexpr float kRate = 88200.0f;
    TriodeStage stage;
    stage.setSampleRate(kRate, 1);
    stage.setOperatingPoint(30.0f, 160.0f, 240.0f);
    stage.setNetwork(1000.0f, 60.0f, 4.7e-8f, 100000.0f);
    // 3520 samples are 220 blocks of 16.
    stage.reset();
    // 20 ms of a 300 V, 200 Hz burst, then 20 ms of silence.
    std::vector<float> in(3520, 0.0f);  // about 40 ms, whole blocks
    for (size_t i = 0; i < in.size() / 2; ++i)
        in[i] = 300.0f * float(std::sin(2.0 * 3.14159265358979 * 200.0 * double(i) / kRate));
    std::vector<float> out = in;
    std::vector<float> none(out.size());
    float biasAfterBurst = 0.0f;
    float biasLater = 0.0f;  // 896 samples (10.2 ms) after the burst
    float biasPeak = 0.0f;
    // Half is 1760 samples, or 110 blocks. The bias is only read at block ends, so half and half +
    // 896 must stay multiples of 16; otherwise biasLater keeps its 0 and its check passes without
    // a reading.
    const size_t half = in.size() / 2;
    for (size_t at = 0; at < out.size(); at += 16) {
        stage.process(out.data() + at, none.data(), 16);
        biasPeak = std::max(biasPeak, stage.bias(0));
        if (at + 16 == half)
            biasAfterBurst = stage.bias(0);
        if (at + 16 == half + 896)
            biasLater = stage.bias(0);
    }
    EXPECT_GT(biasPeak, 1.0f);  // the burst shifted the bias
    EXPECT_GT(biasAfterBurst, 0.0f);
    // 10 ms after the burst: at most 1 % of the shift is left.
    EXPECT_LT(biasLater, 0.01f * biasAfterBurst);

    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("in.f32"), {in}));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("out.f32"), {out}));
    // The numbers in the request repeat the sample rate, operating point and network set above, in
    // that order. Change both together, or the model describes a different stage.
    const std::string request = "triode t " + testsupport::sourceDir() + "/resources/TriodeStage/curve.bin " +
                                dir.file("in.f32") + " " + dir.file("out.f32") + " 88200 30 160 240 1000 60 4.7e-8 100000\n";
    const auto answers = testsupport::runPythonReference(enginetest::driveAmpScript(), request);
    ASSERT_TRUE(answers.ok()) << answers.error;
    const auto& t = answers.at("t");
    ASSERT_EQ(t.size(), 3u);
    // The allowed error is relative, one part in 10000 of the reported peak. The stage ran in
    // blocks of 16, so state lost between blocks would show up here as well.
    EXPECT_LT(t[0], 1e-4 * t[1]) << "largest difference " << t[0] << " of peak " << t[1];
}

TEST(TriodeCircuit, GainsOperatingPointsAndFilters)
{
    TriodeCircuit bypassed;
    bypassed.init(1500.0f, 100000.0f, 2.5e-5f, 410.0f);
    // With the cathode bypassed the gain is 100·100000/(100000 + 62500) ≈ 61.54.
    EXPECT_NEAR(bypassed.gain, 61.538f, 1e-3f);
    TriodeCircuit plain;
    // A capacitance of −1 stands for no bypass capacitor, so 101·820 joins the denominator:
    // 10^7/245320 ≈ 40.76.
    plain.init(820.0f, 100000.0f, -1.0f, 325.0f);
    EXPECT_NEAR(plain.gain, 40.763f, 1e-3f);
    dsp::OnePoleFilter f;
    // The filter starts with a wrong b0 so that the check proves the design call writes a plain
    // wire, not that it left defaults alone.
    f.b0 = 0.3f;
    plain.designCathodeFilter(f);
    EXPECT_EQ(f.b0, 1.0f);
    EXPECT_EQ(f.b1, 0.0f);
    EXPECT_EQ(f.a1, 0.0f);

    TriodeCircuit follower;
    follower.init(39000.0f, 100000.0f, -1.0f, 300.0f);
    float vLow, vQ, vHigh;
    follower.getOperatingPoint(vLow, vQ, vHigh);
    // With 39000 as the first value the low end is measured down from the supply, 2.2 times the
    // drop to the resting point. The 820 circuit below uses a voltage divider instead, about 2.64
    // V.
    EXPECT_FLOAT_EQ(vLow, 300.0f - 2.2f * (300.0f - vQ));
    EXPECT_EQ(vHigh, 300.0f);
    plain.getOperatingPoint(vLow, vQ, vHigh);
    EXPECT_FLOAT_EQ(vLow, 820.0f * 325.0f / 100820.0f);

    // Miller: τ = (A·2.4e-12 + 4.7e-12)·Rs; Rs = 0 gives a wire.
    EXPECT_FLOAT_EQ(amp::millerTimeConstant(bypassed.gain, 100000.0f), (61.538464f * 2.4e-12f + 4.7e-12f) * 1e5f);
    bypassed.designMillerFilter(f, 0.0f);
    EXPECT_NEAR(f.magnitudeAt(20000.0f), 1.0f, 1e-6f);

    LoadedTriodeCircuit loaded;
    loaded.init(1640.0f, 100000.0f, 2.5e-5f, 242.0f, 800000.0f);
    // 8e10 is 100000·800000 and 900000 their sum, so dividing through by 900000 puts the load in
    // parallel. The gain is about 30.3 and includes the 97·1640 term although a capacitor is
    // given.
    const float d = 900000.0f * 97.0f * 1640.0f + 8e10f + 900000.0f * 34000.0f;
    EXPECT_FLOAT_EQ(loaded.gain, 96.0f * 8e10f / d);
    EXPECT_FLOAT_EQ(loaded.vHigh, 242.0f * 800000.0f / 900000.0f);
    dsp::OnePoleFilter cathode, partial;
    loaded.designCathodeFilter(cathode);
    // A partial bypass of 0 has to give the same filter as the ordinary cathode design, within
    // rounding.
    loaded.designPartialBypassFilter(partial, 0.0f);
    EXPECT_NEAR(partial.b0, cathode.b0, 1e-5f);
    EXPECT_NEAR(partial.b1, cathode.b1, 1e-5f);
    EXPECT_NEAR(partial.a1, cathode.a1, 1e-6f);
}

TEST(TriodeCircuit, CathodeFilterDcGainAgreesWithScipy)
{
    if (!enginetest::haveScipy())
        GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available";
    TriodeCircuit c;
    c.init(1500.0f, 100000.0f, 2.5e-5f, 410.0f);
    dsp::OnePoleFilter f;
    // Neither init nor the design call takes a sample rate, so it has to be in the filter before
    // the design.
    f.sampleRate = 44100.0f;
    c.designCathodeFilter(f);
    // This is 162500/314000, about −5.7 dB: the gain without the capacitor relative to the gain
    // with it.
    const double expected = 20.0 * std::log10((62500.0 + 100000.0) / (101.0 * 1500.0 + 100000.0 + 62500.0));
    // The zeros fill the second-order places that a one-pole filter lacks. The last two numbers
    // are the test frequencies: 0.001 Hz stands in for DC, and at 20 kHz the capacitor bypasses
    // the cathode, so 0 dB is expected.
    const std::string request = "sos s 44100 1 " + testsupport::referenceNumber(f.b0) + " " +
                                testsupport::referenceNumber(f.b1) + " 0 " + testsupport::referenceNumber(f.a1) +
                                " 0 0.001 20000\n";
    const auto answers = testsupport::runPythonReference(enginetest::driveAmpScript(), request);
    ASSERT_TRUE(answers.ok()) << answers.error;
    ASSERT_EQ(answers.at("s").size(), 2u);
    EXPECT_NEAR(answers.at("s")[0], expected, 0.01);
    EXPECT_NEAR(answers.at("s")[1], 0.0, 0.05);
}

}  // namespace

}  // namespace triode_stage_test
