// A polynomial in the Laplace variable s with up to eight coefficients: the
// numerators and denominators that equalisers and tone stacks build from
// their component values.
#pragma once

#include <cstdint>

namespace dsp {

// A plain record built in place by its users. coefficients[k] multiplies
// s^k; `count` of them are in use (order + 1). Every operation reads at most
// eight coefficients whatever `count` says (a count outside 0..8 is taken as
// the nearest of those), so a garbage count cannot reach past the record.
struct AnalogPolynomial
{
    static constexpr int32_t kMaxCoefficients = 8;

    float coefficients[kMaxCoefficients] = {};
    int32_t count = 1;

    // Lowers count while the highest coefficient in use is zero (0, −0 and
    // NaN count as zero; a denormal does not), never below 1.
    void trimOrder();

    // Divides by the highest coefficient in use, which becomes exactly 1 (the
    // others are multiplied by its single-precision reciprocal), and answers
    // the old value. A highest coefficient of 0 answers 0 and changes
    // nothing: there is nothing to divide by (callers trim first).
    float makeMonic();

    // In place: this − other and this + other. The result's count is the
    // larger one, then trimmed as trimOrder does.
    void subtract(const AnalogPolynomial& other);
    void add(const AnalogPolynomial& other);

    // New polynomials: this + other, this − other and this · other, trimmed.
    // A product longer than eight coefficients comes out as the constant 0.
    AnalogPolynomial sum(const AnalogPolynomial& other) const;
    AnalogPolynomial difference(const AnalogPolynomial& other) const;
    AnalogPolynomial product(const AnalogPolynomial& other) const;

    // count clamped to 0..8.
    int32_t usedCount() const;
    // The value at a real s (double arithmetic), for tests and checks.
    double valueAt(double s) const;
};

}  // namespace dsp
