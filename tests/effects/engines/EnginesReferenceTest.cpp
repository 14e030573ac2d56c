// Settled gains under steady input, automatic make-up, rest gains and display
// curves of the dynamics engines against their closed forms, evaluated
// independently by tests/effects/engines/data/engines_reference.py (numpy).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/dynamics/ChannelCompressorEngine.h"
#include "effects/engines/dynamics/ChannelLimiterEngine.h"
#include "effects/engines/dynamics/Dbx160CompressorEngine.h"
#include "effects/engines/dynamics/DeEsserEngine.h"
#include "effects/engines/dynamics/DeEsserGainComputer.h"
#include "effects/engines/dynamics/Limiter143Engine.h"
#include "effects/engines/dynamics/SlksCompressorEngine.h"

namespace engines_reference_test {

namespace {

using enginetest::constant;
using enginetest::prepare;
using testsupport::referenceNumber;

// Amplitude decibels, 20 to a factor of ten: −20 dB gives 0.1 and 0 dB gives 1.
float dbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// kGainDb compares the ratio of the two numbers in dB, so both must be above zero. kValue and
// kCurve both compare the absolute difference, point by point.
enum class Compare { kGainDb, kValue, kCurve };

// One request to the Python reference together with the engine's own result for it. The add
// functions fill it before the script runs, and compare later finds the answer by key.
struct Case
{
    std::string kind;
    std::string key;
    // Already formatted for the request line, with a space before each number, so it can be
    // appended straight to the key.
    std::string params;
    // Must hold as many numbers as the script answers for this kind: one for a gain, two for
    // cv_rest, 240 for a display curve.
    std::vector<float> ours;
    Compare compare;
    double tolerance;  // dB for gains and curves, absolute for values
};

// Cases of all kinds in one list. It only grows, since a case's index is part of its key.
std::vector<Case> gCases;

// The key joins the kind and the case's index in the whole list, which keeps it unique. The
// de-esser adds 51 settling cases first (3 thresholds at 17 levels), so the first Slks case
// becomes slks_settle#51.
void add(const std::string& kind, const std::vector<double>& params, std::vector<float> ours,
         Compare compare, double tolerance)
{
    Case c{kind, kind + "#" + std::to_string(gCases.size()), "", std::move(ours), compare, tolerance};
    for (double p : params)
        c.params += ' ' + referenceNumber(p);
    gCases.push_back(std::move(c));
}

// Levels from −60 to +20 dB, both ends included: 17 of them at a step of 5, 9 at a step of 10. The
// steps used here are whole numbers, which floats add exactly, so the last level is not lost to
// rounding.
std::vector<float> steadyLevels(float stepDb)
{
    std::vector<float> levels;
    for (float db = -60.0f; db <= 20.0f; db += stepDb)
        levels.push_back(db);
    return levels;
}

void addDeEsserCases()
{
    // The gain computer on a steady detector level: ((1 − s)T + s·c)/c. The
    // thresholds are those of the Threshold row at −40, −20 and 0 dB.
    for (float thresholdDb : {-58.0f, -38.0f, -18.0f}) {
        for (float db : steadyLevels(5.0f)) {
            // A new computer for each level, so that no gain state carries over from the level
            // before.
            DeEsserGainComputer computer;
            DeEsserEngine::setUpDetector(computer);
            computer.threshold = dbToGain(thresholdDb);
            const float c = dbToGain(db);
            float block[16];
            // 2756 blocks of 16 samples, about one second at 44100 Hz, for the gain to settle.
            for (int b = 0; b < 44100 / 16; ++b) {
                // process replaces the detector levels in the block with gains, so the level has
                // to be written again before each call.
                for (float& v : block)
                    v = c;
                computer.process(block);
            }
            // The last sample of the last block is the most settled one. The threshold and slope
            // are read back from the computer, so the reference works with the values actually
            // used.
            add("deesser_settle", {c, computer.threshold, computer.slope}, {block[15]},
                Compare::kGainDb, 1e-3);
        }
    }
    // The wideband example: a level of four times the threshold settles at 0.4.
    DeEsserGainComputer computer;
    DeEsserEngine::setUpDetector(computer);
    float block[16];
    for (int b = 0; b < 44100 / 16; ++b) {
        for (float& v : block)
            v = 4.0f * computer.threshold;
        computer.process(block);
    }
    // By the law above, c = 4T gives (1 + 3s)/4, which is 0.4 for a slope of 0.2. This check needs
    // no reference, but it runs during the suite's set-up and is therefore left out when numpy is
    // missing.
    EXPECT_NEAR(block[15], 0.4f, 1e-4f);
}

// Two sets of cases: the settled gain of a constant input, with and without automatic make-up, and
// the automatic make-up gain alone.
void addSlksCases()
{
    for (float thresholdDb : {0.0f, -24.0f, -48.0f}) {
        for (float ratio : {1.5f, 4.0f, 12.0f}) {
            for (bool autoMakeup : {false, true}) {
                for (float db : steadyLevels(10.0f)) {
                    SlksCompressorEngine engine;
                    prepare(engine, 44100.0f, 1);
                    engine.setParameter(0, thresholdDb, 0);
                    engine.setParameter(1, ratio, 0);
                    // Rows 2 and 3 stay fixed and are not part of the request, because the settled
                    // gain is compared with a law that does not take them. Row 4 is the make-up in
                    // dB, sent as 3.0.
                    engine.setParameter(2, 0.001f, 0);
                    engine.setParameter(3, 0.05f, 0);
                    engine.setParameter(4, 3.0f, 0);
                    engine.setParameter(5, autoMakeup ? 1.0f : 0.0f, 0);
                    const float x = dbToGain(db);
                    const dsp::SignalBuffer in = constant(x);
                    dsp::SignalBuffer out;
                    for (int b = 0; b < 44100 / 16; ++b)
                        engine.process(&out, &in, 0);
                    // Output over input is the gain, make-up included. The division is sound
                    // because the lowest level, −60 dB, is still 0.001.
                    add("slks_settle", {x, thresholdDb, ratio, 3.0, autoMakeup ? 1.0 : 0.0},
                        {out[15] / x}, Compare::kGainDb, 1e-3);
                }
            }
        }
    }
    for (float thresholdDb : {0.0f, -6.0f, -24.0f, -48.0f}) {
        for (float ratio : {1.5f, 2.0f, 4.0f, 10.0f, 10.5f}) {
            // The automatic make-up follows from the threshold and ratio alone, so this engine is
            // neither prepared nor run.
            SlksCompressorEngine engine;
            engine.setParameter(0, thresholdDb, 0);
            engine.setParameter(1, ratio, 0);
            add("slks_automakeup", {thresholdDb, ratio},
                {20.0f * std::log10(engine.autoMakeupGain())}, Compare::kValue, 1e-4);
        }
    }
}

void addDbx160Cases()
{
    // The key carries the steady level; the main input only rides the gain.
    for (float volts : {0.1f, 1.0f, 3.0f}) {
        for (float ratio : {1.5f, 4.0f, 20.0f, 25.0f}) {
            for (float db : steadyLevels(10.0f)) {
                Dbx160CompressorEngine engine;
                prepare(engine, 44100.0f, 1);
                engine.setParameter(0, volts, 0);
                engine.setParameter(1, ratio, 0);
                const float x = dbToGain(db);
                // The first block is the main input and the second the key, which is why process
                // is called with 1 here and with 0 elsewhere.
                dsp::SignalBuffer in[2] = {constant(0.0f), constant(x)};
                dsp::SignalBuffer out;
                // 5512 blocks, about two seconds, twice the time the other settling cases get.
                for (int b = 0; b < 2 * 44100 / 16; ++b) {
                    // The block number keeps the sine's phase continuous from one block to the
                    // next.
                    in[0] = enginetest::sineBlock(1000.0f, 0.1f, 44100.0f, b);
                    engine.process(&out, in, 1);
                }
                // The gain is asked of the engine, since a sine that passes through zero gives no
                // usable ratio of output to input.
                add("dbx_settle", {x, volts, ratio, 0.0}, {engine.gain()}, Compare::kGainDb, 1e-3);
            }
        }
    }
}

// The gain and the meter reading of the limiter after one block without signal. Both go into a
// single case, in the order in which the script answers them. The script takes the sensitivity as
// a fraction: 50 is sent as 0.5.
void addRestGainCases()
{
    for (float sensitivity : {0.0f, 50.0f, 100.0f}) {
        Limiter143Engine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(0, sensitivity, 0);
        dsp::SignalBuffer in[2], out[2];
        engine.process(out, in, 0);
        add("cv_rest", {sensitivity / 100.0},
            {engine.linkedCell().meterGain(), engine.getMeterValue(0, nullptr, 0)}, Compare::kValue,
            2e-3);
    }
}

// Transfer curves as the engines draw them. The curve depends on the parameters only, so the
// engines are not prepared and process no audio. A point that an engine leaves unwritten keeps
// displayCurve's filler of −12345 and fails the comparison.
void addCurveCases()
{
    struct CompressorCurve
    {
        float thresholdDb, makeupDb, ratio;
    };
    for (const CompressorCurve& c : {CompressorCurve{0.0f, 0.0f, 1.0f}, CompressorCurve{-20.0f, 0.0f, 4.0f},
                                     CompressorCurve{-40.0f, 6.0f, 20.0f}, CompressorCurve{10.0f, -15.0f, 2.0f}}) {
        ChannelCompressorEngine engine;
        engine.setParameter(0, c.thresholdDb, 0);
        engine.setParameter(4, c.makeupDb, 0);
        float ratio = c.ratio;
        // setParameter returns the row's normalized position for the value. The reference takes
        // that position instead of the ratio.
        const float position = engine.setParameter(3, ratio, 0);
        add("compressor_engine_curve", {c.thresholdDb, c.makeupDb, position},
            enginetest::displayCurve(engine), Compare::kCurve, 2e-3);
    }
    for (float position : {0.0f, 0.5f, 1.0f}) {
        for (float ceilingDb : {0.0f, -6.0f, -15.0f}) {
            ChannelLimiterEngine engine;
            // This row is set by position and the ceiling by its value in dB, matching the two
            // numbers in the request.
            engine.setParameterNormalized(1, position, 0);
            engine.setParameter(0, ceilingDb, 0);
            add("limiter_engine_curve", {position, ceilingDb}, enginetest::displayCurve(engine),
                Compare::kCurve, 2e-3);
        }
    }
    for (float thresholdDb : {-58.0f, -30.0f, -18.0f}) {
        DeEsserGainComputer computer;
        DeEsserEngine::setUpDetector(computer);
        computer.threshold = dbToGain(thresholdDb);
        // The computer draws into a plain buffer, which must have room for the same 240 points as
        // an engine's curve.
        std::vector<float> points(240);
        computer.drawTransferCurve(points.data());
        add("deesser_curve", {computer.threshold, computer.slope, 1.0}, points, Compare::kCurve, 2e-3);
    }
    struct SlksCurve
    {
        float thresholdDb, ratio, makeupDb;
        bool autoMakeup;
    };
    for (const SlksCurve& c : {SlksCurve{-24.0f, 4.0f, 0.0f, false}, SlksCurve{-24.0f, 4.0f, 2.0f, true},
                               SlksCurve{-48.0f, 1.5f, 10.0f, true}, SlksCurve{-10.0f, 12.0f, 0.0f, false},
                               SlksCurve{0.0f, 13.0f, 20.0f, true}}) {
        SlksCompressorEngine engine;
        engine.setParameter(0, c.thresholdDb, 0);
        engine.setParameter(1, c.ratio, 0);
        engine.setParameter(4, c.makeupDb, 0);
        engine.setParameter(5, c.autoMakeup ? 1.0f : 0.0f, 0);
        add("slks_curve", {c.thresholdDb, c.ratio, c.makeupDb, c.autoMakeup ? 1.0 : 0.0},
            enginetest::displayCurve(engine), Compare::kCurve, 2e-3);
    }
    struct DbxCurve
    {
        float volts, ratio, makeupDb;
    };
    for (const DbxCurve& c : {DbxCurve{1.0f, 1.0f, 0.0f}, DbxCurve{1.0f, 4.0f, 0.0f}, DbxCurve{0.01f, 20.0f, 6.0f},
                              DbxCurve{3.0f, 25.0f, -20.0f}, DbxCurve{0.2f, 2.5f, 3.0f}}) {
        Dbx160CompressorEngine engine;
        engine.setParameter(0, c.volts, 0);
        engine.setParameter(1, c.ratio, 0);
        engine.setParameter(2, c.makeupDb, 0);
        add("dbx_curve", {c.volts, c.ratio, c.makeupDb}, enginetest::displayCurve(engine),
            Compare::kCurve, 2e-3);
    }
    for (float sensitivity : {0.0f, 25.0f, 100.0f}) {
        Limiter143Engine engine;
        engine.setParameter(0, sensitivity, 0);
        add("cv_curve", {sensitivity / 100.0}, enginetest::displayCurve(engine), Compare::kCurve, 2e-3);
    }
}

// All engine runs and the single Python call happen once, in the suite's set-up. Each test then
// only compares the cases of its own kinds with the stored answers.
class EnginesReferenceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Checked before the cases are built, since running the engines would be wasted work
        // without a reference.
        if (!testsupport::havePythonModules("numpy")) {
            skipReason = "/usr/bin/python3 lacks numpy (install python3-numpy)";
            return;
        }
        addDeEsserCases();
        addSlksCases();
        addDbx160Cases();
        addRestGainCases();
        addCurveCases();
        std::string requests;
        // One line for each case: the kind, the key, then the parameters, which bring their own
        // leading spaces.
        for (const Case& c : gCases)
            requests += c.kind + ' ' + c.key + c.params + '\n';
        answers = testsupport::runPythonReference(
            testsupport::sourceDir() + "/tests/effects/engines/data/engines_reference.py", requests);
    }

