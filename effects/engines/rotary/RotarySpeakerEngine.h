// The rotary speaker (TA_LESLIE, 158): a mono sum of the input, driven into
// a treble horn heard through a Doppler delay and a rotating dip filter, and
// a bass rotor whose cabinet sound swells as it turns; the two outputs see
// the rotors 108 degrees apart. A plate reverb inside adds the room.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/RotarySpeakerParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/reverb/PlateReverbEngine.h"
#include "effects/dsp/PartitionedConvolution.h"
#include "effects/dsp/ConvolutionPartition.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/rotary/RotorMotion.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

class RotarySpeakerEngine : public TableEngine<kRotarySpeakerParams, kRotarySpeakerParamCount>
{
public:
    static constexpr int32_t kEffectId = 158;
    enum Row : int32_t {
        kSpeed, kDistortion, kRoom, kBalance, kFirstRotorRow, kLevel = 12, kNewMonoMode
    };

    // The room: a plate reverb (TA_REVPLATE) of its own in mix mode 0, whose
    // dry path stays at full level whatever "Room" sets its wet level to.
    static constexpr int32_t kRoomEffectId = 125;

    using Rotor = RotorMotion;

    RotarySpeakerEngine();
    ~RotarySpeakerEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    const Rotor& bassRotor() const { return bass_; }
    const Rotor& trebleRotor() const { return treble_; }
    int32_t speedSelector() const { return selector_; }
    float controlRate() const { return controlRate_; }   // ticks per second
    // The horn's read position of an output, in 1/8192 sample.
    int32_t hornReadPosition(int32_t output) const { return hornRead_[size_t(output & 1)]; }
    float driveTarget() const { return driveTarget_; }
    float levelTarget() const { return levelTarget_; }
    float bassBalanceTarget() const { return bassBalanceTarget_; }
    float trebleBalanceTarget() const { return trebleBalanceTarget_; }
    PlateReverbEngine* room() { return room_.get(); }   // null when the heap refused it

private:
    void applyParameter(int32_t index, float value, float position) override;

    // Rows 4..11 in their units (Hz, seconds), in row order.
    enum RotorSetting : int32_t { kBassSlow, kBassFast, kTrebleSlow, kTrebleFast,
                                  kBassAccel, kBassDecel, kTrebleAccel, kTrebleDecel, kRotorSettings };

    void recomputeRotors();

    dsp::ConvolutionPartition hornConvolution_;
    dsp::ConvolutionPartition rotorConvolution_;
    dsp::PartitionedConvolution cabinetConvolution_;
    dsp::DelayLine hornDelay_;
    std::array<dsp::Biquad, 2> dipFilter_;
    dsp::SoftClipper driveClipper_;
    dsp::OnePoleFilter highPass_;     // 20 Hz, after the clipper
    dsp::SignalBuffer work_;          // the driven mono signal
    dsp::SignalBuffer scratch_;
    std::array<dsp::SignalBuffer, 2> roomOut_;
    std::unique_ptr<PlateReverbEngine> room_;

    float sampleRate_ = 44100.0f;
    float controlRate_ = 44100.0f / 16.0f;
    int32_t inputs_ = 1;
    int32_t outputs_ = 2;
    int32_t selector_ = 1;            // 0 stop, 1 slow, 2 fast
    std::array<float, kRotorSettings> rotorSettings_{};
    Rotor bass_;
    Rotor treble_;
    std::array<int32_t, 2> hornRead_{};
    float drive_ = 1.0f, driveTarget_ = 1.0f;
    float level_ = 0.7f, levelTarget_ = 0.7f;
    float bassBalance_ = 1.0f, bassBalanceTarget_ = 1.0f;
    float trebleBalance_ = 1.0f, trebleBalanceTarget_ = 1.0f;
    bool oldMono_ = false;
};
