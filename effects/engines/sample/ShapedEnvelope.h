// The control-rate envelope of the sample player: attack, hold, decay,
// sustain and release, each moving segment with its own curve, advanced once
// per 16-sample block. Levels run from -1 (silent) to 0 (full).
#pragma once

#include <cstdint>

#include "effects/dsp/EnvelopeSegment.h"

class ShapedEnvelope
{
public:
    enum Stage : int32_t { kAttack = 0, kHold = 1, kDecay = 2, kSustain = 3, kRelease = 4 };
    // Segment curves (EnvelopeSegment): 0 linear, 1 power, 2 S-curve.
    static constexpr int32_t kForever = 1000000000;   // ticks of a held level

    ShapedEnvelope();

    // Lengths become whole ticks (control rate × seconds, truncated); the
    // sustain level is held to -1..0. Amounts: the exponent of a power curve,
    // the steepness setting of an S-curve.
    void setup(float attackSeconds, int32_t attackType, float attackAmount, float holdSeconds,
               float decaySeconds, int32_t decayType, float decayAmount, float sustain,
               float releaseSeconds, int32_t releaseType, float releaseAmount);
    // Control rate = sampleRate / 16 ticks per second.
    void setControlRate(float sampleRate);

    void trigger();
    // Starts the release from the current level (not again while releasing).
    void release();
    // Holds -1 from now on.
    void kill();
    // Holds the sustain level from now on.
    void jumpToSustain();
    // One block: the level, then one step.
    float tick();

    int32_t stage() const { return stage_; }
    int32_t countdown() const { return countdown_; }
    float output() const { return output_; }
    float controlRate() const { return controlRate_; }
    float sustain() const { return sustain_; }
    int32_t attackTicks() const { return attack_; }
    int32_t holdTicks() const { return hold_; }
    int32_t decayTicks() const { return decay_; }
    int32_t releaseTicks() const { return release_; }

private:
    void hold(float level);
    void startAttack();
    void startHold();
    void startDecay();

    dsp::EnvelopeSegment segment_;
    float controlRate_ = 2756.25f;   // ticks per second (44100 / 16)
    int32_t attack_ = 275;           // ticks
    int32_t hold_ = 0;
    int32_t decay_ = 1378;
    int32_t release_ = 8268;
    int32_t attackType_ = 0;
    int32_t decayType_ = 0;
    int32_t releaseType_ = 0;
    float attackAmount_ = 1.0f;
    float decayAmount_ = 1.0f;
    float releaseAmount_ = 1.0f;
    float sustain_ = 0.0f;
    int32_t stage_ = kRelease;   // silent until triggered
    int32_t countdown_ = kForever;
    float output_ = -1.0f;
};