    // Missing numpy skips a test, while a script that ran and failed makes it fail. Either way the
    // test body is not entered.
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        ASSERT_TRUE(answers.ok()) << answers.error;
    }

    // Compares the stored cases of one kind with the reference's answers.
    static void compare(const std::string& kind)
    {
        int compared = 0;
        for (const Case& c : gCases) {
            if (c.kind != kind)
                continue;
            const std::vector<double>& want = answers.at(c.key);
            // Guards the indexing below. A mismatch leaves this function, so the remaining cases
            // of the kind are not compared.
            ASSERT_EQ(want.size(), c.ours.size()) << c.key << c.params;
            for (size_t i = 0; i < want.size(); ++i) {
                if (c.compare == Compare::kGainDb) {
                    // The difference in dB: 0.5 against 0.50005 is about 0.0009 dB and just passes
                    // a tolerance of 1e-3. A ratio below zero gives NaN, which fails as well.
                    const double db = 20.0 * std::log10(c.ours[i] / want[i]);
                    EXPECT_NEAR(db, 0.0, c.tolerance)
                        << kind << c.params << ": ours " << c.ours[i] << ", reference " << want[i];
                } else {
                    EXPECT_NEAR(c.ours[i], want[i], c.tolerance) << kind << c.params << " at " << i;
                }
            }
            ++compared;
        }
        // A kind that matches no case, for instance after a spelling change in an add call, would
        // otherwise pass without comparing anything.
        EXPECT_GT(compared, 0) << kind;
    }

    // Static because GoogleTest makes a new fixture object for each test, while the answers are
    // fetched once.
    static inline std::string skipReason;
    static inline testsupport::ReferenceAnswers answers;
};

