// The coefficient records that filter sections hand to the four-lane
// cascades. Feedback coefficients carry the sign with which they are added:
// y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] + a1·y[n−1] + a2·y[n−2].
#pragma once

namespace dsp {

struct FirstOrderCoefficients
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
};

struct BiquadCoefficients
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};

}  // namespace dsp
