#include "effects/engines/vintage/OptoChannel.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FiniteState.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr float kDarkResistance = 1000000.0f;  // ohms
constexpr double kPanelFloor = 1e-6;
constexpr float kColourFloor = 1e-8f;
constexpr float kColourReadFloor = 1e-5f;
constexpr float kColourReadFloorDb = -1000.0f;

// 1 − 10^(−2/(T·fs)): the state covers 99 % of a step in T seconds.
double optoCoefficient(double seconds, double rate)
{
    return 1.0 - std::pow(10.0, -2.0 / (seconds * rate));
}

}  // namespace

OptoChannel::OptoChannel()
{
    rectifier.setShape(dsp::SoftClipper::kExcess, 0.35f, 0.0f, 0.25f, 0.0f);
    setSampleRate(sampleRate, channelCount);
}

void OptoChannel::setSampleRate(float rate, int32_t signals)
{
    sampleRate = rate;
    channelCount = signals < 2 ? 1 : 2;
    for (dsp::OnePoleFilter* f : {&trebleFilter[0], &trebleFilter[1], &colourHighPass})
        f->sampleRate = rate;
    for (dsp::Biquad* b : {&sidechainFilter[0], &sidechainFilter[1], &colourPreFilter,
                           &colourPostFilter, &colourLowPass})
        b->sampleRate = rate;

    trebleFilter[0].setHighPass(2500.0f);
    trebleFilter[1].b0 = trebleFilter[0].b0;
    trebleFilter[1].b1 = trebleFilter[0].b1;
    trebleFilter[1].a1 = trebleFilter[0].a1;

    const float blockRate = rate * 0.0625f;
    displayFallStep = 40.0f / blockRate;  // 40 dB per second
    displayRise = float(optoCoefficient(1.5, blockRate));
    colourLowPass.setLowPass(5000.0f, 1.42f);
    setUpModel();
    updateSidechainFilters();
}

void OptoChannel::setUpModel()
{
    trebleFactor = model == 1 ? 0.75f : -0.55f;
    colourClipper.setShape(dsp::SoftClipper::kQuadraticKnee, 16.0f, -12.0f, 0.0f, 0.0f);
    if (model == 1) {
        colourPreFilter.setPassThrough();
        colourPostFilter.setPeak(0.6f, 60.0f, 0.5f);
    } else {
        colourPreFilter.setPeak(2.5f, 65.0f, 0.7f);
        colourPostFilter.setPeak(-3.2f, 63.0f, 0.6f);
    }
    computeTimeConstants();
}

void OptoChannel::computeTimeConstants()
{
    const double fs = sampleRate;
    const double ts = timeScale;
    const double attackSeconds = model == 1 ? 0.06 : 0.12;
    attackCoefficient = optoCoefficient(attackSeconds / ts, fs);
    fastReleaseCoefficient = optoCoefficient(ts, fs);
    slowReleaseCoefficient = optoCoefficient(10.0 * ts, fs);
    colourHighPass.setHighPass(16.0f);
}

void OptoChannel::updateSidechainFilters()
{
    const float s = 1.0f - emphasis;
    dsp::Biquad& f = sidechainFilter[0];
    f.setPeak(-1.0f - 18.0f * s, 60.0f * std::pow(6.0f, 1.0f - s), 0.5f - 0.15f * s);
    f.applyGainDb(4.0f * s);
    sidechainFilter[1].copyDesignFrom(f);
}

void OptoChannel::setOutputGain(float n)
{
    outputGain.setValue(n < 0.1f ? 7.07f * n : std::pow(10.0f, 1.4f * n - 0.29f));
}

void OptoChannel::setPeakReduction(float n)
{
    drive.setValue(std::pow(10.0f, 1.7f * n));
    peakReduction = n;
}

void OptoChannel::reset()
{
    for (dsp::Biquad* b : {&sidechainFilter[0], &sidechainFilter[1], &colourPreFilter,
                           &colourPostFilter, &colourLowPass})
        b->reset();
    for (dsp::OnePoleFilter* f : {&trebleFilter[0], &trebleFilter[1], &colourHighPass})
        f->reset();
    panelState = 0.0;
    gainReductionReading = 0.0f;
    displayValue = 0.0f;
    colourLevel = 0.0f;
    cellResistance = kDarkResistance;
}

