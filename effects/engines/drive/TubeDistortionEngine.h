// The tube distortion (TA_CULTURE_VULTURE, 329): ten distortion types whose
// drive, tube gain and bias follow tables along the Bias control, a sine-knee
// transfer curve with a slowly drifting bias offset, run at four times the
// rate between a 15 Hz high-pass and the treble and high-pass choices, with a
// parallel dry path, output damping, a level and one VU meter.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/DriveParams.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class TubeDistortionEngine : public TableEngine<kTubeDistortionParams, kTubeDistortionParamCount>
{
public:
    static constexpr int32_t kEffectId = 329;
    static constexpr int32_t kDriveGroup = 6;
    static constexpr int32_t kTypes = 10;
    static constexpr int32_t kBiasPoints = 11;
    static constexpr int32_t kOversampling = 4;

    enum Row : int32_t {
        kDrive, kOverdrive, kDistType, kBias, kFilter, kLevel, kOutputDamping, kParallel,
        kMeterCalibration, kMeterFullScale, kFilterHpf,
    };
    // Steady, fading the wet path out, fading it back in.
    enum TypeFade : int32_t { kSteady = 0, kFadingOut = 1, kFadingIn = 2 };

    // Drive factor J and tube gain F of each type at bias points 0 … 10.
    static const float kDriveTable[kTypes][kBiasPoints];
    static const float kTubeGainTable[kTypes][kBiasPoints];

    // Type 0, Bias at its minimum, Level 0 dB, all wet, at 44100 Hz for two
    // channels.
    TubeDistortionEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: the output meter in dB (−10000 below 1e-4); other kinds 0.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    void decayMeters(int32_t elapsedMs) override;

    // The transfer curve of one sample (no drift): y, and through `excess` the
    // part below the lower saturation.
    float transfer(float x, float& excess) const;
    float curve(float x) const;

    // Values of the last type and bias update.
    float driveFactor() const { return driveFactor_; }
    float tubeGainTarget() const { return tubeGain_.target; }
    float biasTarget() const { return bias_.target; }
    float upperKnee() const { return o_; }
    float lowerKnee() const { return w_; }
    float upperSaturation() const { return upperSat_; }
    float lowerSaturation() const { return lowerSat_; }
    float excessGain() const { return excessGain_; }
    int32_t type() const { return type_; }
    int32_t fadeState() const { return fadeState_; }
    float fade() const { return fade_; }
    float levelTarget() const { return level_.target; }
    const dsp::LevelMeter& meter() const { return meter_; }
    int32_t latency() const { return channels_[0].oversampler.latency(); }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::OnePoleFilter highPass;  // 15 Hz, host rate
        dsp::Oversampler oversampler;
        dsp::Biquad typePeak;
        dsp::Biquad highPassChoice;
        dsp::Biquad treble;
        float drift = 1e-6f;
    };

    // Table lookup, drive and tube gain targets, curve, bias and type peak.
    void updateType();
    // The treble filter and the high-pass choice.
    void updateFilters();
    void copyToSecondChannel();

    float sampleRate_ = 44100.0f;
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    float driveDb_ = 0.0f;
    bool overdrive_ = false;
    int32_t type_ = 0;
    int32_t fadeState_ = kSteady;
    float fade_ = 1.0f;
    float biasPosition_ = 0.0f;  // b, the row's normalized position
    int32_t filter_ = 0;
    int32_t highPassChoice_ = 0;
    float driveFactor_ = 0.0f;
    float o_ = 0.225f, w_ = -0.125f;
    float upperSat_ = 0.0f, lowerSat_ = 0.0f;
    float excessGain_ = 0.0f;  // K3
    float driftGain_ = 0.0f;   // K2
    float outputFactor_ = 1.0f;  // K
    dsp::SmoothedGain inputDrive_;
    dsp::SmoothedGain tubeGain_;
    dsp::SmoothedGain bias_;
    dsp::SmoothedGain level_;
    dsp::SmoothedGain damping_;
    dsp::SmoothedGain parallel_;
    Channel channels_[2];
    alignas(16) float w1_[kOversampling * dsp::kBlockSize] = {};
    alignas(16) float w2_[kOversampling * dsp::kBlockSize] = {};
    dsp::LevelMeter meter_;
};

// createEngine's creator for 329.
EffectEngine* createTubeDistortionEngine();
