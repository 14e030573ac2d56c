// Circuit calculators of a triode stage: small-signal gain, operating point,
// cathode bypass response and Miller input low-pass, from component values
// in ohms, farads and volts.
#pragma once


namespace dsp {
struct OnePoleFilter;
}

namespace amp {

class TriodeStage;

// Amplification factor 100, plate resistance 62.5 kΩ. A bypass capacitance
// of 0 or below means an unbypassed cathode.
struct TriodeCircuit
{
    float rk = 0.0f;        // cathode resistor, ohms
    float ra = 0.0f;        // plate resistor, ohms
    float ck = -1.0f;       // cathode bypass capacitor, farads
    float supply = 0.0f;    // volts
    float mu = 100.0f;
    float rp = 62500.0f;    // plate resistance, ohms
    float gain = 0.0f;

    void init(float cathodeOhms, float plateOhms, float bypassFarads, float supplyVolts);
    void getOperatingPoint(float& vLow, float& vQuiescent, float& vHigh) const;
    // The operating point as getOperatingPoint computes it, set on the stage.
    void applyOperatingPoint(TriodeStage& stage) const;
    void designCathodeFilter(dsp::OnePoleFilter& filter) const;
    void designMillerFilter(dsp::OnePoleFilter& filter, float sourceOhms) const;
};

// Amplification factor 96, plate resistance 34 kΩ, the plate loaded by the
// next stage's resistor.
struct LoadedTriodeCircuit
{
    float rk = 0.0f;
    float ra = 0.0f;
    float ck = -1.0f;
    float supply = 0.0f;
    float rl = 0.0f;        // load resistor, ohms
    float mu = 96.0f;
    float rp = 34000.0f;
    float gain = 0.0f;
    float vLow = 0.0f;
    float vQuiescent = 0.0f;
    float vHigh = 0.0f;

    void init(float cathodeOhms, float plateOhms, float bypassFarads, float supplyVolts, float loadOhms);
    void getOperatingPoint(float& low, float& quiescent, float& high) const;
    // The triple stored by the last init, set on the stage.
    void applyOperatingPoint(TriodeStage& stage) const;
    void designCathodeFilter(dsp::OnePoleFilter& filter) const;
    // A cathode bypassed by Ck in series with seriesOhms.
    void designPartialBypassFilter(dsp::OnePoleFilter& filter, float seriesOhms) const;
    void designMillerFilter(dsp::OnePoleFilter& filter, float sourceOhms) const;
};

// Amplification factor 60, plate resistance 11 kΩ, the plate loaded by RL;
// fields in the order of LoadedTriodeCircuit. The quiescent voltage is the
// linear one and the high end is the full supply.
struct MediumMuTriodeCircuit
{
    float rk = 0.0f;
    float ra = 0.0f;
    float ck = -1.0f;
    float supply = 0.0f;
    float rl = 0.0f;
    float mu = 60.0f;
    float rp = 11000.0f;
    float gain = 0.0f;
    float vLow = 0.0f;
    float vQuiescent = 0.0f;
    float vHigh = 0.0f;

    void init(float cathodeOhms, float plateOhms, float bypassFarads, float supplyVolts, float loadOhms);
    void getOperatingPoint(float& low, float& quiescent, float& high) const;
    void applyOperatingPoint(TriodeStage& stage) const;
    // Pass-through when unbypassed (Ck ≤ 0).
    void designCathodeFilter(dsp::OnePoleFilter& filter) const;
    // Reads nothing of the calculator.
    static void designPassThrough(dsp::OnePoleFilter& filter);
};

// The cathode-bypass section of a triode loaded by rl, shared by the loaded
// calculators: pass-through when unbypassed.
void designLoadedCathodeFilter(dsp::OnePoleFilter& filter, float rk, float ra, float ck, float rl, float mu,
                               float rp, float gain);

// τ of the Miller low-pass: 4.7 pF plus 2.4 pF per unit of gain, times Rs.
inline float millerTimeConstant(float gain, float sourceOhms)
{
    return (gain * 2.4e-12f + 4.7e-12f) * sourceOhms;
}

}  // namespace amp
