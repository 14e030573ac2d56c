// The amplifier voicings of the two-slot morphing amplifier: each turns the
// shared controls into the circuit of one amplifier model, written into one
// slot's designs of the engine's sections, triode stages and gains.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/engines/amp/TriodeCircuit.h"

class AmpMorphEngine;

namespace amp {

// A voicing holds no audio state. Every operation writes only the given
// slot's (0 = A, 1 = B) designs; one a model does not use does nothing.
class AmpMorphVoicing
{
public:
    explicit AmpMorphVoicing(int32_t model) : model_(model) {}
    virtual ~AmpMorphVoicing() = default;

    virtual void configure(int32_t slot) = 0;
    virtual void applyMode(int32_t slot) { (void)slot; }
    virtual void applyToneStack(int32_t slot) { (void)slot; }
    virtual void applyDrive(int32_t slot) { (void)slot; }
    virtual void applyVolume(int32_t slot) { (void)slot; }
    virtual void applyPresence(int32_t slot) { (void)slot; }

    int32_t model() const { return model_; }
    float stageGain() const { return stageGain_; }

    AmpMorphEngine* engine = nullptr;  // set by the owning engine

protected:
    float stageGain_ = 1.0f;  // product of the triode gains, from configure
    TriodeCircuit kept_;      // models 0 and 2: the circuit of the volume's Miller filter

private:
    int32_t model_;
};

// The voicing of model 0, 1, 2, 3, 5, 12 or 13; null for the others.
std::unique_ptr<AmpMorphVoicing> makeAmpMorphVoicing(int32_t model);

// The ascending coefficients of model 13's four-knob network N1·N2/D for the
// controls (0..1) and the slot's mode.
struct FourKnobNetwork
{
    double n1[3];
    double n2[3];
    double d[5];
};
FourKnobNetwork model13Network(float bass, float mid, float high, float presence, int32_t mode);

}  // namespace amp
