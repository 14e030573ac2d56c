/*
 * Looks up component values by switch position and works out the coefficients of each band's
 * analog transfer function. The functions keep no state and know no sample rate; the caller passes
 * the prototypes on to designSection. The arithmetic runs in double and is narrowed to float only
 * when a prototype is built.
 */
#include "effects/engines/eq/ChannelEqCircuit.h"

#include <algorithm>

namespace eq::channel {

namespace {

// Keeps the table indexes in bounds: 12 with top 10 reads the last entry, -1 the first.
int32_t clampSwitch(int32_t value, int32_t top)
{
    return std::clamp(value, int32_t{0}, top);
}

// Low band: capacitor (F) by Low Freq, resistors (Rd, Rc) in ohms by Low Gain.
constexpr double kLowCapacitor[3] = {1.17e-7, 7.8e-8, 4.7e-8};
constexpr double kLowResistors[11][2] = {
    {1e6, 6490}, {1e6, 14700},  {1e6, 24300},  {1e6, 37400}, {1e6, 68100}, {1e6, 1e6},
    {68100, 1e6}, {37400, 1e6}, {24300, 1e6}, {14700, 1e6}, {6490, 1e6},
};

// Mid band constants (g, f, e, d, c, b) by Mid Q.
constexpr double kMidQ[3][6] = {
    {8.443116e13, 250846.2, 0.001254231, 5.8948855, 1.2133162e9, 5.894886e16},
    {1.0553896e14, 673002, 0.00336501, 15.815547, 3.255239e9, 1.5815547e17},
    {1.5367389e16, 3.0591e8, 1.52955, 7188.885, 1.479654e12, 7.1888854e19},
};
// Mid Freq resistor h (ohms).
constexpr double kMidFreq[11] = {90909, 63758, 45346, 32000, 23000, 16200,
                                 11500, 8060,  5620,  3830,  2870};
// Mid Gain resistor v (ohms): cuts 0–4, boosts 6–10 (5 is flat).
constexpr double kCircuitMidGain[11] = {2210, 3010, 4640, 7500, 17800, 0,
                                 17800, 7500, 4640, 3010, 2210};

// High band (f, e) by High Freq, (l, h) in ohms by High Gain.
constexpr double kHighFreq[3][2] = {{1.2079e-4, 4.7e-9}, {8.4809995e-5, 3.3e-9}, {6.0395e-5, 2.35e-9}};
// Apart from the flat step, l + h is 2570 and step 10 - k swaps the pair of step k.
constexpr double kHighGain[11][2] = {
    {0, 2570},    {750, 1820},  {1180, 1390}, {1540, 1030}, {2010, 560}, {0, 0},
    {560, 2010},  {1030, 1540}, {1390, 1180}, {1820, 750},  {2570, 0},
};

// HPF (B, K, D) by position 1–3; LPF x (ohms) by position 0–4.
constexpr double kHighPass[3][3] = {
    {0.01571798, 3.9732, 0.003999}, {0.006477417, 2.5972, 0.00258}, {0.004082592, 2.064, 0.002021}};
constexpr double kLowPassX[5] = {6160, 4360, 3160, 2480, 680};
// The off position's first-order high-pass, Hz.
constexpr float kHighPassOffHz = 7.23f;

AnalogBandPrototype second(double n2, double n1, double n0, double d2, double d1, double d0)
{
    return AnalogBandPrototype::secondOrder(float(n2), float(n1), float(n0), float(d2), float(d1),
                                            float(d0));
}

AnalogBandPrototype first(double n1, double n0, double d1, double d0)
{
    return AnalogBandPrototype::firstOrder(float(n1), float(n0), float(d1), float(d0));
}

}  // namespace

AnalogBandPrototype lowBand(int32_t freqSwitch, int32_t gainSwitch)
{
    const double c = kLowCapacitor[clampSwitch(freqSwitch, 2)];
    const double rd = kLowResistors[clampSwitch(gainSwitch, 10)][0];
    const double rc = kLowResistors[clampSwitch(gainSwitch, 10)][1];
    const double e = 6.724e9 * c * c * rc;
    const double f = 164000.0 * c * rc;
    // The gain at 0 Hz is n0/d0. Gain step 0 (rd 1e6, rc 6490) gives about 0.079 or -22 dB, step
    // 10 about 12.6 or +22 dB. Step 5 is not a wire but comes out at 0.9998.
    return second(e * rd, 6.724e9 * c * rc + f * rd, (rd + 82000.0) * rc,
                  (1.47928e12 * c * c + e) * rd, (6.76008e9 * c + f) * rd, (rc + 82220.0) * rd);
}

AnalogBandPrototype midBand(int32_t freqSwitch, int32_t gainSwitch, int32_t qSwitch)
{
    const int32_t gainStep = clampSwitch(gainSwitch, 10);
    // Must return before the table's 0 ohms is used: v = 0 would make r zero and turn the flat
    // step into a notch.
    if (gainStep == 5)
        return AnalogBandPrototype::wire();
    const double* k = kMidQ[clampSwitch(qSwitch, 2)];
    const double g = k[0], f = k[1], e = k[2], d = k[3], c = k[4], b = k[5];
    const double h = kMidFreq[clampSwitch(freqSwitch, 10)];
    const double v = kCircuitMidGain[gainStep];
    const double m = (e + 0.007188885) * h * h;
    const double u = m * v + d * h * h;
    const double t = g * v + b;
    const double shared = f * h * v;
    const bool boost = gainStep > 5;
    // The outer terms are equal above and below, so the centre gain is r/o, and h cancels out of
    // it. At Mid Q 1, step 10 gives (3.255e9 + 1.487e9)/1.487e9, about 3.19 or +10 dB; step 0
    // swaps the terms for -10 dB.
    const double r = boost ? c * h + shared : shared;
    const double o = boost ? shared : c * h + shared;
    return second(u, r, t, u, o, t);
}

AnalogBandPrototype highBand(int32_t freqSwitch, int32_t gainSwitch)
{
    const int32_t freqStep = clampSwitch(freqSwitch, 2);
    const int32_t gainStep = clampSwitch(gainSwitch, 10);
    if (gainStep == 5)
        return AnalogBandPrototype::wire();
    const double f = kHighFreq[freqStep][0];
    const double e = kHighFreq[freqStep][1];
    const double l = kHighGain[gainStep][0];
    const double h = kHighGain[gainStep][1];
    // A cut leaves 0 Hz at gain 1 and tends to l/(l + h) at high frequencies: 2010/2570 or -2.1 dB
    // at step 4. At step 0 l is 0, so the response keeps falling.
    if (gainStep < 5)
        return first(f * l, l + 2570.0, (l + h) * f, l + 2570.0);
    const double o = (l * e + f) * h + 2570.0 * e * l;
    const double r = h + 2570.0;
    // With h = 0 the squared terms vanish, which leaves a first-order shelf. Its top gain is 1 +
    // f/(2570·e) = 11, about +20.8 dB, for each frequency step.
    if (gainStep == 10)
        return first(f * l + o, r, o, r);
    const double t = f * e * l * h;
    // The two lowest boosts of the highest frequency step carry a larger
    // middle term (×1.1885, about +1.5 dB).
    const double k = freqStep == 2 && (gainStep == 6 || gainStep == 7) ? 1.1885022 : 1.0;
    // Numerator and denominator share their outer terms, so the gain returns to 1 at both ends and
    // f·l lifts the range between.
    return second(t, (f * l + o) * k, r, t, o, r);
}

CutFilterParts highPass(int32_t position)
{
    const int32_t p = clampSwitch(position, 3);
    if (p == 0)
        return {AnalogBandPrototype::wire(), AnalogBandPrototype::highPassCorner(kHighPassOffHz)};
    const double b = kHighPass[p - 1][0];
    const double k = kHighPass[p - 1][1];
    const double d = kHighPass[p - 1][2];
    // Both parts share nearly one corner: for position 1, sqrt(1000/0.01572) is 252 rad/s and
    // 1/0.003999 is 250 rad/s, about 40 Hz.
    return {second(b, 0.0, 0.0, b, k, 1000.0), first(d, 0.0, d, 1.0)};
}

CutFilterParts lowPass(int32_t position)
{
    const double x = kLowPassX[clampSwitch(position, 4)];
    // Both corners move with 1/x: 6160 ohms puts them near 6.2 kHz, 680 ohms near 56.5 kHz.
    return {second(0.0, 0.0, 1000.0, 1.71396e-14 * x * x, 4.14e-6 * x, 1000.0),
            first(0.0, 1.0, 4.13e-9 * x, 1.0)};
}

AnalogBandPrototype inputStage()
{
    return first(1.21393105e-5, 1.0, 1.5580206e-5, 1.0);
}

}  // namespace eq::channel
