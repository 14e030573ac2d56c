/*
 * Derives the clipper shape, drive scale, high-pass and envelope coefficient of the power stage; a
 * changed sampleRate needs updateCoefficients() again, while reset() clears running state only.
 */
#include "effects/engines/amp/TubePowerStage.h"

#include <algorithm>
#include <cmath>


namespace amp {

void TubePowerStage::configure(float upper, float lower, float scale, float biasAmount, float seconds,
                               float depthArgument, float highPassFrequency)
{
    clipper.setShape(dsp::SoftClipper::kQuadraticKnee, upper, lower, 0.7f * upper, 0.7f * lower);
    depth = 1.0f - depthArgument;
    time = seconds;
    amount = biasAmount;
    // 0.7692308 = 1/1.3.
    driveScale = 0.7692308f / std::max(upper, -lower) * scale;
    highPassHz = highPassFrequency;
    updateCoefficients();
}

void TubePowerStage::updateCoefficients()
{
    highPass[0].sampleRate = sampleRate;
    highPass[0].setHighPass(highPassHz);
    highPass[1].copyDesignFrom(highPass[0]);
    // With 0.12 s at 88200 Hz the exponent is about -0.00233 and the coefficient about 0.0053; a
    // longer time or a higher rate makes it smaller.
    envelopeCoefficient = 1.0f - std::pow(10.0f, -24.615385f / (time * sampleRate));
}

void TubePowerStage::reset()
{
    highPass[0].reset();
    highPass[1].reset();
    envelope = 0.0f;
    biasRamp.current = 0.0f;
}

}  // namespace amp
