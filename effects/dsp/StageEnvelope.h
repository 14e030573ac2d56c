// A five-stage level envelope (attack, hold, decay, sustain, release): its
// stage changes.
#pragma once

#include <cstdint>

namespace dsp {

// Levels are offsets on the scale −1 (silent) to 0 (full level). Only the
// stage changes are defined here; an owner that runs the envelope moves the
// value by `increment` (a factor in the attack, an addend in decay and
// release) and enters the next stage when samplesLeft runs out.
struct StageEnvelope
{
    enum Stage : int32_t { kAttack = 0, kHold = 1, kDecay = 2, kSustain = 3, kRelease = 4 };

    // "No end" for samplesLeft.
    static constexpr int32_t kEndless = 100000000;

    int32_t attackLength = 0;   // samples
    int32_t holdLength = 0;     // samples
    int32_t decayLength = 0;    // samples
    int32_t releaseLength = 0;  // samples
    float sustainLevel = 0.0f;  // −1 … 0
    int32_t stage = kAttack;
    int32_t samplesLeft = 0;
    float increment = 0.0f;
    float value = -1.0f;

    // Starts the attack at −0.666 with a factor that brings it to −0.000666
    // over the attack (or the hold, decay or sustain when the earlier stages
    // are empty); returns the new value.
    float enterAttack();
    void enterHold();
    void enterDecay();
    void enterSustain();
    // From the current value to −1 over the release; without a release the
    // value drops to −1 at once and the stage stays.
    void enterRelease();
    // Silent at once; the stage stays.
    void enterOff();
};

}  // namespace dsp
