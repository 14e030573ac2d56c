// The tube distortion (329): its tables along Bias, the transfer curve, the
// type fade, the parallel and inactive paths, the level and meter of a new
// engine, and silence that stays silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/dsp/OnePoleFilter.h"
#include "tests/support/PythonReference.h"
#include "effects/chain/SharedRes.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/drive/TubeDistortionEngine.h"

namespace tube_distortion_test {

namespace {

using Row = TubeDistortionEngine::Row;
constexpr float kRate = 44100.0f;

std::string script()
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/tape_console_reference.py";
}

std::unique_ptr<TubeDistortionEngine> makeTube()
{
    auto engine = std::make_unique<TubeDistortionEngine>();
    enginetest::prepare(*engine, kRate, 1);
    return engine;
}

std::vector<float> render(TubeDistortionEngine& engine, const std::vector<float>& x)
{
    std::vector<float> y;
    dsp::SignalBuffer in[2], out[2];
    for (size_t start = 0; start < x.size(); start += dsp::kBlockSize) {
        for (int n = 0; n < dsp::kBlockSize; ++n)
            in[0][n] = x[start + size_t(n)];
        engine.process(out, in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
    }
    return y;
}

std::vector<float> sine(float hz, float amplitude, int32_t blocks)
{
    std::vector<float> x;
    for (int32_t b = 0; b < blocks; ++b) {
        const dsp::SignalBuffer s = enginetest::sineBlock(hz, amplitude, kRate, b);
        x.insert(x.end(), s.samples(), s.samples() + dsp::kBlockSize);
    }
    return x;
}

}  // namespace

TEST(TubeDistortion, BiasInterpolatesTheTypesTablesAsNumpyDoes)
{
    if (!testsupport::havePythonModules("numpy"))
        GTEST_SKIP() << "numpy missing";
    struct Case
    {
        int32_t type;
        float b;
    };
    const Case cases[] = {{0, 0.0f}, {0, 1.0f}, {2, 0.37f}, {5, 0.5f}, {8, 0.91f}, {9, 0.12f}};
    std::string requests;
    for (const Case& c : cases)
        requests += "tubetable t" + std::to_string(c.type) + "_" + testsupport::referenceNumber(c.b) + " " +
                    std::to_string(c.type) + " " + testsupport::referenceNumber(c.b) + "\n";
    const auto answers = testsupport::runPythonReference(script(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const Case& c : cases) {
        auto engine = makeTube();
        engine->setParameter(Row::kDistType, float(c.type), 0);
        engine->setParameterNormalized(Row::kBias, c.b, 0);
        dsp::SignalBuffer in[2], out[2];
        for (int b = 0; b < 100; ++b)  // the type change fades out, then the type applies
            engine->process(out, in, 0);
        const auto& want = answers.at("t" + std::to_string(c.type) + "_" + testsupport::referenceNumber(c.b));
        ASSERT_EQ(want.size(), 3u);
        EXPECT_NEAR(engine->driveFactor(), want[0], 1e-4 * want[0]) << c.type << " " << c.b;
        EXPECT_NEAR(engine->tubeGainTarget(), want[1], 1e-4 * want[1]) << c.type << " " << c.b;
        EXPECT_NEAR(engine->biasTarget(), want[2], 1e-6) << c.type << " " << c.b;
    }
    // The figures of the description itself.
    auto engine = makeTube();
    engine->setParameterNormalized(Row::kBias, 1.0f, 0);
    EXPECT_NEAR(engine->biasTarget(), 0.65f, 1e-6f);
    EXPECT_NEAR(engine->driveFactor(), 0.967f, 1e-4f);
    EXPECT_NEAR(engine->tubeGainTarget(), 89.4f, 1e-3f);
}

TEST(TubeDistortion, TheTransferCurveIsContinuousAndMatchesNumpy)
{
    if (!testsupport::havePythonModules("numpy"))
        GTEST_SKIP() << "numpy missing";
    testsupport::TempDir dir;
    std::string requests;
    std::vector<std::unique_ptr<TubeDistortionEngine>> engines;
    for (int32_t type : {0, 1, 2, 8, 9}) {
        auto engine = makeTube();
        engine->setParameter(Row::kDistType, float(type), 0);
        engine->setParameterNormalized(Row::kBias, 0.4f, 0);
        dsp::SignalBuffer in[2], out[2];
        for (int b = 0; b < 100; ++b)
            engine->process(out, in, 0);
        for (float at : {engine->upperKnee(), engine->upperSaturation(), engine->lowerKnee(),
                         engine->lowerSaturation()}) {
            const float below = engine->curve(at - 1e-4f), above = engine->curve(at + 1e-4f);
            EXPECT_LT(std::fabs(above - below), 5e-4f) << type << " at " << at;
        }
        std::vector<float> x, y;
        for (int n = 0; n < 20000; ++n) {
            x.push_back(-2.0f + 3.0f * float(n) / 20000.0f);
            y.push_back(engine->curve(x.back()));
        }
        const std::string t = std::to_string(type);
        ASSERT_TRUE(enginetest::writeFloat32(dir.file("x" + t), {x}));
        ASSERT_TRUE(enginetest::writeFloat32(dir.file("y" + t), {y}));
        requests += "tubecurve c" + t + " " + dir.file("x" + t) + " " + dir.file("y" + t) + " " +
                    testsupport::referenceNumber(engine->upperKnee()) + " " +
                    testsupport::referenceNumber(engine->lowerKnee()) + " " +
                    testsupport::referenceNumber(engine->excessGain()) + "\n";
    }
    const auto answers = testsupport::runPythonReference(script(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (int32_t type : {0, 1, 2, 8, 9})
        EXPECT_LT(answers.at("c" + std::to_string(type)).at(0), 2e-6) << type;
}

TEST(TubeDistortion, ATypeChangeFadesOutInTwentyMillisecondsAndBackInAThirdOfASecond)
{
    auto engine = makeTube();
    engine->setParameterNormalized(Row::kBias, 0.5f, 0);
    dsp::SignalBuffer in[2], out[2];
    int b = 0;
    for (; b < 400; ++b) {
        in[0] = enginetest::sineBlock(500.0f, 0.3f, kRate, b);
        engine->process(out, in, 0);
    }
    engine->setParameter(Row::kDistType, 3.0f, 0);
    EXPECT_EQ(engine->type(), 3);  // stored at once
    int outBlocks = 0, inBlocks = 0;
    float quietest = 1.0f;
    while (engine->fadeState() != TubeDistortionEngine::kSteady && b < 5000) {
        in[0] = enginetest::sineBlock(500.0f, 0.3f, kRate, b++);
        const int32_t state = engine->fadeState();
        engine->process(out, in, 0);
        (state == TubeDistortionEngine::kFadingOut ? outBlocks : inBlocks)++;
        float rms = 0.0f;
        for (int n = 0; n < dsp::kBlockSize; ++n)
            rms += out[0][n] * out[0][n];
        quietest = std::min(quietest, std::sqrt(rms / 16.0f));
    }
    EXPECT_NEAR(outBlocks * 16.0f / kRate, 0.020f, 0.001f);
    EXPECT_NEAR(inBlocks * 16.0f / kRate, 0.30f, 0.01f);
    EXPECT_LT(quietest, 1e-3f);  // the wet path, the only one here, falls silent between the types
}

TEST(TubeDistortion, InactiveDelaysByTheReportedLatencyAndParallelZeroIsThatPathTimesTheLevel)
{
    auto engine = makeTube();
    EngineInfo info;
    engine->getParamInfo(info);
    EXPECT_EQ(info.latency, 4);
    engine->setActiveState(0);
    std::vector<float> impulse(512, 0.0f);
    impulse[100] = 1.0f;
    const std::vector<float> y = render(*engine, impulse);
    const auto peak = std::max_element(y.begin(), y.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(int(peak - y.begin()) - 100, info.latency);

    // Parallel 0: the 15 Hz high-passed input through the same resampling,
    // times the level.
    const std::vector<float> x = sine(700.0f, 0.4f, 3000);
    std::vector<float> filtered(x.size());
    dsp::OnePoleFilter highPass;
    highPass.setHighPass(15.0f);
    for (size_t start = 0; start < x.size(); start += dsp::kBlockSize)
        highPass.process(filtered.data() + start, x.data() + start);
    auto inactive = makeTube();
    inactive->setActiveState(0);
    const std::vector<float> want = render(*inactive, filtered);
    auto parallel = makeTube();
    parallel->setParameter(Row::kParallel, 0.0f, 0);
    parallel->setParameter(Row::kLevel, -6.0f, 0);
    const std::vector<float> got = render(*parallel, x);
    const float level = std::pow(10.0f, -0.3f);
    for (size_t n = 40000; n < got.size(); ++n)
        ASSERT_NEAR(got[n], level * want[n], 1e-4f) << n;
}

TEST(TubeDistortion, ANewEngineIsAudibleAndItsMeterReadsTheOutput)
{
    auto engine = makeTube();
    EXPECT_FLOAT_EQ(engine->levelTarget(), 1.0f);  // Level's default, 0 dB
    const std::vector<float> y = render(*engine, sine(500.0f, 0.3f, 2000));
    float peak = 0.0f;
    for (size_t n = y.size() / 2; n < y.size(); ++n)
        peak = std::max(peak, std::fabs(y[n]));
    EXPECT_GT(peak, 0.01f);
    const float db = engine->getMeterValue(0, nullptr, 0);
    EXPECT_GT(db, -60.0f);
    // The meter follows the level: 20 dB less output reads lower.
    engine->setParameter(Row::kLevel, -20.0f, 0);
    render(*engine, sine(500.0f, 0.3f, 3000));
    EXPECT_LT(engine->getMeterValue(0, nullptr, 0), db - 10.0f);
}

// Silence through a slot set up from the catalog (Bias 6, so the operating
// point glides from the constructor's bias to its own), then through Bias
// changes: no DC step reaches the output, the bias is heard only in the
// sound it colours.
TEST(TubeDistortion, NeitherInsertionNorABiasChangeThumps)
{
    SharedRes::initialise();
    auto engine = enginetest::configuredEngine(TubeDistortionEngine::kEffectId, kRate, 1);
    ASSERT_NE(engine, nullptr);
    auto& tube = static_cast<TubeDistortionEngine&>(*engine);
    const std::vector<float> silence(size_t(1378 * dsp::kBlockSize), 0.0f);   // half a second
    auto peak = [](const std::vector<float>& y) {
        float p = 0.0f;
        for (float v : y)
            p = std::max(p, std::fabs(v));
        return p;
    };
    EXPECT_LT(peak(render(tube, silence)), 1e-6f);   // −120 dBFS
    for (float bias : {1.0f, 11.0f, 4.0f}) {
        SCOPED_TRACE(bias);
        tube.setParameter(Row::kBias, bias, 0);
        EXPECT_LT(peak(render(tube, silence)), 1e-6f);
    }
    SharedRes::deleteInstance();
}

// Without flush-to-zero (outside a rack), a tone and then silence: once the
// filters have decayed the output is exact zeros, never a subnormal value
// held for good.
TEST(TubeDistortion, SilenceAfterASoundEndsInZerosNotSubnormals)
{
    auto engine = makeTube();
    engine->setParameter(Row::kBias, 6.0f, 0);
    render(*engine, sine(300.0f, 0.5f, 2000));
    const std::vector<float> y = render(*engine, std::vector<float>(size_t(11025 * dsp::kBlockSize), 0.0f));   // 4 s
    for (size_t n = y.size() - 4096; n < y.size(); ++n)
        ASSERT_TRUE(y[n] == 0.0f || std::fabs(y[n]) >= std::numeric_limits<float>::min()) << n << " " << y[n];
}

}  // namespace tube_distortion_test
