// The velocity transform of a MIDI target: range map, curve, limits, gate and
// the pad-configuration keywords.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/ConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"
#include "sampler/VelocityTrafo.h"

namespace {

// Reads keyword lines into a transform the way a pad's reader hands them on.
class PadLines : public ConfigFileReader
{
public:
    explicit PadLines(VelocityTrafo& trafo) : trafo(trafo) {}
    int readEntry(ReaderContext& ctx) override
    {
        // The transform answers 0 for a keyword it does not take. Such keywords are collected in
        // reading order, so a test can tell an ignored line from an accepted one.
        if (trafo.readEntry(ctx) == 0)
            unknown.push_back(ctx.keyword());
        return 1;
    }
    VelocityTrafo& trafo;
    std::vector<std::string> unknown;
};

// Settings are laid over whatever the transform already holds, as nothing is reset first; the list
// behind `unknown` is replaced, not extended.
void readInto(VelocityTrafo& trafo, const std::string& text, std::vector<std::string>* unknown = nullptr)
{
    ConfigFile file(text, "pad");
    PadLines reader(trafo);
    reader.readText(file);
    if (unknown != nullptr)
        *unknown = reader.unknown;
}

// An empty result means that no setting differs from its default, which the tests use as the check
// for a neutral transform.
std::string written(const VelocityTrafo& trafo)
{
    TextStream out;
    trafo.write(out);
    return out.text();
}

TEST(VelocityTrafo, DefaultsPassEveryVelocity)
{
    VelocityTrafo trafo;
    for (int v = 1; v <= 127; ++v)
        EXPECT_EQ(trafo.apply(v), v);
    EXPECT_EQ(written(trafo), "");
}

struct ApplyCase
{
    const char* settings;
    int in;
    int out;
};

TEST(VelocityTrafo, SettingsShapeVelocities)
{
    // With lo 40 the input 40 lands on 20 and softer ones scale in proportion: 20 × 20 / 40 = 10.
    // The gate turns a velocity under lolim into -1, where without it 10 is raised to 30; 30
    // itself passes. A sum below zero stops at 0 (50 - 60), and an input of 0 stays 0 despite
    // lolim.
    const ApplyCase cases[] = {
        {"lo 40", 20, 10},
        {"lo 40", 40, 20},
        {"lo 40", 127, 127},
        {"lolim 30\nvelgate", 10, -1},
        {"lolim 30", 10, 30},
        {"lolim 30\nvelgate", 30, 30},
        {"lim 100", 120, 100},
        {"veladd 10", 50, 60},
        {"veladd -60", 50, 0},
        {"hi 100", 100, 127},
        {"hi 100", 60, 74},   // (60 - 20) / 80 × 107 + 20 = 73.5
        {"veltrafooff\nlo 40", 20, 20},
        {"lolim 30", 0, 0},
        {"lolim 30\nvelgate", -2, -1},
    };
    for (const ApplyCase& c : cases)
    {
        VelocityTrafo trafo;
        readInto(trafo, c.settings);
        EXPECT_EQ(trafo.apply(c.in), c.out) << c.settings << " / " << c.in;
    }
}

TEST(VelocityTrafo, RecordsTheLastEvent)
{
    VelocityTrafo trafo;
    readInto(trafo, "lo 40");
    trafo.apply(20);
    EXPECT_EQ(trafo.lastIn, 20);
    EXPECT_EQ(trafo.lastOut, 10);
    EXPECT_EQ(trafo.lastKind, VelocityTrafo::kLastKindNoteOn);
    EXPECT_EQ(trafo.apply(0), 0);
    EXPECT_EQ(trafo.lastKind, VelocityTrafo::kLastKindNoteOff);
}

TEST(VelocityTrafo, HiBelowLoPullsLoDown)
{
    VelocityTrafo trafo;
    // The later line wins: hi 10 drags lo from 40 to 10, so lo never ends up above hi.
    readInto(trafo, "lo 40\nhi 10");
    EXPECT_EQ(trafo.lo, 10);
    EXPECT_EQ(trafo.hi, 10);
}

TEST(VelocityTrafo, CurveBendsSoftVelocitiesAndWritesBack)
{
    VelocityTrafo trafo;
    readInto(trafo, "curve {\n0 0\n1 0.5\n2 0.75\n3 0.875\n4 1\n}\n");
    EXPECT_FALSE(trafo.curve.isLinear());
    EXPECT_GT(trafo.apply(32), 50);   // a quarter of the way in gives half
    EXPECT_EQ(trafo.apply(127), 127);
    const std::string text = written(trafo);
    EXPECT_EQ(text, "curve {\n0 0\n1 0.5\n2 0.75\n3 0.875\n4 1\n}\n");

    // Comparing outputs as well as text shows that the written curve carries enough digits to
    // rebuild the same mapping.
    VelocityTrafo again;
    readInto(again, text);
    for (int v = 1; v <= 127; ++v)
        EXPECT_EQ(again.apply(v), trafo.apply(v)) << v;
}

TEST(VelocityTrafo, WritesOnlyWhatDiffersAndReadsItBack)
{
    VelocityTrafo trafo;
    // The lines stand in the order in which write() puts them out, because the whole string is
    // compared below. The veloffset line added for reading is accepted but not written back.
    const std::string settings = "lo 30\nhi 110\nlim 120\nlolim 5\nveladd -3\nvelgate\nvelorder\nveltrafooff\n";
    std::vector<std::string> unknown;
    readInto(trafo, settings + "veloffset\nbogus 1\n", &unknown);
    EXPECT_EQ(unknown, std::vector<std::string>{"bogus"});
    EXPECT_EQ(written(trafo), settings);

    VelocityTrafo copy;
    copy.copyFrom(trafo);
    EXPECT_EQ(written(copy), settings);
    copy.reset();
    EXPECT_EQ(written(copy), "");
}

TEST(VelocityTrafo, CurveBeforeRangeMapWithVelorder)
{
    VelocityTrafo first;
    VelocityTrafo second;
    const std::string curve = "curve {\n1 0.1\n2 0.3\n3 0.6\n}\n";
    readInto(first, "lo 60\n" + curve);
    readInto(second, "lo 60\nvelorder\n" + curve);
    // The curve pulls 64 down to about 38; mapped first it lies above lo.
    EXPECT_NE(first.apply(64), second.apply(64));
    // Curve first: 64 becomes about 38, which lies below lo 60 and so maps to about 38 × 20 / 60,
    // or 13. Adding 0.5 and truncating rounds halves up, as in 73.5 to 74.
    EXPECT_EQ(second.apply(64), static_cast<int>(std::trunc(second.rangeMap(second.curve.apply(64)) + 0.5)));
}

}  // namespace
