// The per-block glide of the equalisers' frequency, gain and Q.
#include <gtest/gtest.h>

#include <vector>

#include "effects/engines/eq/ParamGlide.h"

namespace param_glide_test {

namespace {

TEST(ParamGlide, StepsLinearlyOrByFactorsAndLandsOnTheTarget)
{
    struct Case
    {
        bool exponential;
        float from, to;
        std::vector<float> steps;   // current after each active step; the last is the target
    };
    const Case cases[] = {
        {false, 0.0f, 0.05f, {0.02f, 0.04f, 0.05f}},
        {false, 0.05f, 0.0f, {0.03f, 0.01f, 0.0f}},
        {true, 100.0f, 101.0f, {100.5f, 101.0f}},
        {true, 101.0f, 100.0f, {101.0f * 0.99502486f, 100.0f}},
        {false, 1.0f, 1.0f, {1.0f}},   // a target equal to the value takes one step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        ParamGlide glide = ParamGlide::at(c.from, c.exponential);
        EXPECT_FALSE(glide.step());   // at rest: nothing moves
        glide.setTarget(c.to);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_TRUE(glide.step());   // also on the step that arrives
            EXPECT_FLOAT_EQ(glide.current, c.steps[i]) << i;
            EXPECT_EQ(glide.active, i + 1 < c.steps.size()) << i;
        }
        EXPECT_EQ(glide.current, c.to);   // exactly
        EXPECT_FALSE(glide.step());
        EXPECT_EQ(glide.current, c.to);
    }
}

}  // namespace

}  // namespace param_glide_test
