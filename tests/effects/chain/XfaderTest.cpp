// Crossfaders: the value of each interpolation along its curve, by type.
#include "effects/chain/Xfader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const ParamAddress kTarget = ParamAddress::slot(0, 1, "gain");

TEST(Xfader, FaderFollowsTheCurve)
{
    struct Case
    {
        float curve;
        float position;
        // With a range of 0 to 10 the result is 10 * g. At position 0.25, curve 0 gives 2.5 and
        // curve -1 gives 10 * 0.25^0.1, about 8.7. At 0.6, curve 0.5 has the exponent 3.16 and
        // gives about 2.0.
        double expected;
    };
    // g = p^(10^curve): curve 1 bends the travel towards the end, -1 towards
    // the start.
    const Case cases[] = {{0, 0.25f, 2.5}, {1, 0.25f, 10 * std::pow(0.25, 10)}, {-1, 0.25f, 10 * std::pow(0.25, 0.1)},
                          {0.5f, 0.6f, 10 * std::pow(0.6, std::pow(10.0, 0.5))}, {0, 1, 10}, {2, 0, 0}};
    for (const Case& c : cases)
    {
        Xfader fader;
        fader.addInterpolation(kTarget, "x", 0, 10, c.curve, true);
        fader.setValue(c.position);
        // The tolerance has a fixed part and one that grows with the result: 1e-5 near zero,
        // 1.1e-4 at 10.
        EXPECT_NEAR(fader.getInterpolation(0)->value, c.expected, 1e-5 * (1 + std::abs(c.expected)))
            << c.curve << " " << c.position;
    }
    // At curve 1 and position 0.25 the value is about 9.5e-6, below the loop's 1e-5 tolerance, so
    // the loop would accept plain zero there. This repeat with 1e-7 tells the two apart.
    Xfader fader;
    fader.addInterpolation(kTarget, "x", 0, 10, 1, true);
    fader.setValue(0.25f);
    EXPECT_NEAR(fader.getInterpolation(0)->value, 0.0000095, 1e-7);
}

TEST(Xfader, SwitchAndSelectorRules)
{
    // A switch gives the maximum from 0.5 upwards, 0.5 included, and the minimum below it. The
    // curve plays no part: the second interpolation has curve 3 and still lands exactly on 1 or
    // -1.
    Xfader toggle(Xfader::kSwitch);
    toggle.addInterpolation(kTarget, "a", 2, 8, 0, true);
    toggle.addInterpolation(ParamAddress::slot(0, 2, "b"), "b", -1, 1, 3, true);
    EXPECT_TRUE(toggle.setValue(0.5f));
    EXPECT_FLOAT_EQ(toggle.getInterpolation(0)->value, 8);
    EXPECT_FLOAT_EQ(toggle.getInterpolation(1)->value, 1);
    toggle.setValue(0.49999f);
    EXPECT_FLOAT_EQ(toggle.getInterpolation(0)->value, 2);
    EXPECT_FLOAT_EQ(toggle.getInterpolation(1)->value, -1);

    Xfader selector(Xfader::kSelector);
    for (int i = 0; i < 3; ++i)
        selector.addInterpolation(ParamAddress::slot(0, i, "x"), "x", 0, 10, 0, true);
    // At 0.4 the first of the three reads 0.4 itself, where the fader rule over 0 to 10 would give
    // 4. The other two read 0.
    selector.setValue(0.4f);
    EXPECT_FLOAT_EQ(selector.getInterpolation(0)->value, 0.4f);
    EXPECT_FLOAT_EQ(selector.getInterpolation(1)->value, 0.0f);
    EXPECT_FLOAT_EQ(selector.getInterpolation(2)->value, 0.0f);
    // Single-interpolation setters use the fader rule whatever the type.
    EXPECT_TRUE(selector.setMax(1, 20));
    // The position is still 0.4, so the new range of 0 to 20 gives 8, replacing the 0 that the
    // selector rule had left.
    EXPECT_FLOAT_EQ(selector.getInterpolation(1)->value, 8.0f);
    // With no interpolation to select, setting the position must still work and report the change.
    Xfader empty(Xfader::kSelector);
    EXPECT_TRUE(empty.setValue(0.3f));
}

TEST(Xfader, SettersReportChangesOnly)
{
    Xfader fader;
    fader.addInterpolation(kTarget, "x", 0, 1, 0, true);
    EXPECT_TRUE(fader.setValue(0.3f));
    EXPECT_FALSE(fader.setValue(0.3f));
    // The minimum was already 0 when the interpolation was added, so nothing changes and the
    // setter returns false.
    EXPECT_FALSE(fader.setMin(0, 0));
    EXPECT_TRUE(fader.setCurve(0, 1));
    EXPECT_FALSE(fader.setCurve(0, 1));
    EXPECT_TRUE(fader.setLabel("Drive"));
    EXPECT_FALSE(fader.setLabel("Drive"));
    EXPECT_FALSE(fader.setTarget(0, kTarget));
    EXPECT_TRUE(fader.setEnabled(0, false));
    EXPECT_FALSE(fader.setMin(5, 1));   // no such interpolation
    // A NaN counts as a change on either side.
    EXPECT_TRUE(fader.setValue(std::nanf("")));
    // NaN compares unequal to itself, so replacing NaN by NaN is still reported as a change.
    EXPECT_TRUE(fader.setValue(std::nanf("")));
}

