#include "effects/dsp/Prewarp.h"

#include <cmath>
#include <numbers>

namespace dsp {

float clampToPrewarpRange(float hz, float rate)
{
    const float highest = kHighestPrewarpShare * rate;
    return hz > highest ? highest : hz;
}

float prewarpedHz(float hz, float rate)
{
    const double f = clampToPrewarpRange(hz, rate);
    return static_cast<float>(std::tan(std::numbers::pi * f / double(rate)) * double(rate) / std::numbers::pi);
}

float prewarpedPiHz(float piHz, float rate)
{
    const double highest = std::numbers::pi * double(kHighestPrewarpShare) * double(rate);
    const double x = piHz > highest ? highest : double(piHz);
    return static_cast<float>(std::tan(x / double(rate)) * double(rate) / std::numbers::pi);
}

}  // namespace dsp
