// The constraint layout's linear systems: normalisation, equations, LU
// solving against numpy, edge rectangles and the text forms.
#include "effects/gui/LinearSystem.h"

#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

TEST(LinearSystem, EquationsAreSolvedWhenTheyDetermineEveryVariable)
{
    {
        qz::LinearSystem system("s");
        const auto x = qz::addVariable(system, "x");
        const auto y = qz::addVariable(system, "y");
        qz::equate(x, qz::constantExpression(10.0f));
        qz::equate(y, x + qz::constantExpression(5.0f));
        EXPECT_FALSE(system.isSolved());
        EXPECT_TRUE(system.isSolvable());
        EXPECT_TRUE(qz::solve(system));
        EXPECT_FLOAT_EQ(qz::evaluate(x), 10.0f);
        EXPECT_FLOAT_EQ(qz::evaluate(y), 15.0f);
        EXPECT_FLOAT_EQ(qz::evaluate(y - x), 5.0f);
    }
    {
        // Two equations in x alone leave y free: singular.
        qz::LinearSystem system("s");
        auto x = qz::addVariable(system, "x");
        const auto y = qz::addVariable(system, "y");
        qz::equate(x, qz::constantExpression(10.0f));
        auto twoX = x;
        twoX *= 2.0f;
        qz::equate(twoX, qz::constantExpression(20.0f));
        EXPECT_FALSE(system.isSolvable());
        EXPECT_FALSE(qz::solve(system));
        EXPECT_FALSE(system.isSolved());
        EXPECT_FLOAT_EQ(qz::evaluate(x), 0.0f);
        EXPECT_FLOAT_EQ(qz::evaluate(y), 0.0f);
        EXPECT_FLOAT_EQ(qz::evaluate(x + qz::constantExpression(3.0f)), 3.0f);
    }
    {
        // Fewer equations than variables: no solution is made up.
        qz::LinearSystem system("s");
        const auto x = qz::addVariable(system, "x");
        qz::addVariable(system, "y");
        qz::equate(x, qz::constantExpression(1.0f));
        EXPECT_FALSE(qz::solve(system));
    }
}

TEST(LinearSystem, ExpressionsNormaliseAfterEveryOperation)
{
    qz::LinearSystem system("s");
    const auto x = qz::addVariable(system, "x");
    auto threeX = x;
    threeX *= 3.0f;
    auto e = threeX - threeX + qz::constantExpression(0.000001f);
    EXPECT_EQ(e.getSystem(), nullptr);
    EXPECT_TRUE(e.getTerms().empty());
    EXPECT_EQ(e.getConstant(), 0.0f);
    EXPECT_EQ(e, qz::constantExpression(0.0f));

    // A tiny coefficient is dropped, a larger one kept.
    auto small = x;
    small /= 200000.0f;
    EXPECT_TRUE(small.getTerms().empty());
    auto kept = x;
    kept /= 20000.0f;
    EXPECT_EQ(kept.getTerms().size(), 1u);

    // Expressions of two systems do not mix.
    qz::LinearSystem other("t");
    const auto z = qz::addVariable(other, "z");
    auto mixed = x;
    mixed += z;
    EXPECT_EQ(mixed, x);
    mixed -= z;
    EXPECT_EQ(mixed, x);
    // A constant takes the system of what is added to it.
    auto constant = qz::constantExpression(2.0f);
    constant += z;
    EXPECT_EQ(constant.getSystem(), &other);
}

TEST(LinearSystem, ReplacingAnEquationNeedsARecordedSingleVariableEquation)
{
    qz::LinearSystem system("s");
    const auto x = qz::addVariable(system, "x");
    const auto y = qz::addVariable(system, "y");
    qz::equate(x, qz::constantExpression(10.0f));
    qz::equate(y, x + qz::constantExpression(5.0f));
    ASSERT_TRUE(qz::solve(system));

    // The same equation: nothing changes, the solution stays.
    EXPECT_FALSE(qz::replaceEquation(x, qz::constantExpression(10.0f)));
    EXPECT_TRUE(system.isSolved());
    EXPECT_TRUE(qz::replaceEquation(x, qz::constantExpression(20.0f)));
    EXPECT_FALSE(system.isSolved());
    ASSERT_TRUE(qz::solve(system));
    EXPECT_FLOAT_EQ(qz::evaluate(y), 25.0f);

    // y has no equation of its own: nothing changes, and it is logged.
    const auto before = system.toString();
    clearErrorLog();
    EXPECT_FALSE(qz::replaceEquation(y, qz::constantExpression(3.0f)));
    EXPECT_EQ(system.toString(), before);
    EXPECT_TRUE(system.isSolved());
    EXPECT_NE(errorLogText().find("no single-variable equation of y"), std::string::npos);
}

