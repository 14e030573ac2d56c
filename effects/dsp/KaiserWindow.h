// The Kaiser window and its shape parameter for a wanted attenuation: the
// taper of windowed-sinc filters (the true-peak detector's interpolation).
#pragma once

#include <cmath>

namespace dsp {

// The modified Bessel function of the first kind, order 0, by its series.
inline double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 60; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// The window at r = position / half-width (−1 … 1); 0 outside.
inline double kaiserWindow(double r, double beta)
{
    if (r <= -1.0 || r >= 1.0)
        return 0.0;
    return besselI0(beta * std::sqrt(1.0 - r * r)) / besselI0(beta);
}

// Kaiser's shape parameter for a stop band `attenuationDb` down.
inline double kaiserBeta(double attenuationDb)
{
    if (attenuationDb > 50.0)
        return 0.1102 * (attenuationDb - 8.7);
    if (attenuationDb >= 21.0)
        return 0.5842 * std::pow(attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
    return 0.0;
}

}  // namespace dsp
