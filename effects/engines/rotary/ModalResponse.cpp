/*
 * Builds responses from decaying sines, measures their strongest frequency by direct summation,
 * and scales them so that this peak meets a requested gain.
 */
#include "effects/engines/rotary/ModalResponse.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace rotary {

namespace {
}

double modalSample(const Mode* modes, int32_t count, int32_t n)
{
    const double t = double(n) / kResponseRate;
    double v = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const Mode& m = modes[i];
        v += m.amplitude * std::exp(-t / m.decay) * std::sin(2.0 * std::numbers::pi * m.frequency * t + 0.3);
    }
    return v;
}

double peakGain(const float* h, int32_t length)
{
    double peak = 0.0;
    for (int k = 0; k < 96; ++k) {
        const double f = 20.0 * std::pow(1000.0, double(k) / 95.0);
        // One sample's turn at f; its running product makes sum the response's Fourier transform
        // at that frequency.
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * f / kResponseRate);
        std::complex<double> rotor = 1.0, sum = 0.0;
        for (int32_t n = 0; n < length; ++n, rotor *= step)
            sum += double(h[n]) * rotor;
        peak = std::max(peak, std::abs(sum));
    }
    return peak;
}

// The fade comes before the measurement because it alters the spectrum. With length 512 and from
// 384, sample 448 is halved. The response must not be all zero, as its peak is the divisor.
void finishResponse(float* h, int32_t length, int32_t from, double gain)
{
    for (int32_t n = from; n < length; ++n)
        h[n] = float(h[n] * (0.5 + 0.5 * std::cos(std::numbers::pi * double(n - from) / double(length - from))));
    const double scale = gain / peakGain(h, length);
    for (int32_t n = 0; n < length; ++n)
        h[n] = float(h[n] * scale);
}

}  // namespace rotary
