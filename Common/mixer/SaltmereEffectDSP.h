// The effect processor over one effect chain core: every operation goes to
// the core's command entry.
#pragma once

#include <array>

#include "mixer/EffectDSP.h"

class EffectCore;

class SaltmereEffectDSP : public EffectDSP
{
public:
    // Takes ownership of the core (null gives a processor that does nothing).
    explicit SaltmereEffectDSP(EffectCore* core);
    // Tells the listener, then destroys the core.
    ~SaltmereEffectDSP() override;

    void reset() override;
    void process(float** buffers, int inChannels, int outChannels, int frames, int sidechainChannels) override;
    void processSymmetric(float** buffers, int channels, int frames, int sidechainChannels) override;
    int parameterCount() override;
    void parameterName(int index, std::string& out) override;
    void parameterText(int index, std::string& out) override;
    float parameterValue(int index) override;
    float parameterValueNow(int index) override;
    void setParameter(int index, float value) override;
    void notifyValue(int value) override;
    void notifySecondValue(int value) override;
    void notify() override;
    void forwardNotify() override;
    void setTempo(double bpm) override;
    bool loadPresetText(const char* text) override;
    bool presetTextOperation(const char* text) override;
    int engineState() override;
    void setBlockSize(int frames) override;

    EffectCore* core() const { return core_; }
    EffectDSPListener* listener = nullptr;

protected:
    float command(int opcode, int index = 0, float value = 0.0f, char* text = nullptr);

    EffectCore* core_;
    std::array<float, 9> cachedValues_ {};
};
