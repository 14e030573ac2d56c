// The console emulation (402): tolerances per channel and instance, the
// emphasis pair and the saturator, crosstalk per model and mode, power and
// the meters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/drive/TubeDistortionEngine.h"
#include "effects/engines/tape/ConsoleEngine.h"
#include "effects/engines/tape/TapeMachineEngine.h"

namespace console_test {

namespace {

using Row = ConsoleEngine::Row;
// The Python requests below spell the rate out as a literal 44100, so changing this constant means
// changing those strings as well.
constexpr float kRate = 44100.0f;

std::string script()
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/tape_console_reference.py";
}

bool haveScipy()
{
    return testsupport::havePythonModules("numpy scipy.signal");
}

std::unique_ptr<ConsoleEngine> makeConsole(int32_t channels)
{
    auto engine = std::make_unique<ConsoleEngine>();
    enginetest::prepare(*engine, kRate, channels);
    return engine;
}

// Writes the section count first, then b0 b1 b2 a1 a2 for each section, so a single section
// becomes six numbers. No a0 is sent, so the coefficients have to be normalised to a0 = 1.
std::string sections(const std::vector<dsp::BiquadCoefficients>& s)
{
    std::string text = std::to_string(s.size());
    for (const auto& c : s)
        for (float v : {c.b0, c.b1, c.b2, c.a1, c.a2})
            text += " " + testsupport::referenceNumber(v);
    return text;
}

// A one-pole is a biquad whose b2 and a2 are zero. In this form the emphasis filters can go
// through sections() like any other section.
dsp::BiquadCoefficients asBiquad(const dsp::OnePoleFilter& f)
{
    return {f.b0, f.b1, 0.0f, f.a1, 0.0f};
}

}  // namespace

// Channel c takes row instance + c, so instance 15 gives row 15 on the left and row 16 on the
// right. The comparisons are exact because the values should be copied from the table, not
// computed.
TEST(Console, ToleranceRowsFollowTheInstanceAndOffMakesTheChannelsIdentical)
{
    auto engine = makeConsole(2);
    engine->setParameter(Row::kModel, 1.0f, 0);
    engine->setParameter(Row::kInstance, 15.0f, 0);
    for (int32_t q = 0; q < 4; ++q) {
        EXPECT_EQ(engine->toleranceOf(0).q[q], ConsoleEngine::kToleranceRows[15].q[q]);
        EXPECT_EQ(engine->toleranceOf(1).q[q], ConsoleEngine::kToleranceRows[16].q[q]);
    }
    // Shows that the shelf does something while tolerance is on. Without this, the check for a
    // neutral shelf further down would pass even if the shelf were never designed.
    EXPECT_NE(engine->toleranceShelf(0).b0, 1.0f);  // row 15: q1 = 1.0322

    engine->setParameter(Row::kTolerance, 0.0f, 0);
    for (int32_t c = 0; c < 2; ++c) {
        // b0 = 1 with b1 and a1 at zero passes the signal unchanged. The values must be exact,
        // since a shelf that is only nearly flat could still make the channels differ in the last
        // bit.
        const dsp::BiquadCoefficients s = engine->toleranceShelf(c).coefficients();
        EXPECT_EQ(s.b0, 1.0f);
        EXPECT_EQ(s.b1, 0.0f);
        EXPECT_EQ(s.a1, 0.0f);
    }
    // Both channels have to start from the same state, as the loop compares them bit for bit over
    // 32000 samples, about 0.7 s.
    engine->reset();
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 2000; ++b) {
        in[0] = in[1] = enginetest::sineBlock(440.0f, 0.9f, kRate, b);
        engine->process(out, in, 0);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            ASSERT_EQ(out[0][n], out[1][n]) << b;
    }
}

