// What every dynamics engine owes the rack: its table under its id, refused
// indexes, convert-only calls that change nothing, finite audio at every
// control extreme, and well-formed display curves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/core/EngineParamTables.h"
#include "effects/engines/dynamics/ChannelCompressorEngine.h"
#include "effects/engines/dynamics/ChannelLimiterEngine.h"
#include "effects/engines/dynamics/Dbx160CompressorEngine.h"
#include "effects/engines/dynamics/DeEsserEngine.h"
#include "effects/engines/dynamics/FrequencyGateEngine.h"
#include "effects/engines/dynamics/Limiter143Engine.h"
#include "effects/engines/dynamics/MidSideCompressorEngine.h"
#include "effects/engines/dynamics/MidSideLimiterEngine.h"
#include "effects/engines/dynamics/SlksCompressorEngine.h"
#include "effects/engines/dynamics/TransientDesignerEngine.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/dsp/SharedRandom.h"

namespace dynamics_engines_test {

namespace {

using enginetest::kDynamicsIds;
using enginetest::makeEngine;
using enginetest::prepare;

// Deterministic noise blocks, one per channel (main and side-chain alike).
std::vector<dsp::SignalBuffer> noise(uint32_t& state, int32_t channels, float amplitude)
{
    // The caller's generator state moves on by 16 steps per channel, filling one channel after the
    // other. Successive calls therefore continue the sequence, and the same seed with the same
    // channel count repeats it exactly.
    std::vector<dsp::SignalBuffer> blocks(static_cast<size_t>(channels));
    for (dsp::SignalBuffer& b : blocks) {
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            state = dsp::lcgStep(state);
            b[n] = amplitude * dsp::lcgSample(state);
        }
    }
    return blocks;
}

// The class createEngine builds for an id, by the id the class carries.
template <class Engine>
bool builds(int32_t id)
{
    auto engine = makeEngine(id);
    // The cast gives null for an engine of another class and also when makeEngine returned none,
    // so both cases come out as false.
    return Engine::kEffectId == id && dynamic_cast<Engine*>(engine.get()) != nullptr;
}

TEST(DynamicsEnginesTest, CreateEngineBuildsEachEngineByItsId)
{
    EXPECT_TRUE(builds<ChannelCompressorEngine>(182));
    EXPECT_TRUE(builds<MidSideCompressorEngine>(311));
    EXPECT_TRUE(builds<ChannelLimiterEngine>(188));
    EXPECT_TRUE(builds<MidSideLimiterEngine>(312));
    EXPECT_TRUE(builds<TransientDesignerEngine>(186));
    EXPECT_TRUE(builds<FrequencyGateEngine>(187));
    EXPECT_TRUE(builds<DeEsserEngine>(283));
    EXPECT_TRUE(builds<SlksCompressorEngine>(333));
    EXPECT_TRUE(builds<Dbx160CompressorEngine>(299));
    EXPECT_TRUE(builds<Limiter143Engine>(320));
}

TEST(DynamicsEnginesTest, EachEngineReportsTheTableRegisteredForItsId)
{
    for (int32_t id : kDynamicsIds) {
        auto engine = makeEngine(id);
        ASSERT_NE(engine, nullptr) << id;
        EngineInfo info;
        const EngineParamSpec* rows = engine->getParamInfo(info);
        // The pointers are compared, not the contents: an engine has to report the registered
        // table itself, and a copy with equal rows would fail.
        EXPECT_EQ(rows, findParamSpecs(id)) << id;
        EXPECT_EQ(info.params, rows) << id;
        EXPECT_EQ(info.paramCount, engineParamRowCount(id)) << id;
        EXPECT_EQ(info.group, 6) << id;
        EXPECT_FALSE(info.widensToStereo) << id;
        EXPECT_EQ(info.latency, 0) << id;
        EXPECT_EQ(info.reserved, 16384) << id;
        // The engine's own paramCount is read only after createParamValues, and it must then agree
        // with the count getParamInfo reported.
        engine->createParamValues();
        EXPECT_EQ(engine->paramCount, info.paramCount) << id;
    }
}

TEST(DynamicsEnginesTest, IndexesOutsideTheTableAreRefusedAndChangeNothing)
{
    for (int32_t id : kDynamicsIds) {
        // Two equal engines are set up, and only the first gets the refused calls. Any trace those
        // calls leave in the audio shows up as a difference between the two outputs.
        auto probed = makeEngine(id), plain = makeEngine(id);
        prepare(*probed, 44100.0f, 2);
        prepare(*plain, 44100.0f, 2);
        const int32_t rows = engineParamRowCount(id);
        // The indexes are one below the table, the first two past its end and one far away. The
        // refusals differ by call: setParameter answers -1, while setParameterNormalized answers
        // -1000.
        for (int32_t index : {-1, rows, rows + 1, 1000000}) {
            EXPECT_EQ(probed->setParameter(index, 0.5f, 0), -1.0f) << id << " row " << index;
            EXPECT_EQ(probed->setParameterNormalized(index, 0.5f, 0), -1000.0f) << id << " row " << index;
        }
        uint32_t state = 7;
        for (int b = 0; b < 200; ++b) {
            const auto in = noise(state, 2, 0.8f);
            dsp::SignalBuffer a[2], p[2];
            probed->process(a, in.data(), 0);
            plain->process(p, in.data(), 0);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    ASSERT_EQ(a[c][n], p[c][n]) << id;
        }
    }
}

TEST(DynamicsEnginesTest, ConvertOnlyCallsAnswerWithoutApplying)
{
    for (int32_t id : kDynamicsIds) {
        auto probed = makeEngine(id), plain = makeEngine(id);
        prepare(*probed, 44100.0f, 2);
        prepare(*plain, 44100.0f, 2);
        EngineInfo info;
        const EngineParamSpec* rows = probed->getParamInfo(info);
        for (int32_t i = 0; i < info.paramCount; ++i) {
            for (float x : {0.0f, 0.37f, 1.0f}) {
                // The last argument 1 asks for the conversion only. The normalised call answers
                // with the plain value and setParameter with the position, so the two are checked
                // as a round trip.
                const float value = probed->setParameterNormalized(i, x, 1);
                EXPECT_FLOAT_EQ(value, rows[i].denormalize(x)) << id << " row " << i;
                // normalize gets a copy, so whatever it does to its argument, setParameter below
                // still receives the value as converted. The result is compared with this position
                // and not with x, since a stepped row need not return to 0.37.
                float clamped = value;
                const float position = rows[i].normalize(clamped);
                EXPECT_NEAR(probed->setParameter(i, value, 1), position, 1e-6f) << id << " row " << i;
            }
        }
        // The probed engine has been asked for 0, 0.37 and 1 on every row by now; one value
        // applied by mistake could make its output differ from the untouched twin's, and the
        // comparison is exact.
        uint32_t state = 11;
        for (int b = 0; b < 100; ++b) {
            const auto in = noise(state, 2, 0.8f);
            dsp::SignalBuffer a[2], p[2];
            probed->process(a, in.data(), 0);
            plain->process(p, in.data(), 0);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    ASSERT_EQ(a[c][n], p[c][n]) << id;
        }
    }
}

TEST(DynamicsEnginesTest, EveryControlExtremeKeepsTheAudioFinite)
{
    // Each row at 0, then at 1, the others in the middle; mono and stereo, with
    // and without a side chain, quiet and very loud input.
    for (int32_t id : kDynamicsIds) {
        for (int32_t channels : {1, 2}) {
            for (int32_t keys : {0, 1, 2}) {
                EngineInfo info;
                // This engine lives only for the call and supplies the row count. Each case below
                // builds its own engine, so no state carries over from one extreme to the next.
                makeEngine(id)->getParamInfo(info);
                for (int32_t row = 0; row < info.paramCount; ++row) {
                    for (float x : {0.0f, 1.0f}) {
                        auto engine = makeEngine(id);
                        prepare(*engine, 96000.0f, channels);
                        for (int32_t i = 0; i < info.paramCount; ++i)
                            engine->setParameterNormalized(i, i == row ? x : 0.5f, 0);
                        uint32_t state = 3;
                        for (int b = 0; b < 300; ++b) {
                            // The level falls from 8.0 to 0.001 halfway, so the detectors are
                            // driven hard and then left to recover; each part lasts 150 blocks, 25
                            // ms at 96 kHz.
                            const float level = b < 150 ? 8.0f : 1e-3f;
                            // The side-chain blocks follow the main channels in the same array,
                            // and process is told how many there are. Three blocks can be a stereo
                            // signal with one key, or a mono signal with two.
                            const auto in = noise(state, channels + keys, level);
                            dsp::SignalBuffer out[2];
                            engine->process(out, in.data(), keys);
                            for (int c = 0; c < channels; ++c)
                                for (int n = 0; n < dsp::kBlockSize; ++n)
                                    ASSERT_TRUE(std::isfinite(out[c][n]))
                                        << id << " ch " << channels << " keys " << keys << " row "
                                        << row << " at " << x << " block " << b;
                        }
                        // Only NaN is ruled out here: a meter reading of minus infinity would
                        // pass, unlike in the audio, where every sample must be finite.
                        EXPECT_FALSE(std::isnan(engine->getMeterValue(0, nullptr, 0))) << id;
                    }
                }
            }
        }
    }
}

TEST(DynamicsEnginesTest, DisplayCurvesAreTheInputLevelsWithFiniteOutputs)
{
    for (int32_t id : kDynamicsIds) {
        if (id == 186)
            continue;  // the transient designer draws no curve
        auto engine = makeEngine(id);
        prepare(*engine, 44100.0f, 2);
        // The curve is a flat list of pairs, input level at 2j and output at 2j + 1. The 120
        // inputs step by 1 from -96 to 23, so point 0 is -96 and point 100 is 4.
        const std::vector<float> points = enginetest::displayCurve(*engine);
        for (int j = 0; j < 120; ++j) {
            EXPECT_EQ(points[2 * j], float(-96 + j)) << id;
            EXPECT_TRUE(std::isfinite(points[2 * j + 1])) << id << " point " << j;
        }
    }
}

TEST(DynamicsEnginesTest, AFreshEngineProcessesBeforeTheRackSetsItUp)
{
    // Straight from the constructor: defined coefficients and channel counts
    // (the mid/side twins' branches are mono from the start, so they never
    // touch a second channel beside the mid and side blocks).
    for (int32_t id : kDynamicsIds) {
        // There is deliberately no prepare call, so neither a sample rate nor a channel count has
        // been given when the first block arrives. Adding one would defeat the test.
        auto engine = makeEngine(id);
        uint32_t state = 21;
        for (int b = 0; b < 100; ++b) {
            const auto in = noise(state, 2, 0.9f);
            dsp::SignalBuffer out[2];
            engine->process(out, in.data(), 0);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    ASSERT_TRUE(std::isfinite(out[c][n])) << id;
        }
    }
}

TEST(DynamicsEnginesTest, ResetClearsTheSignalState)
{
    // After loud audio and a reset, an engine answers the same block as a
    // fresh one with the same settings.
    for (int32_t id : kDynamicsIds) {
        auto used = makeEngine(id), fresh = makeEngine(id);
        prepare(*used, 44100.0f, 2);
        prepare(*fresh, 44100.0f, 2);
        uint32_t state = 5;
        for (int b = 0; b < 500; ++b) {
            const auto in = noise(state, 2, 4.0f);
            dsp::SignalBuffer out[2];
            used->process(out, in.data(), 0);
        }
        used->reset();
        // The fresh engine is reset as well, so anything a reset does to the settings or gains
        // happens to both, and only leftovers of the 500 loud blocks can tell them apart.
        fresh->reset();
        // A new seed starts the comparison, and each block is made once and given to both engines,
        // so they hear identical input. The outputs may differ by 1e-6, not bit for bit as in the
        // twin tests above.
        uint32_t again = 99;
        for (int b = 0; b < 20; ++b) {
            const auto in = noise(again, 2, 0.3f);
            dsp::SignalBuffer a[2], p[2];
            used->process(a, in.data(), 0);
            fresh->process(p, in.data(), 0);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    ASSERT_NEAR(a[c][n], p[c][n], 1e-6f) << id << " block " << b;
        }
    }
}

}  // namespace

}  // namespace dynamics_engines_test
