#include "effects/engines/dynamics/DeEsserEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Prewarp.h"

namespace {

// The Threshold row is 18 dB above the gain law's threshold: −40 … 0 dB on
// the control is −58 … −18 dB on the detector.
constexpr float kThresholdOffsetDb = 18.0f;

// The split high-pass s²/(s² + 2·p·s + p²) has its double pole at
// p = 1.75924·f rad/s (about 0.28·f Hz); p² = 3.0949254·f².
constexpr float kSplitPole = 1.75924f;
constexpr float kSplitPoleSquared = 3.0949254f;

}  // namespace

float DeEsserEngine::prewarped(float frequency, float sampleRate)
{
    // The bilinear transform puts an analog frequency fa at the digital
    // (rate/π)·atan(π·fa/rate): the prototypes get the fa that lands on f.
    return dsp::prewarpedHz(frequency, sampleRate);
}

DeEsserEngine::DeEsserEngine()
{
    setUpDetector(gainComputer_);
    designFilters();
}

void DeEsserEngine::setUpDetector(DeEsserGainComputer& computer)
{
    computer.threshold = 0.8f;
    computer.slope = 0.2f;
    computer.setAttack(0.001f);
    computer.setRelease(0.15f);
}

void DeEsserEngine::designFilters()
{
    const float f = prewarped(frequency_, sampleRate_);
    if (filterType_ == 0)
        sidechainFilter_.setHighPass(f, 1.2f);
    else
        sidechainFilter_.setBandPass(f, 0.8f);
    splitFilter_[0].setFromAnalog(1.0f, 0.0f, 0.0f, 1.0f, 2.0f * kSplitPole * f,
                                  kSplitPoleSquared * f * f);
    splitFilter_[1].sampleRate = splitFilter_[0].sampleRate;
    splitFilter_[1].b0 = splitFilter_[0].b0;
    splitFilter_[1].b1 = splitFilter_[0].b1;
    splitFilter_[1].b2 = splitFilter_[0].b2;
    splitFilter_[1].a1 = splitFilter_[0].a1;
    splitFilter_[1].a2 = splitFilter_[0].a2;
}

int32_t DeEsserEngine::reset()
{
    sidechainFilter_.reset();
    splitFilter_[0].reset();
    splitFilter_[1].reset();
    gainComputer_.reset();
    return 0;
}

void DeEsserEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = engineChannels(inputChannels);
    sampleRate_ = sampleRate;
    sidechainFilter_.sampleRate = sampleRate;
    splitFilter_[0].sampleRate = sampleRate;
    splitFilter_[1].sampleRate = sampleRate;
    gainComputer_.setSampleRate(sampleRate);
    designFilters();
}

void DeEsserEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case kMode:
        splitMode_ = value >= 0.5f ? 1 : 0;
        break;
    case kThreshold:
        gainComputer_.threshold = std::pow(10.0f, (value - kThresholdOffsetDb) / 20.0f);
        break;
    case kFrequency:
        frequency_ = value;
        designFilters();
        break;
    case kSidechain:
        filterType_ = static_cast<int32_t>(value);
        designFilters();
        break;
    case kSolo:
        listen_ = value >= 0.5f ? 1 : 0;
        break;
    default:
        break;
    }
}

void DeEsserEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    float* detector = detector_.samples();
    if (channels_ == 1) {
        detector_.copyFrom(in[0]);
    } else {
        dsp::blockSum(detector, in[0].samples(), in[1].samples());
        dsp::blockScale(detector, 0.5f);
    }
    sidechainFilter_.processInPlace(detector);

    if (listen_ != 0) {
        for (int32_t c = 0; c < channels_; ++c)
            out[c].copyFrom(detector_);
        return;
    }

    gainComputer_.process(detector);
    for (int32_t c = 0; c < channels_; ++c) {
        const float* x = in[c].samples();
        float* y = out[c].samples();
        if (splitMode_ == 0) {
            dsp::blockProduct(y, x, detector);
        } else {
            // Only the part above the split filter is reduced.
            float* high = split_.samples();
            splitFilter_[c].process(high, x);
            dsp::blockDifference(y, x, high);
            dsp::blockMultiply(high, detector);
            dsp::blockAdd(y, high);
        }
    }
}

void DeEsserEngine::getDisplayData(int32_t, int32_t, void* out)
{
    if (out != nullptr)
        gainComputer_.drawTransferCurve(static_cast<float*>(out));
}

float DeEsserEngine::getMeterValue(int32_t, const void*, int32_t)
{
    const float meter = gainComputer_.meter();
    return meter < 1e-5f ? -1000.0f : 20.0f * std::log10(meter);
}
