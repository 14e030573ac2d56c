// A small linear-constraint layout: element edges are named variables of a
// linear system, the layout is written as equations between expressions of
// them, solved once by LU decomposition, and rectangles are read back.
// Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <vector>

namespace qz {

class LinearSystem;

// Coefficients times variables plus a constant, normalised after every
// operation: values of magnitude at most kEpsilon vanish, and an expression
// left without terms is a pure constant belonging to no system.
class LinearExpression
{
public:
    static constexpr float kEpsilon = 1e-5f;

    LinearExpression() = default;

    LinearSystem* getSystem() const noexcept { return system; }
    const std::map<int, float>& getTerms() const noexcept { return terms; }
    float getConstant() const noexcept { return constant; }

    // Expressions of two different systems do not mix: the left side stays.
    LinearExpression& operator+=(const LinearExpression& other);
    LinearExpression& operator-=(const LinearExpression& other);
    LinearExpression& operator*=(float k);
    LinearExpression& operator/=(float k);
    LinearExpression operator+(const LinearExpression& other) const;
    LinearExpression operator-(const LinearExpression& other) const;

    // Same system, constant and coefficients, compared exactly.
    bool operator==(const LinearExpression& other) const;
    bool operator!=(const LinearExpression& other) const { return !(*this == other); }

    // "2 a.left - b.right + 5 (in name)".
    juce::String toString() const;

private:
    friend class LinearSystem;
    friend LinearExpression addVariable(LinearSystem&, const juce::String&);
    friend LinearExpression constantExpression(float);

    LinearExpression& combine(const LinearExpression& other, float sign);
    void normalize();

    LinearSystem* system = nullptr;  // not owned
    std::map<int, float> terms;      // variable index → coefficient
    float constant = 0.0f;
};

class LinearSystem
{
public:
    explicit LinearSystem(const juce::String& name);
    LinearSystem(const LinearSystem&) = delete;
    LinearSystem& operator=(const LinearSystem&) = delete;

    const juce::String& getName() const noexcept { return name; }
    int getNumVariables() const noexcept { return static_cast<int>(variableNames.size()); }
    const juce::String& getVariableName(int index) const;
    int getNumEquations() const noexcept { return static_cast<int>(equations.size()); }
    const LinearExpression& getEquation(int index) const { return *equations[static_cast<size_t>(index)]; }
    bool isSolved() const noexcept { return solution.size() == variableNames.size(); }
    // The solved value of a variable; 0 outside the solution.
    float getValue(int variable) const noexcept;

    // "Linear system: name\n", each equation with " == 0\n", and when
    // solved "\nSolution:\n" with "name == value\n" per variable.
    juce::String toString() const;

    // Reduces each equation by the earlier ones' pivots: true when none
    // reduces to a bare constant and every variable gets a pivot.
    bool isSolvable() const;

private:
    friend LinearExpression addVariable(LinearSystem&, const juce::String&);
    friend void equate(const LinearExpression&, const LinearExpression&);
    friend bool replaceEquation(const LinearExpression&, const LinearExpression&);
    friend bool solve(LinearSystem&);

    juce::String name;
    std::vector<juce::String> variableNames;
    std::vector<std::unique_ptr<LinearExpression>> equations;  // each expression == 0
    std::vector<float> solution;
    // Variable → the last equation added with exactly one term, in it.
    std::map<int, int> singleVariableEquations;
};

// The four edge variables of one element.
struct EdgeSet
{
    LinearExpression left, right, top, bottom;
};

// A new variable with coefficient 1.
LinearExpression addVariable(LinearSystem& system, const juce::String& name);
LinearExpression constantExpression(float value);
// "<element>.left", ".right", ".top", ".bottom", created in that order.
EdgeSet makeEdgeSet(LinearSystem& system, const juce::String& elementName);

// Adds a − b == 0 to the system of a (of b when a has none; nothing when
// neither has one).
void equate(const LinearExpression& a, const LinearExpression& b);
// Replaces the single-variable equation recorded for the first variable of
// a − b. False when nothing changed: the equation is the same, or no such
// equation was recorded.
bool replaceEquation(const LinearExpression& a, const LinearExpression& b);
// LU decomposition with partial pivoting of the square system of its
// equations; false (and no solution) when the matrix is singular.
bool solve(LinearSystem& system);
// The constant plus the terms at the solution's values (0 when unsolved).
float evaluate(const LinearExpression& expression);
// Each edge evaluated and truncated toward zero.
juce::Rectangle<int> getEdgeBounds(const EdgeSet& edges);

}  // namespace qz
