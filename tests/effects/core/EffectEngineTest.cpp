/*
 * Checks what EffectEngine gives the engines derived from it: default answers, the reset on
 * switching on, the parameter store, and the helpers that turn positions into values. GainEngine
 * supplies a real table and setters built on those helpers, while the two small engines below it
 * stand for a missing and an empty table. A normalized position is turned into a value that ends
 * in setParameter, the one place where volume and pan are stored, and process then reads them.
 */
#include "effects/core/EffectEngine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/dsp/BlockMath.h"

namespace {

// A two-parameter gain engine as later engines are written: a static table,
// the usual setter bodies, state that reset clears.
class GainEngine : public EffectEngine
{
public:
    // The ranges fix the numbers in the tests: 0 dB sits at (0 + 36) / 48 = 0.75 of the volume,
    // and a pan of 25 at (25 + 50) / 100 = 0.75.
    static constexpr EngineParamSpec kRows[] = {
        {dsp::kCurveLinearWithOff, -36.0f, 12.0f, 0.0f, "Volume", "dB"},
        {dsp::kCurveLinear, -50.0f, 50.0f, 0.0f, "Pan", nullptr},
    };
    static constexpr int32_t kRowCount = 2;

    int resets = 0;
    float volumeDb = 0.0f;
    float pan = 0.0f;
    int32_t channels = 2;
    // Running state of the kind an engine must drop on reset; tests look at it to see that a reset
    // went through.
    float heldPeak = 0.0f;

    int32_t reset() override
    {
        ++resets;
        heldPeak = 0.0f;
        return 0;
    }
    void setSampleRate(float, int32_t inputChannels, int32_t) override { channels = inputChannels; }
    const EngineParamSpec* getParamInfo(EngineInfo& info) override
    {
        info.params = kRows;
        info.paramCount = kRowCount;
        info.group = 6;
        return kRows;
    }
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override
    {
        return applyNormalized(kRows, kRowCount, index, normalized, convertOnly);
    }
    float setParameter(int32_t index, float value, int32_t convertOnly) override
    {
        // Brings value into the row's range in place and returns its position, negative for an
        // index outside the table. The check has to come before the store, since the store takes
        // any index but 0 for pan.
        const float position = clampToRow(kRows, kRowCount, index, value);
        if (position < 0.0f || convertOnly != 0)
            return position;
        (index == 0 ? volumeDb : pan) = value;
        return position;
    }
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t) override
    {
        // The off value gives exact silence; anything else is decibels, so -6 gives 10^(-0.3),
        // about 0.501.
        const float gain = volumeDb <= -1000.0f ? 0.0f : std::pow(10.0f, volumeDb / 20.0f);
        // Channels past the count are left unwritten in out.
        for (int32_t c = 0; c < channels; ++c) {
            dsp::blockCopyScaled(out[c].samples(), in[c].samples(), gain);
            heldPeak = std::max(heldPeak, dsp::blockPeak(out[c].samples()));
        }
    }
};

// An engine that reports no table, and one that reports an empty one.
class SilentEngine : public EffectEngine
{
public:
    // Overrides just these three operations, so the table, setter and meter answers in the tests
    // are the base's own.
    int32_t reset() override { return 0; }
    float setParameterNormalized(int32_t, float, int32_t) override { return 0.0f; }
    void process(dsp::SignalBuffer*, const dsp::SignalBuffer*, int32_t) override {}
};

class EmptyTableEngine : public SilentEngine
{
public:
    const EngineParamSpec* getParamInfo(EngineInfo& info) override
    {
        // A valid pointer with a count of 0, so code that looked at the pointer alone would take
        // the table for a usable one.
        info.params = GainEngine::kRows;
        info.paramCount = 0;
        return GainEngine::kRows;
    }
};

TEST(EffectEngineTest, BaseOperationsHaveTheirDefaults)
{
    SilentEngine engine;
    EXPECT_EQ(engine.activeState, 1);
    EXPECT_EQ(engine.mono, 0);
    EXPECT_EQ(engine.paramCache, nullptr);
    EngineInfo info;
    EXPECT_EQ(engine.getParamInfo(info), nullptr);
    EXPECT_EQ(info.params, nullptr);
    EXPECT_EQ(info.reserved, 16384);
    // -1 lies outside the positions 0 to 1 and so can mean refused.
    EXPECT_EQ(engine.setParameter(0, 3.0f, 0), -1.0f);
    EXPECT_EQ(engine.getMeterValue(0, nullptr, 0), 0.0f);
    EXPECT_EQ(engine.getMeterValueAt(4, 0, 0), 0.0f);
    EXPECT_EQ(engine.reserved8(), 0);
    EXPECT_EQ(engine.reserved18(2.0f), 0.0f);
    engine.setMono(1);
    EXPECT_EQ(engine.mono, 1);
}

TEST(EffectEngineTest, SwitchingOnResetsOnlyOnAChange)
{
    GainEngine engine;
    engine.setActiveState(1);  // already on: no reset
    EXPECT_EQ(engine.resets, 0);
    // Switching off does not reset; the reset waits for the change from 0 to 1.
    engine.setActiveState(0);
    EXPECT_EQ(engine.activeState, 0);
    EXPECT_EQ(engine.resets, 0);
    engine.setActiveState(1);
    EXPECT_EQ(engine.resets, 1);
}

