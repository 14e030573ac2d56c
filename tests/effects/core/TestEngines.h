// Engines for the rack's tests: pure delays with a chosen latency, which make
// every timing of the rack visible sample by sample.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "effects/core/EffectEngine.h"
#include "effects/core/EngineFactory.h"

namespace racktest {

// Delays each channel by exactly `latency` samples and reports that latency.
// Counts its resets and, through an optional counter, its deletions; keeps
// the side-chain it last saw and the last values its parameters were given.
class DelayEngine : public EffectEngine
{
public:
    static constexpr EngineParamSpec kRows[] = {
        {dsp::kCurveLinear, 0.0f, 1.0f, 0.0f, "Depth", nullptr},
        {dsp::kCurveLinear, -1.0f, 1.0f, 0.0f, "Offset", nullptr},
    };
    static constexpr int32_t kRowCount = 2;
    static constexpr int32_t kRing = 64;

    explicit DelayEngine(int32_t latencySamples, std::atomic<int>* deletions = nullptr)
        : latency(latencySamples), deleted(deletions)
    {
    }
    ~DelayEngine() override
    {
        if (deleted != nullptr)
            deleted->fetch_add(1, std::memory_order_relaxed);
    }

    int32_t reset() override
    {
        ++resets;
        for (auto& ring : memory)
            for (float& s : ring)
                s = 0.0f;
        return 0;
    }
    void setSampleRate(float rate, int32_t inputs, int32_t) override
    {
        sampleRate = rate;
        channels = inputs;
    }
    const EngineParamSpec* getParamInfo(EngineInfo& info) override
    {
        info.params = kRows;
        info.paramCount = kRowCount;
        info.latency = latency;
        return kRows;
    }
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override
    {
        return applyNormalized(kRows, kRowCount, index, normalized, convertOnly);
    }
    float setParameter(int32_t index, float value, int32_t convertOnly) override
    {
        const float position = clampToRow(kRows, kRowCount, index, value);
        if (position >= 0.0f && convertOnly == 0) {
            values[index] = value;
            ++parameterCalls;
        }
        return position;
    }
    void setTempo(float bpm) override { tempo = bpm; }
    void idle() override { idleCalls.fetch_add(1, std::memory_order_relaxed); }
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override
    {
        for (int32_t c = 0; c < channels && c < 2; ++c) {
            for (int k = 0; k < dsp::kBlockSize; ++k) {
                memory[c][(position + k) % kRing] = in[c][k];
                out[c][k] = memory[c][(position + k + kRing - latency) % kRing];
            }
        }
        position = (position + dsp::kBlockSize) % kRing;
        sidechainSeen = sidechainChannels;
        if (sidechainChannels > 0)
            lastSidechain = in[channels][0];
        ++blocks;
    }

    int32_t latency;
    std::atomic<int>* deleted;
    float sampleRate = 0.0f;
    int32_t channels = 1;
    float memory[2][kRing] = {};
    int32_t position = 0;
    int resets = 0;
    int blocks = 0;
    int parameterCalls = 0;
    std::atomic<int> idleCalls{0};
    float values[kRowCount] = {-1.0f, -1.0f};
    float tempo = 0.0f;
    int32_t sidechainSeen = 0;
    float lastSidechain = 0.0f;
};

// A delay whose latency is a parameter ("Latency", 0 to 31 samples, as an
// oversampling switch moves an engine's), and whose output turns into NaNs
// for one block when "Fault" is set: an engine that breaks, as a filter that
// blows up would.
class SwitchedDelayEngine : public DelayEngine
{
public:
    static constexpr EngineParamSpec kSwitchedRows[] = {
        {dsp::kCurveStepped, 0.0f, 31.0f, 0.0f, "Latency", nullptr},
        {dsp::kCurveStepped, 0.0f, 1.0f, 0.0f, "Fault", nullptr},
    };

    SwitchedDelayEngine() : DelayEngine(0) {}

    const EngineParamSpec* getParamInfo(EngineInfo& info) override
    {
        info.params = kSwitchedRows;
        info.paramCount = 2;
        info.latency = latency;
        return kSwitchedRows;
    }
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override
    {
        return applyNormalized(kSwitchedRows, 2, index, normalized, convertOnly);
    }
    float setParameter(int32_t index, float value, int32_t convertOnly) override
    {
        const float position = clampToRow(kSwitchedRows, 2, index, value);
        if (position < 0.0f || convertOnly != 0)
            return position;
        ++parameterCalls;
        if (index == 0)
            latency = static_cast<int32_t>(value);
        else
            faulty = value > 0.5f;
        return position;
    }
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override
    {
        DelayEngine::process(out, in, sidechainChannels);
        if (faulty)
            out[0][5] = faultValue;
    }
    int32_t reset() override
    {
        faulty = false;  // a fault lasts until the engine starts again
        return DelayEngine::reset();
    }

    bool faulty = false;
    float faultValue = std::numeric_limits<float>::quiet_NaN();  // what a faulty block puts out
};

// createEngine creators for chosen ids: id → latency.
template <int32_t Latency>
EffectEngine* createDelay(int32_t)
{
    return new DelayEngine(Latency);
}

// Engines made by the registered creators report their deletions here.
inline std::atomic<int> registeredDeletions{0};

template <int32_t Latency>
EffectEngine* createCountedDelay(int32_t)
{
    return new DelayEngine(Latency, &registeredDeletions);
}

}  // namespace racktest
