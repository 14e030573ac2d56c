// Preset parameter knobs: curves, knob moves, the preset builder's aids and
// the definition, value and knob-file texts.
#include "tests/Common/plugin/ParamTestSupport.h"
#include "plugin/PresetParamUser.h"
#include "foundation/TextStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using paramtest::ParamLogCapture;
using paramtest::TestParameter;

// Tests the knobs together with a working registry. A knob's position runs through each target's
// curve and range into the parameter the target names, and the position is read back from the
// first usable target. Definitions, stored values and knob files arrive as text, entry by entry,
// and the first two are written out again. The fixture shares one registry, one set of knobs and
// two plain parameters. The parameter registered under this id leads back into the same knobs, so
// value lines and defaults take the path of an ordinary parameter change.
constexpr int32_t kKnobParameterId = 29;

// The editor's knob parameter: ix1 selects a knob, the value is its position.
class KnobParameter : public MLParameterBase
{
public:
    // Refers to the pointer and not to the knobs themselves, so each call uses the knobs the
    // pointer names at that moment. The pointer has to stay alive as long as the parameter is
    // called.
    explicit KnobParameter(PresetParamUser*& knobs) : MLParameterBase("Knob", nullptr), knobs_(knobs) {}
    void setValue(float value, const ParamIndex& index, int32_t flags) override
    {
        knobs_->setKnob(index.ix1, value, flags);
    }
    float getValue(const ParamIndex& index) const override { return knobs_->knobValue(index.ix1); }
    bool accepts(const ParamIndex& index) const override
    {
        // setKnob and knobValue are handed ix1 as it is, so the range is checked here.
        return index.ix1 >= 0 && index.ix1 < PresetParamUser::kKnobCount;
    }

private:
    PresetParamUser*& knobs_;
};

class Knobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto room = std::make_unique<TestParameter>("Room Mic");
        // The address is taken before the registry becomes the owner. It stays good afterwards,
        // because moving the unique_ptr does not move the parameter.
        roomParam = room.get();
        registry.add(18, std::move(room));
        // The quotes in the name test the doubling of quotes in written definitions and the search
        // by name when they are read.
        auto close = std::make_unique<TestParameter>("Close \"Snare\" Mic");
        closeParam = close.get();
        registry.add(19, std::move(close));
        registry.add(kKnobParameterId, std::make_unique<KnobParameter>(knobsPointer));
    }

    // Appends a target and returns a reference into the knob's vector. The next target added to
    // the same knob may move the vector's contents, so the reference must not be used after that.
    PresetParamUser::PPTargetBox& addTarget(int knob, int32_t id, int ix1, float low, float high, float curve)
    {
        auto& targets = knobs.knob(knob).targets;
        targets.emplace_back();
        auto& t = targets.back();
        t.parameterId = id;
        t.action = std::make_unique<ParamAction>(ParamIndex{ix1, 0, 0, 0});
        t.rangeLow = low;
        t.rangeHigh = high;
        t.curve = curve;
        return t;
    }

    // The registry and the prototypes are handed to the knobs' constructor, so they are declared
    // first and are destroyed after the knobs.
    ParameterRegistry registry;
    ActionPrototypes prototypes;
    // The kinds share one numbering: knobs 0 to 9, the six iknobs at 10 to 15, the two piano knobs
    // at 16 and 17. In a text each kind counts from 0, so "iknob 2" is knob 12 and "pknob 0" is
    // knob 16.
    PresetParamUserT<10, 6, 2, 8> knobs{registry, prototypes};
    PresetParamUser* knobsPointer = &knobs;
    TestParameter* roomParam = nullptr;
    TestParameter* closeParam = nullptr;
};

