/*
 * Runs three clocked delay voices per channel whose clock rates are moved by two square LFOs. Once
 * per block the LFOs pass through a small filter network that yields three modulation signals, and
 * clocks turns these into frequencies shared by both channels. The voices are summed, filtered and
 * mixed with the input under smoothed mix and level gains. The network runs at the sample rate
 * divided by 16, so process must be called once per 16-sample block.
 */
#include "effects/engines/modulation/StringEnsembleEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/dsp/Prewarp.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/modulation/SyncedLfo.h"

namespace {

// Coefficients go from the constant term upwards, so the first entries of numerator and
// denominator set the gain at DC. The list must fit the polynomial's coefficient array.
dsp::AnalogPolynomial ensemblePolynomial(std::initializer_list<float> ascending)
{
    dsp::AnalogPolynomial p;
    p.count = 0;
    for (float c : ascending)
        p.coefficients[p.count++] = c;
    return p;
}

// (a·s + b)/(c·s + d) of the three first-order shapers.
constexpr float kShapers[3][4] = {
    {0.0f, 820000.0f, 18113.8f, 470000.0f},
    {0.0f, 1500000.0f, 270600.0f, 820000.0f},
    {1860375.0f, 15950000.0f, 7813575.0f, 23677500.0f},
};

// 10000 π and 6500 π rad/s before prewarping: 12124 and 7008 Hz at 44.1 kHz.
constexpr float kEnsembleLowPass1Omega = 31415.928f;
constexpr float kEnsembleLowPass2Omega = 20420.354f;

}  // namespace

StringEnsembleEngine::StringEnsembleEngine()
{
    modulation::startLfo(fastLfo_, dsp::Lfo::kSquare);
    modulation::startLfo(slowLfo_, dsp::Lfo::kSquare);
    mix_.settle(1.0f);  // fully wet until Mix is set
    level_.settle(1.0f);
    sampleRate_ = 0.0f;
    // Designs the filters and sets the voices' rate, so the engine can run before the host gives
    // its own rate.
    setSampleRate(44100.0f, 2, 2);
    for (auto& channel : voices_)
        for (amp::BbdDelay& v : channel)
            v.setStages(kStages);
}

void StringEnsembleEngine::configureLfos()
{
    fastLfo_.configure(dsp::Lfo::kSquare, kFastLfoHz, 0.5f);
    slowLfo_.configure(dsp::Lfo::kSquare, kSlowLfoHz, 0.5f);
    fastLfo_.setSampleRate(sampleRate_);
    slowLfo_.setSampleRate(sampleRate_);
}

void StringEnsembleEngine::designModulation()
{
    // These filters take one sample per block, so they are designed for the block rate: 2756.25 Hz
    // at 44.1 kHz.
    const float controlRate = sampleRate_ / 16.0f;
    for (int k = 0; k < 3; ++k) {
        sectionBiquad_[k].sampleRate = controlRate;
        sectionFirst_[k].sampleRate = controlRate;
        shapers_[k].sampleRate = controlRate;
        shapers_[k].setFromAnalog(kShapers[k][0], kShapers[k][1], kShapers[k][2], kShapers[k][3]);
    }
    // Each third-order denominator is split into a biquad and a first-order section. The DC gains
    // are about 0.274, 0.226 and 0.357.
    dsp::designCascade(sectionBiquad_[0], sectionFirst_[0], ensemblePolynomial({4.624e9f}),
                       ensemblePolynomial({16902080512.0f, 483375936.0f, 11562750.0f, 150335.9375f}), false);
    dsp::designCascade(sectionBiquad_[1], sectionFirst_[1], ensemblePolynomial({6.8e9f}),
                       ensemblePolynomial({30055759872.0f, 6012936192.0f, 1448047488.0f, 68798800.0f}), false);
    dsp::designCascade(sectionBiquad_[2], sectionFirst_[2],
                       ensemblePolynomial({309758336.0f, 194270624.0f, 18401608.0f, 472991.75f}),
                       ensemblePolynomial({867860096.0f, 173623536.0f, 41812372.0f, 1986565.375f}), false);
}

void StringEnsembleEngine::designOutputFilters()
{
    dsp::Biquad* f = outputFilters_[0];
    for (int k = 0; k < 3; ++k)
        f[k].sampleRate = sampleRate_;
    f[0].setLowPass(dsp::prewarpedPiHz(kEnsembleLowPass1Omega, sampleRate_), 0.5f);
    f[1].setLowPass(dsp::prewarpedPiHz(kEnsembleLowPass2Omega, sampleRate_), 0.8f);
    f[2].setPeak(3.0f, 80.0f, 1.0f);
    // The second channel takes over the first one's designs, so both filter alike while each keeps
    // its own memory.
    for (int k = 0; k < 3; ++k)
        outputFilters_[1][k].copyDesignFrom(f[k]);
}

// Restarts both LFOs and clears the filter and delay memories; designs, parameters and the mix and
// level gains stay as they are.
int32_t StringEnsembleEngine::reset()
{
    for (dsp::Lfo* lfo : {&fastLfo_, &slowLfo_}) {
        lfo->phaseOffset = 0.0f;
        lfo->phase = modulation::kCycleStart;
        lfo->tick();
    }
    for (int k = 0; k < 3; ++k) {
        sectionBiquad_[k].reset();
        sectionFirst_[k].reset();
        shapers_[k].reset();
    }
    for (auto& channel : outputFilters_)
        for (dsp::Biquad& f : channel)
            f.reset();
    for (auto& channel : voices_)
        for (amp::BbdDelay& v : channel)
            v.reset();
    return 0;
}

void StringEnsembleEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = engineChannels(outputChannels);
    // A rate that is zero, negative or NaN is refused, but the channel counts above are already
    // taken.
    if (!(sampleRate > 0.0f))
        return;
    // Stored first because the LFO and filter setups below read the member.
    sampleRate_ = sampleRate;
    configureLfos();
    designModulation();
    for (auto& channel : voices_)
        for (amp::BbdDelay& v : channel)
            v.setSampleRate(sampleRate);
    designOutputFilters();
}

const EngineParamSpec* StringEnsembleEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kStringEnsembleParams, kStringEnsembleParamCount, kEnsembleGroup);
}

void StringEnsembleEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kModDepth:
        modDepth_ = n;
        break;
    case kMix:
        // Position 1 gives 0.6 wet and 0.4 dry, so the fully wet state of the constructor cannot
        // be reached again through this row.
        mix_.setValue(0.6f * n);
        break;
    case kLevel:
        level_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    default:
        break;
    }
}

// Computes the voices' clock rates in Hz for a depth d of 0 to 1; a negative d would make the
// square root NaN. At rest they are about 246581, 253978 and 241649 Hz for d = 0 and a fifth of
// that for d = 1. The quadratic has no real root and the depth factor stays at 0.2 or above, so a
// clock cannot reach zero.
void StringEnsembleEngine::clocks(float d, float m1, float m2, float m3, float* hz)
{
    const float w = std::sqrt(d);
    // The same quadratic as in scale, times 5000, but m1 is not multiplied by d: this voice keeps
    // moving at depth 0 while the other two stand still.
    hz[0] = (1.0f - 0.8f * w) * (44404.77f * m1 * m1 - 99183.82f * m1 + 246580.5f);
    const auto scale = [d](float m) {
        const float x = d * m;
        return 8.880954f * x * x - 19.836761f * x + 49.3161f;
    };
    hz[1] = scale(m3) * (5150.0f - 4120.0f * w);
    hz[2] = scale(m2) * (4900.0f - 3920.0f * w);
}

void StringEnsembleEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    // The modulation network, one step at the block rate.
    float a = sectionFirst_[0].processSample(fastLfo_.tick() * 1.45f);
    a = sectionBiquad_[0].processSample(a);
    float b = sectionFirst_[1].processSample(slowLfo_.tick() * 1.7f);
    b = sectionBiquad_[1].processSample(b);
    // The third section filters the already smoothed fast signal once more, so c trails a.
    const float c = sectionBiquad_[2].processSample(sectionFirst_[2].processSample(a));
    const float p = shapers_[0].processSample(a);
    const float l = b + c;
    const float q = shapers_[1].processSample(l);
    const float r = shapers_[2].processSample(-p);
    float m1 = std::clamp(l, -1.0f, 1.0f);
    // Before clamping, m2 is minus the sum of the other two, so the three modulations add up to
    // zero.
    float m2 = std::clamp(-(r - q + l), -1.0f, 1.0f);
    float m3 = std::clamp(r - q, -1.0f, 1.0f);
    // std::clamp passes NaN through, and one NaN makes the sum NaN. The filters are recursive and
    // would keep it, so they are cleared and this block uses the resting clocks.
    if (!std::isfinite(m1 + m2 + m3)) {
        for (int k = 0; k < 3; ++k) {
            sectionBiquad_[k].reset();
            sectionFirst_[k].reset();
            shapers_[k].reset();
        }
        m1 = m2 = m3 = 0.0f;
    }
    clocks(modDepth_, m1, m2, m3, lastClock_);

    // The inputs are read after the outputs are written: keep them.
    dsp::SignalBuffer input[2];
    input[0].copyFrom(in[0]);
    input[1].copyFrom(in[inputChannels_ >= 2 ? 1 : 0]);
    dsp::SignalBuffer voiceOut;
    alignas(16) float x[dsp::kBlockSize], v[dsp::kBlockSize], dry[dsp::kBlockSize];
    mix_.ramp(x);
    level_.ramp(v);
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        // The dry gain needs the plain mix, so it is computed before x is multiplied by the level.
        // Mix 0.6 and level 0.5 give 0.2 dry and 0.3 wet.
        dry[n] = (1.0f - x[n]) * v[n];
        x[n] *= v[n];
    }
    for (int32_t i = 0; i < outputChannels_; ++i) {
        float* y = out[i].samples();
        std::fill(y, y + dsp::kBlockSize, 0.0f);
        for (int g = 0; g < 3; ++g) {
            // Both channels run on the same clocks, so they differ only through their inputs.
            // voiceOut is reused, which is why each voice is added to y before the next one runs.
            voices_[i][g].process(voiceOut, input[i], lastClock_[g]);
            dsp::blockAdd(y, voiceOut.samples());
        }
        for (dsp::Biquad& f : outputFilters_[i])
            f.processInPlace(y);
        // A non-finite value would stay in the filters and delays for good, so this channel's
        // memories are cleared and its wet signal is silenced for the block. The dry share is
        // still added below.
        if (!dsp::blockIsFinite(y)) {
            for (dsp::Biquad& f : outputFilters_[i])
                f.reset();
            for (amp::BbdDelay& voice : voices_[i])
                voice.reset();
            std::fill(y, y + dsp::kBlockSize, 0.0f);
        }
        const float* d = input[i].samples();
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y[n] = y[n] * x[n] + d[n] * dry[n];
    }
}
