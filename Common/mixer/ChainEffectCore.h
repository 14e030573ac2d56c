// The real effect chain core behind the mixer's adapters: one core of
// effects/chain, driven through its entry points.
#pragma once

#include "mixer/EffectCore.h"

class ChainEffectCore : public EffectCore
{
public:
    // A core at the rate (the first in the process makes the shared effect
    // resources).
    explicit ChainEffectCore(float sampleRate);
    // Destroys the core (the last one frees the shared resources).
    ~ChainEffectCore() override;
    ChainEffectCore(const ChainEffectCore&) = delete;
    ChainEffectCore& operator=(const ChainEffectCore&) = delete;

    float dispatch(int opcode, int index, float value, char* text) override;
    void process(float** buffers, int inputs, int outputs, int frames, int sidechains) override;
    void prepareChannels(int channels) override;
    int macroCount() override;
    void macroName(int index, char* buffer) override;
    int macroAssignments(int index) override;

    Core* core() const { return core_; }

private:
    Core* core_;
};
