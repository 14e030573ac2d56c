// Runs one effect engine, which it owns, on host buffers of any length and
// passes every other engine operation through.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/core/EffectEngine.h"
#include "effects/dsp/SteppedBlockAdapter.h"

// Host buffers that are multiples of 16 samples run straight through (no
// delay); the first buffer of any other length moves the adapter onto a queue
// 16 samples behind, for good (until reset). Main inputs get the process-wide
// anti-denormal block added before the engine sees them. Long host buffers
// are taken in pieces the queue can hold.
class EngineBlockAdapter
{
public:
    // Takes ownership of the engine; two input and two output channels.
    explicit EngineBlockAdapter(EffectEngine* engine);

    EffectEngine* engine() { return engine_.get(); }

    // inputs: inputChannels main channels, then sideChainChannels
    // side-chain channels; outputs: outputChannels channels; count samples
    // each.
    void process(float* const* outputs, const float* const* inputs, int32_t count);
    // One 16-sample block straight from and to the caller's arrays: no queue,
    // no anti-denormal block. With one input and two outputs the single input
    // serves as both. Pending queued output is left alone.
    void processBlock(float* const* outputs, const float* const* inputs);
    // The engine's latency, plus 16 unless host buffers of this length still
    // run straight through.
    int32_t latency(int32_t hostBlockSize);
    // Resets the engine and allows the straight path again.
    void reset();
    // The queue and blocks as after construction.
    void rebuild();
    // Stores the channel counts (main inputs and outputs, 1..2) and forwards.
    void setSampleRate(float rate, int32_t inputChannels, int32_t outputChannels);
    // Side-chain channels handed to the engine after the main inputs (0..2).
    void setSideChainChannels(int32_t count);

    // Forwarded unchanged.
    const EngineParamSpec* getParamInfo(EngineInfo& info) { return engine_->getParamInfo(info); }
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
    {
        return engine_->setParameterNormalized(index, normalized, convertOnly);
    }
    float setParameter(int32_t index, float value, int32_t convertOnly)
    {
        return engine_->setParameter(index, value, convertOnly);
    }
    void setData(int32_t kind, const void* data, int32_t count)
    {
        engine_->setData(kind, data, count);
    }
    void setSongPosition(double beats) { engine_->setSongPosition(beats); }
    void setTempo(float beatsPerMinute) { engine_->setTempo(beatsPerMinute); }
    void idle() { engine_->idle(); }
    void getDisplayData(int32_t reserved, int32_t kind, void* out)
    {
        engine_->getDisplayData(reserved, kind, out);
    }
    float getMeterValue(int32_t kind, const void* data, int32_t count)
    {
        return engine_->getMeterValue(kind, data, count);
    }
    float getMeterValueAt(int32_t kind, int32_t a, int32_t index)
    {
        return engine_->getMeterValueAt(kind, a, index);
    }
    void setActiveState(int32_t state) { engine_->setActiveState(state); }
    void setMono(int32_t monoFlag) { engine_->setMono(monoFlag); }
    void decayMeters(int32_t elapsedMs) { engine_->decayMeters(elapsedMs); }
    void reserved6() { engine_->reserved6(); }
    int32_t reserved8() { return engine_->reserved8(); }
    float reserved18(float value) { return engine_->reserved18(value); }
    void reserved19() { engine_->reserved19(); }
    void reserved20() { engine_->reserved20(); }

    int32_t inputChannels() const { return inputChannels_; }
    int32_t outputChannels() const { return outputChannels_; }
    int32_t sideChainChannels() const { return sideChainChannels_; }
    bool directOk() const { return blocks_.directAllowed(); }

private:
    void updateChannels();

    std::unique_ptr<EffectEngine> engine_;
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    int32_t sideChainChannels_ = 0;
    dsp::SteppedBlockAdapter blocks_{dsp::SteppedBlockAdapter::kMaxInputs};
    dsp::SignalBuffer directIn_[dsp::SteppedBlockAdapter::kMaxInputs];
    dsp::SignalBuffer directOut_[dsp::SteppedBlockAdapter::kMaxOutputs];
};
