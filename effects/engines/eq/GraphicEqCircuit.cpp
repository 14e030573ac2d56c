#include "effects/engines/eq/GraphicEqCircuit.h"

#include <cmath>

namespace eq {

namespace {

struct BandComponents
{
    float r;   // Ω
    float lc;  // model 0: inductance L (H); models 1, 2: capacitance C1 (F)
    float c;   // model 0: capacitance C (F); models 1, 2: capacitance C2 (F)
};

struct CircuitModel
{
    float potOhms;
    float taperExponent;
    int32_t bandCount;
    BandComponents bands[kGraphicEqMaxBands];
};

// Bands 0–4 of model 0 resonate at 1/(2π·√(L·C)): 88 Hz, 371 Hz, 724 Hz,
// 1.57 kHz, 4.82 kHz.
constexpr CircuitModel kGraphicEqModels[kGraphicEqModelCount] = {
    {50000.0f, 0.35f, 5,
     {{470, 1.0f, 3.3e-6f}, {470, 0.39f, 4.7e-7f}, {470, 0.22f, 2.2e-7f},
      {1000, 0.068f, 1.5e-7f}, {1000, 0.033f, 3.3e-8f}}},
    {10000.0f, 0.6f, 7,
     {{100000, 1.5e-6f, 5.6e-8f}, {47000, 6.8e-7f, 3.3e-8f}, {100000, 3.3e-7f, 1.5e-8f},
      {100000, 1.5e-7f, 8.2e-9f}, {82000, 1.0e-7f, 3.9e-9f}, {82000, 3.9e-8f, 2.2e-9f},
      {820, 0.0f, 4.7e-8f}}},
    {10000.0f, 0.6f, 7,
     {{100000, 3.3e-6f, 8.2e-8f}, {100000, 1.5e-6f, 3.3e-8f}, {100000, 2.6e-7f, 1.9e-8f},
      {82000, 2.2e-7f, 1.7e-8f}, {100000, 1.5e-7f, 8.2e-9f}, {82000, 8.2e-8f, 6.8e-10f},
      {820, 0.0f, 4.7e-8f}}},
};

// The resistors of the boost/cut stage (Ω) and the constant of the
// second-order networks.
constexpr double kGraphicFeedbackOhms = 3300.0;
constexpr double kInputOhms = 330.0;
constexpr double kNetworkConstant = 3300000.0;

const CircuitModel& modelOf(int32_t model)
{
    return kGraphicEqModels[model >= 0 && model < kGraphicEqModelCount ? model : 0];
}

}  // namespace

int32_t graphicEqBandCount(int32_t model)
{
    return modelOf(model).bandCount;
}

float graphicEqWiper(int32_t model, float n)
{
    const float p = std::pow(0.98f * std::fabs(2.0f * n - 1.0f), modelOf(model).taperExponent);
    return n > 0.5f ? 0.5f + 0.5f * p : 0.5f - 0.5f * p;
}

GraphicEqBandPolynomials graphicEqBand(int32_t model, int32_t band, float wiper)
{
    const CircuitModel& m = modelOf(model);
    const BandComponents& k = m.bands[band >= 0 && band < m.bandCount ? band : 0];
    const double rp = m.potOhms;
    const double x = rp * double(wiper);  // Ω on the boost side of the wiper
    const double y = rp - x;              // Ω on the cut side
    const double r = k.r;
    GraphicEqBandPolynomials p{};
    if (model == 0) {
        const double l = k.lc, c = k.c;
        p.d2 = rp * l * c;
        p.d1 = c * (y * (x + kGraphicFeedbackOhms) + rp * r);
        p.d0 = rp;
        p.b1 = kGraphicFeedbackOhms * c * (x - y);
        return p;
    }
    const double c2 = k.c;
    if (band == 6) {
        p.firstOrder = true;
        p.d1 = c2 * (y * (x + kGraphicFeedbackOhms) + rp * r);
        p.d0 = rp;
        p.b1 = kGraphicFeedbackOhms * c2 * (x - y);
        return p;
    }
    const double c1 = k.lc;
    p.d2 = c1 * c2 * (kInputOhms * y * (x + kGraphicFeedbackOhms) + kNetworkConstant * r);
    p.d1 = c1 * y * (x + kGraphicFeedbackOhms) + kNetworkConstant * (c1 + c2);
    p.d0 = rp;
    p.b2 = kGraphicFeedbackOhms * c1 * (x - y) * kInputOhms * c2;
    p.b1 = kGraphicFeedbackOhms * c1 * (x - y);
    return p;
}

}  // namespace eq