TEST(KnobCurve, ForwardAndInverseAgree)
{
    struct Row
    {
        float x, curve, low, high, y;
    };
    // The rows follow x - curve * x * (1 - x), scaled into the range: 0.5 with curve 0.5 gives 0.5
    // - 0.125 = 0.375. A low end above the high end makes the value fall. The shaped position is
    // kept in steps of 0.0001, so 0.24925 arrives as 0.2492.
    const Row rows[] = {
        {0.5f, 0.5f, 0.0f, 1.0f, 0.375f},     {0.5f, 0.0f, 0.2f, 0.8f, 0.5f},   {1.0f, 0.0f, 0.2f, 0.8f, 0.8f},
        {0.0f, 0.0f, 0.9f, 0.1f, 0.9f},       {1.0f, 0.0f, 0.9f, 0.1f, 0.1f},   {0.3f, -0.7f, 0.0f, 1.0f, 0.447f},
        {0.25f, 0.004f, 0.0f, 1.0f, 0.2492f}, {0.8f, 1.0f, 0.1f, 0.6f, 0.42f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "x " << row.x << " curve " << row.curve);
        EXPECT_NEAR(PresetParamUser::forwardCurve(row.x, row.curve, row.low, row.high), row.y, 1e-6f);
        EXPECT_NEAR(PresetParamUser::inverseCurve(row.y, row.curve, row.low, row.high), row.x, 1.5e-4f);
    }
    // Every position comes back from its own value within the 0.0001 steps.
    for (const float curve : {-0.9f, -0.3f, -0.003f, 0.0f, 0.002f, 0.4f, 0.99f})
        for (int i = 0; i <= 100; ++i) {
            const float x = float(i) / 100.0f;
            const float y = PresetParamUser::forwardCurve(x, curve, 0.1f, 0.9f);
            // The tolerance is wider than in the table because strong curves are nearly flat at
            // one end: at curve 0.99 the slope at position 0 is only 0.01, and a small error in
            // the value becomes a much larger one in the position.
            EXPECT_NEAR(PresetParamUser::inverseCurve(y, curve, 0.1f, 0.9f), x, 0.003f) << curve << " " << x;
        }
}

TEST_F(Knobs, KnobMovesItsTargetsAlongTheirCurves)
{
    addTarget(0, 18, 0, 0.2f, 0.8f, 0.0f);
    addTarget(0, 19, 2, 0.9f, 0.1f, 0.5f);
    addTarget(0, 19, 3, 0.4f, 0.4f, 0.0f);   // equal ends: never applied, never read back
    knobs.setKnob(0, 0.5f, 0);
    EXPECT_FLOAT_EQ(roomParam->normalizedAt(0), 0.5f);
    // Position 0.5 is bent to 0.375 and then taken down from the low end of 0.9 across a width of
    // 0.8, which gives 0.6.
    EXPECT_FLOAT_EQ(closeParam->normalizedAt(2), 0.9f - 0.375f * 0.8f);
    // Looks into the map because getValue returns 0 for an instance that was never set, which
    // would hide the difference.
    EXPECT_EQ(closeParam->values.count({3, 0, 0, 0}), 0u);
    EXPECT_FLOAT_EQ(knobs.knobValue(0), 0.5f);
    knobs.setKnob(0, 1.0f, 0);
    EXPECT_FLOAT_EQ(roomParam->normalizedAt(0), 0.8f);
    EXPECT_FLOAT_EQ(closeParam->normalizedAt(2), 0.1f);

    // The knob reads its position from the first usable target.
    roomParam->setNormalized(0.35f, ParamIndex{}, 0);
    // The parameter was moved without the knob, and the knob follows: (0.35 - 0.2) / 0.6 = 0.25.
    EXPECT_FLOAT_EQ(knobs.knobValue(0), 0.25f);

    // Only the first target is switched off; the second still follows the knob to its low end of
    // 0.9.
    knobs.knob(0).targets[0].active = false;
    knobs.setKnob(0, 0.0f, 0);
    EXPECT_FLOAT_EQ(roomParam->normalizedAt(0), 0.35f);   // inactive targets stay
    EXPECT_FLOAT_EQ(closeParam->normalizedAt(2), 0.9f);

    // An unlinked knob keeps its own value, so it reads back 0.7 although it has no target to read
    // from.
    knobs.knob(1).linked = false;
    knobs.setKnob(1, 0.7f, 0);
    EXPECT_FLOAT_EQ(knobs.knobValue(1), 0.7f);
    EXPECT_FLOAT_EQ(knobs.knobValue(2), 0.0f);   // no target
    EXPECT_TRUE(knobs.isDefined(0));
    // A value alone does not make a knob defined.
    EXPECT_FALSE(knobs.isDefined(1));
}

