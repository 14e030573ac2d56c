// The parameter object, its guarded apply, the registry and the actions and
// bindings that drive it.
#include "plugin/ActionBinding.h"
#include "plugin/ParamAction.h"
#include "tests/Common/plugin/ParamTestSupport.h"
#include "plugin/ParameterRegistry.h"
#include "foundation/TextStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using paramtest::ParamLogCapture;
using paramtest::TestParameter;

// Exercises the parameter object and the parts that drive it. Positions and texts are turned into
// engine values by the parameter's function, held within its bounds and handed to setValue, and a
// listener hears of each change made through apply. The registry owns its parameters and finds
// them by id or name, while a binding joins an action, which holds the instance index, to a
// parameter it only points to. The listener below keeps a count and the last call, so a test can
// tell a dropped change from an applied one.
class CountingListener : public ParamSetListener
{
public:
    void parameterSet(MLParameterBase&, float value, const ParamIndex& index) override
    {
        ++calls;
        lastValue = value;
        lastIndex = index;
    }
    int calls = 0;
    float lastValue = -1.0f;
    ParamIndex lastIndex;
};

TEST(Parameter, ApplySetsTellsAndDropsNestedChanges)
{
    TestParameter p("Volume");
    CountingListener listener;
    p.setListener(&listener);
    // The engine sets the same parameter again while the first change is applied.
    p.onSet = [&](float value, const ParamIndex& index) {
        // The condition ends the nesting by itself: 0.25 triggers a second apply, 0.9 would not. A
        // guard that let it through would show as a setCount of 2 and not as endless recursion.
        if (value < 0.5f)
            p.apply(0.9f, index, 0);
    };
    p.apply(0.25f, ParamIndex{3, 1, 0, 0}, 7);
    EXPECT_EQ(p.setCount, 1);
    // TestParameter stores the value before it calls onSet, so a nested change that got through
    // would have left 0.9 here.
    EXPECT_EQ(p.getValue(ParamIndex{3, 1, 0, 0}), 0.25f);
    EXPECT_EQ(p.lastFlags, 7);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.lastValue, 0.25f);
    EXPECT_EQ(listener.lastIndex, (ParamIndex{3, 1, 0, 0}));

    p.apply(0.75f, ParamIndex{3, 1, 0, 0}, 0);   // the busy flag was cleared
    EXPECT_EQ(p.setCount, 2);
    // accepts refuses ix1 values from 32 up by default, and a refused index reaches neither
    // setValue nor the listener.
    p.apply(0.5f, ParamIndex{99, 0, 0, 0}, 0);   // no such instance
    EXPECT_EQ(p.setCount, 2);
    EXPECT_EQ(listener.calls, 2);
}

TEST(Parameter, BoundsClampNormalizedAndParsedValues)
{
    TestParameter p("Level", std::make_shared<PercentPFunc>(2.0f));
    p.setMinimum(0.2f);   // engine values: normalized 0.1
    p.setMaximum(1.6f);   // normalized 0.8
    // The bounds are set as engine values but read back as positions: 0.2 of a maximum of 2.0 is
    // 0.1. clampNormalized and clampValue apply the same pair of bounds, each in its own unit.
    EXPECT_NEAR(p.minimum(), 0.1f, 1e-7f);
    EXPECT_NEAR(p.clampNormalized(0.95f), 0.8f, 1e-7f);
    EXPECT_NEAR(p.clampNormalized(-1.0f), 0.1f, 1e-7f);
    EXPECT_EQ(p.clampValue(1.0f), 1.0f);
    EXPECT_NEAR(p.clampValue(1.9f), 1.6f, 1e-6f);

    p.setText("190", ParamIndex{}, 0);   // 1.9 lies above the bound
    EXPECT_NEAR(p.getValue(ParamIndex{}), 1.6f, 1e-6f);
    p.setNormalized(0.0f, ParamIndex{1, 0, 0, 0}, 0);
    EXPECT_NEAR(p.getValue(ParamIndex{1, 0, 0, 0}), 0.2f, 1e-6f);
    EXPECT_NEAR(p.getNormalized(ParamIndex{1, 0, 0, 0}), 0.1f, 1e-6f);

    char buffer[32];
    EXPECT_STREQ(p.getText(buffer, ParamIndex{1, 0, 0, 0}), "20.0%");
    // The text of a position is clamped as well: 1.0 becomes 0.8, which is 1.6 and reads 160%.
    EXPECT_STREQ(p.normalizedToText(buffer, 1.0f, ParamIndex{}), "160%");
    // 1.6 is rounded to the nearest integer, not cut to 1.
    EXPECT_EQ(p.getInteger(ParamIndex{}), 2);
}

