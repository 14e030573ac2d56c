// The ten-band equaliser (effect 331, reachable by id only): ten bands of ten
// shapes and six slopes each, every band in stereo or mid/side, with bypass
// and solo switches and an output level.
#pragma once

#include <cstdint>

#include "effects/core/params/TenBandEqParams.h"
#include "effects/engines/eq/EqBandFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// Each band owns a main filter (both channels, or the mid signal) and a side
// filter (the side signal in mid/side). No latency, no meters.
class TenBandEqEngine : public TableEngine<kTenBandEqParams, kTenBandEqParamCount>
{
public:
    static constexpr int32_t kEffectId = 331;
    static constexpr int32_t kBandCount = 10;

    TenBandEqEngine();

    // Clears the memories of all twenty band filters; glides, designs and
    // switches stay.
    int32_t reset() override;
    // channels = inputChannels (1 or 2); every band filter takes the rate and
    // is redesigned, then each band's channels are assigned.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The combined response of the main filters of the bands that are not
    // bypassed, designed from their glide targets: points[0] holds the number
    // of (Hz, dB) pairs, 20 Hz to 20 kHz. Mid/side and solo switches, side
    // filters and the output level are not part of it; the kind is not used.
    void getDisplayData(int32_t reserved, int32_t kind, void* points) override;

    // Observers (tests, benchmark).
    const EqBandFilter& mainFilter(int32_t band) const { return main_[band]; }
    const EqBandFilter& sideFilter(int32_t band) const { return side_[band]; }
    int32_t soloBand() const { return soloBand_; }
    int32_t channels() const { return channels_; }
    const dsp::SmoothedGain& level() const { return level_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void applyParameter(int32_t index, float value);
    // Engine channels 1: the main filter runs one channel; otherwise mid/side
    // gives main and side one channel each, stereo gives the main filter two.
    void updateBandChannels(int32_t band);
    void processBand(int32_t band, dsp::SignalBuffer* out);

    int32_t channels_ = 1;
    EqBandFilter main_[kBandCount];
    EqBandFilter side_[kBandCount];
    uint8_t bypass_[kBandCount] = {};
    uint8_t midSide_[kBandCount] = {};
    uint8_t solo_[kBandCount] = {};
    int32_t soloBand_ = -1;  // lowest band whose solo switch is on
    dsp::SmoothedGain level_;
    dsp::SignalBuffer mid_;   // mid/side scratch
    dsp::SignalBuffer sideSignal_;
};
