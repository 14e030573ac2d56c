/*
 * Generates harmonics from a driven copy of the signal and adds them back. processBlock
 * pre-filters the signal, scales a copy into work, turns that copy into the harmonic part by the
 * mode's chain, adds it and post-filters the sum. The drive setters move only the target; the
 * drive itself follows inside processBlock. The rate has to be in place before setMode sets the
 * low-pass, so a rate change runs setMode again.
 */
#include "effects/dsp/HarmonicStage.h"

#include <cmath>
#include <cstring>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

namespace {

constexpr float kLowPassDamping = 1.42f;
constexpr float kLevelFloor = 1e-7f;

}  // namespace

HarmonicStage::HarmonicStage()
{
    postFilter1.sampleRate = preFilter.sampleRate = postFilter2.sampleRate = sampleRate;
    lowPass.sampleRate = sampleRate;
    setMode(1);
}

void HarmonicStage::setSampleRate(float rate)
{
    sampleRate = rate;
    postFilter1.sampleRate = preFilter.sampleRate = postFilter2.sampleRate = rate;
    lowPass.sampleRate = rate;
    setMode(mode);
}

void HarmonicStage::setMode(int32_t newMode)
{
    // The corrected value is stored, so the switch in processBlock picks the chain that fits the
    // clipper and low-pass set here.
    mode = newMode >= 0 && newMode <= 2 ? newMode : 1;
    switch (mode) {
    case 0:
        clipper.setShape(SoftClipper::kQuadraticKnee, 1.3f, -1.3f, 0.7f, -0.7f);
        lowPass.setLowPass(5500.0f, kLowPassDamping);
        break;
    case 2:
        clipper.setShape(SoftClipper::kQuadraticKnee, 1.5f, -1.5f, 0.8f, -0.8f);
        lowPass.setLowPass(4200.0f, kLowPassDamping);
        break;
    default:
        clipper.setShape(SoftClipper::kQuadraticKnee, 16.0f, -12.0f, 0.0f, 0.0f);
        lowPass.setLowPass(5500.0f, kLowPassDamping);
        break;
    }
}

void HarmonicStage::setPolynomial(float k2, float k3, float k4, float k5, float k6, float k7)
{
    polynomial[0] = k2;
    polynomial[1] = k3;
    polynomial[2] = k4;
    polynomial[3] = k5;
    polynomial[4] = k6;
    polynomial[5] = k7;
}

void HarmonicStage::setBaseDrive(float drive)
{
    baseDrive = drive;
    targetDrive = baseDrive * modifier1 * modifier2;
}

void HarmonicStage::setModifiers(float m1, float m2)
{
    modifier1 = m1;
    modifier2 = m2;
    targetDrive = baseDrive * modifier1 * modifier2;
}

// currentDrive and level are not taken over, so the drive glides from its own value to the new
// target.
void HarmonicStage::copySettingsFrom(const HarmonicStage& other)
{
    clipper = other.clipper;
    postFilter1.copyDesignFrom(other.postFilter1);
    preFilter.copyDesignFrom(other.preFilter);
    postFilter2.copyDesignFrom(other.postFilter2);
    lowPass.copyDesignFrom(other.lowPass);
    mode = other.mode;
    std::memcpy(polynomial, other.polynomial, sizeof polynomial);
    outputScale = other.outputScale;
    modifier1 = other.modifier1;
    modifier2 = other.modifier2;
    baseDrive = other.targetDrive;
    targetDrive = baseDrive * modifier1 * modifier2;
}

void HarmonicStage::reset()
{
    postFilter1.reset();
    preFilter.reset();
    postFilter2.reset();
    lowPass.reset();
    level = 0.0f;
}

void HarmonicStage::processBlock(float* signal, float* work)
{
    preFilter.processInPlace(signal);
    // Closes 4 % of the gap per block: from 1 towards 2 the drive goes 1.04, 1.0784 and is about
    // halfway after 17 blocks.
    currentDrive += (targetDrive - currentDrive) * 0.04f;
    // Ends a glide towards 0, which would otherwise go on in ever smaller steps.
    if (std::fabs(currentDrive) < 1e-6f)
        currentDrive = 0.0f;
    blockCopyScaled(work, signal, currentDrive * outputScale);

    const float* k = polynomial;
    switch (mode) {
    case 0:
        clipper.process(work, kBlockSize);
        lowPass.processInPlace(work);
        for (int i = 0; i < kBlockSize; ++i) {
            const float x = work[i];
            // The polynomial starts at x², so it adds no linear copy of the signal; k5 to k7 play
            // no part in this mode. With x = 0.5 and the default k2 = 0.2 the result is 0.05.
            work[i] = x * x * (k[0] + x * (k[1] + x * k[2]));
        }
        break;
    case 2:
        // Here the clipper follows the low-pass, so unlike in mode 0 the harmonics it makes are
        // not band-limited.
        lowPass.processInPlace(work);
        clipper.process(work, kBlockSize);
        for (int i = 0; i < kBlockSize; ++i) {
            const float x = work[i];
            work[i] = x * x * (k[0] + x * (k[1] + x * (k[2] + x * (k[3] + x * (k[4] + x * k[5])))));
        }
        break;
    default:
        lowPass.processInPlace(work);
        clipper.processResidual(work, kBlockSize);
        break;
    }

    blockAdd(signal, work);
    postFilter1.processInPlace(signal);
    postFilter2.processInPlace(signal);

    const float m = blockPeak(work);
    // A leaky sum, so it can far exceed the peak: a steady m settles at 99.5·m up to 48 kHz and
    // near 227·m above. Blocks are shorter at higher rates, and the factor nearer 1 makes up for
    // that.
    level = (m * 0.5f + level) * (sampleRate <= 48000.0f ? 0.995f : 0.9978f);
    if (level < kLevelFloor)
        level = 0.0f;
}

float HarmonicStage::decayLevel()
{
    // From 1 it takes about 800 calls to reach 0; the filters are not touched.
    level -= 0.02f * level;
    if (level < kLevelFloor)
        level = 0.0f;
    return level;
}

}  // namespace dsp
