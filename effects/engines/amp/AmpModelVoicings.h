// The voicings of the multi-model amplifier: each turns the shared controls
// into the circuit of one amplifier, written into the engine's single set of
// designs, triode stages and gains. Voicings 29, 30, 33, 34, 37 and 38.
#pragma once

#include <cstdint>
#include <memory>

class AmpModelEngine;

namespace amp {

// A voicing holds no audio state; an operation it does not use does nothing.
class AmpModelVoicing
{
public:
    explicit AmpModelVoicing(int32_t index) : index_(index) {}
    virtual ~AmpModelVoicing() = default;

    virtual void configure() = 0;
    virtual void applyToneStack() {}
    virtual void applyDrive() {}
    virtual void applyVolume() {}
    virtual void applyPresence() {}
    virtual void applyMode() {}
    // Kept for the slot order of the voicing interface; no voicing uses it.
    virtual void applyExtra() {}

    int32_t index() const { return index_; }
    float stageGain() const { return stageGain_; }

    AmpModelEngine* engine = nullptr;  // set by the owning engine

protected:
    float stageGain_ = 1.0f;  // product of triode gains, read by later operations

private:
    int32_t index_;
};

// The voicing at index 29, 30, 33, 34, 37 or 38; null for the others.
std::unique_ptr<AmpModelVoicing> makeAmpModelVoicing(int32_t index);

}  // namespace amp
