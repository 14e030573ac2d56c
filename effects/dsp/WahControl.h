// The wah: a control that turns the input's envelope and a low-frequency
// oscillator into a pedal position, and the filter that a position sets.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

// Runs once per 16-sample block: the position rises with the input's level
// (above 400 Hz) times the envelope depth, plus the oscillator's swing.
class WahControl
{
public:
    // The tempo-synced note lengths, in whole notes, by division index 0..18.
    static constexpr int32_t kSyncDivisions = 19;
    static const float kSyncNoteLengths[kSyncDivisions];

    WahControl();

    // Rate in Hz: the oscillator's block rate and increment, the detector's
    // coefficient and high-pass. A rate that is not above 0 is ignored.
    void setSampleRate(float rate);
    // Note length by index (clamped to 0..18) and the increment it gives.
    void setSyncDivision(int32_t index);
    // Envelope 0, oscillator phase 0, the shared random sequence back at its
    // seed and one tick, detector high-pass cleared.
    void reset();
    // The wah position for this block of input.
    float processBlock(const SignalBuffer& input);

    float depthTarget = 0.0f;   // envelope depth the smoothed depth follows
    float smoothedDepth = 0.0f;
    float lfoDepth = 0.0f;
    float sensitivity = 1.0f;
    float detectorTime = 0.4f;  // seconds
    Lfo& oscillator() { return oscillator_; }
    float envelope() const { return envelope_; }
    float detectorCoefficient() const { return detectorCoefficient_; }

private:
    void updateDetector();

    SignalBuffer detectorBlock_;
    OnePoleFilter detectorHighPass_;
    Lfo oscillator_;
    float envelope_ = 0.0f;
    float detectorCoefficient_ = 0.0f;
    float sampleRate_ = 44100.0f;
};

// One biquad per channel (the same coefficients) set from a wah position:
// the centre moves from 300 Hz at position 0 upward by 2.3 octaves per unit.
struct WahFilter
{
    enum Mode : int32_t { kLowPass = 0, kBandPass = 1, kHighPass = 2 };  // others: band-pass

    int32_t mode = kBandPass;
    Biquad sections[2];

    void setSampleRate(float rate);
    // Plain bilinear design of the position's prototype, copied to both
    // channels.
    void setPosition(float position);
};

// A static curve in the dB domain: levels above the threshold are reduced,
// by a fixed ratio in limit mode, else by a slope that depends on the level,
// the character (−5..−1) and the scale; levels at or below it pass.
struct KneeCurve
{
    int32_t limitMode = 0;
    float threshold = 0.0f;   // dB
    float character = -3.0f;  // −5..−1 (clamped)
    float scale = 1.0f;       // a value not above 0 counts as 1
};

// The output level in dB for an input level in dB.
float kneeCurve(const KneeCurve& curve, float levelDb);

}  // namespace dsp
