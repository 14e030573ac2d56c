// Converts a signal from one tonal voicing and brightness to another around
// an owner's own processing: the inverse of the source setting, then the
// target setting, split into a pre and a post stage with a level scale that
// the pre stage divides out and the post stage restores. Two channels with
// the same coefficients and their own states.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"

namespace dsp {
class SignalBuffer;
}

namespace amp {

class VoicingFilterBank
{
public:
    static constexpr int32_t kVoicings = 8;
    static constexpr int32_t kBrightnesses = 4;
    static constexpr int32_t kNeutralVoicing = 6;  // pass, pass, 1, 1

    // Voicings 6/6, brightness 0/0, level scale 1, 44100 Hz, designed.
    VoicingFilterBank();

    // Read by recompute; a selector outside its range keeps its sections'
    // previous coefficients and adds no factors.
    int32_t sourceBrightness = 0;
    int32_t targetBrightness = 0;
    int32_t sourceVoicing = kNeutralVoicing;
    int32_t targetVoicing = kNeutralVoicing;

    // The level the owner's processing between the stages sees is the input
    // divided by L. L = 0 or a value that is not finite is refused with a log
    // line (false) and the previous scale stays.
    bool setLevelScale(float scale);
    float levelScale() const { return levelScale_; }

    // Stores the rate in the channel-0 sections; recompute must follow.
    void setSampleRate(float rate);
    void recompute();
    void reset();
    void processPre(int32_t channel, dsp::SignalBuffer& buffer);
    void processPost(int32_t channel, dsp::SignalBuffer& buffer);

    float preGain() const { return preGain_; }
    float postGain() const { return postGain_; }

    struct Channel
    {
        dsp::Biquad targetPeak, sourcePeak;
        dsp::OnePoleFilter targetShelf, sourceShelf;
        dsp::OnePoleFilter targetBright1, targetBright2, sourceBright1, sourceBright2;
    };
    const Channel& channel(int32_t index) const { return channels_[index & 1]; }

private:
    float levelScale_ = 1.0f;
    Channel channels_[2];
    float preGain_ = 1.0f;
    float postGain_ = 1.0f;
};

}  // namespace amp
