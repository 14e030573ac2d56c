// A gate-like modulation source: one of ten rhythmic step patterns read by a
// saw, free-running at 1 Hz or synced to one 4/4 bar, with linear
// interpolation between steps. Values 0..1, one per control tick.
#pragma once

#include <cstdint>

#include "effects/dsp/Lfo.h"

namespace modulation {

class StepPatternLfo
{
public:
    static constexpr int32_t kPatternCount = 10;

    // Pattern 0, free-running; both saws at their cycle start and ticked once,
    // at 44100 Hz blocks of 16 and 120 BPM.
    StepPatternLfo();

    // Ticked once per 16-sample block of `rate` Hz.
    void setSampleRate(float rate);
    // Beats per minute of the synced saw; ignored unless above 0 and finite.
    void setTempo(float beatsPerMinute);
    // Clamped to 0..9.
    void setPattern(int32_t index);
    void setSynced(bool on) { useSynced_ = on; }

    // Advances the saw in use by one tick and answers the pattern there.
    float tick();

    int32_t pattern() const { return pattern_; }
    // Steps of a pattern (12, 16 or 32) and its values with the closing entry.
    static int32_t steps(int32_t index);
    static const float* values(int32_t index);

private:
    int32_t pattern_ = 0;
    dsp::Lfo freeLfo_;
    dsp::Lfo syncedLfo_;
    bool useSynced_ = false;
};

}  // namespace modulation
