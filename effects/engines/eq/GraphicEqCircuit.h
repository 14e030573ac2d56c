// The analog boost/cut graphic equaliser circuits behind the graphic
// equaliser engine and bank: pot taper, component tables and each band's
// transfer function.
#pragma once

#include <cstdint>

namespace eq {

// Circuit models 0–2: five series R-L-C bands on 50 kΩ pots (model 0), or
// six R-C-C bands and a first-order treble shelf on 10 kΩ pots (models 1
// and 2).
inline constexpr int32_t kGraphicEqModelCount = 3;
inline constexpr int32_t kGraphicEqMaxBands = 7;

int32_t graphicEqBandCount(int32_t model);

// The wiper position (0..1, 0.5 = flat) of a slider at normalized position
// n (0 = −15 dB, 0.5 = 0 dB, 1 = +15 dB): 0.5 ± 0.5·(0.98·|2n − 1|)^c with
// c = 0.35 (model 0) or 0.6 (models 1 and 2). The ends are never reached.
float graphicEqWiper(int32_t model, float n);

// A band's transfer function (D(s) + B(s))/D(s): D the network's
// denominator, B the boost term, coefficients by power of s. B is 0 with the
// wiper at the centre; swapping the wiper's two sides (n ↔ 1 − n) turns
// D + B into D and D into D + B, so the responses for n and 1 − n are exact
// reciprocals.
struct GraphicEqBandPolynomials
{
    double d2, d1, d0;  // D(s) = d2·s² + d1·s + d0
    double b2, b1;      // B(s) = b2·s² + b1·s
    bool firstOrder;    // the treble shelf of models 1 and 2 (d2 = b2 = 0)
};

// Band `band` (0 … count − 1) of `model` with its wiper at `wiper`.
GraphicEqBandPolynomials graphicEqBand(int32_t model, int32_t band, float wiper);

}  // namespace eq
