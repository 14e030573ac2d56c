// Value texts: the metric-prefix number texts and the unit rules of
// continuous parameters.
#include "effects/runtime/ParameterValueText.h"
#include "effects/runtime/ValueFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

// Tables of inputs and expected texts drive the number formatters and the unit rules, one row per
// case, so a new rule usually means a new row. The prefix test fixes how many digits are kept and
// when k or m replaces plain digits. The Python test holds the fixed-decimal formatter to an
// outside reference over ties and random values. The unit test then checks the finished parameter
// text, where units add prefixes, signs and special words.
struct NumberCase
{
    float value;
    // Both flags only permit a prefix; the size of the value decides whether it is used. With kilo
    // set, 2500 becomes "2.50 k" but 999 stays "999".
    bool kilo;
    bool milli;
    const char* threeDigits;
    const char* twoDigits;
};

TEST(ValueFormat, PrefixesDecimalsAndSigns)
{
    // The scaled number sets the decimals: 12345 / 1000 = 12.345 keeps three digits as "12.3 k"
    // and two as "12 k". A scaled number below 1 gets no extra decimal, so 0.0004 gives "0.40 m",
    // while an unscaled 0.5 gives "0.500".
    const NumberCase cases[] = {
        {0.005f, false, true, "5.00 m", "5.0 m"},
        {0.05f, false, true, "50.0 m", "50 m"},
        {0.5f, false, true, "500 m", "500 m"},
        {-0.5f, false, true, "-500 m", "-500 m"},
        {0.0004f, false, true, "0.40 m", "0.4 m"},
        {12345.0f, true, false, "12.3 k", "12 k"},
        {2500.0f, true, false, "2.50 k", "2.5 k"},
        {-2500.0f, true, false, "-2.50 k", "-2.5 k"},
        {999.0f, true, false, "999", "999"},
        {0.5f, false, false, "0.500", "0.50"},
        {150.0f, false, false, "150", "150"},
        {5.0f, false, false, "5.00", "5.0"},
        {50.0f, false, false, "50.0", "50"},
        {1500.0f, false, false, "1500", "1500"},
        {0.5f, true, false, "0.500", "0.50"},      // kilo alone leaves small values plain
        {1500.0f, false, true, "1500", "1500"},     // milli alone leaves large values plain
        {0.0f, true, true, "0.0", "0.0"},
        {-0.0f, true, true, "0.0", "0.0"},          // -0 takes the positive prefix
        // Integers round half to even.
        {150.5f, false, false, "150", "150"},
        {151.5f, false, false, "152", "152"},
        {12.5f, false, false, "12.5", "12"},
    };
    for (const auto& c : cases)
    {
        // Names the row's value in a failure; the EXPECT checks let the remaining rows run.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(qz::formatValueThreeDigits(c.value, c.kilo, c.milli, "", "-"), c.threeDigits);
        EXPECT_EQ(qz::formatValueTwoDigits(c.value, c.kilo, c.milli, "", "-"), c.twoDigits);
    }
    // The last two arguments are the texts put before positive and negative numbers. Zero counts
    // as positive here, hence "+0.0".
    EXPECT_EQ(qz::formatValueThreeDigits(3.0f, false, false, "+", "-"), "+3.00");
    EXPECT_EQ(qz::formatValueThreeDigits(0.0f, false, false, "+", "-"), "+0.0");
}

// Python's "%.*f" rounds the exact binary value half to even, independent of
// our code; both must agree on every decimal count, ties included.
TEST(ValueFormat, FixedDecimalsAgreeWithPython)
{
    if (!testsupport::haveProgram(testsupport::kPython))
        GTEST_SKIP() << "no python3";
    // 0.125 is an exact tie and goes to the even 0.12, whereas 2.675 is stored slightly below its
    // decimal form and gives 2.67. The negative -0.5 at zero decimals must keep its sign as "-0",
    // because Python prints it so.
    std::vector<double> values = {0.5, 1.5, 2.5, 0.125, 0.375, 2.675, 1.005, 150.5, -0.5, -2.5, 1e-7, 99.95, 9.995};
    std::mt19937 random(23);
    std::uniform_real_distribution<float> spread(-20000.0f, 20000.0f);
    // Dividing by 1 to 2048 spreads the magnitudes from thousands down to single digits. A power
    // of two only shifts the exponent, so the quotient stays exact.
    for (int i = 0; i < 300; ++i)
        values.push_back(spread(random) / static_cast<float>(1 << (i % 12)));
    std::ostringstream script;
    // Seventeen significant digits bring every double back unchanged; with the stream's default of
    // six, Python would round different numbers.
    script.precision(17);
    script << "v=[";
    for (double v : values)
        script << v << ",";
    // Prints one line per value with its texts for 0 to 3 decimals, the same order in which the
    // loops below read them.
    script << "]\nfor x in v:\n  print(' '.join('%.*f' % (d, x) for d in range(4)))\n";
    const auto result = testsupport::runCommand(std::string(testsupport::kPython) + " -c "
                                                + testsupport::shellQuote(script.str()));
    ASSERT_EQ(result.exitCode, 0);
    std::istringstream lines(result.output);
    for (double v : values)
        for (int decimals = 0; decimals < 4; ++decimals)
        {
            // Extraction splits at spaces and line ends alike. If the output runs short, expected
            // stays empty and the comparison fails.
            std::string expected;
            lines >> expected;
            EXPECT_EQ(qz::formatFixed(v, decimals), juce::String(expected)) << v << " with " << decimals;
        }
}

