// Settled gains under steady input and static transfer curves of the
// compressor, limiter and gate cores against their closed forms, evaluated
// independently by tests/effects/dsp/data/dynamics_reference.py (numpy,
// scipy.optimize.brentq).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/dsp/CompressorCore.h"
#include "effects/dsp/LimiterCore.h"
#include "effects/dsp/NoiseGate.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/dsp/TimeConstants.h"
#include "effects/dsp/TransferCurve.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

using testsupport::referenceNumber;

// Amplitude decibels, 20 per factor of ten: −20 dB gives 0.1 and +6 dB about 1.995. The rounded
// float result feeds both the core and the request, so its rounding does not count as a
// difference.
float dbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// A case: the request for the script and our own answer.
struct ReferenceCase
{
    std::string key;
    std::string request;  // kind and parameters, without the key
    // One gain for a settled case, 2 * kTransferCurvePoints values for a curve. The script has to
    // answer with the same number of values.
    std::vector<float> ours;
    double toleranceDb;   // for gains; curves compare in dB directly
    // Picks the rule in compare(): plain difference for curves, ratio in dB for gains.
    bool curve = false;
};

// Puts a space before each value, so the result can be appended directly to the kind.
// SetUpTestSuite cuts the request at the first of these spaces, so a case needs at least one
// parameter.
std::string joinValues(const std::vector<double>& values)
{
    std::string text;
    for (double v : values)
        text += ' ' + referenceNumber(v);
    return text;
}

// The steady input levels of the settled-gain tables.
std::vector<float> steadyLevelsDb()
{
    std::vector<float> levels;
    // Steps of 5 are exact in float, so the loop does reach +20 and yields 17 levels.
    for (float db = -60.0f; db <= 20.0f; db += 5.0f)
        levels.push_back(db);
    return levels;
}

// Runs a mono core on a constant detector (pass-through side-chain filter)
// for `seconds` and answers the output/input ratio of the last sample.
float settleCompressor(dsp::CompressorCore& core, float x, float seconds)
{
    dsp::SignalBuffer in, out;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        in[n] = x;
    // Truncates to whole blocks: 2 s at 44.1 kHz in blocks of 16 is 5512.5, so 5512 blocks run.
    const int blocks = int(seconds * core.sampleRate / dsp::kBlockSize);
    for (int b = 0; b < blocks; ++b)
        core.process(&out, &in, 0);
    // x must not be zero; dbToGain gives positive levels. The last sample is the one furthest into
    // settling.
    return out[dsp::kBlockSize - 1] / x;
}

// Writes several fields directly, so values that belong together must be kept in step here. The
// release coefficient, for one, is computed for the same 44.1 kHz that setSampleRate receives.
dsp::CompressorCore makeCore(bool linear, float inputGain, float slope, float outputGain)
{
    dsp::CompressorCore core;
    core.setLinearMode(linear ? 1 : 0);
    core.setSampleRate(44100.0f, 1);
    core.setAttack(0.01f);
    core.releaseCoefficient = dsp::fallFactor(0.1f, 44100.0f);
    // The linear form of the −9 dB on the next line: 10^(−9/20) = 0.3548134. Change both together.
    core.threshold = 0.3548134f;
    core.thresholdDb = -9.0f;
    core.slope = slope;
    core.inputGain.setValue(inputGain);
    // The current value is set along with the requested one, so the two agree from the first block
    // and no approach to the gain mixes into the settling.
    core.inputGain.current = inputGain;
    core.outputGain.setValue(outputGain);
    core.outputGain.current = outputGain;
    core.reset();
    return core;
}

