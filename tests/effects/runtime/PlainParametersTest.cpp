// The plain parameter kinds: their three value views, what their setters
// report, their texts and their copies.
#include "effects/runtime/PlainParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const juce::StringArray kFiveLabels{"a", "b", "c", "d", "e"};

// Starts at step 0 with automation index 3. Returning a new parameter on each call keeps the cases
// below independent of one another.
qz::DiscreteParameter fiveSteps()
{
    return qz::DiscreteParameter(3, "mode", "Mode", 0, kFiveLabels, "tip");
}

// The labels "v0", "v1" and so on are unique even when values repeat, so a test can use equal
// values. The default index is 0.
qz::ListParameter listOf(std::initializer_list<float> values)
{
    qz::ListParameterItems items;
    int i = 0;
    for (float v : values)
        items.addItem("v" + juce::String(i++), v);
    return qz::ListParameter(-1, "list", "List", 0, items, "");
}

TEST(DiscreteParameter, NormalizedPositionsMapToSteps)
{
    struct Case
    {
        float normalized;
        int index;
    };
    // Five steps span four intervals, so the index is the position times 4, rounded: 0.6 gives 2.4
    // and step 2, 0.125 gives 0.5 and goes up to step 1, 0.874 gives 3.496 and step 3. Positions
    // outside 0 to 1 end at the nearer end, and NaN selects step 0.
    const Case cases[] = {{0.6f, 2}, {0.0f, 0}, {1.0f, 4}, {0.124f, 0}, {0.125f, 1}, {0.874f, 3},
                          {-3.0f, 0}, {7.0f, 4}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
    {
        auto p = fiveSteps();
        p.setNormalizedValue(c.normalized);
        EXPECT_EQ(p.getIndex(), c.index) << c.normalized;
    }
    auto p = fiveSteps();
    EXPECT_TRUE(p.setIndex(3));
    // Step 3 of the steps 0 to 4: 3 / 4.
    EXPECT_FLOAT_EQ(p.getNormalizedValue(), 0.75f);
    // Every step's position maps back to the step.
    for (int i = 0; i < 5; ++i)
    {
        p.setIndex(i);
        auto copy = fiveSteps();
        copy.setNormalizedValue(p.getNormalizedValue());
        EXPECT_EQ(copy.getIndex(), i);
    }
}

// With one step there are no intervals to divide by, so the position is fixed at 0.5. The setter
// returns false because the index cannot change.
TEST(DiscreteParameter, SingleStepReadsHalfAndAlwaysSelectsIt)
{
    qz::DiscreteParameter p(-1, "only", "Only", 0, juce::StringArray{"x"}, "");
    EXPECT_FLOAT_EQ(p.getNormalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(p.getDefaultNormalizedValue(), 0.5f);
    for (float x : {0.0f, 0.4f, 1.0f})
    {
        EXPECT_FALSE(p.setNormalizedValue(x));
        EXPECT_EQ(p.getIndex(), 0);
    }
}

TEST(DiscreteParameter, UserValueRoundsHalfUpAndIndicesStayInside)
{
    auto p = fiveSteps();
    // The setters answer whether the index changed: 2.5 moves 0 to 3 and 2.49 moves 3 to 2, but
    // 2.0 then finds step 2 already selected.
    EXPECT_TRUE(p.setUserValue(2.5f));
    EXPECT_EQ(p.getIndex(), 3);
    EXPECT_TRUE(p.setUserValue(2.49f));
    EXPECT_EQ(p.getIndex(), 2);
    EXPECT_FALSE(p.setUserValue(2.0f));
    EXPECT_FLOAT_EQ(p.getUserValue(), 2.0f);
    p.setIndex(99);
    EXPECT_EQ(p.getIndex(), 4);
    p.setIndex(-5);
    EXPECT_EQ(p.getIndex(), 0);
    // Far beyond the range of int, so the value has to be limited before it is converted to an
    // index.
    p.setUserValue(1e30f);
    EXPECT_EQ(p.getIndex(), 4);

    // Definitions may name a default beyond the labels.
    qz::DiscreteParameter tooFar(-1, "m", "M", 9, kFiveLabels, "");
    EXPECT_EQ(tooFar.getDefaultIndex(), 4);
    // Without labels index 0 remains the answer, though no step stands behind it.
    qz::DiscreteParameter empty(-1, "m", "M", 0, juce::StringArray(), "");
    EXPECT_FALSE(empty.setIndex(3));
    EXPECT_EQ(empty.getIndex(), 0);
    // Filled beforehand to show that the call clears the text rather than leaving it alone.
    juce::String text = "x";
    empty.getValueText(true, text);
    EXPECT_EQ(text, "");
}

TEST(DiscreteParameter, TextsAndDefaults)
{
    qz::DiscreteParameter p(-1, "m", "M", 1, kFiveLabels, "");
    juce::String text;
    p.setIndex(3);
    p.getValueText(false, text);
    EXPECT_EQ(text, "d");
    // `text` still holds "d" here, so a step out of range must overwrite it with empty text.
    p.getStepText(7, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(p.getStepTexts(), kFiveLabels);
    EXPECT_EQ(p.getDefaultIndex(), 1);
    EXPECT_FLOAT_EQ(p.getDefaultUserValue(), 1.0f);
    // Default index 1 of five steps: 1 / 4.
    EXPECT_FLOAT_EQ(p.getDefaultNormalizedValue(), 0.25f);
    EXPECT_TRUE(p.getDefaultBoolValue());
    EXPECT_EQ(p.getNumSteps(), 5);
    EXPECT_TRUE(p.isStepped());
    EXPECT_TRUE(p.hasNormalizedValue());
}

TEST(ListParameter, NearestValueTiesGoToZeroElseToTheHighest)
{
    struct Case
    {
        std::initializer_list<float> values;
        float x;
        int index;
    };
    // A tie that includes index 0 goes to index 0; any other goes to the highest index. Equal
    // values tie as well: 10 in {0, 10, 10} selects 2, but in {10, 0, 10} it selects 0.
    const Case cases[] = {
        {{0, 10, 10}, 10, 2},
        {{10, 0, 10}, 10, 0},
        {{0, 5, 10}, 7.5f, 2},       // tie between 1 and 2: the highest
        {{0, 5, 10}, 2.5f, 0},       // tie between 0 and 1: index 0
        {{0, 5, 10}, 6, 1},
        {{1, 2, 3}, -100, 0},
        {{1, 2, 3}, 100, 2},
        {{1, 2, 3}, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
    {
        auto p = listOf(c.values);
        // Moves away from the default, so that an expected index of 0 must come from
        // setUserValue().
        p.setIndex(1);
        p.setUserValue(c.x);
        EXPECT_EQ(p.getIndex(), c.index) << c.x;
        EXPECT_FLOAT_EQ(p.getUserValue(), c.values.begin()[c.index]);
    }
}

TEST(ListParameter, ValuesFollowTheirLabels)
{
    qz::ListParameterItems items;
    items.addItem("1/4", 0.25f);
    items.addItem("1/2", 0.5f);
    items.addItem("1", 1.0f);
    qz::ListParameter p(-1, "note", "Note", 2, items, "");
    EXPECT_FLOAT_EQ(p.getDefaultUserValue(), 1.0f);
    EXPECT_FLOAT_EQ(p.getDefaultNormalizedValue(), 1.0f);
    // The position counts steps, not values: 0.5 x 2 intervals is index 1, "1/2". That its user
    // value is also 0.5 is a coincidence of this list.
    EXPECT_TRUE(p.setNormalizedValue(0.5f));
    juce::String text;
    p.getValueText(true, text);
    EXPECT_EQ(text, "1/2");
    EXPECT_FLOAT_EQ(p.getUserValue(), 0.5f);
    EXPECT_EQ(p.getStepValues().size(), 3);
    EXPECT_EQ(p.getKind(), qz::kParameterList);

    // An empty list reads as 0 and reports no change.
    qz::ListParameter empty(-1, "e", "E", 0, qz::ListParameterItems(), "");
    EXPECT_FLOAT_EQ(empty.getUserValue(), 0.0f);
    EXPECT_FALSE(empty.setUserValue(3.0f));
}

TEST(BoolParameter, SwitchesAtHalfAndOnAnyNonZeroIndex)
{
    qz::BoolParameter p(-1, "on", "On", false, "Off", "On", "");
    EXPECT_FALSE(p.setNormalizedValue(0.49f));
    EXPECT_TRUE(p.setNormalizedValue(0.5f));
    EXPECT_TRUE(p.getBoolValue());
    // The parameter is already on and 0.7 is still on, so nothing changes; 0.2 then switches it
    // off. Only the state is kept, not the number passed in.
    EXPECT_FALSE(p.setUserValue(0.7f));
    EXPECT_TRUE(p.setUserValue(0.2f));
    // A non-zero index is stored as 1.
    EXPECT_TRUE(p.setIndex(7));
    EXPECT_EQ(p.getIndex(), 1);
    EXPECT_FLOAT_EQ(p.getUserValue(), 1.0f);
    EXPECT_FLOAT_EQ(p.getNormalizedValue(), 1.0f);
    EXPECT_FALSE(p.setBoolValue(true));
    EXPECT_EQ(p.getStepTexts(), (juce::StringArray{"Off", "On"}));
    juce::String text;
    p.getValueText(true, text);
    EXPECT_EQ(text, "On");
    EXPECT_FALSE(p.getDefaultBoolValue());
    EXPECT_EQ(p.getDefaultIndex(), 0);
    EXPECT_EQ(p.getNumSteps(), 2);
}

TEST(FloatParameter, ChangesCompareAsFloatsAndNanAlwaysChanges)
{
    qz::FloatParameter p(4, "freq", "Frequency", 440.0f, "Hz", "tip");
    EXPECT_TRUE(p.setUserValue(1500.0f));
    EXPECT_FALSE(p.setUserValue(1500.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to everything, itself included, so setting it twice reports a change both
    // times, and so does leaving it.
    EXPECT_TRUE(p.setUserValue(nan));
    EXPECT_TRUE(p.setUserValue(nan));
    EXPECT_TRUE(p.setUserValue(1500.0f));
    juce::String text;
    p.getValueText(true, text);
    // The value text scales 1500 Hz to kHz, while getUnit() keeps answering the plain unit.
    EXPECT_EQ(text, "1.50 kHz");
    p.getUnit(text);
    EXPECT_EQ(text, "Hz");
    EXPECT_FLOAT_EQ(p.getDefaultUserValue(), 440.0f);
    EXPECT_FLOAT_EQ(p.getDefaultNormalizedValue(), 0.0f);
    EXPECT_FALSE(p.hasNormalizedValue());
    EXPECT_FALSE(p.setNormalizedValue(0.3f));    // a plain float has no position
    EXPECT_FLOAT_EQ(p.getUserValue(), 1500.0f);
}

TEST(ConstantParameter, IgnoresEverySetter)
{
    // Built in code, a constant is not persistent, whereas one made from an XML definition is. Its
    // engine index of 25 does not make it an engine parameter.
    qz::ConstantParameter p("model", 25, 37.0f);
    EXPECT_FALSE(p.setUserValue(1.0f));
    EXPECT_FALSE(p.setNormalizedValue(1.0f));
    EXPECT_FALSE(p.setBoolValue(true));
    EXPECT_FALSE(p.setIndex(2));
    EXPECT_FALSE(p.setStringValue("x"));
    EXPECT_FALSE(p.setRawData(juce::MemoryBlock(4, true)));
    EXPECT_FALSE(p.setSynced(true));
    EXPECT_FLOAT_EQ(p.getUserValue(), 37.0f);
    EXPECT_FLOAT_EQ(p.getDefaultUserValue(), 37.0f);
    EXPECT_EQ(p.getEngineIndex(), 25);
    EXPECT_EQ(p.getAutomationIndex(), -1);
    EXPECT_FALSE(p.isPersistent());
    EXPECT_FALSE(p.isEngineParameter());
}

TEST(StringAndEventParameters, HoldTheirValues)
{
    qz::StringParameter s("file", "File", "a.wav", "tip");
    EXPECT_EQ(s.getAutomationIndex(), -1);
    // The setter compares with the current text, which starts as the default.
    EXPECT_FALSE(s.setStringValue("a.wav"));
    EXPECT_TRUE(s.setStringValue("b.wav"));
    EXPECT_EQ(s.getStringValue(), "b.wav");
    EXPECT_EQ(s.getDefaultText(), "a.wav");
    EXPECT_FALSE(s.setUserValue(1.0f));

    qz::EventParameter e(9, "tap", "Tap", 1.0f, "");
    // The event starts at its default of 1.0, so only a different value counts as a change.
    EXPECT_FALSE(e.setUserValue(1.0f));
    EXPECT_TRUE(e.setUserValue(2.0f));
    EXPECT_FLOAT_EQ(e.getUserValue(), 2.0f);
    // An event has no state to save: callers get null instead of an element, and restoring accepts
    // any element.
    EXPECT_EQ(e.createStateXml(), nullptr);
    EXPECT_TRUE(e.restoreStateFromXml(juce::XmlElement("anything")).wasOk());
}

TEST(Parameter, CloneCopiesValuesAndPropertiesButNoEffect)
{
    auto p = fiveSteps();
    p.setProperty("_colour", "red");
    // Differs from the default 0, so the checks below can tell a copied current value from a
    // copied default.
    p.setIndex(3);
    auto copy = p.clone();
    EXPECT_EQ(copy->getKind(), qz::kParameterDiscrete);
    EXPECT_EQ(copy->getIndex(), 3);
    EXPECT_EQ(copy->getDefaultIndex(), 0);
    EXPECT_EQ(copy->getName(), "mode");
    EXPECT_EQ(copy->getLabel(), "Mode");
    EXPECT_EQ(copy->getTooltip(), "tip");
    EXPECT_EQ(copy->getAutomationIndex(), 3);
    EXPECT_EQ(copy->getProperties()["_colour"].toString(), "red");
    EXPECT_EQ(copy->getEffect(), nullptr);
    // The copy is independent.
    copy->setIndex(1);
    EXPECT_EQ(p.getIndex(), 3);
}

}  // namespace