TEST(Xfader, InsertFindRemoveClone)
{
    Xfader fader(Xfader::kSwitch);
    fader.setOffLabel("dry");
    fader.setOnLabel("wet");
    // The position is set before anything is added, so each new interpolation has 0.5 to take its
    // value from.
    fader.setValue(0.5f);
    fader.addInterpolation(ParamAddress::slot(0, 0, "a"), "a", 0, 4, 0, true);
    // Index -1 appends, and an index equal to the count, as in the next call, also puts the entry
    // at the end. With d inserted at 0 afterwards, the order becomes d, a, b, c.
    fader.insertInterpolation(-1, ParamAddress::slot(0, 0, "b"), "b", 0, 4, 0, true);
    fader.insertInterpolation(2, ParamAddress::slot(0, 0, "c"), "c", 0, 4, 0, true);
    // This one is disabled but still gets its value: half of 0 to 4 is 2. The switch rule would
    // give 4 at position 0.5.
    fader.insertInterpolation(0, ParamAddress::slot(0, 0, "d"), "d", 0, 4, 0, false);
    ASSERT_EQ(fader.getNumInterpolations(), 4);
    EXPECT_EQ(fader.getInterpolation(0)->label, "d");
    EXPECT_EQ(fader.getInterpolation(3)->label, "c");
    // A new interpolation takes its value by the fader rule at once.
    EXPECT_FLOAT_EQ(fader.getInterpolation(0)->value, 2.0f);
    EXPECT_EQ(fader.findInterpolation(ParamAddress::slot(0, 0, "b")), 2);
    // The whole address has to match: the name b exists, but in slot 0, not slot 1.
    EXPECT_EQ(fader.findInterpolation(ParamAddress::slot(0, 1, "b")), -1);

    // The copy owns its interpolations, so removing and clearing in the original further down
    // leaves all four here.
    const auto copy = fader.clone();
    EXPECT_EQ(copy->getType(), Xfader::kSwitch);
    EXPECT_EQ(copy->getOffLabel(), "dry");
    EXPECT_EQ(copy->getOnLabel(), "wet");
    EXPECT_FLOAT_EQ(copy->getValue(), 0.5f);
    EXPECT_FALSE(copy->getInterpolation(0)->enabled);

    // Index 7 is past the end and is ignored; the next call removes a, which leaves three.
    fader.removeInterpolation(7);
    fader.removeInterpolation(1);
    EXPECT_EQ(fader.getNumInterpolations(), 3);
    fader.clearInterpolations();
    EXPECT_EQ(fader.getNumInterpolations(), 0);
    EXPECT_EQ(copy->getNumInterpolations(), 4);
    EXPECT_EQ(Xfader::typeFromName("selector"), Xfader::kSelector);
    // Names must match exactly; one that is not recognised, here because of its capital letter,
    // falls back to the fader type.
    EXPECT_EQ(Xfader::typeFromName("Switch"), Xfader::kFader);
    EXPECT_EQ(Xfader::typeName(2), "selector");
}

TEST(ParamAddress, TextForms)
{
    // The text form is two numbers and a name, parted by semicolons. Special targets use negative
    // first numbers: -200 for an aux send here, -100 for an LFO in the cases below.
    EXPECT_EQ(ParamAddress::slot(0, 2, "threshold").toString(), "0;2;threshold");
    EXPECT_EQ(ParamAddress().toString(), "-1;-1;");
    EXPECT_EQ(ParamAddress::auxSend(1, "split").toString(), "-200;1;split");
    struct Case
    {
        const char* text;
        ParamAddress expected;
    };
    // Parsing does not fail on bad text. Fewer than three fields give the empty address, a number
    // that cannot be read counts as 0, and anything after the third field is dropped, so 0;1;a;b
    // keeps the name a.
    const Case cases[] = {
        {"3;3;gain", ParamAddress::slot(3, 3, "gain")},
        {"3;-1;pan", ParamAddress::channel(3, "pan")},
        {"-100;2;speed", ParamAddress::lfo(2, "speed")},
        {"1;2", ParamAddress()},
        {"", ParamAddress()},
        {"x;y;name", ParamAddress(0, 0, "name")},
        {"-1;-1;", ParamAddress()},
        {"0;1;a;b", ParamAddress::slot(0, 1, "a")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParamAddress::fromString(c.text), c.expected) << c.text;
    EXPECT_TRUE(ParamAddress().isEmpty());
    // The upper limits are checked on both sides: channel 3 is valid and 4 is not, slot 4 is valid
    // and 5 is not.
    EXPECT_TRUE(ParamAddress::channel(3, "volume").isChannel());
    EXPECT_FALSE(ParamAddress::channel(4, "volume").isChannel());
    EXPECT_TRUE(ParamAddress::slot(3, 4, "x").isSlot());
    EXPECT_FALSE(ParamAddress::slot(3, 5, "x").isSlot());
}

}  // namespace
