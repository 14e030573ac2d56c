#include "effects/engines/stereo/ExciterEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// Conductances of the diode network (siemens) and the bias current of the
// 15 V divider through 2.2 MΩ.
constexpr float kOffConductance = 4.5454544e-07f;    // 1/2.2 MΩ
constexpr float kOffCurrent = 6.8181816e-06f;        // 15/2.2 MΩ
constexpr float kDiodeConductance = 0.00021276595f;  // 1/4.7 kΩ
constexpr float kLeakConductance = 3.7037037e-06f;   // 1/270 kΩ
constexpr float kCurrentGain = 10000.0f;             // volts per ampere into the band
// Harmonics below −140 dB of full scale are dropped: the capacitor's creep
// toward its rest voltage would otherwise leave an endless residue.
constexpr float kHarmonicFloor = 1e-7f;

// The capacitor voltage at rest with silence in: the diode conducts just
// enough to balance the leak (I = 0 with x = 0).
float restVoltage(float bias)
{
    return bias * kDiodeConductance / (kDiodeConductance - kLeakConductance);
}

}  // namespace

ExciterEngine::ExciterEngine()
{
    mix_.settle(1.0f);
    designBands();
}

void ExciterEngine::designBands()
{
    bands_[0].sampleRate = sampleRate_;
    bands_[0].setHighPass(tune_, kBandDamping);
    outputHighPass_[0].sampleRate = sampleRate_;
    outputHighPass_[0].setHighPass(kOutputHighPassHz);
    bands_[1].copyDesignFrom(bands_[0]);
    outputHighPass_[1].copyDesignFrom(outputHighPass_[0]);
}

int32_t ExciterEngine::reset()
{
    // The circuit at rest: the bias settled at the threshold and each
    // capacitor at its rest voltage, so that silence gives silence.
    bias_ = threshold_;
    for (int c = 0; c < 2; ++c) {
        bands_[c].reset();
        outputHighPass_[c].reset();
        capacitor_[c] = restVoltage(bias_);
    }
    return 0;
}

void ExciterEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    channels_ = engineChannels(outputChannels < 1 ? inputChannels : outputChannels);
    if (!(sampleRate > 0.0f) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    designBands();
}

const EngineParamSpec* ExciterEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kExciterParams, kExciterParamCount, kExciterGroup);
}

void ExciterEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kTune:
        tune_ = value;
        designBands();
        break;
    case kHarmonics:
        harmonics_ = n;
        break;
    case kThreshold:
        threshold_ = std::pow(10.0f, value / 20.0f);
        break;
    case kMix:
        mix_.setValue(1.5f * std::pow(10.0f, value / 20.0f));  // −1000 (off) gives 0
        break;
    default:
        break;
    }
}

void ExciterEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float mix[dsp::kBlockSize];
    mix_.ramp(mix);
    const float k = 1e7f / sampleRate_;  // 1/(0.1 µF) per sample
    float beta = bias_;
    for (int32_t i = 0; i < channels_; ++i) {
        const float* x = in[i].samples();
        alignas(16) float band[dsp::kBlockSize];
        bands_[i].process(band, x);
        float c = capacitor_[i];
        beta = bias_;  // every channel starts from the stored bias
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            const float v = band[n] - c;
            float current;
            float added = 0.0f;
            if (v >= -beta) {
                current = v * kOffConductance + kOffCurrent + c * kLeakConductance;
            } else {
                current = (v + beta) * kDiodeConductance + c * kLeakConductance;
                added = current;
            }
            const float harmonic = added * kCurrentGain * harmonics_;
            band[n] += std::fabs(harmonic) < kHarmonicFloor ? 0.0f : harmonic;
            c += k * current;
            beta += (threshold_ - beta) * kBiasStep;
        }
        for (int n = 0; n < dsp::kBlockSize; ++n)
            band[n] *= mix[n];
        outputHighPass_[i].processInPlace(band);
        if (!dsp::blockIsFinite(band) || !std::isfinite(c)) {
            bands_[i].reset();
            outputHighPass_[i].reset();
            c = restVoltage(beta);
            std::fill(band, band + dsp::kBlockSize, 0.0f);
        }
        capacitor_[i] = c;
        float* y = out[i].samples();
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y[n] = band[n] + x[n];
    }
    bias_ = beta;
}
