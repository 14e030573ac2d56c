// First- and second-order filter sections that morph between two designs
// by moving their poles and zeros geometrically in the bilinear-warped angle
// domain, so that every section in between is stable and well shaped.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"

namespace amp {

// The owner's filter banks, told of new coefficients for one lane.
class CoefficientListener
{
public:
    virtual ~CoefficientListener() = default;
    virtual void firstOrderChanged(int32_t lane, const float* b0b1a1) = 0;
    virtual void secondOrderChanged(int32_t lane, const float* b0b1b2a1a2) = 0;
};

// Morphs b0, b1, a1 (y = b0·x + b1·x[n−1] + a1·y[n−1]) between prototype A
// (x = 0) and prototype B (x = 1). Control path only.
class FirstOrderMorph
{
public:
    FirstOrderMorph();

    void setTargets(dsp::OnePoleFilter* target1, dsp::OnePoleFilter* target2, int32_t lane,
                    CoefficientListener* listener1, CoefficientListener* listener2);
    void prepare();
    // Coefficients for x, delivered to the targets and then the listeners.
    void update(float x);

    dsp::OnePoleFilter prototypeA;
    dsp::OnePoleFilter prototypeB;
    int32_t dirty = 1;  // prepare again before the next update

    float b0() const { return out_[0]; }
    float b1() const { return out_[1]; }
    float a1() const { return out_[2]; }

private:
    dsp::OnePoleFilter* target1_ = nullptr;
    dsp::OnePoleFilter* target2_ = nullptr;
    int32_t lane_ = 0;
    CoefficientListener* listener1_ = nullptr;
    CoefficientListener* listener2_ = nullptr;
    // θzA, ln(θzB/θzA), θpA, ln(θpB/θpA), gA, ln(gB/gA)
    double zeroAngle_ = 0.0, zeroLog_ = 0.0, poleAngle_ = 0.0, poleLog_ = 0.0, gain_ = 1.0,
           gainLog_ = 0.0;
    float out_[3] = {1.0f, 0.0f, 0.0f};
};

// Morphs b0, b1, b2, a1, a2 between prototype A and B: through two
// FirstOrderMorphs when both prototypes factor into real first-order
// sections, else by zero and pole radius, angle and DC level.
class BiquadMorph
{
public:
    BiquadMorph();

    void setTargets(dsp::Biquad* target1, dsp::Biquad* target2, int32_t lane,
                    CoefficientListener* listener1, CoefficientListener* listener2);
    void prepare();
    void update(float x);

    dsp::Biquad prototypeA;
    dsp::Biquad prototypeB;
    int32_t dirty = 0;

    bool factored() const { return factored_ != 0; }
    const float* coefficients() const { return out_; }  // b0 b1 b2 a1 a2

private:
    dsp::Biquad* target1_ = nullptr;
    dsp::Biquad* target2_ = nullptr;
    int32_t lane_ = 0;
    CoefficientListener* listener1_ = nullptr;
    CoefficientListener* listener2_ = nullptr;
    // θzA, Lθz, ζzA, Lζz, θpA, Lθp, ζpA, Lζp, gA, Lg
    float prepared_[10] = {};
    int32_t factored_ = 0;
    FirstOrderMorph first_;
    FirstOrderMorph second_;
    dsp::OnePoleFilter firstOut_;   // the sections' results when factored
    dsp::OnePoleFilter secondOut_;
    float out_[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace amp
