/*
 * Plays a ramp between two levels: start fixes the curve's constants, then each next call returns
 * one value and advances until the end level holds.
 */
#include "effects/dsp/EnvelopeSegment.h"

#include <cmath>

namespace dsp {

void EnvelopeSegment::start(float from, float to, int32_t samples, int32_t curveType, float shape)
{
    startLevel = from;
    endLevel = to;
    length = samples;
    type = curveType;
    position = 0;
    // samples must be positive. A linear ramp from 0 to 1 over 4 gives 0, 0.25, 0.5, 0.75, then 1.
    step = 1.0f / static_cast<float>(samples);
    if (curveType == kPower) {
        curve = shape;
    } else if (curveType == kSCurve) {
        const float k = shape * 20.0f + 4.0f;
        curve = k;
        // Offset and scale stretch the sigmoid to run exactly from 0 to 1.
        sigmoidOffset = 1.0f / (std::exp(k * 0.5f) + 1.0f);
        sigmoidScale = 1.0f / (1.0f / (std::exp(-k * 0.5f) + 1.0f) - sigmoidOffset);
    }
}

float EnvelopeSegment::next()
{
    const float p = static_cast<float>(position) * step;
    if (position < length)
        ++position;
    float f;
    if (type == kPower)
        f = std::pow(p, curve);
    else if (type == kSCurve)
        f = (1.0f / (std::exp((0.5f - p) * curve) + 1.0f) - sigmoidOffset) * sigmoidScale;
    else
        f = p;
    return startLevel + (endLevel - startLevel) * f;
}

}  // namespace dsp