TEST(EffectEngineTest, ParameterStoreIsSizedFromTheDescription)
{
    GainEngine engine;
    engine.createParamValues();
    EXPECT_EQ(engine.paramCount, 2);
    ASSERT_NE(engine.paramCache, nullptr);
    // Four entries for two parameters: the store has two spare ones, and all start at -1, meaning
    // not set.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(engine.paramCache[i], -1.0f);
    EXPECT_TRUE(engine.setParamCacheValue(1, 0.25f));
    EXPECT_EQ(engine.paramCacheValue(1), 0.25f);
    EXPECT_FALSE(engine.setParamCacheValue(2, 0.5f));  // the spare entries are not parameters
    EXPECT_EQ(engine.paramCacheValue(-1), -1.0f);
    // The 0.25 stored above must be gone, so a caller cannot use this call just to make sure that
    // a store exists.
    engine.createParamValues();  // a second call starts the store afresh
    EXPECT_EQ(engine.paramCacheValue(1), -1.0f);

    SilentEngine none;
    // An arbitrary count, there to show that it is left alone when there is no table.
    none.paramCount = 7;
    none.createParamValues();
    EXPECT_EQ(none.paramCount, 7);  // no table: nothing changes
    EXPECT_EQ(none.paramCache, nullptr);
    EXPECT_EQ(none.paramCacheValue(0), -1.0f);
    EXPECT_FALSE(none.setParamCacheValue(0, 0.5f));

    EmptyTableEngine empty;
    empty.createParamValues();
    // An empty table does set the count, to 0, but no store is made.
    EXPECT_EQ(empty.paramCount, 0);
    EXPECT_EQ(empty.paramCache, nullptr);
}

TEST(EffectEngineTest, SettersClampConvertAndApply)
{
    GainEngine engine;
    // Out of range: the clamped value is applied, its position returned.
    EXPECT_FLOAT_EQ(engine.setParameter(0, 30.0f, 0), 1.0f);
    EXPECT_EQ(engine.volumeDb, 12.0f);
    EXPECT_FLOAT_EQ(engine.setParameter(1, -80.0f, 0), 0.0f);
    EXPECT_EQ(engine.pan, -50.0f);
    // Position 0 of the volume is its off value.
    EXPECT_EQ(engine.setParameterNormalized(0, 0.0f, 0), -1000.0f);
    EXPECT_EQ(engine.volumeDb, -1000.0f);
    // -36 + 0.75 * 48 = 0 dB, which also brings the volume back from its off value.
    EXPECT_FLOAT_EQ(engine.setParameterNormalized(0, 0.75f, 0), 0.0f);
    EXPECT_EQ(engine.volumeDb, 0.0f);
}

TEST(EffectEngineTest, ConvertOnlyChangesNothing)
{
    GainEngine engine;
    // The conversion result comes back as usual, 50 for position 1, but pan and volume keep their
    // start values.
    EXPECT_FLOAT_EQ(engine.setParameterNormalized(1, 1.0f, 1), 50.0f);
    EXPECT_FLOAT_EQ(engine.setParameter(1, 25.0f, 1), 0.75f);
    EXPECT_EQ(engine.pan, 0.0f);
    EXPECT_EQ(engine.volumeDb, 0.0f);
}

TEST(EffectEngineTest, IndexesOutsideTheTableAreRefused)
{
    GainEngine engine;
    for (int32_t index : {-1, 2, 1000}) {
        // Each setter refuses with a number its normal results do not use: -1000 where a value is
        // returned, -1 where a position is. Index 2 is the first one past the table. On the volume
        // row -1000 can also be the off value, so the number alone does not prove a refusal there.
        EXPECT_EQ(engine.setParameterNormalized(index, 0.5f, 0), -1000.0f) << index;
        EXPECT_EQ(engine.setParameter(index, 5.0f, 0), -1.0f) << index;
    }
    EXPECT_EQ(engine.volumeDb, 0.0f);
    EXPECT_EQ(engine.pan, 0.0f);
    EXPECT_EQ(paramRowAt(GainEngine::kRows, 2, 1), &GainEngine::kRows[1]);
    EXPECT_EQ(paramRowAt(nullptr, 2, 0), nullptr);
}

TEST(EffectEngineTest, ProcessRunsTheChannelsThatSetSampleRateGave)
{
    GainEngine engine;
    engine.setSampleRate(48000.0f, 1, 1);
    engine.setParameter(0, -6.0f, 0);
    dsp::SignalBuffer in[2], out[2];
    in[0].fill(1);
    in[1].fill(1);
    // A marker: it would be overwritten with about 0.5 if the second channel were processed.
    out[1][0] = 7.0f;
    engine.process(out, in, 0);
    EXPECT_NEAR(out[0][5], 0.501187f, 1e-5f);
    EXPECT_EQ(out[1][0], 7.0f);  // channel 1 untouched
    EXPECT_GT(engine.heldPeak, 0.0f);
    // Off and on again is the way to a reset through the base class, and it must reach the
    // engine's own reset.
    engine.setActiveState(0);
    engine.setActiveState(1);
    EXPECT_EQ(engine.heldPeak, 0.0f);
}

}  // namespace
