// The tape machine (effect 403): a record gain into a pre-emphasised sine-knee
// saturation (optionally at four times the rate), de-emphasis, a playback
// gain, hiss and a 60 Hz hum with three harmonics, the playback band limits
// and low-mid dip of three tape speeds and two biases, and wow and flutter as
// a modulated delay; two VU/PPM meters show the record level.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/TapeConsoleParams.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

namespace dsp {
class SignalBuffer;
}

class TapeMachineEngine : public TableEngine<kTapeMachineParams, kTapeMachineParamCount>
{
public:
    static constexpr int32_t kEffectId = 403;
    static constexpr int32_t kTapeGroup = 1;
    static constexpr int32_t kWowLineLength = 16384;  // samples
    static constexpr int32_t kHumHarmonics = 4;
    // Hum amplitudes of 59.998 Hz and its harmonics 2 to 4.
    static constexpr float kHumAmplitudes[kHumHarmonics] = {0.3f, 0.0525f, 0.021f, 0.015f};

    enum Row : int32_t {
        kRecLevel, kPlaybackLevel, kTapeSpeed, kBias, kNoiseLevel, kVuPpm, kWowFlutter,
        kMeterCalibration, kMeterFullScale, kOversampling, kBlend,
    };

    // Speed 0, bias 0, no noise, no wow, 1x, at 44100 Hz for two channels.
    TapeMachineEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // The latency is the 4x oversampler's while "Oversampling" is on.
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: channel 0's record level in dB less 1.5 dB, kind 1 channel 1's
    // (channel 0's when mono); −10001.5 below 1e-4; other kinds 0.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    void decayMeters(int32_t elapsedMs) override;

    // The speed's and the bias's filters.
    void updateEqualization();

    int32_t latency() const;
    bool oversampling() const { return oversampling_; }
    bool noiseOn() const { return noiseOn_; }
    float wowDepth() const { return wowDepth_; }
    float blend() const { return blend_.target; }
    // The wow delay of the last block in samples.
    float wowDelay() const { return float(wowPosition_) / 8192.0f; }
    float playbackGain() const { return playbackFactor_; }
    const dsp::OnePoleFilter& preEmphasis(int32_t c) const { return ch_[c & 1].preEmphasis; }
    const dsp::OnePoleFilter& deEmphasis(int32_t c) const { return ch_[c & 1].deEmphasis; }
    const dsp::OnePoleFilter& playbackLowPass(int32_t c) const { return ch_[c & 1].playbackLowPass; }
    const dsp::OnePoleFilter& playbackHighPass(int32_t c) const { return ch_[c & 1].playbackHighPass; }
    const dsp::Biquad& lowMidDip(int32_t c) const { return ch_[c & 1].lowMidDip; }
    const dsp::Biquad& noiseShaping(int32_t c) const { return ch_[c & 1].noiseShaping; }
    const dsp::LevelMeter& meter(int32_t c) const { return ch_[c & 1].meter; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::OnePoleFilter preEmphasis;
        dsp::OnePoleFilter deEmphasis;
        dsp::OnePoleFilter playbackLowPass;
        dsp::OnePoleFilter playbackHighPass;
        dsp::Biquad lowMidDip;
        dsp::Biquad noiseShaping;
        dsp::LevelMeter meter;
        dsp::Oversampler oversampler;
        dsp::DelayLine wowLine{kWowLineLength};
    };
    // A block-rate second-order low-pass run one value at a time.
    struct DriftSmoother
    {
        dsp::Biquad section;
        float step(float x);
    };

    void saturate(Channel& ch, float* y);
    void addNoise(dsp::SignalBuffer* out);
    void applyWowAndFlutter(dsp::SignalBuffer* out);

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 2;
    dsp::SmoothedGain record_;
    dsp::SmoothedGain playback_;
    dsp::SmoothedGain noise_;
    dsp::SmoothedGain blend_;  // kept for presets; nothing reads it
    int32_t speed_ = 0;
    int32_t bias_ = 0;
    bool noiseOn_ = false;
    float wowDepth_ = 0.0f;  // the square of the row's position
    bool oversampling_ = false;
    float playbackFactor_ = 1.0f;
    Channel ch_[2];
    dsp::SoftClipper saturation_;
    double humCos_[kHumHarmonics] = {};
    double humSin_[kHumHarmonics] = {};
    double humRotCos_[kHumHarmonics] = {};
    double humRotSin_[kHumHarmonics] = {};
    int32_t humCounter_[kHumHarmonics] = {};
    dsp::Lfo wow_, wowDrift_, flutter_, flutterDrift_;
    DriftSmoother wowSmoother_, flutterSmoother_;
    int32_t wowPosition_ = 0;  // 1/8192 samples
};

// createEngine's creator for 403.
EffectEngine* createTapeMachineEngine();