TEST_F(Knobs, CaptureInvertAndFitTheRanges)
{
    auto& t = addTarget(0, 18, 0, 0.0f, 1.0f, 0.0f);
    roomParam->setNormalized(0.3f, ParamIndex{}, 0);
    // Takes the parameter's current position as the low end of the range; captureHigh does the
    // same for the high end.
    knobs.captureLow(0);
    roomParam->setNormalized(0.6f, ParamIndex{}, 0);
    knobs.captureHigh(0);
    EXPECT_FLOAT_EQ(t.rangeLow, 0.3f);
    EXPECT_FLOAT_EQ(t.rangeHigh, 0.6f);
    knobs.invertRange(0);
    EXPECT_FLOAT_EQ(t.rangeLow, 0.6f);
    EXPECT_FLOAT_EQ(t.rangeHigh, 0.3f);
    // Swapping the ends a second time restores 0.3 to 0.6, which the numbers below start from.
    knobs.invertRange(0);

    // A second target reaches its bottom first: the low ends widen until it does.
    auto& u = addTarget(0, 19, 0, 0.2f, 0.8f, 0.0f);
    // Every target is extended by the same stretch of knob travel, and the first to reach 0 sets
    // how far. The second needs 0.2 / 0.6 = 0.3333 of its width, the first would need its whole
    // width of 0.3, so the first stops at 0.2. Its range is read through the vector, since adding
    // the second target may have moved it.
    knobs.fitLow(0);
    EXPECT_NEAR(u.rangeLow, 0.0f, 1e-4f);
    EXPECT_NEAR(knobs.knob(0).targets[0].rangeLow, 0.2f, 1e-4f);   // 0.3 - 0.3333 x 0.3
    // The same at the top, from the widened ranges: the second target needs 0.2 / 0.8 = 0.25 of
    // its width to reach 1, the first 0.4 / 0.4 = 1, so the second sets the stretch.
    knobs.fitHigh(0);
    EXPECT_NEAR(knobs.knob(0).targets[1].rangeHigh, 1.0f, 1e-4f);
    // Ranges that already reach their limits are left alone.
    auto& full = knobs.knob(3).targets.emplace_back();
    full.parameterId = 18;
    full.action = std::make_unique<ParamAction>();
    knobs.fitLow(3);
    knobs.fitHigh(3);
    EXPECT_EQ(full.rangeLow, 0.0f);
    EXPECT_EQ(full.rangeHigh, 1.0f);
}

TEST_F(Knobs, ConflictsAndGroups)
{
    addTarget(0, 18, 1, 0.0f, 1.0f, 0.0f);
    addTarget(4, 18, 2, 0.0f, 1.0f, 0.0f);
    // The same parameter on two knobs is no conflict as long as the indices differ.
    EXPECT_FALSE(knobs.findConflict());
    addTarget(4, 18, 1, 0.0f, 1.0f, 0.0f);
    const auto conflict = knobs.findConflict();
    ASSERT_TRUE(conflict);
    // The earlier of the two clashing targets is reported, not the one added last.
    EXPECT_EQ(conflict->knob, 0);
    EXPECT_EQ(conflict->target, 0);

    struct Row
    {
        int low, high;
    };
    const Row groups[] = {{0, 2}, {2, 4}, {5, 6}, {-1, -1}, {9, 9}};
    for (int g = 0; g < 5; ++g) {
        knobs.group(g).rangeLow = int8_t(groups[g].low);
        knobs.group(g).rangeHigh = int8_t(groups[g].high);
    }
    EXPECT_FALSE(knobs.groupIsValid(1));   // 2 lies in both 0-2 and 2-4
    // An overlap makes both groups invalid, not only the later one.
    EXPECT_FALSE(knobs.groupIsValid(0));
    EXPECT_TRUE(knobs.groupIsValid(3));    // unset
    // The ends of a range belong to it, so moving the start from 2 to 3 is enough to separate the
    // groups.
    knobs.group(1).rangeLow = 3;
    EXPECT_TRUE(knobs.groupIsValid(1));
    EXPECT_TRUE(knobs.groupIsValid(2));
    knobs.group(4).rangeLow = 1;   // group 4 starts below group 2, against the numbers
    knobs.group(4).rangeHigh = 1;
    EXPECT_FALSE(knobs.groupIsValid(4));
}

