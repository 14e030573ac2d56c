/*
 * Reads a table of step patterns with a saw LFO and blends linearly between neighbouring steps,
 * giving one value per tick. Two saws are kept, one at a fixed rate and one following the tempo;
 * tick advances only the one in use, so the other holds its phase until it is selected.
 */
#include "effects/engines/modulation/StepPatternLfo.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace modulation {

namespace {

struct Pattern
{
    int32_t steps;
    // The repeated first entry lets the last step glide into the next cycle without a jump when
    // the saw wraps. Shorter patterns leave zeros behind it that are not read.
    float values[33];  // the steps, then the closing entry (the first again)
};

constexpr Pattern kPatterns[StepPatternLfo::kPatternCount] = {
    {16, {1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1}},
    {16, {0, 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 0, 0, 1, 1, 0.5f, 0.5f, 1, 1, 0, 0}},
    {16, {0.5f, 0, 0.5f, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 0, 1, 1, 0, 0, 0.5f}},
    {16, {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0.125f}},
    {16, {1, 0, 1, 0, 1, 0.5f, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}},
    {16, {1, 1, 0.5f, 0, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 0, 1, 0, 1}},
    {12, {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1}},
    {12, {1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
    {12, {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
    {32, {1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0,
          0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
};

constexpr float kDefaultRate = 44100.0f;
constexpr float kDefaultTempo = 120.0f;

}  // namespace

StepPatternLfo::StepPatternLfo()
{
    freeLfo_.configure(dsp::Lfo::kSaw, 1.0f, 0.5f);
    freeLfo_.setSampleRate(kDefaultRate);
    syncedLfo_.configure(dsp::Lfo::kSaw, 1.0f, 0.5f);
    syncedLfo_.tempo = kDefaultTempo;
    // At the default 120 BPM one bar takes two seconds.
    syncedLfo_.setNoteLength(1.0f);  // one bar
    syncedLfo_.setSync(true);
    syncedLfo_.setSampleRate(kDefaultRate);
    for (dsp::Lfo* lfo : {&freeLfo_, &syncedLfo_}) {
        lfo->phase = std::numeric_limits<int32_t>::min();  // the saw's start, −1
        lfo->tick();
    }
}

void StepPatternLfo::setSampleRate(float rate)
{
    // Zero, negative, NaN and infinite rates are ignored and the previous rate stays.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    freeLfo_.setSampleRate(rate);
    syncedLfo_.setSampleRate(rate);
}

void StepPatternLfo::setTempo(float beatsPerMinute)
{
    if (!(beatsPerMinute > 0.0f) || !std::isfinite(beatsPerMinute))
        return;
    syncedLfo_.tempo = beatsPerMinute;
    syncedLfo_.increment = syncedLfo_.computeIncrement();
}

void StepPatternLfo::setPattern(int32_t index)
{
    // The phase is not touched, so a new pattern continues at the same fraction of the cycle.
    pattern_ = index < 0 ? 0 : (index >= kPatternCount ? kPatternCount - 1 : index);
}

int32_t StepPatternLfo::steps(int32_t index)
{
    // Out-of-range indices wrap here, unlike in setPattern: 12 answers for pattern 2, while
    // setPattern(12) selects 9.
    return kPatterns[index < 0 ? 0 : index % kPatternCount].steps;
}

const float* StepPatternLfo::values(int32_t index)
{
    return kPatterns[index < 0 ? 0 : index % kPatternCount].values;
}

float StepPatternLfo::tick()
{
    const float v = (useSynced_ ? syncedLfo_ : freeLfo_).tick();
    const Pattern& p = kPatterns[pattern_];
    // Maps −1..1 to 0..steps. In pattern 0, v = −0.96875 gives position 0.25, between 1 and 0, so
    // the result is 0.75.
    const float position = float(p.steps) * (v + 1.0f) * 0.5f;
    int32_t i = int32_t(position);
    if (i < 0)
        i = 0;
    else if (i >= p.steps)  // v at +1 exactly: the closing entry
        i = p.steps - 1;
    return p.values[i] + (p.values[i + 1] - p.values[i]) * (position - float(i));
}

}  // namespace modulation
