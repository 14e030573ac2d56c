#include "RotaryImpulses.h"

#include <array>
#include <cmath>
#include <complex>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;  // Hz, the rate the responses are written for

// One decaying resonance of a response.
struct Mode
{
    double frequency;  // Hz
    double decay;      // seconds to fall by 1/e
    double amplitude;
};

// The largest magnitude of the response over 20 Hz … 20 kHz (96 points,
// log-spaced).
template <size_t N>
double peakGain(const std::array<float, N>& h)
{
    double peak = 0.0;
    for (int k = 0; k < 96; ++k) {
        const double f = 20.0 * std::pow(1000.0, double(k) / 95.0);
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi * f / kRate);
        std::complex<double> rotor = 1.0, sum = 0.0;
        for (size_t n = 0; n < N; ++n, rotor *= step)
            sum += double(h[n]) * rotor;
        peak = std::max(peak, std::abs(sum));
    }
    return peak;
}

// A sum of decaying resonances, faded out over its last quarter so that it
// ends at zero, and scaled to the given largest gain.
template <size_t N, size_t M>
std::array<float, N> resonantResponse(const Mode (&modes)[M], double gain)
{
    std::array<float, N> h{};
    const size_t fadeStart = N - N / 4;
    for (size_t n = 0; n < N; ++n) {
        const double t = double(n) / kRate;
        double v = 0.0;
        for (const Mode& m : modes)
            v += m.amplitude * std::exp(-t / m.decay) * std::sin(2.0 * kPi * m.frequency * t + 0.3);
        if (n >= fadeStart)
            v *= 0.5 + 0.5 * std::cos(kPi * double(n - fadeStart) / double(N - fadeStart));
        h[n] = float(v);
    }
    const double scale = gain / peakGain(h);
    for (float& x : h)
        x = float(x * scale);
    return h;
}

// The horn: a compression driver's band from about 700 Hz to 5 kHz. Its
// path gain (0.07 × balance × level) brings a mid-band tone back near unity.
constexpr Mode kHornModes[] = {
    {700.0, 0.0020, 1.0}, {1500.0, 0.0015, 0.8}, {3000.0, 0.0010, 0.6}, {5200.0, 0.0006, 0.3}};
// The bass rotor's baffle: the lows it throws, 90 to 450 Hz.
constexpr Mode kRotorModes[] = {{90.0, 0.012, 1.0}, {220.0, 0.008, 0.8}, {450.0, 0.004, 0.5}};
// The cabinet around the bass speaker: its low resonances up to about 900 Hz.
constexpr Mode kCabinetModes[] = {
    {65.0, 0.040, 1.0}, {130.0, 0.030, 0.7}, {260.0, 0.020, 0.5}, {520.0, 0.010, 0.3}, {900.0, 0.005, 0.15}};

const auto kHorn = resonantResponse<kHornImpulseLength>(kHornModes, 14.0);
const auto kRotor = resonantResponse<kRotorImpulseLength>(kRotorModes, 100.0);
const auto kCabinet = resonantResponse<kCabinetImpulseLength>(kCabinetModes, 100.0);

}  // namespace

const float* hornImpulse()
{
    return kHorn.data();
}

const float* rotorImpulse()
{
    return kRotor.data();
}

const float* cabinetImpulse()
{
    return kCabinet.data();
}
