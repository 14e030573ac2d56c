/*
 * Turns resistor, capacitor and supply values into the gain, voltages and first-order filters that
 * a triode stage runs on. init has to come first: it stores the components and derives the gain,
 * and for the two loaded circuits the voltage triple as well. The design methods then read those
 * fields to fill a filter, and applyOperatingPoint hands the triple to the stage. Gain and cathode
 * filter belong together, because their product is the frequency-dependent gain of the tube.
 */
#include "effects/engines/amp/TriodeCircuit.h"

#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/amp/TriodeStage.h"

namespace amp {

namespace {

// What the loaded calculators share: the gain into Ra ∥ RL, the low end of
// the plate swing, and the denominator D (answered).
float loadedGainAndLow(float rk, float ra, float supply, float rl, float mu, float rp, float& gain, float& vLow)
{
    // Divided by ra + rl this is (mu + 1)·rk + (ra ∥ rl) + rp, so the gain is that of an
    // unbypassed cathode whatever ck holds.
    const float d = (ra + rl) * (mu + 1.0f) * rk + ra * rl + (ra + rl) * rp;
    gain = mu * ra * rl / d;
    // h is rk + rp in parallel with rl, the lower arm of a divider that ra feeds from the supply.
    const float h = (rk + rp) * rl / (rl + rp + rk);
    vLow = h * supply / (h + ra);
    return d;
}

}  // namespace

void TriodeCircuit::init(float cathodeOhms, float plateOhms, float bypassFarads, float supplyVolts)
{
    rk = cathodeOhms;
    ra = plateOhms;
    ck = bypassFarads;
    supply = supplyVolts;
    mu = 100.0f;
    rp = 62500.0f;
    // A bypassed stage stores its full high-frequency gain, and designCathodeFilter cuts the lows
    // from it. With ra = 100000 that is 100·100000/162500 ≈ 61.5; unbypassed with rk = 1500 it is
    // about 31.8.
    gain = ck > 0.0f ? 100.0f * ra / (ra + 62500.0f) : 100.0f * ra / (101.0f * rk + ra + 62500.0f);
}

void TriodeCircuit::getOperatingPoint(float& vLow, float& vQuiescent, float& vHigh) const
{
    vHigh = supply;
    vLow = rk * supply / (rk + ra);
    vQuiescent = ((mu + 1.0f) * rk + rp) * supply / ((mu + 1.0f) * rk + ra + rp);
    // A cathode-follower-like stage swings further below its rest point.
    if (rk >= 33000.0f && ck < 0.0f)
        vLow = supply - (supply - vQuiescent) * 2.2f;
}

void TriodeCircuit::designCathodeFilter(dsp::OnePoleFilter& filter) const
{
    if (ck <= 0.0f) {
        filter.setPassThrough();
        return;
    }
    // Equal s coefficients make the response tend to 1 at high frequency and to (rp + ra)/((mu +
    // 1)·rk + ra + rp) at DC.
    const float a = (rp + ra) * ck * rk;
    filter.setFromAnalog(a, rp + ra, a, (mu + 1.0f) * rk + ra + rp);
}

void TriodeCircuit::designMillerFilter(dsp::OnePoleFilter& filter, float sourceOhms) const
{
    // A gain of 50 driven from 68000 ohms gives 124.7 pF and 8.5 µs, a corner near 18.8 kHz.
    filter.setFromAnalogMatched(0.0f, 1.0f, millerTimeConstant(gain, sourceOhms), 1.0f);
}

void LoadedTriodeCircuit::init(float cathodeOhms, float plateOhms, float bypassFarads, float supplyVolts,
                               float loadOhms)
{
    rk = cathodeOhms;
    ra = plateOhms;
    ck = bypassFarads;
    supply = supplyVolts;
    rl = loadOhms;
    mu = 96.0f;
    rp = 34000.0f;
    const float d = loadedGainAndLow(rk, ra, supply, rl, mu, rp, gain, vLow);
    // With the tube cut off, ra and rl still divide the supply: 300 V, 47000 and 350000 ohms give
    // about 264.5 V.
    vHigh = supply * rl / (ra + rl);
    // B/150 below the linear quiescent plate voltage.
    vQuiescent = supply * rl * (97.0f * rk + 34000.0f) / d - supply * 0.006666667f;
}

void LoadedTriodeCircuit::getOperatingPoint(float& low, float& quiescent, float& high) const
{
    low = vLow;
    quiescent = vQuiescent;
    high = vHigh;
}

void designLoadedCathodeFilter(dsp::OnePoleFilter& filter, float rk, float ra, float ck, float rl, float mu,
                               float rp, float gain)
{
    if (ck <= 0.0f) {
        filter.setPassThrough();
        return;
    }
    // gain must be the nonzero unbypassed gain of loadedGainAndLow. Then b equals d, so the filter
    // is 1 at DC and rises to the ratio of bypassed to unbypassed gain.
    const float a = ra * ck * rk * rl * mu / gain;
    const float b = ra * rl * mu / gain;
    const float c = (rp + ra) * rk * ck * rl + rp * ra * ck * rk;
    const float d = rk * rl * mu + (ra + rl) * rk + mu * rk * ra + ra * rl + rp * rl + rp * ra;
    filter.setFromAnalog(a, b, c, d);
}

void LoadedTriodeCircuit::designCathodeFilter(dsp::OnePoleFilter& filter) const
{
    designLoadedCathodeFilter(filter, rk, ra, ck, rl, mu, rp, gain);
}

void LoadedTriodeCircuit::applyOperatingPoint(TriodeStage& stage) const
{
    stage.setOperatingPoint(vLow, vQuiescent, vHigh);
}

void TriodeCircuit::applyOperatingPoint(TriodeStage& stage) const
{
    float low = 0.0f, quiescent = 0.0f, high = 0.0f;
    getOperatingPoint(low, quiescent, high);
    stage.setOperatingPoint(low, quiescent, high);
}

void MediumMuTriodeCircuit::init(float cathodeOhms, float plateOhms, float bypassFarads, float supplyVolts,
                                 float loadOhms)
{
    rk = cathodeOhms;
    ra = plateOhms;
    ck = bypassFarads;
    supply = supplyVolts;
    rl = loadOhms;
    mu = 60.0f;
    rp = 11000.0f;
    const float d = loadedGainAndLow(rk, ra, supply, rl, mu, rp, gain, vLow);
    // 61 and 11000 are mu + 1 and rp written out, so a change to those fields has to be repeated
    // here.
    vQuiescent = (61.0f * rk + 11000.0f) * supply * rl / d;
    vHigh = supply;
}

void MediumMuTriodeCircuit::getOperatingPoint(float& low, float& quiescent, float& high) const
{
    low = vLow;
    quiescent = vQuiescent;
    high = vHigh;
}

void MediumMuTriodeCircuit::applyOperatingPoint(TriodeStage& stage) const
{
    stage.setOperatingPoint(vLow, vQuiescent, vHigh);
}

void MediumMuTriodeCircuit::designCathodeFilter(dsp::OnePoleFilter& filter) const
{
    designLoadedCathodeFilter(filter, rk, ra, ck, rl, mu, rp, gain);
}

void MediumMuTriodeCircuit::designPassThrough(dsp::OnePoleFilter& filter)
{
    filter.setPassThrough();
}

// With seriesOhms = 0 the coefficients reduce to those of designLoadedCathodeFilter; a larger
// value lowers the treble lift. This path has no pass-through branch, so ck must be a real
// capacitance, not the −1 that marks an unbypassed cathode.
void LoadedTriodeCircuit::designPartialBypassFilter(dsp::OnePoleFilter& filter, float seriesOhms) const
{
    const float rx = seriesOhms;
    const float l = (ra + rl) * rk + mu * rk * rl + mu * rk * ra;
    const float a = (rk + rx) * ck * ra * rl * mu / gain;
    const float b = ra * rl * mu / gain;
    const float c = (rp + ra) * (rk + rx) * ck * rl + (l + rp * ra) * ck * rx + rp * ra * ck * rk;
    const float d = l + ra * rl + rp * rl + rp * ra;
    filter.setFromAnalog(a, b, c, d);
}

void LoadedTriodeCircuit::designMillerFilter(dsp::OnePoleFilter& filter, float sourceOhms) const
{
    filter.setFromAnalogMatched(0.0f, 1.0f, millerTimeConstant(gain, sourceOhms), 1.0f);
}

}  // namespace amp
