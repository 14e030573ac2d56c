// Value controllers and text formats: knob texts, the decibel and pitch
// mappings, the slider texts and the value-edit variants.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/widgets/FloatControllers.h"
#include "gui/widgets/ValueFormats.h"
#include "gui/widgets/ValueTooltip.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace widgettest;
using namespace valueformats;

namespace {

// Checks how control positions turn into text and real values, and how typed text turns back.
// Knobs are driven through setValue and valueChanged, with this tooltip keeping each text it is
// asked to show and the fixture's listener keeping the reports. The range class, formatters and
// parsers need no frame and are called directly.
struct RecordingTooltip : ValueTooltip
{
    void showTooltipAtView(CView*, const char* text, CViewContainer*) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

TEST_F(WidgetFrame, KnobsShowTheirValueInDecibelsAndSemitones)
{
    RecordingTooltip tooltip;
    auto* gain = new CdBKnob(CRect(10, 10, 40, 40), &listener, 5, image("kit_test_frames.png"), &tooltip);
    auto* pitch = new CPitchKnob(CRect(50, 10, 80, 40), &listener, 6, image("kit_test_frames.png"), &tooltip);
    frame->addView(gain);
    frame->addView(pitch);
    EXPECT_FLOAT_EQ(gain->getDefaultValue(), 0.5f);
    // The gain knob spans 24 dB, from -12 to 12, so this increment is one decibel per notch.
    EXPECT_FLOAT_EQ(gain->getWheelInc(), 1.f / 24.f);
    // Both knobs map a position to 24 * position - 12, so 0.25 on the gain gives -6.0 dB, while
    // its zero position reads "off". The pitch position 0.4997 gives -0.0072 semitones, which must
    // print as 0.0 without a minus sign.
    struct Case
    {
        CControl* knob;
        float position;
        const char* text;
    } cases[] = {
        {gain, 0.f, "off"}, {gain, 0.5f, "0.0 dB"}, {gain, 1.f, "12.0 dB"}, {gain, 0.25f, "-6.0 dB"},
        {pitch, 0.5f, " 0.0"}, {pitch, 0.f, "-12.0"}, {pitch, 0.4997f, " 0.0"}, {pitch, 0.5f - 3.5f / 24.f, "-3.5"},
    };
    for (const Case& c : cases) {
        // Both records are emptied so that each case can demand exactly one tooltip and one
        // report.
        tooltip.texts.clear();
        listener.reports.clear();
        c.knob->setValue(c.position);
        c.knob->valueChanged();
        ASSERT_EQ(tooltip.texts.size(), 1u);
        EXPECT_EQ(tooltip.texts[0], c.text) << c.position;
        ASSERT_EQ(listener.reports.size(), 1u);   // the next listener hears of it
        EXPECT_EQ(listener.reports[0].tag, c.knob->getTag());
    }
    gain->setValue(0.f);
    // The bottom of the range is true silence, not the factor for -12 dB.
    EXPECT_EQ(gain->getRealValue(), 0.0);
    gain->setValue(1.f);
    EXPECT_NEAR(gain->getRealValue(), std::pow(10.0, 12.0 / 20.0), 1e-6);
    // The real value of the pitch knob is a frequency ratio: 2.0 means 12 semitones, the top of
    // its range.
    pitch->setRealValue(2.0);   // an octave up
    EXPECT_FLOAT_EQ(pitch->getValue(), 1.f);
}

TEST(FloatdB, NarrowRangesStepByHalfADecibel)
{
    FloatdB narrow(-6.f, 6.f, nullptr, nullptr, nullptr);
    // The step follows the span: 12 dB here gives 0.5, and the 72 dB below give 3.
    EXPECT_DOUBLE_EQ(narrow.stepDb(), 0.5);
    FloatdB wide(-60.f, 12.f, nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(wide.stepDb(), 3.0);
    narrow.setZeroIsMinimum(true);
    // toReal turns the position into the real value that valueToText expects; position 0 now reads
    // as the lower bound.
    EXPECT_EQ(narrow.valueToText(narrow.toReal(0)), "-6.0 dB");
    narrow.setOffText(true);
    narrow.setShowUnit(false);
    EXPECT_EQ(narrow.valueToText(narrow.toReal(1)), "6.0");
}

TEST(ValueFormats, SliderTextsAndMappings)
{
    // Positive values are fractions shown as percent, negative ones are seconds shown with a plus
    // sign, and the number keeps three significant digits.
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {{0, " Off "},         {0.05, " 5.00% "},   {0.5, " 50.0% "}, {1.0, " 100% "},
                 {-0.05, " +50.0ms "}, {-0.5, " +500ms "}, {-1.5, " +1.50s "}};
    for (const Case& c : cases)
        EXPECT_EQ(percentOrTimeText(c.value), c.text) << c.value;
    EXPECT_EQ(percentOrTimeFromPosition(0.0), 0.0);
    // The centre is a second zero, between the percent half on the left and the time half on the
    // right.
    EXPECT_EQ(percentOrTimeFromPosition(0.5), 0.0);
    EXPECT_NEAR(percentOrTimeFromPosition(0.25), std::exp(-0.5 * 6.215), 1e-12);
    EXPECT_NEAR(percentOrTimeFromPosition(1.0), -1.0, 1e-12);
    // The positions 0 and 0.5 are left out because both give 0, so the way back cannot tell them
    // apart.
    for (double p : {0.1, 0.3, 0.7, 0.9})
        EXPECT_NEAR(percentOrTimeToPosition(percentOrTimeFromPosition(p)), p, 1e-12) << p;
    EXPECT_EQ(balanceText(0), " >0< ");
    EXPECT_EQ(balanceText(0.3), " 30> ");
    EXPECT_EQ(balanceText(-0.25), " <25 ");
}

TEST(ValueFormats, ValueEditVariantsPrintAndParse)
{
    EXPECT_EQ(octavePitchText(1.5, false), " 1:06.0");
    // The minus belongs to the whole pitch and must survive an octave of zero; the digit after the
    // point is tenths of a semitone, 5/120 octave.
    EXPECT_NEAR(octavePitchValue("-0:03.5", false), -(3.0 / 12 + 5.0 / 120), 1e-12);
    EXPECT_NEAR(octavePitchValue("2:01.25", true), 2 + 1.0 / 12 + 25.0 / 1200, 1e-12);
    EXPECT_EQ(editPercentOrTimeText(0.5), "50.0%");
    EXPECT_EQ(editPercentOrTimeText(-0.25), "0.25s");
    EXPECT_EQ(editPercentOrTimeText(-0.05), "50ms");
    EXPECT_DOUBLE_EQ(editPercentOrTimeValue("50ms"), -0.05);
    EXPECT_DOUBLE_EQ(editPercentOrTimeValue("25"), 0.25);
    // Read as percent this would be 0.0005, but so small an entry comes back as zero.
    EXPECT_DOUBLE_EQ(editPercentOrTimeValue("0.05"), 0.0);
    EXPECT_EQ(spacedPercentOrTimeOffValue("off", false), 1.0);
    EXPECT_EQ(spacedPercentOrTimeOffText(1.0, 0.3, false), "Off");
    // Times are positive in this variant, whereas editPercentOrTimeText above takes them as
    // negative.
    EXPECT_EQ(spacedPercentOrTimeText(0.05, false), "50.0 ms");
    EXPECT_EQ(integerFloorText(3.4, 0), "3");
    EXPECT_EQ(integerFloorText(-1, 0), "-");
    EXPECT_EQ(megabytesText(0, 0), " - ");
    EXPECT_EQ(balanceEditText(0.75, 40, 10), "50>");
    EXPECT_EQ(balanceEditText(0.25, 20, 20), "<");
    // 12.25 is exact in binary and so a true tie, which goes to the even digit.
    EXPECT_EQ(millisecondsText(12.25), "12.2 ms");
}

}  // namespace