// Collects the requests of both models and the curve in one string, runs Python once, and then
// looks the answers up by name. The names are built from model and channel, such as flat10 or
// pre21, and must match between the request and the lookup.
TEST(Console, EmphasisPairIsFlatAndTheSaturatorFollowsItsSineKnees)
{
    if (!haveScipy())
        GTEST_SKIP() << "numpy or scipy missing";
    std::string requests;
    for (int32_t model : {1, 2}) {
        auto engine = makeConsole(2);
        engine->setParameter(Row::kModel, float(model), 0);
        engine->setParameter(Row::kInstance, 3.0f, 0);
        // The flat request cascades pre- and de-emphasis, whose product should be 0 dB at the six
        // listed frequencies. The pre request sends the first filter alone at 20 Hz and 20 kHz, so
        // its answer with index 1 is the 20 kHz level. That guards against a pair that is flat
        // because both filters do nothing.
        for (int32_t c = 0; c < 2; ++c)
            requests += "sos flat" + std::to_string(model) + std::to_string(c) + " 44100 " +
                        sections({asBiquad(engine->preEmphasis(c)), asBiquad(engine->deEmphasis(c))}) +
                        " 20 1000 2700 5000 10000 20000\nsos pre" + std::to_string(model) + std::to_string(c) +
                        " 44100 " + sections({asBiquad(engine->preEmphasis(c))}) + " 20 20000\n";
    }
    // The static curve on a slow ramp, mix level −3 dB (U = 2.4·10^(−0.18 + 0.24)).
    auto engine = makeConsole(2);
    engine->setParameter(Row::kModel, 1.0f, 0);
    engine->setParameter(Row::kMixLevel, -3.0f, 0);
    // The exponent sums to 0.06, and 10^0.06 is about 1.148, so the limit is near 2.756. The same
    // value is later handed to the reference, so this check ties it to the mix level first.
    EXPECT_NEAR(engine->saturatorLimit(), 2.4f * std::pow(10.0f, -0.18f + 0.24f), 1e-5f);
    // The ramp rises in steps of 0.000475 from −13 to just under 6. It passes the limit of about
    // 2.756 on both sides and reaches much further on the negative one.
    std::vector<float> x, y;
    for (int n = 0; n < 40000; ++n)
        x.push_back(-13.0f + 19.0f * float(n) / 40000.0f);
    // The saturator works in place, so it gets a copy and x stays as the input that the reference
    // needs.
    y = x;
    engine->saturator().process(y.data(), int32_t(y.size()));
    // The script reads these files when it runs, so the directory is declared at test scope and
    // outlives that call.
    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("x.f32"), {x}));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("y.f32"), {y}));
    requests += "sineknee curve " + dir.file("x.f32") + " " + dir.file("y.f32") + " " +
                testsupport::referenceNumber(engine->saturatorLimit()) + " -10 0 -8\n";
    const auto answers = testsupport::runPythonReference(script(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const char* model : {"1", "2"})
        for (const char* c : {"0", "1"}) {
            for (double db : answers.at(std::string("flat") + model + c))
                EXPECT_NEAR(db, 0.0, 0.01) << model << c;
            // the emphasis itself is there: +6 dB (model 1) or +2.3 dB at 20 kHz
            EXPECT_GT(answers.at(std::string("pre") + model + c).at(1), 1.5);
        }
    EXPECT_LT(answers.at("curve").at(0), 2e-6);
}

