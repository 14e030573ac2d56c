// A triode gain stage whose operating point, curve kind, bias and coupling
// move continuously between two stage descriptions, A and B.
#pragma once

#include <cstdint>

#include "effects/engines/amp/TriodeStage.h"

namespace amp {

// The morphing sibling of TriodeStage. Each description is of the triode
// kind (bias charged only above the plate's high level, the triode shift
// table) or the device kind (charged outside [vLow, vHigh] on both sides,
// its own shift table). setMorph builds the shaping table into the buffer
// process does not read, then switches to it: a morph set between blocks
// never leaves process with a half-built table.
class MorphTriodeStage
{
public:
    using Curve = TriodeStage::Curve;

    MorphTriodeStage();

    // Whole-row shift entry of the device kind for an operating point height
    // 0..31 (the table shift is the entry minus 65).
    static int32_t deviceShiftEntry(int32_t n);

    void reset();
    // Plate volts of description index (0 A, 1 B); call before the model
    // setter of the same index.
    void setOperatingPoint(int32_t index, float vLow, float vQuiescent, float vHigh);
    // Triode kind: source resistance (ohms), coupling capacitance (farads)
    // and resistance (ohms).
    void setTriodeModel(int32_t index, const Curve& curve, float sourceOhms, float couplingFarads,
                        float couplingOhms);
    // Device kind: bias network resistance and capacitance, then coupling.
    void setDeviceModel(int32_t index, const Curve& curve, float biasOhms, float biasFarads,
                        float couplingFarads, float couplingOhms);
    void setMorph(float x);
    void process(float* ch0, float* ch1, int32_t count);

    // Written by the owner before the model setters and setMorph.
    float sampleRate = 44100.0f;
    int32_t channelCount = 2;

    float inputScale() const { return inputScale_; }
    float outputScale() const { return outputScale_; }
    int32_t tableShift() const { return shift_; }
    float quiescentOutput() const { return q_; }
    float lowerThreshold() const { return lower_; }
    float upperThreshold() const { return upper_; }
    float biasCharge() const { return kc_; }
    float biasDecay() const { return kd_; }
    float couplingPole() const { return couplingPole_; }
    float bias(int32_t channel) const { return bias_[channel & 1]; }
    const Curve& table() const { return *active_; }
    bool usesDeviceTable() const { return shiftTable_ != nullptr && shiftTable_ != triodeTable(); }

private:
    static const int32_t* triodeTable();
    static const int32_t* deviceTable();
    void processChannel(int32_t channel, float* samples, int32_t count);

    const Curve* curve_ = nullptr;
    const int32_t* shiftTable_ = nullptr;
    float bias_[2] = {};
    float inputScale_ = 0.0f;   // K = 1/swing
    float outputScale_ = 0.0f;  // S = −swing
    int32_t shift_ = 0;
    float lower_ = -10000.0f;
    float upper_ = 10000.0f;
    float kc_ = 0.0f;
    float kd_ = 1.0f;
    float q_ = 0.0f;
    float previousShaped_[2] = {};
    float previousOutput_[2] = {};
    float couplingPole_ = 0.0f;
    // Per description (A at 0, B at 1).
    float logHigh_[2] = {};
    float logSwing_[2] = {};
    float logHeadroom_[2] = {};
    float kcOf_[2] = {};
    float lowerOf_[2] = {-10000.0f, -10000.0f};
    float upperOf_[2] = {10000.0f, 10000.0f};
    float couplingRc_[2] = {};
    const Curve* curveOf_[2] = {};
    const int32_t* shiftTableOf_[2] = {};
    int32_t buildIndex_ = 0;
    const Curve* active_;
    Curve tables_[2]{};
};

// A scalar (gain, frequency, level) morphed geometrically between A and B.
struct MorphedValue
{
    float logA = 0.0f;  // log10 of A's value
    float logB = 0.0f;
    float value = 1.0f;
    float x = 0.0f;

    void setMorph(float morph)
    {
        x = morph;
        recompute();
    }
    // log10(max(v, 1e-4)).
    void setLinear(int32_t index, float v);
    void setDb(int32_t index, float dB);
    void recompute();
};

}  // namespace amp