// Runs the cores and stores each answer beside the request that describes it. The settled cases
// process about 840 s of audio (212 s compressor, 480 s limiter, 150 s gate), which is why the
// fixture calls this once for the whole suite.
std::vector<ReferenceCase> buildCases()
{
    std::vector<ReferenceCase> cases;
    auto add = [&](std::string kind, std::vector<double> params, std::vector<float> ours,
                   double toleranceDb, bool curve) {
        ReferenceCase c;
        // The index is taken before the push, so the first key is compressor_settle#0. It keeps
        // keys distinct even if kind and parameters repeat.
        c.key = kind + "#" + std::to_string(cases.size());
        c.request = kind + joinValues(params);
        c.ours = std::move(ours);
        c.toleranceDb = toleranceDb;
        c.curve = curve;
        cases.push_back(std::move(c));
    };

    // Compressor core, logarithmic mode: slopes across the Ratio range, the
    // engine's input gain at Threshold 0 dB and −20 dB.
    for (float slope : {-1.0f, -3.0f, -5.0f}) {
        for (float inputGain : {1.0f, 10.0f}) {
            for (float db : steadyLevelsDb()) {
                // A fresh core for each level, so that no detector state carries over from the
                // previous one.
                dsp::CompressorCore core = makeCore(false, inputGain, slope, 0.5f);
                const float x = dbToGain(db);
                const float gain = settleCompressor(core, x, 2.0f);
                // The threshold is read back from the core, but the last 0.5 repeats the output
                // gain passed to makeCore above; change both together.
                add("compressor_settle", {x, inputGain, core.threshold, slope, 0.5}, {gain}, 1e-4,
                    false);
            }
        }
    }
    // Linear mode holds the gained level at the threshold, within the ripple
    // of its bang-bang detector.
    for (float db : {-5.0f, 0.0f, 10.0f, 20.0f}) {
        // All four levels lie above the −9 dB threshold, so the core has to reduce each of them.
        // The slope is not part of the request, since the held level does not depend on it.
        dsp::CompressorCore core = makeCore(true, 1.0f, -3.0f, 1.0f);
        const float x = dbToGain(db);
        const float gain = settleCompressor(core, x, 2.0f);
        // 0.05 dB allows a deviation of about 0.6 %, against 1e-4 dB in logarithmic mode.
        add("compressor_linear_settle", {x, 1.0, core.threshold, 1.0}, {gain}, 0.05, false);
    }

    // Limiter core: drives across the Threshold row (0, +6, +12 dB). The slow
    // states settle over tens of seconds.
    for (float drive : {1.0f, 1.9952623f, 3.9810717f}) {
        for (float db : {-60.0f, -30.0f, -10.0f, -3.0f, 0.0f, 3.0f, 10.0f, 20.0f}) {
            dsp::LimiterCore core;
            core.setSampleRate(44100.0f, 1);
            core.setDrive(drive);
            core.reset();
            const float v = dbToGain(db);
            dsp::SignalBuffer in, out;
            for (int n = 0; n < dsp::kBlockSize; ++n)
                in[n] = v;
            // 20 s is exactly 55125 blocks. The 16 here and the index 15 below assume a block of
            // 16 samples.
            for (int b = 0; b < 20 * 44100 / 16; ++b)
                core.process(&out, &in, 0);
            add("limiter_settle", {v, drive}, {out[15] / v}, 1e-3, false);
        }
    }

    // Gate: a steady peak between floor and open threshold settles at the
    // expansion gain; under the floor at 0. The float gain stalls about
    // 0.003 dB short of its target (the release step drops below rounding).
    for (float exponent : {0.1f, 0.6f, 1.0f}) {
        for (float db : {-70.0f, -59.0f, -55.0f, -50.0f, -48.5f}) {
            dsp::NoiseGate gate;
            gate.exponent = exponent;
            gate.setSampleRate(44100.0f);
            gate.reset();
            const float p = dbToGain(db);
            dsp::SignalBuffer detector, gains;
            // The sign alternates while the magnitude stays at p, so the peak is steady although
            // the signal itself is not constant.
            for (int n = 0; n < dsp::kBlockSize; ++n)
                detector[n] = n % 2 == 0 ? p : -p;
            for (int b = 0; b < 10 * 44100 / 16; ++b)
                gate.process(gains.samples(), detector.samples());
            // Both thresholds are the gate's own defaults, read back so the script works with the
            // same numbers. The gate outputs gains, so unlike the other cores nothing is divided
            // by the input level.
            add("gate_settle", {p, gate.openThreshold, gate.floorThreshold, exponent}, {gains[15]},
                0.01, false);
        }
    }

    // Curves.
    auto curve = [](const std::function<void(float*)>& draw) {
        // Two floats per curve point. The buffer is compared element by element, so the script
        // must list its values in the order the draw call writes them.
        std::vector<float> points(2 * dsp::kTransferCurvePoints);
        draw(points.data());
        return points;
    };
    struct CoreCurve
    {
        bool linear;
        float inputGain, outputGain, thresholdDb, slope;
    };
    for (const CoreCurve& c : {CoreCurve{false, 1.0f, 1.0f, -9.0f, -3.0f},
                               CoreCurve{false, 10.0f, 0.19952623f, -9.0f, -5.0f},
                               CoreCurve{false, 0.31622776f, 2.0f, -30.0f, -1.0f},
                               CoreCurve{false, 1.0f, 1.0f, -9.0f, -8.0f},  // slope clamped to −5
                               CoreCurve{false, 1.0f, 1.0f, 3.0f, -2.0f},   // threshold above 0 dB
                               CoreCurve{true, 1.0f, 1.0f, -9.0f, -3.0f},
                               CoreCurve{true, 3.0f, 0.5f, -20.0f, -5.0f}}) {
        // Drawing processes no audio, so neither a sample rate nor the gains' current values are
        // set here.
        dsp::CompressorCore core;
        core.setLinearMode(c.linear ? 1 : 0);
        core.inputGain.setValue(c.inputGain);
        core.outputGain.setValue(c.outputGain);
        core.thresholdDb = c.thresholdDb;
        core.threshold = dbToGain(c.thresholdDb);
        core.slope = c.slope;
        // The slope is sent as given, −8 in the fourth row, so the script has to apply the clamp
        // itself. The threshold goes out both in dB and as the rounded linear value.
        add("compressor_curve",
            {c.linear ? 1.0 : 0.0, c.inputGain, c.outputGain, c.thresholdDb, c.slope, core.threshold},
            curve([&](float* p) { core.drawTransferCurve(0, p); }), 1e-3, true);
    }
    for (float drive : {1.0f, 1.9952623f, 3.9810717f}) {
        dsp::LimiterCore core;
        core.setDrive(drive);
        add("limiter_curve", {drive}, curve([&](float* p) { core.drawTransferCurve(0, p); }), 1e-3,
            true);
    }
    // The rows include two edge cases: equal thresholds, which leave no expansion range, and an
    // open threshold 20 dB below the floor.
    struct GateCurve
    {
        float floorDb, openDb, exponent;
    };
    // Thresholds between whole dB, so that no curve level sits on a boundary
    // that float and double rounding would decide differently.
    for (const GateCurve& g : {GateCurve{-60.5f, -48.5f, 0.6f}, GateCurve{-79.5f, -20.5f, 0.1f},
                               GateCurve{-40.5f, -40.5f, 1.0f}, GateCurve{-30.5f, -50.5f, 0.5f}}) {
        dsp::NoiseGate gate;
        gate.floorThreshold = dbToGain(g.floorDb);
        gate.openThreshold = dbToGain(g.openDb);
        gate.exponent = g.exponent;
        add("gate_curve", {gate.floorThreshold, gate.openThreshold, g.exponent},
            curve([&](float* p) { gate.drawCurve(0, p); }), 1e-3, true);
    }
    return cases;
}

