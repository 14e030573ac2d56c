// Complex roots of the analog polynomials: closed forms up to degree 3, the
// eigenvalues of the companion matrix for degrees 4 to 7.
#pragma once

#include <cstdint>

#include "effects/dsp/AnalogPolynomial.h"

namespace dsp {

// All n = count − 1 roots of the polynomial into re[0..n−1], im[0..n−1]
// (caller's arrays of at least n entries). Degree 1 to 3 in closed form
// (solveQuadratic, solveCubic), 4 to 7 as the eigenvalues of the companion
// matrix (balanc, elmhes, hqr). Allocates nothing; safe on the audio thread.
//
// Answers true when every root was found; false (with NaN in every entry
// that holds no root) when the eigenvalue iteration did not converge, a
// coefficient is not finite, or the highest coefficient in use is zero
// (callers trim first). A degree below 1 writes nothing and answers true
// (there is no root to find).
bool findPolynomialRoots(const AnalogPolynomial& polynomial, double* re, double* im);

// Roots of x² + a·x + b into re[0..1], im[0..1]: the larger real root first;
// a complex pair with the positive imaginary part first.
void solveQuadratic(double a, double b, double* re, double* im);

// Roots of x³ + a·x² + b·x + c into re[0..2], im[0..2]; the first root is
// real. A short Newton search from x = −30 finds a real root where it
// settles within ten steps (the other two then come from the deflated
// quadratic); otherwise the closed form answers.
void solveCubic(double a, double b, double c, double* re, double* im);

// The closed form of solveCubic alone (Cardano with the trigonometric form
// for three real roots), real root first.
void solveCubicClosedForm(double a, double b, double c, double* re, double* im);

}  // namespace dsp
