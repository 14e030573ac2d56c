// The clean/distortion amplifier pair of effects 321 (clean) and 322
// (distortion): a brightness-switched volume control, a passive tone stack
// (clean) or a parametric mid with active bass and treble (distortion), six
// sharply resonant filters clipped and mixed back in (distortion only), two
// symmetric triode-curve stages and a compressor made of the embedded
// control-voltage limiter.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/BassHeadParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/amp/TriodeStage.h"
#include "effects/engines/TableEngine.h"

class LabSeriesAmpEngine : public TableEngine<kLabSeriesAmpParams, kLabSeriesAmpParamCount>
{
public:
    enum Row : int32_t { kBass = 0, kMid, kMidFreq, kTreble, kVolume, kMultifilter, kLoHi, kBright,
                         kComprOnOff, kCompressor, kMaster, kRowCount };
    enum Variant : int32_t { kClean = 0, kDistortion = 1 };
    enum Gain : int32_t { kGainA = 0, kGainB, kGainC, kGainD, kGainCount };

    static constexpr int32_t kCleanId = 321;
    static constexpr int32_t kDistortionId = 322;
    static constexpr int32_t kBandCount = 6;
    static constexpr float kFadePerSecond = 205.1282f;  // 78 ms from 0 to 1
    static constexpr float kGainGlide = 0.04f;

    explicit LabSeriesAmpEngine(int32_t variant);
    ~LabSeriesAmpEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The distortion variant's parametric mid at (mid, mid freq) positions,
    // numerator then denominator (s², s, 1).
    static void parametricMid(float mid, float midFreq, double* numerator, double* denominator);
    // Its bass and treble network (ascending powers of s, third order).
    static void bassTrebleNetwork(float bass, float treble, double* numerator, double* denominator);
    // The clean variant's three-knob stack, (s², s, 1) numerator then denominator.
    static void cleanToneStack(float bass, float mid, float treble, double* numerator, double* denominator);

    int32_t variant() const { return variant_; }
    float sampleRate() const { return sampleRate_; }
    int32_t channelCount() const { return channels_; }
    const dsp::Biquad& midSection() const { return channel_[0].mid; }
    const dsp::Biquad& toneSection() const { return channel_[0].tone; }
    const dsp::OnePoleFilter& toneFirstOrder() const { return channel_[0].toneFirst; }
    const dsp::Biquad& band(int32_t k) const { return channel_[0].bands[k]; }
    float multifilterAmount() const { return multifilter_; }
    float gainTarget(int32_t g) const { return g == kGainC ? master_.target : targets_[g]; }
    float fade() const { return fade_; }
    const EffectEngine& limiterEngine() const { return *limiter_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::OnePoleFilter highPass;
        dsp::OnePoleFilter lowPass;
        dsp::OnePoleFilter volume;
        dsp::OnePoleFilter toneFirst;
        dsp::Biquad tone;
        dsp::Biquad mid;
        dsp::Biquad bands[kBandCount];
    };

    void setRates();
    void designBands();
    void applyInputStage();
    void applyTone();
    void applyCompressor();
    void applyCompressorTimes();
    void copyToSecondChannel();

    int32_t variant_;
    Channel channel_[2];
    dsp::SoftClipper clipper_;
    amp::TriodeStage stage1_;
    amp::TriodeStage stage2_;
    dsp::SignalBuffer accumulator_[2];
    dsp::SignalBuffer temporary_;
    std::unique_ptr<EffectEngine> limiter_;

    float sampleRate_ = 0.0f;  // none yet: the constructor's setSampleRate runs
    int32_t channels_ = 0;
    float positions_[kRowCount] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f};
    int32_t loHi_ = 0;
    int32_t bright_ = 0;
    int32_t compressorOn_ = 0;
    float multifilter_ = 0.0f;
    float targets_[kGainCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    float gains_[kGainCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    float fade_ = 1.0f;
    dsp::SmoothedGain master_;  // gain C, per sample, 4 % of the way per block
};

// The engine of effect 321 or 322 (the variant from the id).
EffectEngine* createLabSeriesAmpEngine(int32_t effectId);
