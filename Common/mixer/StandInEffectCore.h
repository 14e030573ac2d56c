// A small effect core that stands in for the effect chain core until that
// exists: a delay of a chosen latency and a gain, with an optional side-chain
// mix, set by an XML preset such as
//   <preset format_version="1" latency="64" gain="0.5">
//     <macro index="0" name="Drive"/>
//   </preset>
// so that slots, side chains and latency compensation are exercised for real.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "mixer/EffectCore.h"

class StandInEffectCore : public EffectCore
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int kMaxLatency = 1 << 20;   // samples

    explicit StandInEffectCore(float sampleRate);
    ~StandInEffectCore() override;

    float dispatch(int opcode, int index, float value, char* text) override;
    void process(float** buffers, int inputs, int outputs, int frames, int sidechains) override;
    int macroCount() override;
    void macroName(int index, char* buffer) override;
    int macroAssignments(int index) override;

    // Loads a preset (opcode 13); false for a text that is not one.
    bool loadPreset(const char* text);
    int latency() const { return latency_; }
    double tempo() const { return tempo_; }
    int tempoChanges() const { return tempoChanges_; }
    int inputs() const { return inputs_; }
    int outputs() const { return outputs_; }
    int reconfigurations() const { return reconfigurations_; }

    // Cores alive in the process (the shared tables live while it is above 0).
    static int liveCount();

private:
    void clearDelays();

    float sampleRate_;
    int blockSize_ = 128;   // frames
    int inputs_ = 2;
    int outputs_ = 2;
    int reconfigurations_ = 0;
    std::array<float, kCoreParameterTotal> parameters_ {};
    int latency_ = 0;
    int writePos_ = 0;
    std::array<std::vector<float>, kMaxChannels> delay_;
    double tempo_ = 120.0;
    int tempoChanges_ = 0;
    int macroCount_ = 0;
    std::array<std::string, kCoreMacroCount> macroNames_;
    std::array<int, kCoreMacroCount> macroAssignments_ {};

    static std::atomic<int> live_;
};
