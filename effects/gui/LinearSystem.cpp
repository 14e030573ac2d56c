// A small linear-constraint layout solved by LU decomposition.
#include "effects/gui/LinearSystem.h"

#include "foundation/Log.h"

#include <cmath>

namespace qz {

namespace {

// "- 2 " / "+ 2 " / "2 ": a signed item of an expression's text.
void appendItem(juce::String& text, float value, bool first, const juce::String& name)
{
    if (value < 0.0f)
        text << "- ";
    else if (!first)
        text << "+ ";
    const float magnitude = std::fabs(value);
    if (name.isEmpty())
        text << juce::String(magnitude) << " ";
    else
    {
        // A coefficient of 1 is left out before a name, so -1 times b reads "- b ", but a bare
        // constant is printed even when it is 1.
        if (magnitude != 1.0f)
            text << juce::String(magnitude) << " ";
        text << name << " ";
    }
}

}  // namespace

// Adds other multiplied by sign, the common core of += and -=. Expressions of two different
// systems cannot be mixed, as their variable indices would clash; this one then stays unchanged.
LinearExpression& LinearExpression::combine(const LinearExpression& other, float sign)
{
    if (system != nullptr && other.system != nullptr && system != other.system)
        return *this;
    // A pure constant has no system and adopts the other side's.
    if (system == nullptr)
        system = other.system;
    // A variable not yet present starts at 0 through operator[]. Combining an expression with
    // itself also works, since each key already exists and nothing is inserted during the loop.
    for (const auto& [variable, coefficient] : other.terms)
        terms[variable] += sign * coefficient;
    constant += sign * other.constant;
    normalize();
    return *this;
}

LinearExpression& LinearExpression::operator+=(const LinearExpression& other)
{
    return combine(other, 1.0f);
}

LinearExpression& LinearExpression::operator-=(const LinearExpression& other)
{
    return combine(other, -1.0f);
}

LinearExpression& LinearExpression::operator*=(float k)
{
    for (auto& term : terms)
        term.second *= k;
    constant *= k;
    normalize();
    return *this;
}

LinearExpression& LinearExpression::operator/=(float k)
{
    for (auto& term : terms)
        term.second /= k;
    constant /= k;
    normalize();
    return *this;
}

LinearExpression LinearExpression::operator+(const LinearExpression& other) const
{
    LinearExpression result = *this;
    return result += other;
}

LinearExpression LinearExpression::operator-(const LinearExpression& other) const
{
    LinearExpression result = *this;
    return result -= other;
}

bool LinearExpression::operator==(const LinearExpression& other) const
{
    return system == other.system && constant == other.constant && terms == other.terms;
}

// Restores the form the other methods count on: no coefficient or constant within kEpsilon of 0
// other than 0 itself, and no system without terms. So x - x becomes a plain constant that can be
// combined with any system.
void LinearExpression::normalize()
{
    if (std::fabs(constant) <= kEpsilon)
        constant = 0.0f;
    std::erase_if(terms, [](const auto& term) { return std::fabs(term.second) <= kEpsilon; });
    if (terms.empty())
        system = nullptr;
}

juce::String LinearExpression::toString() const
{
    juce::String text;
    bool first = true;
    for (const auto& [variable, coefficient] : terms)
    {
        appendItem(text, coefficient, first, system != nullptr ? system->getVariableName(variable) : "?");
        first = false;
    }
    // A zero constant is printed only if there were no terms, so that the text is never empty.
    if (constant != 0.0f || first)
        appendItem(text, constant, first, {});
    if (system != nullptr)
        text << "(in " << system->getName() << ")";
    return text;
}

LinearSystem::LinearSystem(const juce::String& systemName) : name(systemName) {}

const juce::String& LinearSystem::getVariableName(int index) const
{
    // A static object, because the method returns a reference that must outlive the call.
    static const juce::String none;
    return index >= 0 && index < getNumVariables() ? variableNames[static_cast<size_t>(index)] : none;
}

float LinearSystem::getValue(int variable) const noexcept
{
    // Checked against the solution, not the variable list: while the solution is cleared,
    // variables read as 0.
    return variable >= 0 && variable < static_cast<int>(solution.size()) ? solution[static_cast<size_t>(variable)]
                                                                           : 0.0f;
}

juce::String LinearSystem::toString() const
{
    juce::String text;
    text << "Linear system: " << name << "\n";
    for (const auto& equation : equations)
        text << equation->toString() << " == 0\n";
    if (isSolved())
    {
        text << "\nSolution:\n";
        for (size_t i = 0; i < variableNames.size(); ++i)
            text << variableNames[i] << " == " << juce::String(solution[i]) << "\n";
    }
    return text;
}

// Gaussian elimination on copies, leaving equations and solution untouched. Given x + y - 3 and x
// - y - 1, the first is kept as pivot for x; subtracting it from the second leaves -2y + 2, kept
// as pivot for y. Two pivots for two variables answer true.
bool LinearSystem::isSolvable() const
{
    std::map<int, LinearExpression> pivots;  // lowest variable → the equation reduced to start with it
    for (const auto& equation : equations)
    {
        LinearExpression reduced = *equation;
        for (;;)
        {
            // Nothing is left to determine a variable: the equation repeats or contradicts earlier
            // ones. Either way the answer is false.
            if (reduced.terms.empty())
                return false;
            // Copied rather than referenced, because the subtraction and erase below remove this
            // very term.
            const auto [variable, coefficient] = *reduced.terms.begin();
            const auto pivot = pivots.find(variable);
            if (pivot == pivots.end())
            {
                pivots.emplace(variable, reduced);
                break;
            }
            LinearExpression scaled = pivot->second;
            // Scaled so that the leading coefficients match and cancel. A pivot has no variable
            // below its leading one, so the lowest variable in reduced rises with each round and
            // the loop ends.
            scaled *= coefficient / pivot->second.terms.begin()->second;
            reduced -= scaled;
            // Eliminated exactly, whatever rounding left: each step makes progress.
            reduced.terms.erase(variable);
            // Needed again after the erase, which may have removed the last term.
            reduced.normalize();
        }
    }
    // Each equation that gets this far added one pivot, so true also means as many equations as
    // variables.
    return static_cast<int>(pivots.size()) == getNumVariables();
}

// The new variable's index is its position in the name list, so the name is appended before the
// count is read: the third variable gets index 2. The result points to the system, which must stay
// at its address while expressions use it.
LinearExpression addVariable(LinearSystem& system, const juce::String& name)
{
    system.variableNames.push_back(name);
    // An earlier solution has no value for the new variable.
    system.solution.clear();
    LinearExpression variable;
    variable.system = &system;
    variable.terms[system.getNumVariables() - 1] = 1.0f;
    return variable;
}

LinearExpression constantExpression(float value)
{
    LinearExpression expression;
    expression.constant = value;
    expression.normalize();
    return expression;
}

// Adds four unknowns, so a system needs four more independent equations for each element before it
// can be solved.
EdgeSet makeEdgeSet(LinearSystem& system, const juce::String& elementName)
{
    EdgeSet edges;
    edges.left = addVariable(system, elementName + ".left");
    edges.right = addVariable(system, elementName + ".right");
    edges.top = addVariable(system, elementName + ".top");
    edges.bottom = addVariable(system, elementName + ".bottom");
    return edges;
}

// Stores a = b in the form a - b == 0. Two constants name no system to store it in and are
// ignored.
void equate(const LinearExpression& a, const LinearExpression& b)
{
    LinearSystem* system = a.getSystem() != nullptr ? a.getSystem() : b.getSystem();
    if (system == nullptr)
        return;
    if (a.getSystem() != nullptr && b.getSystem() != nullptr && a.getSystem() != b.getSystem())
    {
        logError("LinearSystem: an equation between the systems '%s' and '%s' is ignored\n",
                 a.getSystem()->getName().toRawUTF8(), b.getSystem()->getName().toRawUTF8());
        return;
    }
    auto equation = std::make_unique<LinearExpression>(a - b);
    // Read before the push_back below, so it is the position the new equation will take.
    const int index = system->getNumEquations();
    // Remembered for replaceEquation(): left = 10 is stored as left - 10 and recorded under left.
    // A later single-variable equation of the same variable takes over the record.
    if (equation->getTerms().size() == 1)
        system->singleVariableEquations[equation->getTerms().begin()->first] = index;
    system->solution.clear();
    system->equations.push_back(std::move(equation));
}

bool replaceEquation(const LinearExpression& a, const LinearExpression& b)
{
    const LinearExpression e = a - b;
    LinearSystem* system = e.getSystem();
    // Also catches sides that cancel out, so the first term read below exists.
    if (system == nullptr)
        return false;
    const auto recorded = system->singleVariableEquations.find(e.getTerms().begin()->first);
    if (recorded == system->singleVariableEquations.end())
    {
        logError("LinearSystem '%s': no single-variable equation of %s to replace\n", system->getName().toRawUTF8(),
                 system->getVariableName(e.getTerms().begin()->first).toRawUTF8());
        return false;
    }
    LinearExpression& equation = *system->equations[static_cast<size_t>(recorded->second)];
    // An unchanged equation keeps the current solution. False therefore means that nothing was
    // altered, and true that solve() has to run again.
    if (equation == e)
        return false;
    system->solution.clear();
    equation = e;
    return true;
}

// Turns the equations into a matrix, splits it into triangular factors kept in the same storage,
// then substitutes forwards and backwards. For x + y - 3 and x - y - 1 the rows are 1 1 and 1 -1
// with right sides 3 and 1. Decomposition turns the second row into multiplier 1 and pivot -2;
// forward substitution gives 3 and -2, and backward substitution y = 1 and x = 2.
bool solve(LinearSystem& system)
{
    if (system.isSolved())
        return true;
    const int n = system.getNumEquations();
    // Row-major n × n matrix; variables with index n or more are left out.
    std::vector<float> lu(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0f);
    std::vector<float> b(static_cast<size_t>(n));
    auto at = [&](int row, int column) -> float& { return lu[static_cast<size_t>(row * n + column)]; };
    for (int i = 0; i < n; ++i)
    {
        const LinearExpression& equation = system.getEquation(i);
        for (const auto& [variable, coefficient] : equation.getTerms())
            if (variable < n)
                at(i, variable) = coefficient;
        // The constant changes sign on its way to the right-hand side: x - 10 == 0 becomes x = 10.
        b[static_cast<size_t>(i)] = -equation.getConstant();
    }

    // Doolittle's left-looking decomposition with partial pivoting: column j
    // gets the dot products with the rows above, then the largest pivot.
    std::vector<int> pivot(static_cast<size_t>(n));
    // Records which equation ends up in each row, so that b can be put in the same order later.
    for (int i = 0; i < n; ++i)
        pivot[static_cast<size_t>(i)] = i;
    std::vector<float> column(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
            column[static_cast<size_t>(i)] = at(i, j);
        // Must run downwards: the entries of column above row i have to be final before row i uses
        // them.
        for (int i = 0; i < n; ++i)
        {
            const int kmax = std::min(i, j);
            float s = 0.0f;
            for (int k = 0; k < kmax; ++k)
                s += at(i, k) * column[static_cast<size_t>(k)];
            column[static_cast<size_t>(i)] -= s;
            at(i, j) = column[static_cast<size_t>(i)];
        }
        // The largest remaining entry becomes the divisor, which keeps the multipliers at most 1
        // in magnitude and limits rounding errors. A tie keeps the upper row.
        int p = j;
        for (int i = j + 1; i < n; ++i)
            if (std::fabs(column[static_cast<size_t>(i)]) > std::fabs(column[static_cast<size_t>(p)]))
                p = i;
        if (p != j)
        {
            // Whole rows are swapped, so the multipliers already stored to the left move along
            // with their equation.
            for (int k = 0; k < n; ++k)
                std::swap(at(p, k), at(j, k));
            std::swap(pivot[static_cast<size_t>(p)], pivot[static_cast<size_t>(j)]);
        }
        // A zero pivot skips the division; the check after the loop then reports the failure.
        if (j < n && at(j, j) != 0.0f)
            for (int i = j + 1; i < n; ++i)
                at(i, j) /= at(j, j);
    }
    for (int j = 0; j < n; ++j)
        if (at(j, j) == 0.0f)
            return false;

    std::vector<float> x(static_cast<size_t>(n));
    // The right-hand sides follow the row swaps. Columns were never swapped, so x ends up in
    // variable order.
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = b[static_cast<size_t>(pivot[static_cast<size_t>(i)])];
    // No division here: the lower factor has an implied diagonal of ones, its place being taken by
    // the upper factor's pivots.
    for (int k = 0; k < n; ++k)
        for (int i = k + 1; i < n; ++i)
            x[static_cast<size_t>(i)] -= x[static_cast<size_t>(k)] * at(i, k);
    for (int k = n - 1; k >= 0; --k)
    {
        x[static_cast<size_t>(k)] /= at(k, k);
        for (int i = 0; i < k; ++i)
            x[static_cast<size_t>(i)] -= x[static_cast<size_t>(k)] * at(i, k);
    }
    // A square matrix over fewer variables than equations leaves the
    // solution short, hence not valid.
    if (n != system.getNumVariables())
        return false;
    // Stored only on success; the failing exits leave system.solution as it was.
    system.solution = std::move(x);
    return true;
}

// With x solved as 10, 2x + 5 gives 25; before solving, x counts as 0 and the result is 5.
float evaluate(const LinearExpression& expression)
{
    float value = expression.getConstant();
    if (const LinearSystem* system = expression.getSystem())
        for (const auto& [variable, coefficient] : expression.getTerms())
            value += coefficient * system->getValue(variable);
    return value;
}

juce::Rectangle<int> getEdgeBounds(const EdgeSet& edges)
{
    // Edges are cut to whole pixels first and the size is taken from the results, so elements
    // sharing an edge meet without a gap: 10.6 to 30.4 gives x 10 and width 20, and a neighbour
    // starting at 30.4 begins at 30.
    const int left = static_cast<int>(evaluate(edges.left));
    const int right = static_cast<int>(evaluate(edges.right));
    const int top = static_cast<int>(evaluate(edges.top));
    const int bottom = static_cast<int>(evaluate(edges.bottom));
    return {left, top, right - left, bottom - top};
}

}  // namespace qz
