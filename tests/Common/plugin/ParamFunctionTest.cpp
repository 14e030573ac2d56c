// The value functions: conversions at the borders the texts change at, texts
// both ways, and the number formatting against the C library's printf.
#include "plugin/FixedText.h"
#include "plugin/ParamFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Runs each value function through its conversions: toValue and toNormalized between a position
// from 0 to 1 and the engine value, toDisplay and fromDisplay between the engine value and the
// shown number, formatText and parseText for texts. The helper below lends formatText a stack
// buffer and returns a std::string, so expectations compare contents and nothing refers to the
// buffer after the call. The tests share no state: each builds its functions with the range it
// needs. Texts and special positions are compared exactly, computed curves mostly within a
// tolerance.
std::string text(const ParamFunction& f, float value)
{
    char buffer[64];
    return f.formatText(buffer, value);
}

TEST(ParamFunction, DecibelsConvertAtTheEndsOfTheRange)
{
    const dBPFunc f(-60.0f, 12.0f, true);
    EXPECT_EQ(f.toValue(0.0f), 0.0f);   // the bottom of the range is silence
    EXPECT_EQ(text(f, 0.0f), "Off");
    EXPECT_NEAR(f.toValue(1.0f), 3.981f, 0.0005f);
    EXPECT_EQ(text(f, f.toValue(1.0f)), "12.0 dB");
    // The position is linear in decibels: an engine value of 1.0 is 0 dB, which lies 60 dB above
    // the bottom of a 72 dB range.
    EXPECT_NEAR(f.toNormalized(1.0f), 60.0f / 72.0f, 1e-6f);
    EXPECT_EQ(text(f, 1.0f), "0.0 dB");
    // A number without a unit is read as decibels and comes back as a ratio, here about 0.501.
    EXPECT_NEAR(f.parseText("-6"), std::pow(10.0f, -6.0f / 20.0f), 1e-6f);
    EXPECT_NEAR(f.toDisplay(f.fromDisplay(-20.5f)), -20.5f, 1e-4f);

    const dBPFunc noUnit(-60.0f, 12.0f, false);
    EXPECT_EQ(text(noUnit, 1.0f), "0.0");
}

TEST(ParamFunction, DecibelStepFollowsTheRange)
{
    struct Row
    {
        float minimum, maximum, step;
    };
    // The step is a round number of decibels divided by the range: 3 dB of 72, 1 dB of 24, 0.5 dB
    // of 10.
    for (const Row& row : {Row{-60, 12, 3.0f / 72.0f}, Row{-12, 12, 1.0f / 24.0f}, Row{-5, 5, 0.05f}})
        EXPECT_NEAR(dBPFunc(row.minimum, row.maximum, true).stepSize(), row.step, 1e-7f) << row.minimum;
}

TEST(ParamFunction, DecibelsWithZeroAsALevel)
{
    dBPFunc f(-60.0f, 12.0f, true);
    // The bottom position now gives 10^(-60/20) = 0.001 instead of silence, and an engine value of
    // 0 is shown as the bottom level, since zero has no logarithm.
    f.zeroIsLevel = true;
    EXPECT_NEAR(f.toValue(0.0f), 0.001f, 1e-7f);
    EXPECT_EQ(text(f, 0.0f), "-60.0 dB");
    // Changes the text of a zero value; levels above it keep their decibel text.
    f.hideZeroLevel = true;
    EXPECT_EQ(text(f, 0.0f), "Off");
    EXPECT_EQ(text(f, 1.0f), "0.0 dB");
}

TEST(ParamFunction, TimeTextsChangeFormatAtTheirBorders)
{
    const TimePFunc f(1.0f, 0.0f, false);
    struct Row
    {
        float seconds;
        const char* shown;
    };
    // 0.9995 s already counts as a second because its milliseconds would round to 1000, while
    // 0.9994 s still shows 999. Further down the decimals grow from none to three, so that short
    // times keep their significant digits.
    for (const Row& row : {Row{0.9995f, "1.00 s"}, Row{0.9994f, "999 ms"}, Row{2.5f, "2.50 s"},
                           Row{0.5f, "500 ms"}, Row{0.1f, "100.0 ms"}, Row{0.0021f, "2.1 ms"},
                           Row{0.001f, "1.00 ms"}, Row{0.0005f, "0.50 ms"}, Row{0.0001f, "0.100 ms"},
                           Row{0.0f, "0.000 ms"}})
        EXPECT_EQ(text(f, row.seconds), row.shown) << row.seconds;
}

