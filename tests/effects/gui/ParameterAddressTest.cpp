// Parameter addresses: their order, widget names, path forms, and the "qz_"
// component properties that carry them.
#include "effects/gui/ParameterAddress.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using qz::ParameterAddress;

TEST(ParameterAddress, NamesOrderAndCopies)
{
    const ParameterAddress gain(7, "gain");
    // The parts are control type, handle and name. A radio button's index goes last, so handle and
    // name keep the same places in both forms.
    EXPECT_EQ(qz::makeControlName(qz::controlType::slider, gain), "pSlider;7;gain");
    EXPECT_EQ(qz::makeRadioButtonName(2, gain), "pRadio;7;gain;2");
    EXPECT_EQ(qz::makeControlName(qz::controlType::tap, ParameterAddress(-3, "rate")), "pTap;-3;rate");

    // The handle decides first and the name only between equal handles: (1, "b") comes before (2,
    // "a") although "b" sorts after "a".
    EXPECT_TRUE(ParameterAddress(1, "b") < ParameterAddress(2, "a"));
    EXPECT_FALSE(ParameterAddress(2, "a") < ParameterAddress(1, "b"));
    EXPECT_TRUE(ParameterAddress(2, "a") < ParameterAddress(2, "b"));
    // Given in falling order, so that the set has to sort with the operator to bring (1, "a") to
    // the front.
    const std::set<ParameterAddress> sorted{ { 2, "a" }, { 1, "b" }, { 1, "a" } };
    EXPECT_EQ(*sorted.begin(), ParameterAddress(1, "a"));

    // A name alone gets handle 0.
    EXPECT_EQ(ParameterAddress("mix").effectHandle, 0);
    // The address is const: both helpers return a new one and keep the handle.
    EXPECT_EQ(gain.withSuffix("_l"), ParameterAddress(7, "gain_l"));
    EXPECT_EQ(gain.withName("mix"), ParameterAddress(7, "mix"));
    EXPECT_TRUE(ParameterAddress().isNone());
}

TEST(ParameterAddress, PathFormsReadFromAnyIndex)
{
    EXPECT_EQ(qz::toParameterPath(ParameterAddress(3, "mix"), ';').toString(), "3;mix");

    ParameterAddress read;
    const qz::ParamPath path("3;mix", ";");
    // Reading takes two parts from the index on, handle then name.
    ASSERT_TRUE(qz::fromParameterPath(read, path, 0));
    EXPECT_EQ(read, ParameterAddress(3, "mix"));
    ParameterAddress untouched(9, "kept");
    // From index 1 only "mix" is left, with no name to follow it, and -1 is before the start. A
    // failed read must leave the target as it was, which the kept address shows.
    EXPECT_FALSE(qz::fromParameterPath(untouched, path, 1));
    EXPECT_FALSE(qz::fromParameterPath(untouched, path, -1));
    EXPECT_EQ(untouched, ParameterAddress(9, "kept"));

    // Index 1 skips the control type, so an address can be read straight out of a widget name such
    // as "pSlider;12;drive".
    ASSERT_TRUE(qz::fromParameterPath(read, qz::ParamPath("pSlider;12;drive", ";"), 1));
    EXPECT_EQ(read, ParameterAddress(12, "drive"));
}

TEST(ParameterAddress, ComponentPropertiesCarryTheBinding)
{
    juce::Component widget;
    // The starting values differ from those set later, so a getter that reports success without
    // writing would be noticed.
    ParameterAddress read(9, "kept");
    juce::String type = "none";
    int radio = -1;
    float event = -1.0f;
    EXPECT_FALSE(qz::getParameterAddress(read, widget));
    EXPECT_FALSE(qz::getControlType(type, widget));
    EXPECT_FALSE(qz::getRadioIndex(radio, widget));
    EXPECT_FALSE(qz::getEventValue(event, widget));

    widget.getProperties().set("qz_parameterName", "gain");
    EXPECT_FALSE(qz::getParameterAddress(read, widget)) << "a name without a handle is no address";
    EXPECT_EQ(read, ParameterAddress(9, "kept"));

    qz::setParameterAddress(ParameterAddress(7, "gain"), widget);
    qz::setControlType(qz::controlType::radio, widget);
    qz::setRadioIndex(2, widget);
    qz::setEventValue(0.125f, widget);
    // The handle is stored as a number, not as text.
    EXPECT_TRUE(widget.getProperties()["qz_effectHandle"].isInt());
    EXPECT_TRUE(widget.getProperties()["qz_parameterName"].isString());

    ASSERT_TRUE(qz::getParameterAddress(read, widget));
    EXPECT_EQ(read, ParameterAddress(7, "gain"));
    ASSERT_TRUE(qz::getControlType(type, widget));
    EXPECT_EQ(type, "pRadio");
    ASSERT_TRUE(qz::getRadioIndex(radio, widget));
    EXPECT_EQ(radio, 2);
    ASSERT_TRUE(qz::getEventValue(event, widget));
    // 0.125 is a power of two and so exact in float and double; the comparison needs no tolerance.
    EXPECT_EQ(event, 0.125f);
}

}  // namespace
