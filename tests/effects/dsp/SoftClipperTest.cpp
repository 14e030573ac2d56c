#include "effects/dsp/SoftClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using dsp::SoftClipper;

std::vector<float> shaped(const SoftClipper& c, std::vector<float> x)
{
    c.process(x.data(), int32_t(x.size()));
    return x;
}

struct CurveCase
{
    int32_t shape;
    float a, b, c, d;
    float in, out;
};

TEST(SoftClipperTest, CurvesGiveTheirValues)
{
    const float halfPiKnee = 0.5f + 0.5f * 1.5707964f;
    const CurveCase cases[] = {
        {0, 1, -1, 0, 0, 0.5f, 0.5f},
        {0, 1, -1, 0, 0, 3.0f, 1.0f},
        {0, 1, -1, 0, 0, -3.0f, -1.0f},
        // A NaN is silence, never a rail; infinities sit on their rails.
        {0, 1, -1, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {1, 1, -1, 0.75f, -0.75f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {2, 1, -1, 0.5f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {3, 1, -1, 0.5f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0, 1, -1, 0, 0, -std::numeric_limits<float>::infinity(), -1.0f},
        {1, 1, -1, 0.75f, -0.75f, std::numeric_limits<float>::infinity(), 1.0f},
        {2, 1, -1, 0.5f, -0.5f, -std::numeric_limits<float>::infinity(), -1.0f},
        {1, 1, -1, 0.75f, -0.75f, 0.75f, 0.75f},
        {1, 1, -1, 0.75f, -0.75f, 1.0f, 0.9375f},
        {1, 1, -1, 0.75f, -0.75f, 1.25f, 1.0f},
        {1, 1, -1, 0.75f, -0.75f, 40.0f, 1.0f},
        {1, 1, -1, 0.75f, -0.75f, -1.0f, -0.9375f},
        {1, 1, -1, 0.75f, -0.75f, -1.25f, -1.0f},
        {1, 16, -12, 0, 0, -12.5f, -12.0f + 0.25f / 12.0f * 11.5f * 11.5f},  // asymmetric
        {2, 1, -1, 0.5f, -0.5f, 0.5f, 0.5f},
        {2, 1, -1, 0.5f, -0.5f, halfPiKnee, 1.0f},
        {2, 1, -1, 0.5f, -0.5f, 5.0f, 1.0f},
        {2, 1, -1, 0.5f, -0.5f, 0.75f, 0.5f + 0.5f * std::sin(0.5f)},
        {2, 1, -1, 0.5f, -0.5f, -0.75f, -0.5f - 0.5f * std::sin(0.5f)},
        {3, 1, -1, 0.5f, -0.5f, 0.5f, 0.0f},
        {3, 1, -1, 0.5f, -0.5f, -3.0f, 0.0f},
        {3, 1, -1, 0.5f, -0.5f, 1.0f, 0.125f},
        {3, 1, -1, 0.5f, -0.5f, 2.0f, 1.0f},
        {4, 1, -1, 0.75f, -0.75f, 0.5f, 1.0f},
        {4, 1, -1, 0.75f, -0.75f, 1.0f, 0.9375f},
        {4, 1, -1, 0.75f, -0.75f, -2.0f, 0.5f},
    };
    for (const CurveCase& k : cases) {
        SoftClipper clipper;
        clipper.setShape(k.shape, k.a, k.b, k.c, k.d);
        float x = k.in;
        clipper.process(&x, 1);
        EXPECT_NEAR(x, k.out, 1e-6f) << "shape " << k.shape << " in " << k.in;
    }
}

TEST(SoftClipperTest, KneesAreContinuousAndSmooth)
{
    // Value and slope meet at both ends of each knee.
    for (int32_t shape : {1, 2}) {
        SoftClipper c;
        c.setShape(shape, 6.0f, -4.0f, 2.0f, -1.0f);
        const float ends[] = {2.0f, shape == 1 ? 10.0f : 2.0f + 4.0f * 1.5707964f, -1.0f,
                              shape == 1 ? -7.0f : -1.0f - 3.0f * 1.5707964f};
        for (float at : ends) {
            const float h = 1e-3f;
            const std::vector<float> y = shaped(c, {at - h, at, at + h});
            EXPECT_NEAR(y[0] + y[2], 2.0f * y[1], 1e-4f) << "shape " << shape << " at " << at;
        }
    }
    SoftClipper excess;
    excess.setShape(3, 1.0f, -1.0f, 0.5f, -0.5f);
    EXPECT_NEAR(excess.excessSample(1.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(excess.excessSample(1.5f + 1e-3f) - excess.excessSample(1.5f), 1e-3f, 1e-6f);
}

TEST(SoftClipperTest, MeasureReturnsWhatTheCurveRemoved)
{
    SoftClipper c;
    c.setShape(1, 1.0f, -1.0f, 0.75f, -0.75f);
    std::vector<float> quiet = {0.1f, -0.5f, 0.75f, -0.75f, 0.0f};
    EXPECT_EQ(c.processMeasure(quiet.data(), int32_t(quiet.size())), 0.0f);
    std::vector<float> loud = {1.0f, -1.0f, 2.0f, 0.2f, 0.3f};
    EXPECT_NEAR(c.processMeasure(loud.data(), int32_t(loud.size())), 0.0625f * 2 + 1.0f, 1e-6f);
    EXPECT_EQ(loud[2], 1.0f);

    SoftClipper gain;
    gain.setShape(4, 1.0f, -1.0f, 0.75f, -0.75f);
    std::vector<float> x = {2.0f};
    EXPECT_NEAR(gain.processMeasure(x.data(), 1), 1.5f, 1e-6f);  // |2 − 0.5|
    EXPECT_NEAR(x[0], 0.5f, 1e-6f);
}

TEST(SoftClipperTest, DriveAddAndResidual)
{
    SoftClipper hard;
    hard.setShape(0, 0.5f, -0.5f, 0, 0);
    std::vector<float> x = {0.1f, 1.0f, -1.0f};
    hard.processDriveAdd(x.data(), 2.0f, 3);
    EXPECT_NEAR(x[0], 0.3f, 1e-6f);
    EXPECT_NEAR(x[1], 1.5f, 1e-6f);
    EXPECT_NEAR(x[2], -1.5f, 1e-6f);

    SoftClipper gain;
    gain.setShape(4, 1.0f, -1.0f, 0.75f, -0.75f);
    std::vector<float> same = {3.0f, -2.0f};
    gain.processDriveAdd(same.data(), 2.0f, 2);
    gain.processResidual(same.data(), 2);
    EXPECT_EQ(same[0], 3.0f);
    EXPECT_EQ(same[1], -2.0f);

    SoftClipper knee;
    knee.setShape(1, 1.0f, -1.0f, 0.75f, -0.75f);
    std::vector<float> r = {0.5f, 1.0f, 3.0f, -1.0f};
    knee.processResidual(r.data(), 4);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_NEAR(r[1], -0.0625f, 1e-6f);
    EXPECT_NEAR(r[2], -2.0f, 1e-6f);
    EXPECT_NEAR(r[3], 0.0625f, 1e-6f);
    EXPECT_NEAR(knee.shapeSample(1.0f), 0.9375f, 1e-6f);
}

TEST(SoftClipperTest, BlocksEqualSampleBySample)
{
    SoftClipper c;
    c.setShape(2, 0.8f, -0.6f, 0.3f, -0.2f);
    std::vector<float> block(19);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = -1.5f + 0.17f * float(i);
    std::vector<float> single = block;
    c.process(block.data(), int32_t(block.size()));
    for (float& v : single)
        c.process(&v, 1);
    EXPECT_EQ(block, single);
}

// Engines copy configured clippers and own them through the component base:
// the copy shapes as the original does.
TEST(SoftClipperTest, ACopyOwnedThroughItsBaseKeepsItsShape)
{
    SoftClipper original;
    original.setShape(1, 1.0f, -1.0f, 0.75f, -0.75f);
    std::unique_ptr<dsp::DspComponent> owned = std::make_unique<SoftClipper>(original);
    const auto& copy = static_cast<const SoftClipper&>(*owned);
    EXPECT_EQ(copy.shape(), SoftClipper::kQuadraticKnee);
    EXPECT_FLOAT_EQ(copy.shapeSample(1.0f), 0.9375f);
    EXPECT_FLOAT_EQ(copy.shapeSample(-1.25f), -1.0f);
}

}  // namespace