TEST_F(Knobs, DefinitionsRoundTripWithNamesHoldingBlanksAndQuotes)
{
    // Several forms here are read but not written back the same way: the "header" line disappears,
    // the short "ix 2 0 0 1" becomes one line for each index that is not 0, the bare name gains
    // quotes, and the target given by id 18 is written with its parameter's name. Quotes inside a
    // name are doubled.
    const char* text = "knob 0 {\n"
                       "name \"Room \"\"Air\"\"\"\n"
                       "header\n"
                       "desc \"Opens the room, closes the snare\"\n"
                       "def 0.25\n"
                       "target 0 \"Room Mic\" basic {\n"
                       "range 0.1 0.9 0.5\n"
                       "}\n"
                       "target 1 \"Close \"\"Snare\"\" Mic\" basic {\n"
                       "ix 2 0 0 1\n"
                       "range 0.8 0.2 0\n"
                       "active 0\n"
                       "}\n"
                       "button 1\n"
                       "}\n"
                       "iknob 2 {\n"
                       "name Pitch\n"
                       "target 0 18 basic {\n"
                       "ix1 4\n"
                       "}\n"
                       "}\n"
                       "knobgroup 3 {\n"
                       "name \"Mics & Room\"\n"
                       "kind 2\n"
                       "range 0 4\n"
                       "}\n";
    paramtest::readLines(text, [&](ReaderContext& ctx) { EXPECT_TRUE(knobs.readDefinitionEntry(ctx)); });
    const auto& room = knobs.knob(0);
    EXPECT_EQ(room.name, "Room \"Air\"");
    EXPECT_EQ(room.description, "Opens the room, closes the snare");
    EXPECT_FLOAT_EQ(room.defaultValue, 0.25f);
    EXPECT_FLOAT_EQ(room.value, 0.25f);   // an unset knob takes its default with its first target
    ASSERT_EQ(room.targets.size(), 2u);
    EXPECT_EQ(room.targets[0].parameterId, 18);
    EXPECT_EQ(room.targets[1].parameterId, 19);
    EXPECT_EQ(room.targets[1].action->index(), (ParamIndex{2, 0, 0, 1}));
    EXPECT_FALSE(room.targets[1].active);
    EXPECT_TRUE(room.button);
    EXPECT_EQ(knobs.knob(12).targets[0].action->ix1, 4);
    EXPECT_TRUE(knobs.group(3).valid());

    TextStream out;
    knobs.writeDefinitions(out);
    const std::string written = out.text();
    // Settings at their defaults are left out: the first target has no index lines, and the
    // iknob's target has no range line.
    EXPECT_EQ(written, "knob 0 {\n"
                       "name \"Room \"\"Air\"\"\"\n"
                       "desc \"Opens the room, closes the snare\"\n"
                       "def 0.25\n"
                       "target 0 \"Room Mic\" basic {\n"
                       "range 0.1 0.9 0.5\n"
                       "}\n"
                       "target 1 \"Close \"\"Snare\"\" Mic\" basic {\n"
                       "ix1 2\n"
                       "ix4 1\n"
                       "range 0.8 0.2 0\n"
                       "active 0\n"
                       "}\n"
                       "button 1\n"
                       "}\n"
                       "iknob 2 {\n"
                       "name \"Pitch\"\n"
                       "target 0 \"Room Mic\" basic {\n"
                       "ix1 4\n"
                       "}\n"
                       "}\n"
                       "knobgroup 3 {\n"
                       "name \"Mics & Room\"\n"
                       "kind 2\n"
                       "range 0 4\n"
                       "}\n");

    // Clears the knobs and groups, so that what follows can only come from the written text.
    knobs.reset();
    EXPECT_FALSE(knobs.isDefined(0));
    EXPECT_FALSE(knobs.group(3).valid());
    paramtest::readLines(written, [&](ReaderContext& ctx) { knobs.readDefinitionEntry(ctx); });
    TextStream again;
    knobs.writeDefinitions(again);
    // Writing what was just read must give the same text again, or definitions would change with
    // every load and save.
    EXPECT_EQ(again.text(), written);
}

TEST_F(Knobs, NumbersFromATextAreBounded)
{
    ParamLogCapture log;
    // The numbers lie just past each limit: ten knobs end at 9, six iknobs at 5. A target number
    // decides how many places are created, so 100000 and -1 must be refused before the vector
    // grows.
    const char* text = "knob 10 {\nname X\n}\n"
                       "iknob 6 {\n}\n"
                       "knobgroup 10 {\n}\n"
                       "knob 1 {\n"
                       "target 3 \"Room Mic\" basic {\n}\n"
                       "target 100000 \"Room Mic\" basic {\n}\n"
                       "target -1 \"Room Mic\" basic {\n}\n"
                       "wobble 3\n"
                       "}\n"
                       "knobgroup 2 {\nrange 0 300\nflavour 1\n}\n";
    paramtest::readLines(text, [&](ReaderContext& ctx) { EXPECT_TRUE(knobs.readDefinitionEntry(ctx)); });
    const std::string errors = log.errors();
    EXPECT_EQ(log.count(errors, "No such Knob 10\n"), 1);
    EXPECT_EQ(log.count(errors, "No such Knob 6\n"), 1);
    EXPECT_EQ(log.count(errors, "No such KnobGroup 10\n"), 1);
    EXPECT_EQ(log.count(errors, "No such PresetParameterTarget 100000\n"), 1);
    EXPECT_EQ(log.count(errors, "No such PresetParameterTarget -1\n"), 1);
    EXPECT_EQ(log.count(errors, "No such PresetParameter command 'wobble'\n"), 1);
    EXPECT_EQ(log.count(errors, "No such Knob 300\n"), 1);
    EXPECT_EQ(log.count(errors, "No such PresetParameterGroup command 'flavour'\n"), 1);
    // Target 3 on a knob without targets makes targets 0 to 2 empty.
    const auto& targets = knobs.knob(1).targets;
    ASSERT_EQ(targets.size(), 4u);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(targets[size_t(j)].parameterId, 0);
    EXPECT_EQ(targets[3].parameterId, 18);
    // Knob 300 does not exist, and the group is left unset instead of keeping a shortened number.
    EXPECT_FALSE(knobs.group(2).valid());
    // The lines inside the refused block must not end up in some other knob.
    EXPECT_FALSE(knobs.knob(0).name == "X");
}