struct UnitCase
{
    const char* unit;
    float value;
    // Position within the parameter's range, or -1 when there is none. The shelf and filter words
    // depend on it and not on the value: "Qxl" shows "L-Shelf" at 0 and "HPF" at 1.
    float normalized;
    bool withUnit;
    const char* text;
};

TEST(ParameterValueText, UnitRules)
{
    // Dropping the unit drops its prefix too, so 12000 Hz reads "12.0 kHz" or "12000", never a
    // bare "12.0". For "%LR" the side letter stands in for the sign, and without the unit only the
    // magnitude 30.0 remains.
    const UnitCase cases[] = {
        {"Hz", 440.0f, -1, true, "440 Hz"},
        {"Hz", 1500.0f, -1, true, "1.50 kHz"},
        {"Hz", 12000.0f, -1, true, "12.0 kHz"},
        {"Hz", 12000.0f, -1, false, "12000"},
        {"Hz", 0.0f, -1, true, "0.0 Hz"},
        {"Hz", 0.5f, -1, true, "0.500 Hz"},          // no milli for Hz
        {"s", 0.005f, -1, true, "5.00 ms"},
        {"s", 0.05f, -1, true, "50.0 ms"},
        {"s", 0.25f, -1, true, "250 ms"},
        {"s", 2.5f, -1, true, "2.50 s"},
        {"s", 0.25f, -1, false, "0.250"},
        {"s", 2500.0f, -1, true, "2500 s"},          // no kilo for seconds
        {"Qs", 0.7f, 0.0f, true, "Shelf"},
        {"Qs", 0.7f, 0.3f, true, "0.70"},
        {"Qxl", 0.7f, 0.0f, true, "L-Shelf"},
        {"Qxl", 12.0f, 1.0f, true, "HPF"},
        {"Qxl", 2.5f, 0.5f, true, "2.50"},
        {"Qxl", 2.5f, -1.0f, true, "2.50"},          // a plain float has no positions
        {"Qxh", 0.7f, 0.0f, false, "H-Shelf"},
        {"Qxh", 12.0f, 1.0f, true, "LPF"},
        {"dB-off", -1000.0f, -1, true, "Off"},
        {"dB-off", -6.0f, -1, true, "-6.0 dB"},
        {"dB-off", -6.0f, -1, false, "-6.0"},
        {"dB", -1200.0f, -1, true, "-oo"},
        {"dB", 3.25f, -1, true, "3.2 dB"},           // 3.25 lies exactly between: even wins
        {"dB-2digit", -0.5f, -1, true, "-0.50 dB"},
        {"dB-3digit", -12.345f, -1, true, "-12.3 dB"},
        {"dB-3digit", -1000.0f, -1, true, "-oo"},
        {"+%", 25.0f, -1, true, "+25 %"},
        {"+%", -10.0f, -1, true, "-10 %"},
        {"+%", 0.0f, -1, true, "Original"},
        {"%LR", -30.0f, -1, true, "L 30.0"},
        {"%LR", 30.0f, -1, true, "R 30.0"},
        {"%LR", 0.0f, -1, true, "0"},
        {"%LR", -30.0f, -1, false, "30.0"},
        {"slks-ratio", 4.0f, -1, true, "4.0:1"},
        {"slks-ratio", 10.5f, -1, true, "Limit"},
        {"dbx160-ratio", 4.0f, -1, true, "4.0:1"},
        {"dbx160-ratio", 20.5f, -1, true, "Limit"},
        {"dbx160-ratio", 30.0f, -1, true, "-3.3:1"},
        {"volts", 4.56f, -1, true, "4.6 V"},
        {"volts", 4.56f, -1, false, "4.6"},
        {"%", 50.0f, -1, true, "50.0 %"},
        {"%", 50.0f, -1, false, "50.0"},
        {"", 1500.0f, -1, true, "1500"},
        {"Hz ", 1500.0f, -1, true, "1500 Hz "},      // units compare exactly
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.value));
        EXPECT_EQ(qz::formatParameterValueText(c.value, c.normalized, c.unit, c.withUnit), c.text);
    }
}

}  // namespace
