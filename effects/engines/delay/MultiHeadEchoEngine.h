// The multi-head echo (TA_ECHOSON, 412): a sustainer in front of three echo
// units (a Top pair that shares its controls and wow, and a Bottom unit with
// its own time multiplier that can take output 1), stereo cross-regeneration,
// a tone shelf and a two-band equaliser. SwellEchoEngine is an eight-control
// front end over it.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/EchoParams.h"
#include "effects/engines/delay/MultiHeadEchoUnit.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/delay/SustainerEngine.h"
#include "effects/engines/TableEngine.h"

class MultiHeadEchoEngine : public TableEngine<kMultiHeadEchoParams, kMultiHeadEchoParamCount>
{
public:
    static constexpr int32_t kEffectId = 412;
    enum Row : int32_t {
        kInLevel = 0,
        kMix = 1,
        kOutLevel = 2,
        kTime = 3,
        kSyncSpeed = 4,
        kSyncOnOff = 5,
        kFeedbackTop = 6,
        kSelectorTop = 7,
        kPlayTop = 8,  // 8..11
        kRecTop = 12,  // 12..15
        kTimeMult = 16,
        kFeedbackBot = 17,
        kSelectorBot = 18,
        kPlayBot = 19,  // 19..22
        kRecBot = 23,   // 23..26
        kTone = 27,
        kStereoMode = 28,
        kWow = 29,
        kEqOn = 30,
        kEq1Gain = 31,
        kEq1Freq = 32,
        kEq1Q = 33,
        kEq2Gain = 34,
        kEq2Freq = 35,
        kEq2Q = 36,
        kStereoShow = 37,
        kNoise = 38,
    };

    enum Unit : int32_t { kTop1 = 0, kTop2 = 1, kBottom = 2 };
    // Whole notes of "sync_speed" 0..10.
    static const float kSyncNotes[11];
    // The Bottom unit's longest time, seconds.
    static constexpr float kBottomMaxTime = 1.35f;

    MultiHeadEchoEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: the Top record meter, kind 1: the Bottom one, in dB (−10000
    // below 1e-4); other kinds −1000.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    void updateTimes();
    void updateTone();
    void updateEq();

    const MultiHeadEchoUnit& unit(int32_t which) const { return units_[which]; }
    const SustainerEngine& sustainer() const { return sustainer_; }
    const dsp::Biquad& eqBand(int32_t band, int32_t channel) const { return eq_[band][channel]; }
    const dsp::OnePoleFilter& toneShelf(int32_t channel) const { return tone_[channel]; }
    int32_t outputOneSource() const { return outputOneSource_; }
    int32_t stereoMode() const { return stereoMode_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    SustainerEngine sustainer_;
    MultiHeadEchoUnit units_[3];
    float feedback_[2][16] = {};
    float silence_[16] = {};
    dsp::OnePoleFilter tone_[2];
    dsp::Biquad eq_[2][2];  // [band][channel]
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    float sampleRate_ = 44100.0f;
    float toneSetting_ = 0.5f;  // normalized
    dsp::SmoothedGain mix_;
    dsp::SmoothedGain level_;
    float freeTime_ = 0.301f;      // seconds
    float timeMultiplier_ = 1.0f;  // the Bottom unit's
    bool sync_ = false;
    float tempo_ = 120.0f;
    float syncNote_ = 0.5f;  // whole notes
    int32_t stereoMode_ = 0;
    int32_t outputOneSource_ = 0;  // 0: Top 2, 1: Bottom
    bool eqOn_ = false;
    float eqGain_[2] = {0.0f, 0.0f};  // dB
    float eqFreq_[2] = {400.0f, 2000.0f};
    float eqQ_[2] = {1.0f, 1.0f};
};

// Eight controls over an inner multi-head echo, each passed on as a plain
// value: the swell (Top feedback), time and sync, selector, a head pattern
// for both routings, mix and output level. No type id creates it.
class SwellEchoEngine : public TableEngine<kSwellEchoParams, kSwellEchoParamCount>
{
public:
    // Heads (bits 0..3 for heads 1..4) of each "Switch" position.
    static const uint8_t kHeadPatterns[12];

    SwellEchoEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    const MultiHeadEchoEngine& inner() const { return inner_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    MultiHeadEchoEngine inner_;
};

EffectEngine* createSwellEchoEngine();
