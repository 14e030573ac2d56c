// A volume control whose travel spans a settable depth in dB and that mutes
// at the bottom of its travel when the depth is 36 dB or more. No factory id
// creates it; createVolumeEngine is its only creator.
#pragma once

#include <cstdint>

#include "effects/core/EngineParamRow.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

inline constexpr int32_t kVolumeParamCount = 2;
inline constexpr int32_t kVolumeEngineGroup = 5;
extern const EngineParamSpec kVolumeParams[kVolumeParamCount];

class VolumeEngine : public TableEngine<kVolumeParams, kVolumeParamCount, kVolumeEngineGroup>
{
public:
    static constexpr int32_t kVolumeGroup = kVolumeEngineGroup;
    static constexpr int32_t kParamCount = kVolumeParamCount;
    enum Row : int32_t { kVolume, kMinVolume };
    // Below this position the volume counts as at the bottom of its travel.
    static constexpr float kMutePosition = 0.01f;
    // A depth at or below this many dB mutes at the bottom of the travel.
    static constexpr float kMuteDepthDb = -36.0f;

    // The gain starts where "Volume" 100 and "Min Volume" −30 put it: 0 dB,
    // already settled, so that a new engine passes its input.
    VolumeEngine();

    // Nothing to clear: the gain keeps gliding where it is.
    int32_t reset() override;
    // Stores the input channel count; the rate plays no part.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Output 0 = input 0 × gain; output 1 = input 1 × gain with two channels.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    float volumePosition() const { return volume_; }
    float rangeDb() const { return range_; }
    const dsp::SmoothedGain& gain() const { return gain_; }

protected:
    // "Volume" keeps its position, "Min Volume" its value in dB.
    void applyParameter(int32_t index, float value, float position) override;

private:
    void updateGain();

    int32_t channels_ = 2;
    float volume_ = 1.0f;    // position 0..1
    float range_ = -30.0f;   // dB at position 0
    dsp::SmoothedGain gain_;
};

// A new volume engine, or null when allocation fails.
EffectEngine* createVolumeEngine();
