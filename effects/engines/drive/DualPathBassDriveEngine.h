// The dual-path bass drive (TA_ALPHAOMEGA, 506): two differently voiced
// clipping paths at twice the rate, crossfaded by Mod, after switchable
// Growl and Bite voicings; a clean blend, a three-band equaliser and an
// input calibration gain.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/PreampDriveParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

class DualPathBassDriveEngine : public TableEngine<kDualPathBassDriveParams, kDualPathBassDriveParamCount>
{
public:
    static constexpr int32_t kEffectId = 506;
    static constexpr int32_t kDriveGroup = 1;
    enum Row : int32_t { kDrive, kBlend, kGrowl, kBite, kMod, kBass, kMid, kTreble, kLevel, kGainCalibration };

    DualPathBassDriveEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The measured delay of the clipper's round trip, which the clean path
    // matches (samples).
    int32_t latency() const { return latency_; }
    float driveTarget() const { return drive_.target; }
    float calibration() const { return calibration_; }
    float levelTarget() const { return level_.target; }
    // Channel 0's filters, for tests.
    enum Filter : int32_t { kBiteFilter, kP1a, kP1b, kP2a, kP2b, kP2c, kPreFilter, kE1, kE2 };
    const dsp::Biquad& filter(int32_t which) const { return channels_[0].biquads[which]; }
    const dsp::OnePoleFilter& growlFilter() const { return channels_[0].growl; }
    const dsp::OnePoleFilter& p1c() const { return channels_[0].p1c; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::Biquad biquads[9];
        dsp::OnePoleFilter growl;
        dsp::OnePoleFilter p1c;
        dsp::Oversampler path1;  // up-sampling, path 1's down-sampling and the clean delay
        dsp::Oversampler path2;  // path 2's down-sampling
        void reset();
    };
    struct Gains
    {
        const float* drive;  // input gain per sample, calibration included
        const float* mod;
        const float* wet;    // blend · level
        const float* dry;    // (1 − blend) · level
    };

    void designFixed();
    void designDrive();
    void designEqualiser();
    void copyToSecondChannel();
    void runChannel(Channel& ch, const float* x, float* y, const Gains& g) const;

    Channel channels_[2];
    dsp::SoftClipper clipper1_;
    dsp::SoftClipper clipper2_;
    dsp::SmoothedGain drive_;
    dsp::SmoothedGain level_;
    dsp::SmoothedGain blend_;
    dsp::SmoothedGain mod_;
    bool growl_ = false;
    bool bite_ = false;
    float calibration_ = 1.0f;
    float drive_n_ = 0.5f;
    float bass_n_ = 0.5f;
    float mid_n_ = 0.5f;
    float treble_n_ = 0.5f;
    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 1;
    int32_t latency_ = 0;
};