TEST(LinearSystem, EdgeBoundsTruncateTheSolvedEdges)
{
    qz::LinearSystem system("s");
    const auto edges = qz::makeEdgeSet(system, "box");
    EXPECT_EQ(system.getVariableName(0), "box.left");
    EXPECT_EQ(system.getVariableName(3), "box.bottom");
    qz::equate(edges.left, qz::constantExpression(10.7f));
    qz::equate(edges.right, qz::constantExpression(30.2f));
    qz::equate(edges.top, qz::constantExpression(0.9f));
    qz::equate(edges.bottom, qz::constantExpression(20.5f));
    ASSERT_TRUE(qz::solve(system));
    EXPECT_EQ(qz::getEdgeBounds(edges), juce::Rectangle<int>(10, 0, 20, 20));
}

TEST(LinearSystem, TextFormsShowEquationsAndTheSolution)
{
    qz::LinearSystem system("demo");
    const auto x = qz::addVariable(system, "x");
    const auto y = qz::addVariable(system, "y");
    auto twoY = y;
    twoY *= 2.0f;
    qz::equate(x, qz::constantExpression(10.0f));
    qz::equate(twoY, x + qz::constantExpression(5.0f));
    EXPECT_EQ(qz::constantExpression(0.0f).toString(), "0 ");
    EXPECT_EQ((qz::constantExpression(0.0f) - x).toString(), "- x (in demo)");
    EXPECT_EQ(system.toString(), "Linear system: demo\n"
                                 "x - 10 (in demo) == 0\n"
                                 "- x + 2 y - 5 (in demo) == 0\n");
    ASSERT_TRUE(qz::solve(system));
    EXPECT_EQ(system.toString(), "Linear system: demo\n"
                                 "x - 10 (in demo) == 0\n"
                                 "- x + 2 y - 5 (in demo) == 0\n"
                                 "\nSolution:\n"
                                 "x == 10\n"
                                 "y == 7.5\n");
}

// Random well-conditioned systems solved against numpy's solver.
TEST(LinearSystem, SolutionsMatchNumpy)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    constexpr int n = 12;
    qz::LinearSystem system("random");
    std::vector<qz::LinearExpression> variables;
    for (int i = 0; i < n; ++i)
        variables.push_back(qz::addVariable(system, "v" + juce::String(i)));
    std::string matrix, constants;
    for (int i = 0; i < n; ++i)
    {
        auto equation = qz::constantExpression(value(random));
        constants += juce::String(-equation.getConstant(), 9).toStdString() + ",";
        matrix += "[";
        for (int j = 0; j < n; ++j)
        {
            // A heavy diagonal keeps it well conditioned, and rows are shuffled
            // so the pivoting has work to do.
            float a = value(random) + (j == (i * 5) % n ? 40.0f : 0.0f);
            auto term = variables[static_cast<size_t>(j)];
            term *= a;
            equation += term;
            matrix += juce::String(equation.getTerms().at(j), 9).toStdString() + ",";
        }
        matrix += "],";
        qz::equate(equation, qz::constantExpression(0.0f));
    }
    ASSERT_TRUE(qz::solve(system));

    const std::string script = "import numpy as np\n"
                               "a = np.array([" + matrix + "], dtype=np.float64)\n"
                               "b = np.array([" + constants + "], dtype=np.float64)\n"
                               "print(' '.join('%.9g' % v for v in np.linalg.solve(a, b)))\n";
    FILE* pipe = popen(("/usr/bin/python3 -c \"" + script + "\"").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096] = {};
    const size_t read = fread(buffer, 1, sizeof(buffer) - 1, pipe);
    ASSERT_EQ(pclose(pipe), 0);
    const auto expected = juce::StringArray::fromTokens(juce::String(buffer, read).trim(), " ", "");
    ASSERT_EQ(expected.size(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(qz::evaluate(variables[static_cast<size_t>(i)]), expected[i].getDoubleValue(), 1e-4) << i;
}

}  // namespace
