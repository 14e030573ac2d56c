// VU- and PPM-style level meter ballistics: a per-sample peak follower and a
// block-rate smoothing low-pass that gives the needle its inertia.
#pragma once

#include <cstdint>

#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/TimeConstants.h"

namespace dsp {

// A plain value object that an engine embeds, one per displayed channel (input
// and output, left and right). The audio thread feeds it one 16-sample block
// at a time; the GUI thread only reads `value` (a single float).
//
// Times are seconds, rates Hz. Times and rates that are not above 0 (or not
// finite) are ignored: the coefficients would divide by them.
struct LevelMeter
{
    float sampleRate = 44100.0f;           // Hz of the samples fed in
    float peak = 0.0f;                     // follower state, ≥ 1e-6 after a block
    float integrationTime = 0.023f;        // s: the follower's attack, also the smoothing cutoff
    float attackCoefficient = 0.0f;        // 1 − E^(−1/(integrationTime·sampleRate))
    float blockRate = 44100.0f / 16.0f;    // Hz
    float smoothingInput = 0.0f;           // x[n−1] of the smoothing low-pass
    float smoothingOutput = 0.0f;          // y[n−1] of the smoothing low-pass
    float b0 = 0.0f, b1 = 0.0f, a1 = 0.0f; // smoothing low-pass, feedback added
    float releaseTime = 0.67f;             // s
    float releaseCoefficient = 0.0f;       // 1 − E^(−1/(releaseTime·sampleRate))
    float value = 1e-6f;                   // the displayed value, linear
    int32_t mode = 0;                      // 0 VU ballistics, nonzero PPM
    float vuReferenceGain = 4.05f;         // input scaling in VU mode
    float ppmReferenceGain = 5.2f;         // input scaling in PPM mode
    float ceiling = 2.0f;                  // upper bound of the follower, linear
    float inputGain = 1.0f;                // extra input scaling

    // VU mode, 0.023 s integration, 0.67 s release at 44100 Hz.
    LevelMeter();

    // Ignored unless the rate differs from the stored one by more than 1 Hz.
    void setSampleRate(float rate);
    void setIntegrationTime(float seconds);
    // 0: VU (0.023 s), else PPM (0.0014 s); both release in 0.67 s. The
    // smoothing takes the mode's fixed cutoff.
    void setPpmMode(int32_t ppmMode);
    void setReleaseTime(float seconds);
    // The VU reading of a sine at `dB` below full scale is calibrated to 0 VU;
    // −14 dB gives the default reference gain 4.05.
    void setCalibration(float dB);
    void setCeilingDb(float dB);
    // Clears the follower and the smoothing; keeps mode, times, coefficients.
    void reset();

    // Follows 16 samples and answers the new value.
    float processBlock(const float* samples);
    // The same for a stereo pair (two consecutive buffers, left then right):
    // the follower sees the mean of the two magnitudes.
    float processStereoBlock(const SignalBuffer* pair);
    // One silent block.
    float decayOneBlock();
    // Lets the held value fall for `ms` milliseconds in which no audio ran; the
    // display jumps to the result.
    void decayMs(int32_t ms);

    // 20·log10(value), or −10000 below 1e-4.
    float valueDb() const;

private:
    float referenceGain() const { return (mode != 0 ? ppmReferenceGain : vuReferenceGain) * inputGain; }
    void follow(float x);
    float finishBlock();
    void setSmoothing(double omega);
};

}  // namespace dsp
