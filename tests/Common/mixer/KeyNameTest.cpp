// Key names, version comparison and the cubic spline under the velocity curves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mixer/CubicSpline.h"
#include "mixer/MidiKeyName.h"
#include "foundation/Parse.h"

namespace {

// Key codes share one range: notes are 0 to 127, controllers 128 to 255 and aftertouch 256 to 383.
// A name that cannot be read gives 0, the same code as the note C-2.
struct KeyCase
{
    const char* name;
    int key;
};

TEST(MidiKeyName, NamesGiveTheirKeyCodes)
{
    // "a#4" is 10 + 12 * (4 + 2) = 82, "cc7" is 128 + 7 and "atC3" is 256 + 60. Bare numbers up to
    // 147 stand for themselves, while 148 to 275 move up by 108 into the aftertouch range, so
    // "150" gives 258.
    const KeyCase cases[] = {
        {"C3", 60},    {"C-2", 0},   {"a#4", 82},   {"AT60", 316}, {"cc7", 135}, {"CC128", 0},  {"150", 258},
        {"G9", 0},     {"140", 140}, {"at10", 266}, {"X3", 0},     {"c3", 60},   {"G8", 127},   {"CC0", 128},
        {"CC127", 255}, {"127", 127}, {"147", 147}, {"148", 256},  {"275", 383}, {"276", 0},    {"atC3", 316},
        {"C#-2", 1},   {"B7", 119},  {"B8", 0},  {"", 0},      {"cc 7", 135}, {"CC-1", 0},  {"AT128", 0},  {"F#2", 54},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(parseMidiKeyName(c.name), c.key) << c.name;
}

TEST(MidiKeyName, EveryNoteNameReadsBackAsItsNote)
{
    const char* names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int note = 0; note < 128; ++note)
    {
        // Octaves start at -2, so note 0 is C-2 and note 127 is G8 (127 / 12 - 2 = 8, remainder
        // 7).
        const std::string name = std::string(names[note % 12]) + std::to_string(note / 12 - 2);
        EXPECT_EQ(parseMidiKeyName(name), note) << name;
        EXPECT_EQ(parseMidiKeyName("AT" + name), note + 256) << name;
    }
}

struct VersionCase
{
    const char* a;
    const char* b;
    int sign;
};

// Parts compare as numbers, so 1.10 is above 1.9. Missing parts count as zero, which also makes an
// empty version equal to "0", and a leading V is skipped.
TEST(CompareVersions, DottedNumbersCompareByValue)
{
    const VersionCase cases[] = {
        {"2.1", "2.0.5", 1}, {"1.10", "1.9", 1}, {"2.0", "2.0.0", 0}, {"V2.1", "2.1", 0},
        {"2.0.5", "2.1", -1}, {"2.2.1", "2.2.1", 0}, {"1.2.3.4", "1.2.3.5", -1}, {"", "0", 0},
    };
    for (const VersionCase& c : cases)
    {
        const int result = compareVersions(c.a, c.b);
        // Only the sign of the result is compared, so its size may be anything.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(CubicSpline, ThroughAStraightLineIsTheLineEverywhere)
{
    const float values[5] = {0, 1, 2, 3, 4};
    CubicSpline spline;
    ASSERT_TRUE(buildCubicSpline(spline, 5, values, 0.0f, 1.0f));
    for (const auto& c : spline.coefficients)
        EXPECT_NEAR(c.k, 1.0f, 1e-6f);
    // The range runs two steps past both ends, where the spline must continue in a straight line.
    // The increment is exact in binary, so x = 6 is reached.
    for (float x = -2.0f; x <= 6.0f; x += 0.125f)
        EXPECT_NEAR(spline.valueAt(x), x, 1e-5f) << x;
}

TEST(CubicSpline, MatchesScipyNaturalSpline)
{
    // Reference values from scipy.interpolate.CubicSpline(bc_type="natural")
    // over the points of a soft velocity curve.
    const float values[5] = {0.0f, 0.5f, 0.75f, 0.875f, 1.0f};
    // Five points 0.25 apart cover 0 to 1. Samples at 0, 0.25 and 1 fall on points and must return
    // the given values; the others test the curve between them.
    CubicSpline spline;
    ASSERT_TRUE(buildCubicSpline(spline, 5, values, 0.0f, 0.25f));
    struct Sample
    {
        float x;
        float y;
    };
    const Sample samples[] = {{0.0f, 0.0f},         {0.1f, 0.2195f},  {0.25f, 0.5f}, {0.3f, 0.57014286f},
                              {0.6f, 0.80535714f}, {0.9f, 0.9485f}, {1.0f, 1.0f}};
    for (const Sample& s : samples)
        EXPECT_NEAR(spline.valueAt(s.x), s.y, 1e-5f) << s.x;
    // A single point has no interval to build from and is refused.
    EXPECT_FALSE(buildCubicSpline(spline, 1, values, 0.0f, 1.0f));
}

TEST(CubicSpline, ClampedEndsTakeTheirSlopes)
{
    // With all points at zero, any curvature comes from the end slopes alone. They are set before
    // the build, which reads them.
    const float values[3] = {0.0f, 0.0f, 0.0f};
    CubicSpline spline;
    spline.clampStart = spline.clampEnd = true;
    spline.startSlope = 2.0f;
    spline.endSlope = -1.0f;
    ASSERT_TRUE(buildCubicSpline(spline, 3, values, 0.0f, 0.5f));
    // Slopes are stored per step.
    EXPECT_FLOAT_EQ(spline.coefficients[0].k, 1.0f);
    EXPECT_FLOAT_EQ(spline.coefficients[2].k, -0.5f);
    // Half a unit before the start is one whole step, so the line there gives 0 - 1 * 1 = -1.
    EXPECT_NEAR(spline.valueAt(-0.5f), -1.0f, 1e-6f);
}

}  // namespace
