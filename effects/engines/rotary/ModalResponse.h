// Impulse responses made of decaying resonances: the built-in responses of
// the rotary speakers' horns, rotors and cabinets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rotary {

inline constexpr double kResponseRate = 44100.0;  // Hz, the rate the responses are written for

// One decaying resonance.
struct Mode
{
    double frequency;  // Hz
    double decay;      // seconds to fall by 1/e
    double amplitude;
};

// Sample n of a sum of decaying sines, t = n / 44100 s.
double modalSample(const Mode* modes, int32_t count, int32_t n);
// The largest magnitude of the response over 20 Hz … 20 kHz (96 points,
// log-spaced).
double peakGain(const float* h, int32_t length);
// Fades h[from..length) out with a half cosine (the last sample stays above
// zero), then scales h to the given largest gain.
void finishResponse(float* h, int32_t length, int32_t from, double gain);

// A sum of decaying resonances, faded out over its last quarter so that it
// ends at zero, and scaled to the given largest gain.
template <size_t N, size_t M>
std::array<float, N> resonantResponse(const Mode (&modes)[M], double gain)
{
    std::array<float, N> h{};
    for (size_t n = 0; n < N; ++n)
        h[n] = float(modalSample(modes, int32_t(M), int32_t(n)));
    finishResponse(h.data(), int32_t(N), int32_t(N - N / 4), gain);
    return h;
}

}  // namespace rotary
