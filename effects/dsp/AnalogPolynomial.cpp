/*
 * Arithmetic on short polynomials stored lowest power first in a fixed array. Sums, differences
 * and products all end in the same trimming step, so cancelled leading terms do not inflate the
 * order. The in-place add and subtract share one helper, and sum and difference apply them to a
 * copy. Counts go through usedCount before they bound a loop.
 */
#include "effects/dsp/AnalogPolynomial.h"

#include <algorithm>
#include <cmath>

namespace dsp {

namespace {

bool isZeroCoefficient(float c)
{
    return c == 0.0f || std::isnan(c);
}

// The count that trimOrder leaves: 1 + the index of the highest coefficient
// that is not zero, and at least 1.
int32_t trimmedCount(const float* c, int32_t count)
{
    // {3, 2, 0, 0} comes down to 2, while an all-zero polynomial stops at 1, the constant 0. Only
    // the count falls; the dropped entries stay in the array.
    while (count > 1 && isZeroCoefficient(c[count - 1]))
        --count;
    return std::max(count, int32_t{1});
}

// this ± other in place, with `sign` +1 or −1.
void combineInPlace(AnalogPolynomial& p, const AnalogPolynomial& other, float sign)
{
    const int32_t mine = p.usedCount();
    const int32_t theirs = other.usedCount();
    const int32_t common = std::min(mine, theirs);
    for (int32_t i = 0; i < common; ++i)
        p.coefficients[i] += sign * other.coefficients[i];
    if (mine < theirs) {
        // Assigned rather than added: entries beyond the count in use can still hold values left
        // by an earlier trim.
        for (int32_t i = mine; i < theirs; ++i)
            p.coefficients[i] = sign * other.coefficients[i];
        p.count = theirs;
    } else {
        p.count = mine;
    }
    // Leading terms may cancel: (s² + s) − s² leaves a count of 2.
    p.count = trimmedCount(p.coefficients, p.count);
}

}  // namespace

int32_t AnalogPolynomial::usedCount() const
{
    return std::clamp(count, int32_t{0}, kMaxCoefficients);
}

void AnalogPolynomial::trimOrder()
{
    count = trimmedCount(coefficients, usedCount());
}

float AnalogPolynomial::makeMonic()
{
    const int32_t m = usedCount();
    if (m < 1)
        return 0.0f;
    const float lead = coefficients[m - 1];
    if (lead == 0.0f)
        return 0.0f;
    // {2, 3, 4} becomes {0.5, 0.75, 1} and 4 is returned.
    const float reciprocal = 1.0f / lead;
    for (int32_t i = 0; i < m - 1; ++i)
        coefficients[i] *= reciprocal;
    // Set outright because lead times its rounded reciprocal need not be exactly 1.
    coefficients[m - 1] = 1.0f;
    return lead;
}

void AnalogPolynomial::subtract(const AnalogPolynomial& other)
{
    combineInPlace(*this, other, -1.0f);
}

void AnalogPolynomial::add(const AnalogPolynomial& other)
{
    combineInPlace(*this, other, 1.0f);
}

AnalogPolynomial AnalogPolynomial::sum(const AnalogPolynomial& other) const
{
    AnalogPolynomial result = *this;
    result.add(other);
    return result;
}

AnalogPolynomial AnalogPolynomial::difference(const AnalogPolynomial& other) const
{
    AnalogPolynomial result = *this;
    result.subtract(other);
    return result;
}

AnalogPolynomial AnalogPolynomial::product(const AnalogPolynomial& other) const
{
    AnalogPolynomial result;
    const int32_t mine = usedCount();
    const int32_t theirs = other.usedCount();
    result.count = mine + theirs - 1;
    // Counts of 4 and 5 just fit with 8; 5 and 5 would need 9. A refused product, or one with an
    // empty operand, gets count 0, which the trim below raises to 1 over zeroed coefficients,
    // giving the constant 0.
    if (mine < 1 || theirs < 1 || result.count > kMaxCoefficients) {
        result.count = 0;
    } else {
        for (int32_t i = 0; i < theirs; ++i)
            for (int32_t j = 0; j < mine; ++j)
                result.coefficients[i + j] += coefficients[j] * other.coefficients[i];
    }
    result.count = trimmedCount(result.coefficients, result.count);
    return result;
}

double AnalogPolynomial::valueAt(double s) const
{
    double value = 0.0;
    // Horner's scheme from the highest power down; a count of 0 gives 0.
    for (int32_t i = usedCount() - 1; i >= 0; --i)
        value = value * s + coefficients[i];
    return value;
}

}  // namespace dsp
