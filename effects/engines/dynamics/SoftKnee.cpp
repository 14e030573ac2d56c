/*
 * Turns a threshold in dB and a slope into the knee coefficients that curve reads, deriving them
 * again after either setter.
 */
#include "effects/engines/dynamics/SoftKnee.h"

#include <cmath>

void SoftKnee::setThreshold(float thresholdDb)
{
    thresholdDb_ = thresholdDb;
    update();
}

void SoftKnee::setSlope(float slope)
{
    slope_ = slope;
    update();
}

void SoftKnee::update()
{
    const float t = std::log(std::pow(10.0f, thresholdDb_ / 20.0f));
    threshold_ = t;
    // T = 0 and slope 0.5 give k2 = −0.25, k1 = 0.75 and k0 = −0.0625, so y(−0.5) = −0.5.
    k2_ = (slope_ - 1.0f) / 2.0f;
    k1_ = slope_ - (t + 0.5f) * (slope_ - 1.0f);
    k0_ = (t - 0.5f) - k2_ * (t - 0.5f) * (t - 0.5f) - k1_ * (t - 0.5f);
}
