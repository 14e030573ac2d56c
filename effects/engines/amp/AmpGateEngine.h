// A small noise gate and downward expander on the shared gate core, with
// four parameters. No effect id creates it: the multi-model amplifier holds
// one and reads its gain.
#pragma once

#include <cstdint>

#include "effects/core/params/AmpModelParams.h"
#include "effects/dsp/NoiseGate.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/TableEngine.h"

class AmpGateEngine : public TableEngine<kAmpGateParams, kAmpGateParamCount>
{
public:
    enum Row : int32_t { kGateThresh = 0, kExpThresh, kRatio, kRelease };

    static constexpr float kClosedGain = 1e-5f;  // a curve starting below this mutes the block
    static constexpr float kClosedDb = -1000.0f;

    AmpGateEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: the gate's gain in dB (−1000 when closed); other kinds 0.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    // Runs the detector on the input without writing audio: the gain follows
    // the signal as it would in the path.
    void detect(const dsp::SignalBuffer* in);

    const dsp::NoiseGate& core() const { return gate_; }
    int32_t channelCount() const { return channels_; }
    float releaseSeconds() const { return releaseSeconds_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    // The gain curve of one block from the detector (the stereo mean or the
    // mono input).
    const float* gainCurve(const dsp::SignalBuffer* in);

    dsp::NoiseGate gate_;
    dsp::SignalBuffer detector_;
    dsp::SignalBuffer curve_;
    int32_t channels_ = 1;
    float releaseSeconds_ = 0.6f;
};

// A gate of its own, outside the amplifier, with the constructor's defaults;
// null when allocation fails. The caller owns it.
EffectEngine* createAmpGateEngine();
