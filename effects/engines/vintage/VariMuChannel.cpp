/*
 * Computes a compressor channel in two steps that the caller runs in order on each block.
 * processGain() filters the detector signal, integrates the capacitor voltages sample by sample
 * and applies the gain they give; processColour() then distorts the result in place and needs the
 * level that processGain() returned. The set-up methods turn rate, model, variant and time
 * constant into coefficients, so they must run again when one of these fields is changed directly.
 */
#include "effects/engines/vintage/VariMuChannel.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FiniteState.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// The gain never falls below −60 dB.
constexpr float kGainFloor = 0.001f;
constexpr float kVariMuChannelLevelFloor = 1e-8f;

// Conductances and step numerators of one time-constant position. A zero G2 or G3 disconnects that
// capacitor from the main one, so positions 0 to 3 run on one capacitor, 4 on two and 5 on three.
struct TimeConstant
{
    double G2, G3;
    double main, second, third;  // numerators of the step factors, over r
    double release;
};

constexpr TimeConstant kTimeConstants[6] = {
    {0.0, 0.0, 500000.0, 0.0, 0.0, 1.6143613586465194e-05},
    {0.0, 0.0, 500000.0, 0.0, 0.0, 6.673117346768543e-06},
    {0.0, 0.0, 250000.0, 0.0, 0.0, 6.666666666666667e-06},
    {0.0, 0.0, 250000.0, 0.0, 0.0, 4.5454545454545455e-06},
    {1e-05, 0.0, 250000.0, 125000.0, 0.0, 4.5454545454545455e-06},
    {1e-05, 1e-05, 500000.0, 125000.0, 49999.99999999999, 4.5454545454545455e-06},
};

// Drops the filter's history along with its curve, so a later model starts it from silence and not
// from old samples.
void passThrough(dsp::Biquad& b)
{
    b.setPassThrough();
    b.reset();
}

}  // namespace

VariMuChannel::VariMuChannel()
{
    inputMeter.setPpmMode(0);
    outputMeter.setPpmMode(0);
    setSampleRate(sampleRate);
    reset();
}

void VariMuChannel::setSampleRate(float rate)
{
    sampleRate = rate;
    // The filters get the new rate before setUpModel() and setSidechainFrequency() give them their
    // curves again below.
    toneFilter.sampleRate = colourPeak.sampleRate = colourEnd.sampleRate = rate;
    colourHighPass.sampleRate = sidechainFilter.sampleRate = rate;
    inputMeter.setSampleRate(rate);
    outputMeter.setSampleRate(rate);
    computeTimeConstants();
    setUpModel();
    setSidechainFrequency(sidechainFrequency);
}

void VariMuChannel::computeTimeConstants()
{
    if (timeConstant < 0 || timeConstant > 5)
        return;
    // The steps are divided by r, so a smaller r means faster movement: model 1 speeds the
    // voltages up by 1.15 and model 2 slows them by the same factor. For model 0, position 0 at
    // 44100 Hz, r is 48510 and kMain is about 10.31.
    double r = double(sampleRate) * 1.1;
    if (model == 1)
        r *= 0.8695652173913044;
    else if (model == 2)
        r *= 1.15;
    const TimeConstant& t = kTimeConstants[timeConstant];
    G2 = t.G2;
    G3 = t.G3;
    kMain = t.main / r;
    k2 = t.second / r;
    k3 = t.third / r;
    GCharge = 0.00125;
    GRelease = t.release;
}

void VariMuChannel::setUpModel()
{
    float clipLimit, kneeStart, rectifierKnee;
    switch (model) {
    case 1:
        colourHighPass.setHighPass(21.69f);
        toneFilter.setHighShelf(-0.8f, 6000.0f, 1.2f, 1.2f);
        colourPeak.setPeak(1.5f, 70.0f, 1.0f);
        passThrough(colourEnd);
        rectifierKnee = -0.06f;
        harmonicWeight = 0.15f;
        clipLimit = variant == 0 ? 1.35f : 1.3f;
        kneeStart = variant == 0 ? 0.85f : 0.8f;
        break;
    case 2:
        colourHighPass.setHighPass(45.0f);
        if (variant == 1)
            toneFilter.setHighShelf(1.0f, 5000.0f, 1.42f, 1.42f);
        else
            passThrough(toneFilter);
        passThrough(colourPeak);
        colourEnd.setPeak(1.2f, 1000.0f, 0.6f);
        rectifierKnee = -0.07f;
        harmonicWeight = 0.35f;
        clipLimit = variant == 0 ? 1.2f : 1.15f;
        kneeStart = variant == 0 ? 0.55f : 0.6f;
        break;
    default:
        colourHighPass.setHighPass(21.69f);
        toneFilter.setHighShelf(0.8f, 8000.0f, 1.2f, 1.2f);
        colourPeak.setPeak(3.0f, 45.0f, 1.0f);
        colourEnd.setPeak(-2.5f, 45.0f, 1.0f);
        rectifierKnee = -0.06f;
        harmonicWeight = 0.25f;
        clipLimit = 1.25f;
        kneeStart = 0.7f;
        break;
    }
    colourClipper.setShape(dsp::SoftClipper::kQuadraticKnee, clipLimit, -clipLimit, kneeStart, -kneeStart);
    // Zero up to the knee start k, a parabola from k to −k, the sample above.
    rectifier.setShape(dsp::SoftClipper::kExcess, 0.0f, 0.0f, rectifierKnee, 0.0f);
}