void OptoChannel::process(float* const* out, const float* const* in, int32_t sidechainChannels)
{
    const int32_t n = channelCount;
    const int32_t k = std::clamp(sidechainChannels, 0, 2);
    alignas(16) float a[dsp::kBlockSize];
    alignas(16) float b[dsp::kBlockSize];
    drive.ramp(a);
    outputGain.ramp(b);

    float* d = work_[kDetector];
    sidechainFilter[0].process(d, in[k > 0 ? n : 0]);
    if (n == 1) {
        for (int i = 0; i < dsp::kBlockSize; ++i)
            d[i] = std::fabs(d[i]);
    } else {
        float* d2 = work_[kDetector2];
        sidechainFilter[1].process(d2, in[k + 1]);
        for (int i = 0; i < dsp::kBlockSize; ++i)
            d[i] = std::max(std::fabs(d[i]), std::fabs(d2[i]));
    }

    float* gain = work_[kCellGain];
    float* light = work_[kLight];
    const double fs = sampleRate;
    float r = cellResistance;
    double l = panelState;
    for (int i = 0; i < dsp::kBlockSize; ++i) {
        // The photoresistor R against 68 kΩ (limit: a tap with 2.7 kΩ more
        // and the Peak Reduction pot on the detector's side).
        float tap;
        if (limit != 0) {
            gain[i] = r * 1.086f / (r + 68000.0f);
            tap = (2883.5999f - peakReduction * 2018.5199f + r * 1.068f) / (r + 70700.0f);
        } else {
            gain[i] = r * 1.068f / (r + 68000.0f);
            tap = gain[i];
        }
        const double e = double(tap) * double(d[i]) * double(a[i]) - l;
        double m;
        if (e >= 0.0)
            m = attackCoefficient;
        else if (l > 0.57)
            m = fastReleaseCoefficient;
        else if (l > 0.47)
            m = optoCoefficient(std::pow(10.0, (0.57 - l) * 10.0), fs);
        else
            m = slowReleaseCoefficient;
        l += m * e;
        const float o = rectifier.excessSample(float(l));
        light[i] = o;
        r = o < 1.0f ? std::pow(1000.0f, 1.0f + std::pow(1.0f - o, 1.5f))
                     : std::pow(1000.0f, 1.0f - std::pow(o - 1.0f, 1.5f));
    }
    if (!dsp::allFinite(l, r)) {
        // A NaN or an infinity reached the cell: it starts again dark.
        l = 0.0;
        r = kDarkResistance;
    }
    if (l < kPanelFloor)
        l = kPanelFloor;
    panelState = l;
    cellResistance = r;

    const float g = 20.0f * std::log10(gain[0]);
    if (g >= displayValue)
        displayValue += (g - displayValue) * displayRise;
    else
        displayValue = std::max(displayValue - displayFallStep, g);
    if (!dsp::allFinite(displayValue))
        displayValue = 0.0f;
    gainReductionReading = displayValue;

    dsp::blockScale(light, trebleFactor);
    for (int32_t c = 0; c < n; ++c) {
        alignas(16) float treble[dsp::kBlockSize];
        trebleFilter[c].process(treble, in[c]);
        for (int i = 0; i < dsp::kBlockSize; ++i)
            out[c][i] = (in[c][i] + treble[i] * light[i]) * gain[i] * b[i];
    }
}

void OptoChannel::applyColour(float* block)
{
    float* w = work_[kCellGain];
    colourPreFilter.processInPlace(block);
    dsp::blockCopyScaled(w, block, colourDrive * (model == 1 ? 0.6f : 1.1f));
    colourLowPass.processInPlace(w);
    colourClipper.processResidual(w, dsp::kBlockSize);
    colourHighPass.processInPlace(w);
    dsp::blockAdd(block, w);
    colourPostFilter.processInPlace(block);
    colourLevel = (dsp::blockPeak(w) * 0.5f + colourLevel) * (sampleRate <= 48000.0f ? 0.995f : 0.9978f);
    if (colourLevel < kColourFloor || !dsp::allFinite(colourLevel))
        colourLevel = 0.0f;
}

float OptoChannel::colourLevelDb()
{
    colourLevel *= 0.98f;
    return colourLevel < kColourReadFloor ? kColourReadFloorDb : 7.0f * std::log10(colourLevel);
}

void OptoChannel::decayReading()
{
    gainReductionReading *= 0.96f;
}

float OptoChannel::takeGainReductionDb()
{
    const float db = gainReductionReading;
    decayReading();
    return db;
}
