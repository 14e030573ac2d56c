// The frame of the oversampled tube amplifiers: a model's preamp at twice the
// host rate between input and output gain ramps that the supply sag drives,
// then the power stage and an output level. Models supply the preamp and
// the recompute steps.
#pragma once

#include <array>
#include <cstdint>

#include "effects/core/params/AmpParams.h"
#include "effects/dsp/OnePoleSmoother.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/Oversampler.h"
#include "effects/engines/amp/TubePowerStage.h"
#include "effects/engines/TableEngine.h"

class TubeAmpEngineBase : public TableEngine<kTubeAmpParams, kTubeAmpParamCount>
{
public:
    enum Row : int32_t {
        kDrive = 0,
        kBass,
        kMid,
        kMidFreq,
        kTreble,
        kDensity,
        kPresence,
        kVolume,
        kBoost,
        kMode1,
        kMode2,
        kMode3,
        kMode4,
        kMode5,
        kLevel,
        kFirstUnused,  // "EQ0" … "EQ7" and the second "Bass" only convert
    };
    static constexpr int32_t kOversampling = 2;
    static constexpr int32_t kInnerBlock = kOversampling * dsp::kBlockSize;
    static constexpr int32_t kPositionRows = kBoost + 1;
    static constexpr int32_t kModeRows = 5;

    TubeAmpEngineBase();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Knob positions 0..1 of rows 0–8, mode numbers of rows 9–13.
    float position(int32_t row) const { return positions_[size_t(row)]; }
    int32_t mode(int32_t k) const { return modes_[size_t(k)]; }
    float sag() const { return sag_; }
    float outputGain() const { return output_.current; }
    float outputGainTarget() const { return output_.target; }
    int32_t channels() const { return channelCount_; }
    float hostRate() const { return sampleRate_; }
    const amp::TubePowerStage& powerStage() const { return power_; }
    amp::TubePowerStage& powerStage() { return power_; }
    // One sag section (steps of the frame) on 16 samples of each channel at
    // the inner rate: exposed for the power stage's tests.
    void runSagSection(float* ch0, float* ch1);

protected:
    // 16 samples of each channel in place, at the inner rate.
    virtual void processPreamp(float* ch0, float* ch1);
    virtual void postProcess(dsp::SignalBuffer* out);
    virtual void updateTubes();
    virtual void updateDrive();
    virtual void updateTone();
    virtual void updateVolume();
    virtual void updatePresence();
    virtual void updateModes();

    // The frame's own rate work (without the models' recompute steps).
    void setupRate(float sampleRate, int32_t channels);
    void runRecomputes();

    float innerRate() const { return kOversampling * sampleRate_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::Oversampler up;
        dsp::Oversampler down;
        alignas(16) float work[64] = {};
    };
    std::array<float, kPositionRows> positions_{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0.7f, 0.0f};
    std::array<int32_t, kModeRows> modes_{};
    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 1;
    // Level factor × two factors fixed at 1; glides 4 % per block, sample
    // by sample.
    dsp::SmoothedGain output_;
    dsp::OnePoleSmoother inputRamp_;
    dsp::OnePoleSmoother outputRamp_;
    std::array<Channel, 2> channels_;
    amp::TubePowerStage power_;
    float sag_ = 1.0f;
};
