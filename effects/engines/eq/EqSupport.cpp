/*
 * Checks sample rates and curve sizes before they are used, and supplies the frequency and level
 * scales of the response curve.
 */
#include "effects/engines/eq/EqSupport.h"

#include <cmath>

#include "foundation/Log.h"

namespace eq {

bool usableSampleRate(float rate, const char* engineName)
{
    if (std::isfinite(rate) && rate > 0.0f)
        return true;
    logError("%s: sample rate %g refused, the previous rate stays\n", engineName, double(rate));
    return false;
}

int32_t displayPointCount(const float* points)
{
    if (points == nullptr)
        return 0;
    const float n = points[0];
    // Written as a negation so that NaN is refused too, before the cast.
    if (!(n >= 2.0f && n <= float(kMaxDisplayPoints)) || n != std::trunc(n)) {
        logError("Response curve: %g points asked, 2 to %d expected; nothing drawn\n", double(n),
                 kMaxDisplayPoints);
        return 0;
    }
    return static_cast<int32_t>(n);
}

float displayFrequency(int32_t i, int32_t n)
{
    // Four points give 20, 200, 2000 and 20000 Hz; n must be at least 2.
    return static_cast<float>(20.0 * std::pow(1000.0, double(i) / double(n - 1)));
}

float levelDb(double magnitude)
{
    // 1e-10 is −200 dB itself; NaN also lands here.
    if (!(magnitude > 1e-10))
        return -200.0f;
    return static_cast<float>(20.0 * std::log10(magnitude));
}

}  // namespace eq