// Whatever a caller hands it (a host's float, a value computed from a text),
// the engine only ever sees a finite value within the bounds: NaN is the
// reset position, beyond a bound that bound.
TEST(Parameter, NaNAndInfinitiesNeverReachTheEngine)
{
    TestParameter p("Level", std::make_shared<dBPFunc>(-36.0f, 12.0f, true));
    p.setDefaultPosition(0.75f);
    // The expected values come from the same function the parameter uses, so they can be compared
    // exactly. Position 0.75 of the 48 dB range is 36 dB above the bottom, or 0 dB.
    const float top = p.function().toValue(1.0f), reset = p.function().toValue(0.75f);
    const struct
    {
        // Minus infinity ends at the bottom position, which is silence and therefore 0.
        float normalized, engine;
    } cases[] = {{std::nanf(""), reset}, {INFINITY, top}, {-INFINITY, 0.0f}, {1e30f, top}};
    for (const auto& c : cases) {
        p.setNormalized(c.normalized, ParamIndex{}, 0);
        EXPECT_EQ(p.getValue(ParamIndex{}), c.engine) << "normalized " << c.normalized;
        // apply takes an engine value and not a position, so the same inputs test a second way in;
        // here the result only has to be finite.
        p.apply(c.normalized, ParamIndex{}, 0);   // an engine value that is no number, or none at all
        EXPECT_TRUE(std::isfinite(p.getValue(ParamIndex{}))) << "engine value " << c.normalized;
    }
}

TEST(ParameterRegistry, FindsByIdAcrossGrowth)
{
    // Eight buckets hold 32 entries before the 33rd doubles them to 16, and the 65th doubles them
    // to 32. That is enough for 128, so 100 entries stop there.
    ParameterRegistry registry(8);
    for (int id = 1; id <= 100; ++id)
        ASSERT_TRUE(registry.add(id * 7, std::make_unique<TestParameter>("P" + std::to_string(id))));
    EXPECT_EQ(registry.count(), 100u);
    EXPECT_EQ(registry.bucketCount(), 32u);   // rebuilt each time the count passed four per bucket
    for (int id = 1; id <= 100; ++id)
        ASSERT_EQ(registry.findEditorParameterById(id * 7)->plainName(), "P" + std::to_string(id));
    EXPECT_EQ(registry.findEditorParameterById(8), nullptr);
    EXPECT_EQ(registry.findEditorParameterById(-7), nullptr);

    // Chains stay in ascending order.
    int previousBucket = -1;
    int previousId = 0;
    registry.forEach([&](int32_t id, const MLParameterBase&) {
        // With 32 buckets the low five bits of the id are its bucket. The order is checked only
        // between neighbours in the same bucket, because ids may fall again when the walk enters
        // the next one.
        const int bucket = id & 31;
        if (bucket == previousBucket) {
            EXPECT_GT(id, previousId);
        }
        previousBucket = bucket;
        previousId = id;
    });
}

