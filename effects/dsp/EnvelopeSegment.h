// One curved segment of an envelope: from a start level to an end level over
// a number of samples, linear, power-curved or S-shaped.
#pragma once

#include <cstdint>

namespace dsp {

// A plain value object restarted by every stage change of its envelope.
// Levels are offsets on the scale −1 (silent) to 0 (full level). After
// `length` samples the segment holds its end level for as long as it is read.
struct EnvelopeSegment
{
    enum Type : int32_t {
        kLinear = 0,  // any number other than 1 and 2 is linear too
        kPower = 1,   // p^curve
        kSCurve = 2,  // a logistic curve rescaled to run from 0 to 1
    };

    float startLevel = 0.0f;  // level at the first sample
    float endLevel = 0.0f;    // level reached at position 1
    float curve = 0.0f;       // power: the exponent; S-curve: the steepness k
    float sigmoidOffset = 0.0f;  // S-curve: 1/(e^(k/2) + 1), the logistic at p = 0
    float sigmoidScale = 0.0f;   // S-curve: 1/(logistic at p = 1 − sigmoidOffset)
    float step = 0.0f;           // 1/length
    int32_t length = 0;          // samples
    int32_t position = 0;        // samples already read, 0 … length
    int32_t type = kLinear;

    // Starts a segment of `samples` samples (callers never pass 0 or less: a
    // held level uses 1000000000 samples). For the S-curve `shape` 0 … 1 maps
    // to a steepness of 4 … 24; for the power curve it is the exponent.
    void start(float from, float to, int32_t samples, int32_t curveType, float shape);

    // The level at the current position, then one step (up to `length`).
    float next();
};

}  // namespace dsp
