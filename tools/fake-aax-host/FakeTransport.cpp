/*
 * Serves transport queries from one stored state, which follow() fills from a VST time record by
 * turning quarter-note positions into ticks. Queries can be set to fail, and a null output pointer
 * gets the same answer as a failing query; outputs are written only on success. Tick positions for
 * other sample locations are extrapolated from the stored one at the stored tempo.
 */
#include "tools/fake-aax-host/FakeTransport.h"

#include <cmath>

namespace fakeaax {

namespace {

constexpr AAX_Result kQueryFailed = -20098;

}  // namespace

void FakeTransport::follow(const VstTimeInfo* info, double sampleRate)
{
    state_.sampleRate = sampleRate;
    // A null info leaves the remaining fields as they were. The next non-null one clears failing,
    // so failures wanted on top must be set after this call.
    if (!info) {
        state_.failing = kQueryAll;
        return;
    }
    state_.failing = 0;
    state_.playing = (info->flags & kVstTransportPlaying) != 0;
    state_.tempo = info->tempo;
    state_.ticksPerBeat = state_.ticksPerQuarter;
    state_.sampleLocation = static_cast<int64_t>(std::llround(info->samplePos));
    // Rounded to the nearest tick: 1.5 quarters at 960 ticks per quarter give 1440.
    state_.tickPosition = static_cast<int64_t>(std::llround(info->ppqPos * state_.ticksPerQuarter));
    state_.looping = (info->flags & kVstTransportCycleActive) != 0;
    state_.loopStart = static_cast<int64_t>(std::llround(info->cycleStartPos * state_.ticksPerQuarter));
    state_.loopEnd = static_cast<int64_t>(std::llround(info->cycleEndPos * state_.ticksPerQuarter));
    state_.numerator = info->timeSigNumerator;
    state_.denominator = info->timeSigDenominator;
}

int64_t FakeTransport::ticksAt(int64_t location) const
{
    // Falls back to the stored position when nothing can be extrapolated; the negated comparison
    // also catches a NaN rate.
    if (location == state_.sampleLocation || !(state_.sampleRate > 0.0) || !std::isfinite(state_.tempo))
        return state_.tickPosition;
    // Samples become seconds, then quarters: 24000 samples further on at 48000 Hz and tempo 120
    // are 0.5 seconds, thus one quarter. Earlier locations give negative values.
    const double quarters = double(location - state_.sampleLocation) / state_.sampleRate * state_.tempo / 60.0;
    return state_.tickPosition + static_cast<int64_t>(std::llround(quarters * state_.ticksPerQuarter));
}

AAX_Result FakeTransport::IsTransportPlaying(bool* playing) const
{
    if (fails(kQueryPlaying) || !playing)
        return kQueryFailed;
    *playing = state_.playing;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetTicksPerQuarter(uint32_t* ticks) const
{
    if (fails(kQueryTicksPerQuarter) || !ticks)
        return kQueryFailed;
    *ticks = state_.ticksPerQuarter;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentTempo(double* beatsPerMinute) const
{
    if (fails(kQueryTempo) || !beatsPerMinute)
        return kQueryFailed;
    *beatsPerMinute = state_.tempo;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentTicksPerBeat(uint32_t* ticks) const
{
    if (fails(kQueryTicksPerBeat) || !ticks)
        return kQueryFailed;
    *ticks = state_.ticksPerBeat;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentNativeSampleLocation(int64_t* location) const
{
    if (fails(kQuerySampleLocation) || !location)
        return kQueryFailed;
    *location = state_.sampleLocation;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCustomTickPosition(int64_t* ticks, int64_t location) const
{
    if (fails(kQueryTickPosition) || !ticks)
        return kQueryFailed;
    *ticks = ticksAt(location);
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentLoopPosition(bool* looping, int64_t* startTick, int64_t* endTick) const
{
    if (fails(kQueryLoop) || !looping || !startTick || !endTick)
        return kQueryFailed;
    *looping = state_.looping;
    *startTick = state_.loopStart;
    *endTick = state_.loopEnd;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentMeter(int32_t* numerator, int32_t* denominator) const
{
    if (fails(kQueryMeter) || !numerator || !denominator)
        return kQueryFailed;
    *numerator = state_.numerator;
    *denominator = state_.denominator;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks,
                                             int64_t location) const
{
    if (fails(kQueryBarBeat) || !bars || !beats || !displayTicks || state_.numerator <= 0
        || state_.denominator <= 0)
        return kQueryFailed;
    // The meter holds from the session start: bars of numerator beats, each
    // beat 4 / denominator quarter notes long.
    const int64_t ticks = ticksAt(location);
    // With 960 ticks per quarter, 6/8 has beats of 480 ticks and bars of 2880.
    const int64_t beatTicks = int64_t(state_.ticksPerQuarter) * 4 / state_.denominator;
    const int64_t barTicks = beatTicks * state_.numerator;
    // The integer division gives 0 when the denominator exceeds four times the ticks per quarter;
    // returning here keeps the divisions below from dividing by zero.
    if (beatTicks <= 0)
        return kQueryFailed;
    // Rounds down for negative ticks, where plain division would round towards zero. In 4/4 at 960
    // ticks per quarter, tick -1 lies in bar index -1 at offset 3839 and is answered as bar 0,
    // beat 4, tick 959.
    const int64_t bar = ticks >= 0 ? ticks / barTicks : (ticks - barTicks + 1) / barTicks;
    const int64_t inBar = ticks - bar * barTicks;
    *bars = static_cast<int32_t>(bar + 1);
    *beats = static_cast<int32_t>(inBar / beatTicks + 1);
    *displayTicks = inBar % beatTicks;
    return AAX_SUCCESS;
}

}  // namespace fakeaax
