// The two table bases: what they report, and how each routes a plain and a
// normalized call to applyParameter.
#include "effects/engines/TableEngine.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr EngineParamSpec kRows[] = {
    {dsp::kCurveLinear, -10.0f, 10.0f, 0.0f, "Level", "dB"},
    {dsp::kCurveStepped, 0.0f, 4.0f, 0.0f, "Mode", nullptr},
};
constexpr int32_t kRowCount = 2;

// Records the last call of applyParameter.
template <class Base>
class RecordingEngine : public Base
{
public:
    int32_t applied = 0;
    int32_t index = -1;
    float value = 0.0f;
    float position = 0.0f;

    int32_t reset() override { return 0; }
    void process(dsp::SignalBuffer*, const dsp::SignalBuffer*, int32_t) override {}

protected:
    void applyParameter(int32_t i, float v, float p) override
    {
        ++applied;
        index = i;
        value = v;
        position = p;
    }
};

using PlainEngine = RecordingEngine<TableEngine<kRows, kRowCount>>;
using PositionEngine = RecordingEngine<PositionTableEngine<kRows, kRowCount>>;

TEST(TableEngines, ReportTheirTableAndGroup)
{
    EngineInfo info;
    info.latency = 7;
    PlainEngine plain;
    EXPECT_EQ(plain.getParamInfo(info), kRows);
    EXPECT_EQ(info.params, kRows);
    EXPECT_EQ(info.paramCount, kRowCount);
    EXPECT_EQ(info.group, EffectEngine::kDynamicsEngineGroup);
    EXPECT_EQ(info.latency, 7);  // what the caller preset stays

    EngineInfo grouped;
    RecordingEngine<PositionTableEngine<kRows, kRowCount, 3>> position;
    EXPECT_EQ(position.getParamInfo(grouped), kRows);
    EXPECT_EQ(grouped.paramCount, kRowCount);
    EXPECT_EQ(grouped.group, 3);
}

// The position bases apply from the normalized call: the row's value for the
// position as given, with the position clamped into the row.
TEST(TableEngines, PositionEngineAppliesFromTheNormalizedCall)
{
    struct Case
    {
        float normalized;
        float value;     // answered and applied
        float position;  // applied
    };
    for (const Case c : {Case{0.75f, 5.0f, 0.75f}, Case{1.5f, 20.0f, 1.0f}, Case{-0.5f, -20.0f, 0.0f}}) {
        SCOPED_TRACE(c.normalized);
        PositionEngine e;
        EXPECT_FLOAT_EQ(e.setParameterNormalized(0, c.normalized, 0), c.value);
        EXPECT_EQ(e.applied, 1);
        EXPECT_EQ(e.index, 0);
        EXPECT_FLOAT_EQ(e.value, c.value);
        EXPECT_FLOAT_EQ(e.position, c.position);
    }

    // The plain call clamps and goes through the normalized call.
    PositionEngine e;
    EXPECT_FLOAT_EQ(e.setParameter(1, 9.0f, 0), 1.0f);
    EXPECT_EQ(e.applied, 1);
    EXPECT_EQ(e.index, 1);
    EXPECT_FLOAT_EQ(e.value, 4.0f);
    EXPECT_FLOAT_EQ(e.position, 1.0f);
    EXPECT_FLOAT_EQ(e.setParameter(0, 5.0f, 0), 0.75f);
    EXPECT_FLOAT_EQ(e.value, 5.0f);
    // A stepped row: the normalized call applies the step at the position.
    EXPECT_FLOAT_EQ(e.setParameter(1, 2.6f, 0), 0.65f);
    EXPECT_FLOAT_EQ(e.value, 3.0f);
}

// The plain base applies the clamped value at its position from either call;
// the position base applies the row's value for the position as given.
TEST(TableEngines, PlainEngineAppliesTheClampedValue)
{
    struct Case
    {
        bool normalizedCall;
        float given;
        float answer;
        float value;
        float position;
    };
    for (const Case c : {Case{false, 30.0f, 1.0f, 10.0f, 1.0f}, Case{false, 5.0f, 0.75f, 5.0f, 0.75f},
                         Case{true, 1.5f, 20.0f, 10.0f, 1.0f}, Case{true, 0.25f, -5.0f, -5.0f, 0.25f}}) {
        SCOPED_TRACE(c.given);
        PlainEngine e;
        EXPECT_FLOAT_EQ(c.normalizedCall ? e.setParameterNormalized(0, c.given, 0) : e.setParameter(0, c.given, 0),
                        c.answer);
        EXPECT_EQ(e.applied, 1);
        EXPECT_EQ(e.index, 0);
        EXPECT_FLOAT_EQ(e.value, c.value);
        EXPECT_FLOAT_EQ(e.position, c.position);
    }
}

TEST(TableEngines, ConvertOnlyAndOutsideTheTableApplyNothing)
{
    PositionEngine position;
    EXPECT_FLOAT_EQ(position.setParameterNormalized(0, 0.25f, 1), -5.0f);
    EXPECT_FLOAT_EQ(position.setParameter(0, 30.0f, 1), 1.0f);
    PlainEngine plain;
    EXPECT_FLOAT_EQ(plain.setParameterNormalized(0, 0.25f, 1), -5.0f);
    EXPECT_FLOAT_EQ(plain.setParameter(0, 30.0f, 1), 1.0f);

    for (const int32_t index : {-1, kRowCount}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(position.setParameterNormalized(index, 0.5f, 0), -1000.0f);
        EXPECT_EQ(position.setParameter(index, 1.0f, 0), -1.0f);
        EXPECT_EQ(plain.setParameterNormalized(index, 0.5f, 0), -1000.0f);
        EXPECT_EQ(plain.setParameter(index, 1.0f, 0), -1.0f);
    }
    EXPECT_EQ(position.applied, 0);
    EXPECT_EQ(plain.applied, 0);
}

}  // namespace
