// The bass preamp drive (TA_T21BASSDRIVE, 511): an op-amp stage whose gain
// and treble roll-off follow the drive pot, a presence resonance before a
// clipper at twice the rate, fixed amplifier-style voicing after it, a clean
// blend, a three-band equaliser and an input calibration gain.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/PreampDriveParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

class BassPreampDriveEngine : public TableEngine<kBassPreampDriveParams, kBassPreampDriveParamCount>
{
public:
    static constexpr int32_t kEffectId = 511;
    static constexpr int32_t kDriveGroup = 1;
    enum Row : int32_t { kDrive, kBass, kMid, kTreble, kPresence, kBlend, kLevel, kGainCalibration };

    BassPreampDriveEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The drive pot's resistance (ohms) and the stage gain G for Drive n.
    static float driveResistance(float n);
    // The high shelf's corner (Hz) for Treble n.
    static float trebleCorner(float n);
    int32_t latency() const { return latency_; }
    float stageGain() const { return stageGain_; }
    float calibration() const { return calibration_; }
    float levelTarget() const { return level_.target; }
    enum Filter : int32_t { kV1, kV2, kW1, kW2, kW3, kPresenceFilter, kE1, kE2 };
    const dsp::Biquad& filter(int32_t which) const { return channels_[0].biquads[which]; }
    enum FirstOrder : int32_t { kW4, kW5, kDriveShelf };
    const dsp::OnePoleFilter& firstOrder(int32_t which) const { return channels_[0].firstOrder[which]; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::Biquad biquads[8];
        dsp::OnePoleFilter firstOrder[3];
        dsp::Oversampler oversampler;
        void reset();
    };

    void designFixed();
    void designDrive();
    void designTone();
    void copyToSecondChannel();
    void runChannel(Channel& ch, const float* x, float* y, float inputGain, const float* wet, const float* dry) const;

    Channel channels_[2];
    dsp::SoftClipper clipper_;
    float stageGain_ = 1.0f;
    float calibration_ = 1.0f;
    dsp::SmoothedGain level_;
    dsp::SmoothedGain blend_;
    float drive_n_ = 0.5f;
    float bass_n_ = 0.5f;
    float mid_n_ = 0.5f;
    float treble_n_ = 0.5f;
    float presence_n_ = 0.5f;
    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 1;
    int32_t latency_ = 0;
};
