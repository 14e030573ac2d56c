// The Doppler rotary speaker (TA_LESLIE2, 159): an overdriven amplifier
// input, a bass drum rotor heard through two impulse responses with a turning
// left/right gain, and a treble horn heard through an impulse response, a
// network of Doppler delays and turning gains; a plate reverb of its own adds
// the room. Each rotor has its own slow and fast speeds and ramps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effects/dsp/ConvolutionPartition.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/RotarySpeakerParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/PartitionedConvolution.h"
#include "effects/engines/rotary/RotorMotion.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/reverb/PlateReverbEngine.h"
#include "effects/engines/TableEngine.h"

namespace doppler {

class RotarySpeakerEngine : public TableEngine<kRotarySpeakerParams, kRotarySpeaker2ParamCount>
{
public:
    static constexpr int32_t kEffectId = 159;
    static constexpr int32_t kSpeakerGroup = 2;
    static constexpr int32_t kDelayLength = 2048;  // samples, each horn line
    enum Row : int32_t {
        kSpeed, kDistortion, kRoom, kBalance, kBassSlow, kBassFast, kTrebleSlow, kTrebleFast,
        kBassAccel, kBassDecel, kTrebleAccel, kTrebleDecel, kLevel,
    };

    RotarySpeakerEngine();
    ~RotarySpeakerEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The horn's position as a triangle 0..1..0 over one turn.
    static float hornTriangle(float treblePhase);
    // Delays (samples) of the horn network's six reads for a triangle value h.
    static void hornDelays(float h, float sampleRate, float* delays);

    const RotorMotion& bassRotor() const { return bass_; }
    const RotorMotion& trebleRotor() const { return treble_; }
    int32_t speedMode() const { return speedMode_; }
    float controlRate() const { return controlRate_; }
    const dsp::SmoothedGain& drive() const { return drive_; }
    const dsp::SmoothedGain& level() const { return level_; }
    const dsp::SmoothedGain& bassBalance() const { return bassBalance_; }
    const dsp::SmoothedGain& trebleBalance() const { return trebleBalance_; }
    const dsp::SoftClipper& clipper() const { return clipper_; }
    PlateReverbEngine* room() { return room_.get(); }  // null when the heap refused it

private:
    void applyParameter(int32_t index, float value, float position) override;

    void recomputeRotors();

    RotorMotion bass_;
    RotorMotion treble_;
    dsp::SmoothedGain drive_;
    dsp::SmoothedGain level_;
    std::unique_ptr<PlateReverbEngine> room_;
    std::array<dsp::SignalBuffer, 2> roomOut_;
    dsp::SignalBuffer work_;
    dsp::SoftClipper clipper_;
    dsp::OnePoleFilter inputHighPass_;
    dsp::PartitionedConvolution drumImpulseA_;
    dsp::ConvolutionPartition drumImpulseB_;
    dsp::ConvolutionPartition hornImpulse_;
    dsp::DelayLine delayA_{kDelayLength};
    dsp::DelayLine delayB_{kDelayLength};
    std::array<int32_t, 6> readStates_{};  // 1/8192 sample
    float sampleRate_ = 44100.0f;
    float controlRate_ = 44100.0f / 16.0f;
    int32_t inputChannels_ = 1;
    int32_t outputChannels_ = 2;
    int32_t speedMode_ = RotorMotion::kSlow;
    dsp::SmoothedGain bassBalance_;
    dsp::SmoothedGain trebleBalance_;
    float bassSlowHz_ = 0.4f, trebleSlowHz_ = 0.5f, bassFastHz_ = 3.8f, trebleFastHz_ = 6.7f;
    float bassAccelSec_ = 3.5f, trebleAccelSec_ = 1.5f, bassDecelSec_ = 2.0f, trebleDecelSec_ = 1.5f;
};

}  // namespace doppler
