// The control-voltage limiter (effect 320): a stereo-linked limiter cell, or
// two independent single-channel cells, then an output level. A side-chain
// channel, when present, replaces the output as the network's input.
#pragma once

#include <cstdint>

#include "effects/core/params/DynamicsParams.h"
#include "effects/engines/dynamics/Limiter143Cell.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

namespace dsp {
class SignalBuffer;
}

// Switching the link changes which cells run; the idle cells keep their
// voltages. Amplifier engines build one inside themselves through
// createLimiter143Engine and run it without a side chain.
class Limiter143Engine : public TableEngine<kLimiter143Params, kLimiter143ParamCount>
{
public:
    static constexpr int32_t kEffectId = 320;
    enum Row : int32_t {
        kSensitivity = 0,
        kAttack = 1,
        kRelease = 2,
        kLevel = 3,
        kStereoLink = 4,
    };

    Limiter143Engine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // Kind 0: the linked cell's curve; other kinds write nothing.
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // The running cell's gain in dB less its rest level (30·sensitivity + 9.6 dB).
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    const Limiter143Cell& linkedCell() const { return linked_; }
    const Limiter143Cell& cell(int32_t channel) const { return cells_[channel]; }
    bool link() const { return link_; }
    const dsp::SmoothedGain& level() const { return level_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    Limiter143Cell linked_;   // both channels, one gain
    Limiter143Cell cells_[2]; // channel 0 and 1 when unlinked
    int32_t channels_ = 2;
    dsp::SmoothedGain level_;
    bool link_ = true;
};

// Allocates and constructs the engine; null when allocation fails.
EffectEngine* createLimiter143Engine();