TEST(ParamFunction, TimeTextsAreReadAsSecondsOrMilliseconds)
{
    const TimePFunc seconds(1.0f, 0.0f, false);   // 0 to 1 s
    const TimePFunc milliseconds(1.0f, 0.0f, true);
    struct Row
    {
        // The pointer lets one table serve both functions, which differ in the unit they give to a
        // bare number.
        const TimePFunc* f;
        const char* typed;
        float seconds;
    };
    // A written unit settles the reading, even above the range: "2 s" stays 2.0 and is not
    // clamped. A bare number outside the range of the seconds function is taken as milliseconds,
    // which is why "-3" gives -0.003. A time as short as 0.0004 s becomes exactly 0.
    for (const Row& row : {Row{&seconds, "250", 0.25f},   // 250 s lies above the range
                           Row{&seconds, "0.5", 0.5f}, Row{&seconds, "0.0004 s", 0.0f},
                           Row{&seconds, "20 ms", 0.02f}, Row{&seconds, "2 s", 2.0f},
                           Row{&milliseconds, "5", 0.005f}, Row{&seconds, "-3", -0.003f}})
        EXPECT_NEAR(row.f->parseText(row.typed), row.seconds, 1e-6f) << row.typed;
}

TEST(ParamFunction, LogarithmicTimesSpanThreeDecades)
{
    // The curve is maximum * exp(-6.907 * (1 - position)), so 2 s at the top falls to about 0.002
    // s at the bottom.
    const LogTimePFunc f(2.0f, false);
    EXPECT_NEAR(f.toValue(1.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(f.toValue(0.0f), 2.0f * std::exp(-6.907f), 1e-7f);   // e^-6.907 is about a thousandth
    EXPECT_NEAR(f.toNormalized(f.toValue(0.37f)), 0.37f, 1e-5f);
    // With the second argument set, the bottom is exactly 0 instead of a thousandth of the
    // maximum.
    EXPECT_EQ(LogTimePFunc(2.0f, true).toValue(0.0f), 0.0f);
    // Zero lies below the whole curve and has no logarithm, so it must map to the bottom position
    // explicitly.
    EXPECT_EQ(f.toNormalized(0.0f), 0.0f);
}

TEST(ParamFunction, ReleaseTimeTopIsNoRelease)
{
    // Engine value 0 belongs to the top position, and the bottom is 0.0001 s. Code that assumes
    // the smallest value sits at position 0 gets this function wrong.
    const ReleaseTimePFunc f(5.0f, true);
    EXPECT_EQ(f.toValue(1.0f), 0.0f);
    EXPECT_EQ(f.toNormalized(0.0f), 1.0f);
    EXPECT_EQ(f.toValue(0.0f), 0.0001f);
    EXPECT_EQ(f.toNormalized(0.0001f), 0.0f);
    EXPECT_NEAR(f.toNormalized(f.toValue(0.6f)), 0.6f, 1e-5f);
    // A displayed 0 becomes the shortest release and not engine value 0, which would jump to the
    // top position.
    EXPECT_EQ(f.fromDisplay(0.0f), 0.0001f);
    EXPECT_EQ(f.fromDisplay(0.3f), 0.3f);
}

TEST(ParamFunction, PercentTexts)
{
    // The argument is the largest engine value, so position 0.5 is 1.0, or 100%. One decimal is
    // shown at 50% and none from 100% up.
    const PercentPFunc f(2.0f);
    EXPECT_EQ(text(f, 0.5f), "50.0%");
    EXPECT_EQ(text(f, 1.0f), "100%");
    EXPECT_EQ(text(f, 1.234f), "123%");
    EXPECT_NEAR(f.parseText("25"), 0.25f, 1e-7f);
    EXPECT_EQ(f.parseText("0.05"), 0.0f);   // below a thousandth
    EXPECT_NEAR(f.toValue(0.5f), 1.0f, 1e-7f);
}

TEST(ParamFunction, PanTextsBothWays)
{
    const PanPFunc f;
    struct Row
    {
        float value;
        const char* shown;
    };
    // The shown number is (value - 0.5) * 200 with the arrow on the side it points to: 0.25 gives
    // -50, shown as "<50". The centre is decided after rounding, so 0.5002, which is 0.04, still
    // reads ">0<".
    for (const Row& row : {Row{0.5f, ">0<"}, Row{0.25f, "<50"}, Row{0.8f, "60>"}, Row{0.0f, "<100"},
                           Row{1.0f, "100>"}, Row{0.5002f, ">0<"}})
        EXPECT_EQ(text(f, row.value), row.shown) << row.value;
    struct Typed
    {
        const char* typed;
        float value;
    };
    // Either the arrow or a minus sign selects the left side: "<20" and "-20" are both 0.5 -
    // 20/200 = 0.4. An arrow without a number is the centre, and leading blanks are skipped.
    for (const Typed& row : {Typed{"<20", 0.4f}, Typed{">0<", 0.5f}, Typed{">", 0.5f}, Typed{"60>", 0.8f},
                             Typed{" <100", 0.0f}, Typed{"-20", 0.4f}})
        EXPECT_NEAR(f.parseText(row.typed), row.value, 1e-6f) << row.typed;
}

TEST(ParamFunction, PitchTextsInOctavesAndSemitones)
{
    // The range is two octaves and three semitones each way, 2.25 octaves, so the span is 4.5 and
    // the middle position is the ratio 1.
    const PitchPFunc f(2, 3, 0, 0.01f);
    EXPECT_FLOAT_EQ(f.span(), 4.5f);
    EXPECT_FLOAT_EQ(f.toValue(0.5f), 1.0f);
    EXPECT_EQ(text(f, 1.0f), " 0:00.0");
    EXPECT_EQ(text(f, 2.0f), " 1:00.0");
    // The sign stands before the octaves and covers the whole text. The parser must keep it even
    // when the octave number is 0, or "-0:05.5" would turn into a pitch above unison.
    EXPECT_EQ(text(f, std::exp2(-7.5f / 12.0f)), "-0:07.5");
    const float parsed = f.parseText("-0:05.5");
    EXPECT_NEAR(std::log2(parsed), -(5.0f + 5.0f / 10.0f) / 12.0f, 1e-5f);
    EXPECT_NEAR(f.parseText("1"), 2.0f, 1e-5f);   // without ":" whole octaves

    // The third argument selects hundredths of a semitone in place of tenths.
    const PitchPFunc fine(1, 0, 1, 0.001f);
    EXPECT_EQ(text(fine, std::exp2(1.0f + 3.25f / 12.0f)), " 1:03.25");
    EXPECT_NEAR(std::log2(fine.parseText(" 1:03.25")), 1.0f + 3.25f / 12.0f, 1e-5f);
}

TEST(ParamFunction, PitchWithoutOctavesReadsBackWhatItShows)
{
    // With no octave range the text shows semitones; typing it back must not
    // read them as octaves.
    for (const int fineFlag : {0, 1}) {
        const PitchPFunc f(0, 12, fineFlag, 0.01f);
        for (const float semitones : {-7.5f, -1.0f, 0.0f, 3.25f, 11.0f}) {
            const float ratio = std::exp2(semitones / 12.0f);
            const std::string shown = text(f, ratio);
            // Texts are compared because formatting rounds once: 3.25 loses its second decimal in
            // the coarse format, but the text it became must then stay stable.
            EXPECT_EQ(text(f, f.parseText(shown)), shown);
            // The tolerances are just over half of the last shown digit: 0.05 semitones with one
            // decimal, 0.005 with two.
            EXPECT_NEAR(std::log2(f.parseText(shown)) * 12.0f, semitones, fineFlag ? 0.006f : 0.06f) << shown;
        }
    }
    EXPECT_EQ(text(PitchPFunc(0, 12, 1, 0.01f), std::exp2(3.25f / 12.0f)), " 3.25");
}

TEST(ParamFunction, OnOffTexts)
{
    const OnOffPFunc f;
    EXPECT_EQ(text(f, 1.0f), "On");
    EXPECT_EQ(text(f, 0.0f), "Off");
    // The start of the text decides, whatever its case, so "On air" counts as on. The digit "1"
    // does not.
    for (const char* on : {"on", "ON", "On air"})
        EXPECT_EQ(f.parseText(on), 1.0f) << on;
    for (const char* off : {"off", "o", "", "1"})
        EXPECT_EQ(f.parseText(off), 0.0f) << off;
    EXPECT_EQ(f.stepSize(), 1.0f);
}

TEST(ParamFunction, BaseIsTheIdentityWithTwoDecimals)
{
    const ParamFunction f;
    EXPECT_EQ(f.toValue(0.3f), 0.3f);
    // 0.125 is exactly halfway between two texts, and the tie goes to the even digit.
    EXPECT_EQ(text(f, 0.125f), "0.12");   // the exact binary value is rounded, like printf
    EXPECT_NEAR(f.parseText("  .5"), 0.5f, 1e-7f);
    // An exponent is read, what follows the number is ignored, and the result is not held to the 0
    // to 1 range.
    EXPECT_NEAR(f.parseText("+2.5e1x"), 25.0f, 1e-5f);
    EXPECT_EQ(f.parseText("abc"), 0.0f);
    EXPECT_FLOAT_EQ(f.stepSize(), 0.1f);
}

// Our locale-free formatting against printf in the C locale, over a sweep.
TEST(ParamFunction, FixedFormattingMatchesPrintf)
{
    char ours[64];
    char theirs[64];
    // The sweep covers about -274 to 274. It passes through -0.0137, where printf writes "-0" at
    // precision 0, so the sign must survive rounding to zero.
    for (int i = -20000; i <= 20000; i += 7) {
        const float value = float(i) * 0.0137f;
        for (int precision = 0; precision <= 3; ++precision) {
            FixedText(ours).fixed(value, precision);
            std::snprintf(theirs, sizeof theirs, "%.*f", precision, double(value));
            ASSERT_STREQ(ours, theirs) << value;
        }
        FixedText(ours).integer(i / 100, 2);
        // The precision of an integer is its least number of digits: -5 becomes "-05".
        std::snprintf(theirs, sizeof theirs, "%.2d", i / 100);
        ASSERT_STREQ(ours, theirs);
    }
    // Three characters and the terminator fit; the buffer's size is taken from the array type.
    char small[4];
    EXPECT_STREQ(FixedText(small).fixed(1234.5, 1).data(), "123");   // cut to fit, always ended
}

}  // namespace

namespace {

// The editor's instances of the value functions at the points where their
// curves and texts are defined (ratios against scipy-free closed forms).
TEST(EditorValueFunctions, CurvesMatchTheirClosedForms)
{
    const LogTimePFunc attack(0.5f, true);
    EXPECT_EQ(attack.toValue(1.0f), 0.5f);
    EXPECT_EQ(attack.toValue(0.0f), 0.0f);
    EXPECT_NEAR(attack.toValue(0.5f), 0.5 * std::exp(-6.907 / 2), 1e-6);   // 0.0158 s
    EXPECT_NEAR(attack.toValue(0.5f), 0.0158f, 5e-5f);

    const ReleaseTimePFunc release(2.0f, true);
    EXPECT_EQ(release.toValue(1.0f), 0.0f);
    EXPECT_EQ(release.toNormalized(0.0f), 1.0f);
    EXPECT_EQ(release.fromDisplay(0.0f), 0.0001f);

    // The span of 4.5 octaves is 54 semitones, so a step of 1/54 moves the pitch by exactly one
    // semitone.
    const PitchPFunc pitch(2, 3, 0, 1.0f / 54.0f);
    EXPECT_EQ(pitch.toValue(0.5f), 1.0f);
    EXPECT_NEAR(pitch.toValue(1.0f), std::pow(2.0, 2.25), 1e-4);   // 4.757
    EXPECT_NEAR(pitch.toValue(0.5f + pitch.stepSize()), std::pow(2.0, 1.0 / 12.0), 1e-5);

    const PanPFunc pan;
    EXPECT_EQ(pan.toDisplay(0.25f), -50.0f);
    EXPECT_EQ(pan.fromDisplay(100.0f), 1.0f);
}

TEST(EditorValueFunctions, MicFadeKnobHasALevelHalfAndATimeHalf)
{
    const XFadePFunc f;
    struct Row
    {
        float normalized, value;
    };
    // Below the middle the value is a positive level, above it a negated time in seconds. Both
    // halves agree with 0.002^(1 - t), where t runs from 0 to 1 within the half: at 0.4999, t is
    // 0.9998 and the level 0.99876. Positions 0 and 0.5 are set to 0 outside the curve.
    for (const Row& row : {Row{0.0f, 0.0f}, Row{0.5f, 0.0f}, Row{1.0f, -1.0f}, Row{0.4999f, 0.99876f},
                           Row{0.5001f, -0.0020025f}})
        EXPECT_NEAR(f.toValue(row.normalized), row.value, 1e-4f) << row.normalized;
    EXPECT_NEAR(f.toNormalized(-1.0f), 1.0f, 1e-6f);
    // Two positions give the value 0, and the inverse picks the middle, so position 0 does not
    // come back as itself.
    EXPECT_EQ(f.toNormalized(0.0f), 0.5f);
    EXPECT_NEAR(f.toNormalized(f.toValue(0.3f)), 0.3f, 1e-5f);
    EXPECT_NEAR(f.toNormalized(f.toValue(0.8f)), 0.8f, 1e-5f);

    struct Parse
    {
        const char* text;
        float value;
    };
    // The unit chooses the half: a percentage is a level, while a time, or a bare number read as
    // milliseconds, turns negative. "0.5ms" is too short and becomes 0.
    for (const Parse& row : {Parse{"50%", 0.5f}, Parse{"10ms", -0.01f}, Parse{"10", -0.01f}, Parse{"1s", -1.0f},
                             Parse{"0.5ms", 0.0f}, Parse{"", 0.0f}})
        EXPECT_FLOAT_EQ(f.parseText(row.text), row.value) << row.text;

    struct Format
    {
        float value;
        const char* text;
    };
    // Times are shown with their sign turned round: -0.25 reads "+250 ms". The blanks at both ends
    // belong to the text.
    for (const Format& row : {Format{0.0f, " Off "}, Format{0.5f, " 50% "}, Format{0.005f, " 0.5% "},
                              Format{0.0005f, " 0.05% "}, Format{-1.0f, " +1.00 s "}, Format{-0.25f, " +250 ms "},
                              Format{-0.0125f, " +12.5 ms "}})
        EXPECT_EQ(text(f, row.value), row.text) << row.value;
}

TEST(EditorValueFunctions, EnvelopeTriggerHasThreeTexts)
{
    const EnvTrigPFunc f;
    EXPECT_EQ(f.parseText("aftertouch"), 0.5f);
    EXPECT_EQ(f.parseText("NOTEOFF"), 1.0f);
    EXPECT_EQ(f.parseText("noteon"), 0.0f);
    EXPECT_EQ(f.parseText("anything"), 0.0f);
    // The text is that of the nearest of the three positions, and 0.25, halfway between the first
    // two, goes up.
    EXPECT_EQ(text(f, 0.25f), "Aftertouch");
    EXPECT_EQ(text(f, 1.0f), "NoteOff");
    EXPECT_EQ(text(f, 0.0f), "NoteOn");
    EXPECT_EQ(f.stepSize(), 0.5f);
}

}  // namespace
