#include "foundation/Parse.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"
#include "foundation/TextStream.h"

TEST(Parse, IntReadsDigitsUpToTheFirstOtherCharacter)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},         {"42", 42},          {"-17", -17},        {"12abc", 12},   {"abc", 0},
        {"-", 0},        {"+5", 0},           {" 5", 0},           {"007", 7},      {"3.9", 3},
        {"-0", 0},       {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Parse, DoubleReadsSignFractionAndExponent)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},          {"1.5", 1.5},        {"-2.25", -2.25},     {"1e3", 1000.0},
        {"1E-2", 0.01},     {"2.5e+06", 2.5e6},  {".5", 0.0},          {"-.5", 0.0},
        {"abc", 0.0},       {"3.14xyz", 3.14},   {"1e", 1.0},          {"1e+", 1.0},
        {"7.", 7.0},        {"0.666667", 0.666667}, {"1e-400", 0.0},   {"12 34", 12.0},
        {"1,5", 1.0},       {"inf", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDouble(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(parseDouble("1e400"), HUGE_VAL);
    EXPECT_EQ(parseDouble("-1e400"), -HUGE_VAL);
}

// Hosts may switch the process to a locale whose decimal mark is a comma;
// texts must read and write the same there.
TEST(Parse, NumbersIgnoreACommaDecimalLocale)
{
    testsupport::TempDir dir;
    const std::string make = "localedef -i de_DE -f UTF-8 " + testsupport::shellQuote(dir.file("de_DE.UTF-8"))
        + " >/dev/null 2>&1";
    if (!testsupport::haveProgram("localedef") || std::system(make.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here (package locales missing)";
    setenv("LOCPATH", dir.path().c_str(), 1);
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    if (!switched)
        GTEST_SKIP() << "the generated locale cannot be loaded";

    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);   // the C library now stops at "."
    EXPECT_EQ(parseDouble("1.5"), 1.5);
    EXPECT_EQ(parseDouble("-2.5e-3"), -2.5e-3);
    TextStream out;
    out << 1.5 << ' ' << 2.0 / 3.0;
    EXPECT_EQ(out.text(), "1.5 0.666667");
    std::setlocale(LC_ALL, "C");
}

TEST(Parse, VersionNumberPartsSaturateAtTheirWidth)
{
    const struct
    {
        const char* text;
        Version version;
    } cases[] = {
        {"2.2.1.27019", {2, 2, 1, 27019}},
        {"1.2", {1, 2, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"70000.1", {65535, 1, 0, 0}},
        {"1.300.2", {1, 255, 2, 0}},
        {"1.2.999", {1, 2, 255, 0}},
        {"1.2.3.70000", {1, 2, 3, 65535}},
        {"1.2.3.99999999999999", {1, 2, 3, 65535}},
        {"1.2b.3", {1, 2, 3, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"v2.1", {0, 1, 0, 0}},
        {"1..2", {1, 0, 2, 0}},
    };
    for (const auto& c : cases)
    {
        const Version v = parseVersionNumber(c.text);
        EXPECT_EQ(v.major, c.version.major) << c.text;
        EXPECT_EQ(v.minor, c.version.minor) << c.text;
        EXPECT_EQ(v.patch, c.version.patch) << c.text;
        EXPECT_EQ(v.build, c.version.build) << c.text;
    }
}

// A build number above 65535 must not compare as older than a small one.
TEST(Parse, LargerBuildNumberNeverComparesOlder)
{
    EXPECT_GT(parseVersionNumber("1.0.0.70000"), parseVersionNumber("1.0.0.65000"));
    EXPECT_GT(parseVersionNumber("1.0.0.70000"), parseVersionNumber("1.0.0.1"));
    EXPECT_LT(parseVersionNumber("2.2.1.27019"), parseVersionNumber("2.2.2"));
    EXPECT_EQ(parseVersionNumber("2.2"), parseVersionNumber("2.2.0.0"));
}

TEST(Parse, CompareVersionsStepsThroughDottedNumbers)
{
    const struct
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"2.1", "2.0.5", 1},    {"1.10", "1.9", 1},       {"2.0", "2.0.0", 0},  {"V2.1", "2.1", 0},
        {"1.9", "1.10", -1},    {"1.2.3.4.5", "1.2.3.4.6", 0}, {"1.0", "1.0a", 0}, {"", "0", 0},
        {"1", "", 1},           {"2.1b.5", "2.1.5", -1},  {"10", "9", 1},       {"Version 3", "2.9", 1},
    };
    for (const auto& c : cases)
    {
        const int r = compareVersions(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}