void VariMuChannel::setSidechainFrequency(float hz)
{
    sidechainFrequency = hz;
    if (hz >= 32.0f)
        sidechainFilter.setHighPass(hz);
    else
        sidechainFilter.setPassThrough();
}

void VariMuChannel::setMeterCalibration(float dB)
{
    calibrationDb = dB;
    inputMeter.setCalibration(dB);
    outputMeter.setCalibration(dB);
}

void VariMuChannel::reset()
{
    V = V2 = V3 = 0.0;
    gainReductionDb = 0.0f;
    harmonicsLevel = 0.0f;
    sidechainFilter.reset();
    toneFilter.reset();
    colourPeak.reset();
    colourEnd.reset();
    colourHighPass.reset();
}

float VariMuChannel::processGain(float* out, const float* in, const float* sidechain, float* gains)
{
    const float g = model == 1 ? inputGain * 1.2f : inputGain;
    const float t = model == 1 ? dcThreshold * 0.8f : dcThreshold;
    alignas(16) float b[dsp::kBlockSize];
    outputLevel.ramp(b);
    // The meter and the detector filter must read the input before the loop below, because out may
    // be the same buffer as in.
    inputMeter.processBlock(in);
    // The side-chain filter does not depend on the voltages: one block.
    sidechainFilter.process(detector_, sidechain != nullptr ? sidechain : in);

    double v = V, v2 = V2, v3 = V3;
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        // The gain comes from the voltage left by the previous sample, which closes the feedback
        // loop without solving an equation. With g = 1, V = 0 gives gain 1 and V = 0.05 gives 0.5;
        // from about 0.1 upwards the floor holds.
        const float vf = float(v);
        const float h = std::max((1.0f - 10.0f * vf) * g, kGainFloor);
        out[i] = b[i] * h * in[i];
        if (gains != nullptr)
            gains[i] = b[i] * h;
        // The detector sees the filtered signal after the gain h, less the bias and the voltage
        // already reached. With h = 1, threshold 1, bias 0.2 and V = 0, a detector sample of 0.5
        // gives 0.3, well above the knee, and charges the capacitor; a sample of 0.1 gives −0.1,
        // below the knee start, and does not.
        const double w = rectifier.excessSample(std::fabs(detector_[i]) * h * threshold - t - vf);
        // All three new voltages are computed from the old ones before any is stored. Assigning v
        // early would feed a half-updated state into the other two.
        const double nv2 = v2 + (v - v2) * k2 * G2;
        const double nv3 = v3 + (v - v3) * k3 * G3;
        const double nv = v + kMain * ((v2 - v) * G2 + w * GCharge + (v3 - v) * G3 - v * GRelease);
        v = nv;
        v2 = nv2;
        v3 = nv3;
    }
    // A NaN or an infinity from the detector would hold the control voltages
    // for good (the gain stuck, the channel silent): they start again at rest.
    if (!dsp::allFinite(v, v2, v3))
        v = v2 = v3 = 0.0;
    V = v;
    V2 = v2;
    V3 = v3;
    gainReductionDb = 20.0f * std::log10(std::max(1.0f - 10.0f * float(V), kGainFloor));
    toneFilter.processInPlace(out);
    return b[dsp::kBlockSize - 1];
}

void VariMuChannel::processColour(float* block, float x)
{
    // Dividing by x takes the output level out again, so the distortion depends on the drive and
    // not on the level setting; the inverse scale below restores it. With x = 2 and drive 1, a
    // sample of 0.8 enters the clipper as 0.4.
    dsp::blockScale(block, harmonicsDrive / x);
    colourClipper.process(block, dsp::kBlockSize);
    colourPeak.processInPlace(block);
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        // The square is never negative, so it lifts both half waves: at weight 0.25, 0.5 becomes
        // 0.5625 and −0.5 becomes −0.4375. The high-pass further down takes out the offset this
        // adds.
        work_[i] = block[i] * block[i] * harmonicWeight;
        block[i] += work_[i];
    }
    dsp::blockScale(block, x / harmonicsDrive);
    colourHighPass.processInPlace(block);
    colourEnd.processInPlace(block);
    outputMeter.processBlock(block);
    // An accumulator, not a plain peak: a steady peak p settles near 132 p at the 0.994 factor.
    // Above 48 kHz blocks come more often, and 0.997 squared is about 0.994, so at a doubled rate
    // the fall per second stays about the same.
    harmonicsLevel = (dsp::blockPeak(work_) * 0.8f + harmonicsLevel) * (sampleRate <= 48000.0f ? 0.994f : 0.997f);
    if (harmonicsLevel < kVariMuChannelLevelFloor)
        harmonicsLevel = 0.0f;
}

float VariMuChannel::takeGainReductionDb()
{
    // processGain() overwrites the field on each block, so the fall shows only between blocks or
    // when audio stops: −10 dB reads as −10, then −9.6.
    const float db = gainReductionDb;
    gainReductionDb *= 0.96f;
    return db;
}