TEST(ParameterRegistry, DuplicateIdIsRefusedWithALogLine)
{
    ParamLogCapture log;
    ParameterRegistry registry;
    ASSERT_TRUE(registry.add(29, std::make_unique<TestParameter>("Knob")));
    bool destroyed = false;
    // Sets the flag when destroyed, which shows that add takes ownership even when it refuses: the
    // rejected parameter must not leak.
    struct Watched : TestParameter
    {
        Watched(bool& flag) : TestParameter("Second"), flag(flag) {}
        ~Watched() override { flag = true; }
        bool& flag;
    };
    EXPECT_FALSE(registry.add(29, std::make_unique<Watched>(destroyed)));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(registry.count(), 1u);
    EXPECT_EQ(registry.findEditorParameterById(29)->plainName(), "Knob");
    EXPECT_NE(log.errors().find("Trying to Add Parameter Second to key 29, which already has Knob assigned.\n"),
              std::string::npos);

    // Id 0 cannot be registered, and an empty preset target carries 0 as its parameter id.
    EXPECT_FALSE(registry.add(0, std::make_unique<TestParameter>("Zero")));
    EXPECT_EQ(registry.count(), 1u);
}

TEST(ParameterRegistry, FindByNamePrefersTheLearnName)
{
    ParameterRegistry registry;
    auto pitch = std::make_unique<TestParameter>("Pitch");
    // A learn name replaces the plain name for searching, so "Pitch" alone no longer finds this
    // parameter.
    pitch->setLearnName("Pad Pitch");
    registry.add(3, std::move(pitch));
    registry.add(4, std::make_unique<TestParameter>("Pad Pitch Fine"));
    EXPECT_EQ(registry.findByName("Pad Pitch").id, 3);
    EXPECT_EQ(registry.findByName("Pitch").parameter, nullptr);
    EXPECT_EQ(registry.findByName("pad pitch").parameter, nullptr);   // exact
    EXPECT_EQ(registry.findByName("Pad Pitch Fine").id, 4);
}

TEST(ParamAction, ReadsAndWritesItsIndexLines)
{
    ParamLogCapture log;
    ParamAction action;
    // The unknown "ix9" is logged and skipped without ending the block: the line after it is still
    // read.
    paramtest::withContext("ix1 4\nix3 -2\nix9 1\nix2 0\n", [&](ReaderContext& ctx) { return action.readBlock(ctx); });
    EXPECT_EQ(action.index(), (ParamIndex{4, 0, -2, 0}));
    EXPECT_NE(log.errors().find(" unknown Parameter Action entry 'ix9'\n"), std::string::npos);
    TextStream out;
    action.write(out);
    // Indices of 0 are left out, as 0 is what an action holds for a line it has not read.
    EXPECT_EQ(out.text(), "ix1 4\nix3 -2\n");
    EXPECT_TRUE(action.matches(ParamIndex{4, 0, -2, 0}));
    // All four indices must agree; a difference in the last one is enough to fail.
    EXPECT_FALSE(action.matches(ParamIndex{4, 0, -2, 1}));
    EXPECT_STREQ(action.clone()->kindName(), "basic");
    EXPECT_EQ(action.clone()->index(), action.index());
}

TEST(ActionBinding, AppliesReversedAndNeedsActionAndParameter)
{
    TestParameter p("Volume");
    // The last argument, 1, makes the binding reversed: 0.25 is applied as 1 - 0.25 = 0.75, and
    // current turns it back for the caller.
    ActionBinding binding(std::make_unique<ParamAction>(ParamIndex{2, 0, 0, 0}), &p, 5, 1);
    EXPECT_TRUE(binding.apply(0.25f, 0));
    EXPECT_FLOAT_EQ(p.normalizedAt(2), 0.75f);
    EXPECT_FLOAT_EQ(binding.current(), 0.25f);   // reversed back

    ActionBinding moved;
    moved = std::move(binding);
    EXPECT_EQ(moved.parameterId, 5);
    // A moved-from binding has lost its action, and apply then has to return false instead of
    // using the null pointer.
    EXPECT_EQ(binding.action, nullptr);
    EXPECT_FALSE(binding.apply(0.5f, 0));
    ActionBinding noParameter(std::make_unique<ParamAction>(), nullptr, 5, 0);
    EXPECT_FALSE(noParameter.apply(0.5f, 0));
    // One set in all, so neither of the two refused calls reached the parameter.
    EXPECT_EQ(p.setCount, 1);
}

}  // namespace
