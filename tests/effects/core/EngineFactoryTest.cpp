/*
 * Exercises the factory that turns effect ids into engines, together with the value conversions
 * that look up a parameter table by id. Creators are registered in state shared by the whole
 * process, so the fixture clears them after each test. An accepted id without its own engine gets
 * a DummyEngine, while an id outside the creatable set gets null. Conversions normally use the
 * table found for the id, but id 280 depends on the table its registered engine reports.
 */
#include "effects/core/EngineFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/core/DummyEngine.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/core/SamplePickerEngine.h"
#include "tests/effects/core/TestEngines.h"

namespace {

using racktest::DelayEngine;

// An amplifier-morph stand-in whose own table differs from the one the id
// looks up: 18 rows, the first "ModelA" from 0 to 22.
class MorphEngine : public DelayEngine
{
public:
    // Only the first row is spelled out; the other 17 are there to make the count 18. Static
    // storage keeps the returned pointer valid after an engine is destroyed.
    static constexpr EngineParamSpec kOwnRows[18] = {
        {dsp::kCurveStepped, 0.0f, 22.0f, 0.0f, "ModelA", nullptr},
    };
    MorphEngine() : DelayEngine(0) {}
    const EngineParamSpec* getParamInfo(EngineInfo& info) override
    {
        info.params = kOwnRows;
        info.paramCount = 18;
        return kOwnRows;
    }
};

class EngineFactoryTest : public ::testing::Test
{
protected:
    // Without this, a creator registered for 182 in one test would still be there for another, and
    // the check that 182 has no engine would depend on test order.
    void TearDown() override { clearEngineCreators(); }
};

// Takes ownership of the raw pointer from createEngine, and holds null when the id is refused.
std::unique_ptr<EffectEngine> make(int32_t id)
{
    return std::unique_ptr<EffectEngine>(createEngine(id));
}

TEST_F(EngineFactoryTest, DummyAndPickerAreBuiltIn)
{
    auto dummy = make(kDummyEffectId);
    ASSERT_NE(dynamic_cast<DummyEngine*>(dummy.get()), nullptr);
    auto picker = make(kSamplePickerEffectId);
    ASSERT_NE(dynamic_cast<SamplePickerEngine*>(picker.get()), nullptr);
    EXPECT_TRUE(hasEngine(94));
    EXPECT_TRUE(hasEngine(202));
    EXPECT_FALSE(hasEngine(10000));
}

TEST_F(EngineFactoryTest, UnbuiltEnginesStandInAsPassThrough)
{
    // hasEngine tells whether a real engine exists for the id, not whether createEngine will
    // succeed: it is false here, yet the next call still returns an object.
    EXPECT_FALSE(hasEngine(182));
    auto engine = make(182);
    ASSERT_NE(dynamic_cast<DummyEngine*>(engine.get()), nullptr);
    // A new DummyEngine has one input channel and would copy only channel 0. Setting two channels
    // first is what lets the second one through.
    engine->setSampleRate(44100.0f, 2, 2);
    dsp::SignalBuffer in[2], out[2];
    for (int k = 0; k < 16; ++k) {
        in[0][k] = float(k);
        // The opposite sign makes swapped or duplicated channels show up.
        in[1][k] = -float(k);
    }
    engine->process(out, in, 0);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(out[0][k], float(k));
        EXPECT_EQ(out[1][k], -float(k));
    }
}

TEST_F(EngineFactoryTest, RegisteredCreatorsBuildTheirEngines)
{
    const EngineCreator creators[] = {
        {182, &racktest::createDelay<3>},
        {84, &racktest::createDelay<1>},  // no such type: refused
        {10000, &racktest::createDelay<1>},
    };
    // The return value counts accepted creators: 182 is taken, while 84 and 10000 are skipped
    // without stopping the rest.
    EXPECT_EQ(registerEngineCreators(creators), 1);
    EXPECT_TRUE(hasEngine(182));
    auto engine = make(182);
    auto* delay = dynamic_cast<DelayEngine*>(engine.get());
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->latency, 3);
    EXPECT_EQ(make(84), nullptr);
    EXPECT_EQ(make(10000), nullptr);

    // A later registration of an id replaces the earlier one.
    const EngineCreator again[] = {{182, &racktest::createDelay<5>}};
    registerEngineCreators(again);
    auto replaced = make(182);
    EXPECT_EQ(dynamic_cast<DelayEngine*>(replaced.get())->latency, 5);
}