// Cases and answers are computed once and shared by the tests, which differ in the kinds they
// select through compare().
class DynamicsReferenceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Checked before buildCases(), so a machine without the modules does not spend time on the
        // cores. The reason is only stored here; SetUp does the skipping for each test.
        if (!testsupport::havePythonModules("numpy scipy.optimize")) {
            skipReason = "/usr/bin/python3 lacks numpy or scipy (install python3-scipy)";
            return;
        }
        cases = buildCases();
        std::string requests;
        for (const ReferenceCase& c : cases) {
            // Inserts the key after the kind: "kind p1 p2" becomes "kind key p1 p2", one request
            // per line. The answers are later looked up by that key.
            const size_t space = c.request.find(' ');
            requests += c.request.substr(0, space) + ' ' + c.key + c.request.substr(space) + '\n';
        }
        answers = testsupport::runPythonReference(
            testsupport::sourceDir() + "/tests/effects/dsp/data/dynamics_reference.py", requests);
    }

    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        // A fatal failure in SetUp keeps the test body from running, so compare() does not look up
        // keys in a failed run.
        ASSERT_TRUE(answers.ok()) << answers.error;
    }

    // Checks the stored cases whose kind starts with the prefix. The ASSERT inside leaves this
    // function but not the calling test, so a later compare() call still runs.
    static void compare(const std::string& kindPrefix, bool curves)
    {
        int compared = 0;
        for (const ReferenceCase& c : cases) {
            // rfind from position 0 is a starts-with test. "compressor_settle" does not catch
            // "compressor_linear_settle", because the names part after "compressor_".
            if (c.request.rfind(kindPrefix, 0) != 0 || c.curve != curves)
                continue;
            const std::vector<double>& want = answers.at(c.key);
            ASSERT_EQ(want.size(), c.ours.size()) << c.key << ": " << c.request;
            for (size_t i = 0; i < want.size(); ++i) {
                if (curves) {
                    EXPECT_NEAR(c.ours[i], want[i], c.toleranceDb) << c.request << " at " << i;
                } else if (want[i] == 0.0) {
                    // A ratio to zero has no level in dB, so silence is checked as an absolute
                    // bound, 100 dB below full scale.
                    EXPECT_LT(std::fabs(c.ours[i]), 1e-5) << c.request;
                } else {
                    // A gain of the wrong sign gives NaN and a zero gain minus infinity; both fail
                    // the check below.
                    const double db = 20.0 * std::log10(c.ours[i] / want[i]);
                    EXPECT_NEAR(db, 0.0, c.toleranceDb) << c.request << ": ours " << c.ours[i]
                                                        << ", reference " << want[i];
                }
            }
            ++compared;
        }
        // Without this a mistyped prefix would select nothing and the test would pass.
        EXPECT_GT(compared, 0) << kindPrefix;
    }

    static inline std::string skipReason;
    static inline std::vector<ReferenceCase> cases;
    static inline testsupport::ReferenceAnswers answers;
};

TEST_F(DynamicsReferenceTest, CompressorCoreSettlesAtTheLogarithmicEquilibrium)
{
    compare("compressor_settle", false);
}

TEST_F(DynamicsReferenceTest, CompressorCoreLinearModeHoldsTheThreshold)
{
    compare("compressor_linear_settle", false);
}

TEST_F(DynamicsReferenceTest, LimiterCoreSettlesWithItsSlowStatesCharged)
{
    compare("limiter_settle", false);
}

TEST_F(DynamicsReferenceTest, GateSettlesAtTheExpansionGain)
{
    compare("gate_settle", false);
}

TEST_F(DynamicsReferenceTest, TransferCurvesMatchTheirFormulas)
{
    compare("compressor_curve", true);
    compare("limiter_curve", true);
    compare("gate_curve", true);
}

}  // namespace
