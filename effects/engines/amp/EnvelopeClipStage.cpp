/*
 * Turns times and a level into the stage's per-sample coefficients and clipper shape; the time
 * setters read sampleRate when called, so set it first and call them again after it changes.
 */
#include "effects/engines/amp/EnvelopeClipStage.h"

#include <cmath>

namespace amp {

void EnvelopeClipStage::setRiseTime(float seconds)
{
    // The power lies close to 1, and subtracting it in single precision would lose most digits of
    // the small difference.
    riseCoefficient = float(1.0 - std::pow(10.0, -2.0 / (double(seconds) * double(sampleRate))));
}

void EnvelopeClipStage::setFallTime(float seconds)
{
    fallFactor = std::pow(10.0f, -2.0f / (seconds * sampleRate));
}

void EnvelopeClipStage::setFallTimeNatural(float seconds)
{
    fallFactor = std::pow(2.718f, -1.0f / (seconds * sampleRate));
}

void EnvelopeClipStage::setClipLevel(float level)
{
    clipper.setShape(dsp::SoftClipper::kQuadraticKnee, level, -level, 0.5f * level, -0.5f * level);
}

}  // namespace amp
