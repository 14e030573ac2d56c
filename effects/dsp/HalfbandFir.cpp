#include "effects/dsp/HalfbandFir.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "effects/dsp/KaiserWindow.h"

namespace dsp {

int32_t HalfbandFir::halfLengthFor(float rate, float passEdge, float attenuationDb)
{
    const double transition = (double(rate) / 2.0 - double(passEdge) * 2.0) / double(rate);  // of the rate
    if (!(transition > 0.0))
        return 0;
    // Kaiser's estimate of the length for this attenuation and transition.
    const double taps = (double(attenuationDb) - 7.95) / (2.285 * 2.0 * 3.14159265358979323846 * transition);
    auto half = std::max(static_cast<int32_t>(std::ceil(taps / 2.0)), 1);
    if ((half & 1) == 0)
        ++half;   // odd: the outermost taps are odd ones, not zeros
    return half <= kMaxHalfLength ? half : 0;
}

bool HalfbandFir::design(float rate, float passEdge, float attenuationDb)
{
    const int32_t half = halfLengthFor(rate, passEdge, attenuationDb);
    if (half == 0)
        return false;
    halfLength_ = half;
    const double beta = kaiserBeta(attenuationDb);
    for (int32_t k = 1; k <= halfLength_; k += 2) {
        const double sinc = std::sin(3.14159265358979323846 * k / 2.0) / (3.14159265358979323846 * k);
        taps_[k / 2] = float(sinc * kaiserWindow(double(k) / double(halfLength_ + 1), beta));
    }
    reset();
    return true;
}

float HalfbandFir::tap(int32_t k) const
{
    k = std::abs(k);
    if (k == 0)
        return 0.5f;
    if (k > halfLength_ || (k & 1) == 0)
        return 0.0f;
    return taps_[k / 2];
}

void HalfbandFir::reset()
{
    std::fill(std::begin(decimateHistory_), std::end(decimateHistory_), 0.0f);
    std::fill(std::begin(interpolateHistory_), std::end(interpolateHistory_), 0.0f);
}

void HalfbandFir::decimate(float* out, const float* in)
{
    const int32_t m = halfLength_;
    float* x = decimateHistory_;
    std::memcpy(x + 2 * m, in, 16 * sizeof(float));
    for (int32_t j = 0; j < 8; ++j) {
        // Output j is centred on block sample 2j, M samples back.
        const float* centre = x + m + 2 * j;
        float y = 0.5f * centre[0];
        for (int32_t k = 1; k <= m; k += 2)
            y += taps_[k / 2] * (centre[-k] + centre[k]);
        out[j] = y;
    }
    std::memmove(x, x + 16, size_t(2 * m) * sizeof(float));
}

void HalfbandFir::interpolate(float* out, const float* in)
{
    // The zero-stuffed stream u has u[2i] = in[i]; out = 2·(u filtered),
    // delayed by M. Even outputs meet the centre tap and zeros, odd outputs
    // the odd taps.
    const int32_t m = halfLength_;
    const int32_t kept = m;   // half-rate samples the taps reach back
    float* z = interpolateHistory_;
    std::memcpy(z + kept, in, 8 * sizeof(float));
    for (int32_t n = 0; n < 16; ++n) {
        // Full-rate position n − M of the stuffed stream, in half-rate terms.
        const int32_t position = n - m;   // odd M: even n gives an odd position
        if ((position & 1) == 0) {
            out[n] = z[kept + position / 2];
            continue;
        }
        float y = 0.0f;
        for (int32_t k = 1; k <= m; k += 2) {
            // u[position − k] and u[position + k] are samples (position ∓ k)/2.
            y += taps_[k / 2] * (z[kept + (position - k) / 2] + z[kept + (position + k) / 2]);
        }
        out[n] = 2.0f * y;
    }
    std::memmove(z, z + 8, size_t(kept) * sizeof(float));
}

}  // namespace dsp