TEST_F(Knobs, ValueLinesGoThroughTheKnobParameter)
{
    ParamLogCapture log;
    addTarget(0, 18, 0, 0.0f, 1.0f, 0.5f);
    addTarget(16, 19, 0, 0.0f, 1.0f, 0.0f);
    paramtest::readLines("knob 0 0.5\npknob 0 0.25\nknob 12 1\npknob 2 1\nother 1\n", [&](ReaderContext& ctx) {
        knobs.readValueEntry(ctx, kKnobParameterId);
    });
    // The stored number is the knob's position and not the parameter's, so 0.5 passes through the
    // curve and arrives as 0.375.
    EXPECT_FLOAT_EQ(roomParam->normalizedAt(0), 0.375f);
    EXPECT_FLOAT_EQ(closeParam->normalizedAt(0), 0.25f);
    EXPECT_EQ(log.count(log.errors(), "No such knob 12\n"), 1);
    EXPECT_EQ(log.count(log.errors(), "No such pknob 2\n"), 1);

    TextStream out;
    // The last argument adds the piano knobs. The positions are worked back from the targets, so
    // 0.375 is written as 0.5 again.
    knobs.writeValues(out, kKnobParameterId, true);
    EXPECT_EQ(out.text(), "knob 0 0.5\npknob 0 0.25\n");
    TextStream presetOnly;
    knobs.writeValues(presetOnly, kKnobParameterId, false);
    EXPECT_EQ(presetOnly.text(), "knob 0 0.5\n");

    // Defaults: captured from the knob parameter, applied through it.
    knobs.captureDefaults(kKnobParameterId);
    EXPECT_FLOAT_EQ(knobs.knob(0).defaultValue, 0.5f);
    // Moves the knob away first, so that applyDefaults has something to restore.
    knobs.setKnob(0, 1.0f, 0);
    knobs.applyDefaults(kKnobParameterId);
    EXPECT_FLOAT_EQ(roomParam->normalizedAt(0), 0.375f);
}

TEST_F(Knobs, KnobFileDefinesThePianoKnobsAndSetsTheirDefaults)
{
    ParamLogCapture log;
    addTarget(16, 19, 5, 0.0f, 1.0f, 0.0f);   // dropped: the file replaces the piano knobs
    addTarget(0, 18, 0, 0.0f, 1.0f, 0.0f);
    // Knob numbers in this file count the piano knobs only: "knob 1" is knob 17, and "knob 2" is
    // already one too many.
    ConfigFile file("knob 1 {\nname \"Hammer Hardness\"\ndef 0.6\ntarget 0 \"Room Mic\" basic {\nix1 7\n}\n}\n"
                    "knob 2 {\n}\n"
                    "mixer 1\n",
                    "knobconf");
    knobs.readKnobFile(file);
    EXPECT_EQ(log.count(log.errors(), "No such 'Piano' Knob 2\n"), 1);
    EXPECT_EQ(log.count(log.errors(), "No such KnobFile command 'mixer'\n"), 1);
    // Knob 16 is not in the file and is cleared all the same, while knob 0, which is no piano
    // knob, keeps its target.
    EXPECT_FALSE(knobs.isDefined(16));
    EXPECT_TRUE(knobs.isDefined(17));
    EXPECT_TRUE(knobs.isDefined(0));
    EXPECT_EQ(knobs.knob(17).name, "Hammer Hardness");
    // The default is applied as well as stored: with a straight curve over the full range, 0.6
    // reaches instance 7 unchanged.
    EXPECT_FLOAT_EQ(roomParam->normalizedAt(7), 0.6f);
    EXPECT_FLOAT_EQ(knobs.knobValue(17), 0.6f);
}

}  // namespace