TEST_F(EngineFactoryTest, DummyDescribesItselfAndIgnoresParameters)
{
    DummyEngine dummy;
    EngineInfo info;
    const EngineParamSpec* rows = dummy.getParamInfo(info);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(info.paramCount, 1);
    EXPECT_EQ(info.group, 6);
    EXPECT_EQ(info.latency, 0);
    EXPECT_EQ(std::string(rows[0].name), "Dummy");
    EXPECT_EQ(dummy.inputChannels, 1);
    // The answer is 0 whatever value is passed, not the 0.7 that was sent.
    EXPECT_EQ(dummy.setParameter(0, 0.7f, 0), 0.0f);
    EXPECT_EQ(dummy.setParameterNormalized(0, 0.7f, 0), 0.0f);

    // One input channel: only channel 0 is copied.
    dsp::SignalBuffer in[2], out[2];
    in[0].fill(1);
    in[1].fill(1);
    // A marker value: if process wrote to channel 1, the 5 would be replaced by the input's 1.
    out[1][3] = 5.0f;
    dummy.process(out, in, 0);
    EXPECT_EQ(out[0][3], 1.0f);
    EXPECT_EQ(out[1][3], 5.0f);
}

TEST_F(EngineFactoryTest, ConversionsFindTheTableAndCheckTheIndex)
{
    struct Case
    {
        int32_t id, index;
        float value, position;
    };
    // Global "In Level" −24..24 dB, "Out Level" −40..12 with an off end,
    // "LFO1 Speed" 0.1..10 Hz logarithmic.
    const Case cases[] = {
        {10000, 0, 0.0f, 0.5f},
        {10000, 0, 48.0f, 1.0f},   // clamped
        {10000, 3, -1000.0f, 0.0f},  // off
        {10000, 18, 1.0f, 0.5f},
        {94, 0, 0.25f, 0.25f},
        {202, 0, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(normalizeEngineValue(c.id, c.index, c.value), c.position, 1e-6f)
            << c.id << "/" << c.index;
    }
    EXPECT_NEAR(denormalizeEngineValue(10000, 18, 0.5f), 1.0f, 1e-5f);
    // Here −1000 is a real value, the off end of the row. The checks below get the same number
    // when there is nothing to convert with, so −1000 alone doesn't prove a failed lookup.
    EXPECT_EQ(denormalizeEngineValue(10000, 3, 0.0f), -1000.0f);
    // No table, or no such row.
    for (int32_t id : {84, 130, kNoEffectId}) {
        EXPECT_EQ(normalizeEngineValue(id, 0, 0.5f), -1000.0f) << id;
        EXPECT_EQ(denormalizeEngineValue(id, 0, 0.5f), -1000.0f) << id;
    }
    // The global table has 48 rows, so 47 is the last valid index and 48 the first refused.
    for (int32_t index : {-1, 48, 1000}) {
        EXPECT_EQ(normalizeEngineValue(10000, index, 0.5f), -1000.0f) << index;
        EXPECT_EQ(denormalizeEngineValue(10000, index, 0.5f), -1000.0f) << index;
    }
    EXPECT_EQ(normalizeEngineValue(94, 1, 0.5f), -1000.0f);
}

TEST_F(EngineFactoryTest, AmplifierMorphConvertsThroughItsOwnTable)
{
    EXPECT_EQ(normalizeEngineValue(280, 0, 11.0f), -1000.0f);  // not built: no table
    const EngineCreator creators[] = {
        {280, [](int32_t) -> EffectEngine* { return new MorphEngine; }},
    };
    registerEngineCreators(creators);
    // The engine's own range of 0 to 22 now applies: 11 / 22 = 0.5.
    EXPECT_NEAR(normalizeEngineValue(280, 0, 11.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(denormalizeEngineValue(280, 0, 1.0f), 22.0f, 1e-5f);
    // Index 18 is the first one past the paramCount that the engine reports.
    EXPECT_EQ(normalizeEngineValue(280, 18, 1.0f), -1000.0f);
    // Once the creator is gone, the conversion must fail again, so no table may linger from the
    // earlier calls.
    clearEngineCreators();
    EXPECT_EQ(normalizeEngineValue(280, 0, 11.0f), -1000.0f);
}

TEST_F(EngineFactoryTest, SamplePickerKeepsItsLastBlock)
{
    SamplePickerEngine picker;
    // Meter 0 follows the channel setup, going from 1 to 2 after setSampleRate, whereas meter 1
    // reads 0.
    EXPECT_EQ(picker.getMeterValue(0, nullptr, 0), 1.0f);
    picker.setSampleRate(44100.0f, 2, 2);
    EXPECT_EQ(picker.getMeterValue(0, nullptr, 0), 2.0f);
    EXPECT_EQ(picker.getMeterValue(1, nullptr, 0), 0.0f);
    dsp::SignalBuffer in[2], out[2];
    for (int k = 0; k < 16; ++k) {
        in[0][k] = float(k);
        in[1][k] = float(100 + k);
    }
    picker.process(out, in, 0);
    float kept[16];
    // The second argument picks the channel and the target needs room for a block of 16 floats.
    // The last sample of channel 1 is 100 + 15 = 115.
    picker.getDisplayData(0, 1, kept);
    EXPECT_EQ(kept[15], 115.0f);
    EXPECT_EQ(out[0][7], 7.0f);
    float untouched[16] = {};
    // Channel 2 doesn't exist in a two-channel setup, so the caller's buffer is expected to keep
    // its zeros.
    picker.getDisplayData(0, 2, untouched);
    EXPECT_EQ(untouched[0], 0.0f);
}

}  // namespace