TEST_F(EnginesReferenceTest, DeEsserGainSettlesAtTheHardKneeLaw)
{
    compare("deesser_settle");
}

TEST_F(EnginesReferenceTest, SlksSettlesAtThePowerLawWithItsMakeup)
{
    compare("slks_settle");
}

TEST_F(EnginesReferenceTest, SlksAutomaticMakeup)
{
    compare("slks_automakeup");
    SlksCompressorEngine engine;
    engine.setParameter(0, -24.0f, 0);
    engine.setParameter(1, 4.0f, 0);
    // A fixed figure beside the reference, a gain of about 2.56, so that a change made to engine
    // and script alike still shows.
    EXPECT_NEAR(20.0f * std::log10(engine.autoMakeupGain()), 8.165f, 5e-4f);
}

TEST_F(EnginesReferenceTest, Dbx160SettlesAtTheSoftKneeGain)
{
    compare("dbx_settle");
}

TEST_F(EnginesReferenceTest, ControlVoltageLimiterRestGainsAndMeter)
{
    compare("cv_rest");
}

TEST_F(EnginesReferenceTest, DisplayCurvesMatchTheirFormulas)
{
    // A size mismatch ends compare for that kind only, and the loop goes on to the next curve.
    for (const char* kind : {"compressor_engine_curve", "limiter_engine_curve", "deesser_curve",
                             "slks_curve", "dbx_curve", "cv_curve"})
        compare(kind);
}

}  // namespace

}  // namespace engines_reference_test
