// The host's transport as an instance reads it while rendering. Positions are
// ticks (ticks per quarter note from GetTicksPerQuarter) or native sample
// locations (frames since the session start). Each query answers AAX_SUCCESS
// with its values or a failure code, leaving them unchanged.
#pragma once

#include "platform/aax/AAX.h"

class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    virtual AAX_Result GetTicksPerQuarter(uint32_t* ticks) const = 0;
    virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) const = 0;
    // Ticks of the beat the meter counts (half a quarter's in 6/8).
    virtual AAX_Result GetCurrentTicksPerBeat(uint32_t* ticks) const = 0;
    // The location of the block being rendered.
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* location) const = 0;
    virtual AAX_Result GetCustomTickPosition(int64_t* ticks, int64_t location) const = 0;
    virtual AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* startTick, int64_t* endTick) const = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
    // bars and beats count from 1; displayTicks run within the beat, in ticks per quarter.
    virtual AAX_Result GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks,
                                          int64_t location) const = 0;
};
