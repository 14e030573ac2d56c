/*
 * Adapts one optical-cell channel object to the engine interface. Parameter rows land either in
 * channel_ or in two smoothed gains; process() turns those gains into wet and dry curves, runs the
 * channel over the block and blends its output with the unprocessed input.
 */
#include "effects/engines/vintage/OptoLevelerEngine.h"

#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"

OptoLevelerEngine::OptoLevelerEngine()
{
    // Matches the defaults of sampleRate_ and channelCount_, so the engine can run before
    // setSampleRate() is called.
    channel_.setSampleRate(44100.0f, 2);
    parallel_.settle(0.0f);
    outLevel_.settle(0.0f);
    channel_.reset();
}

int32_t OptoLevelerEngine::reset()
{
    channel_.reset();
    return 0;
}

void OptoLevelerEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    sampleRate_ = sampleRate;
    channelCount_ = engineChannels(inputChannels);
    channel_.setSampleRate(sampleRate, channelCount_);
}

const EngineParamSpec* OptoLevelerEngine::getParamInfo(EngineInfo& info)
{
    describeEngine(info, kOptoLevelerParams, kOptoLevelerParamCount);
    info.widensToStereo = false;
    info.latency = 0;
    return info.params;
}

void OptoLevelerEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kGain:
        channel_.setOutputGain(n);
        break;
    case kPeakReduction:
        channel_.setPeakReduction(n);
        break;
    case kCompLimit:
        // The switch position comes from the raw value, while the knobs around it take the
        // normalized n.
        channel_.limit = static_cast<int32_t>(value);
        break;
    case kSidechain:
        channel_.emphasis = n;
        channel_.updateSidechainFilters();
        break;
    case kParallel:
        parallel_.settle(n);
        break;
    case kOutLevel:
        // Decibels to a linear factor: −20 dB gives 0.1, 0 dB gives 1.
        outLevel_.settle(std::pow(10.0f, value / 20.0f));
        break;
    default:
        break;
    }
}

void OptoLevelerEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                int32_t sidechainChannels)
{
    alignas(16) float wet[dsp::kBlockSize];
    alignas(16) float dry[dsp::kBlockSize];
    dsp::rampMixGains(parallel_, outLevel_, wet, dry);
    // The main channels, then up to two side-chain channels behind them.
    const int32_t k = sidechainChannels < 0 ? 0 : sidechainChannels > 2 ? 2 : sidechainChannels;
    // Two main channels plus two side-chain channels fill all four slots; the clamp on k keeps the
    // loop inside the array when a host passes more.
    const float* inputs[4] = {};
    for (int32_t c = 0; c < channelCount_ + k; ++c)
        inputs[c] = in[c].samples();
    float* outputs[2] = {out[0].samples(), channelCount_ > 1 ? out[1].samples() : nullptr};
    channel_.process(outputs, inputs, k);
    for (int32_t c = 0; c < channelCount_; ++c)
        dsp::blockBlend(outputs[c], inputs[c], wet, dry);
}

float OptoLevelerEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    return kind == 0 ? channel_.takeGainReductionDb() : 0.0f;
}

EffectEngine* createOptoLevelerEngine()
{
    return new (std::nothrow) OptoLevelerEngine;
}