// Drives the left channel alone and hands both outputs to the reference, which predicts the right
// one from the left. The six cases pair three models with channel and bus mode; bus mode raises
// the level, for example from −60 to −36 dB for model 1.
TEST(Console, CrosstalkLevelsAndEchoFollowANumpyModel)
{
    if (!haveScipy())
        GTEST_SKIP() << "numpy or scipy missing";
    struct Case
    {
        int32_t model, bus;
        double db;
        float highPassHz;
    };
    const Case cases[] = {{0, 0, -72.0, 100.0f}, {1, 0, -60.0, 4000.0f}, {2, 0, -54.0, 1500.0f},
                          {0, 1, -54.0, 100.0f}, {1, 1, -36.0, 4000.0f}, {2, 1, -30.0, 1500.0f}};
    testsupport::TempDir dir;
    std::string requests;
    for (const Case& c : cases) {
        auto engine = makeConsole(2);
        // With tolerances on, the two channels would have different shelves, and the right output
        // would no longer follow from the left by crosstalk alone.
        engine->setParameter(Row::kTolerance, 0.0f, 0);
        engine->setParameter(Row::kModel, float(c.model), 0);
        engine->setParameter(Row::kChannelBus, float(c.bus), 0);
        // crosstalkLevel() is a linear factor, so −60 dB stands for 0.001.
        EXPECT_NEAR(20.0 * std::log10(engine->crosstalkLevel()), c.db, 0.01);
        std::vector<float> left, right;
        // in[1] is not written anywhere in the loop. The test relies on a new buffer being silent,
        // so that whatever appears on the right has come across from the left.
        dsp::SignalBuffer in[2], out[2];
        // 2756 blocks of 16 samples make 44096, just under one second.
        for (int b = 0; b < 2756; ++b) {
            in[0] = enginetest::sineBlock(1000.0f, 0.5f, kRate, b);
            engine->process(out, in, 0);
            left.insert(left.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
            right.insert(right.end(), out[1].samples(), out[1].samples() + dsp::kBlockSize);
        }
        // The key names both files and the answer, so it has to be unique per case: model 2 in bus
        // mode gives x21.
        const std::string key = "x" + std::to_string(c.model) + std::to_string(c.bus);
        ASSERT_TRUE(enginetest::writeFloat32(dir.file(key + "l.f32"), {left}));
        ASSERT_TRUE(enginetest::writeFloat32(dir.file(key + "r.f32"), {right}));
        requests += "crosstalk " + key + " " + dir.file(key + "l.f32") + " " + dir.file(key + "r.f32") + " 44100 " +
                    testsupport::referenceNumber(engine->crosstalkLevel()) + " " +
                    testsupport::referenceNumber(c.highPassHz) + " 88\n";
    }
    const auto answers = testsupport::runPythonReference(script(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const Case& c : cases) {
        const auto& a = answers.at("x" + std::to_string(c.model) + std::to_string(c.bus));
        ASSERT_EQ(a.size(), 2u);
        EXPECT_LT(a[0], -60.0) << c.model << " " << c.bus;  // the engine's right channel is the model's
        // At 1 kHz: the level less the high-pass (and the echo's comb).
        EXPECT_LT(a[1], c.db + 4.0) << c.model << " " << c.bus;
        // The window is wide downwards because the 1 kHz tone lies below the 1500 and 4000 Hz
        // corners and loses level there. For a −60 dB case the measured level may lie between −80
        // and −56 dB.
        EXPECT_GT(a[1], c.db - 20.0) << c.model << " " << c.bus;
    }

    // One channel: no crosstalk, and meter 1 reads channel 0.
    auto mono = makeConsole(1);
    dsp::SignalBuffer in[2], out[2];
    in[0] = enginetest::constant(0.3f);
    for (int b = 0; b < 200; ++b)
        mono->process(out, in, 0);
    EXPECT_EQ(mono->getMeterValue(1, nullptr, 0), mono->getMeterValue(0, nullptr, 0));
    // Equal readings alone could mean that neither meter moved. This bound shows that the constant
    // 0.3 really reached them.
    EXPECT_GT(mono->getMeterValue(0, nullptr, 0), -40.0f);
}

// With power off the output must equal the input exactly from the first block on, with no fade.
// The meters have to keep being updated on that path, or the needle would stay where it was.
TEST(Console, PowerOffPassesTheInputWhileTheMetersFall)
{
    auto engine = makeConsole(2);
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 400; ++b) {
        in[0] = in[1] = enginetest::sineBlock(1000.0f, 0.5f, kRate, b);
        engine->process(out, in, 0);
    }
    // A linear value and not decibels, so the final comparison with 0.2 asks for a fall of about
    // 14 dB.
    const float before = engine->meter(0).value;
    engine->setParameter(Row::kPower, 0.0f, 0);
    for (int b = 400; b < 500; ++b) {
        in[0] = in[1] = enginetest::sineBlock(1000.0f, 0.5f, kRate, b);
        engine->process(out, in, 0);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                ASSERT_EQ(out[c][n], in[c][n]);
    }
    // Repeats the last sine block for 48000 samples, about 1.1 s. The input is not silent, so the
    // needle falls because of the power switch and not for lack of signal. One sample per block is
    // enough here, as the loop above compared complete blocks.
    for (int b = 0; b < 3000; ++b) {
        engine->process(out, in, 0);
        ASSERT_EQ(out[0][3], in[0][3]);
    }
    EXPECT_LT(engine->meter(0).value, 0.2f * before);
}

TEST(Console, VuAndPpmBallisticsDifferInTheirStepResponse)
{
    // Blocks until the needle reaches 1 − 1/e of where a steady tone leaves it.
    auto riseBlocks = [](float ppm) {
        // A new engine for each call, so the needle starts from rest and the two rise times are
        // comparable.
        auto engine = makeConsole(1);
        engine->setParameter(Row::kVuPpm, ppm, 0);
        dsp::SignalBuffer in[2], out[2];
        std::vector<float> v;
        for (int b = 0; b < 2000; ++b) {
            in[0] = enginetest::constant(0.25f);
            engine->process(out, in, 0);
            v.push_back(engine->meter(0).value);
        }
        // The last of 2000 blocks, about 0.73 s in, stands for the steady value, and the target is
        // 63.2 % of it. The search cannot run past the end, since the last entry itself meets the
        // target.
        const float target = (1.0f - std::exp(-1.0f)) * v.back();
        int b = 0;
        while (v[size_t(b)] < target)
            ++b;
        // Entry b is read after b + 1 blocks have been processed. The result is therefore
        // quantised to one block, about 0.36 ms.
        return float(b + 1) * 16.0f / kRate;
    };
    const float vu = riseBlocks(0.0f);
    const float ppm = riseBlocks(1.0f);
    // The bounds are loose around the 23 ms integration time, because the needle's own movement
    // adds to the measured rise. PPM integrates over 1.4 ms and must come out clearly faster,
    // under 0.4 of the VU time.
    EXPECT_GT(vu, 0.015f);
    EXPECT_LT(vu, 0.12f);
    EXPECT_LT(ppm, 0.4f * vu);
    auto engine = makeConsole(1);
    EXPECT_FLOAT_EQ(engine->meter(0).integrationTime, 0.023f);
    engine->setParameter(Row::kVuPpm, 1.0f, 0);
    EXPECT_FLOAT_EQ(engine->meter(0).integrationTime, 0.0014f);
}

// Runs the same check on three engines through the EffectEngine interface, using decayMeters and
// getMeterValue alone. Time passes here by the milliseconds given to decayMeters, with no audio
// processed in between.
TEST(NeedleMeters, DecayMetersFallsByOneOverEIn670MillisecondsAndStopsAtTheFloor)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<EffectEngine> engine;
        int32_t meters;
    };
    Case cases[] = {{"console", std::make_unique<ConsoleEngine>(), 2},
                    {"tape machine", std::make_unique<TapeMachineEngine>(), 2},
                    {"tube distortion", std::make_unique<TubeDistortionEngine>(), 1}};
    // Taken by reference, since a Case owns its engine through a unique_ptr and cannot be copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        enginetest::prepare(*c.engine, kRate, 2);
        dsp::SignalBuffer in[2], out[2];
        for (int b = 0; b < 300; ++b) {
            in[0] = in[1] = enginetest::sineBlock(200.0f, 0.3f, kRate, b);
            c.engine->process(out, in, 0);
        }
        c.engine->decayMeters(0);  // the needle where its follower is
        std::vector<float> before;
        // Readings are in decibels. They are turned back into linear levels so that the ratio can
        // be compared with 1/e, about 0.368 or −8.7 dB.
        for (int32_t k = 0; k < c.meters; ++k)
            before.push_back(std::pow(10.0f, c.engine->getMeterValue(k, nullptr, 0) / 20.0f));
        c.engine->decayMeters(670);
        for (int32_t k = 0; k < c.meters; ++k) {
            const float after = std::pow(10.0f, c.engine->getMeterValue(k, nullptr, 0) / 20.0f);
            EXPECT_NEAR(after / before[size_t(k)], std::exp(-1.0f), 0.003f) << k;
        }
        // 60 s is about 90 time constants, far more than needed to reach the floor. There the
        // reading must drop to −10000 or lower, not stay at the −120 dB that a level of 1e-6 would
        // give.
        c.engine->decayMeters(60000);
        for (int32_t k = 0; k < c.meters; ++k)
            EXPECT_LE(c.engine->getMeterValue(k, nullptr, 0), -10000.0f) << k;  // at the 1e-6 floor
    }
}

}  // namespace console_test
