// The fake host's transport: a state a test sets directly (ticks, tempo,
// meter, loop, play state, which queries fail), or that follows the test
// host's scripted transport block by block. Positions between the block's
// location and another location move with the tempo.
#pragma once

#include "platform/aax/AAX_ITransport.h"
#include "platform/vst2/VstTimeInfo.h"

#include <cstdint>

namespace fakeaax {

// One bit per query of AAX_ITransport; a set bit makes that query fail.
enum TransportQuery : uint32_t
{
    kQueryPlaying = 1u << 0,
    kQueryTicksPerQuarter = 1u << 1,
    kQueryTempo = 1u << 2,
    kQueryTicksPerBeat = 1u << 3,
    kQuerySampleLocation = 1u << 4,
    kQueryTickPosition = 1u << 5,
    kQueryLoop = 1u << 6,
    kQueryMeter = 1u << 7,
    kQueryBarBeat = 1u << 8,
    kQueryAll = 0x1FF,
};

struct TransportState
{
    bool playing = false;
    uint32_t ticksPerQuarter = 960000;
    uint32_t ticksPerBeat = 960000;
    double tempo = 120.0;               // beats per minute, as the host gives it
    double sampleRate = 44100.0;        // Hz, to move positions between locations
    int64_t sampleLocation = 0;         // of the block being rendered
    int64_t tickPosition = 0;           // at sampleLocation
    bool looping = false;
    int64_t loopStart = 0;              // ticks
    int64_t loopEnd = 0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    uint32_t failing = 0;               // TransportQuery bits
};

class FakeTransport final : public AAX_ITransport
{
public:
    TransportState& state() { return state_; }
    const TransportState& state() const { return state_; }

    // Takes a block's time info from the scripted transport (null: every query
    // fails for that block). Ticks per beat follow the quarter note.
    void follow(const VstTimeInfo* info, double sampleRate);

    AAX_Result IsTransportPlaying(bool* playing) const override;
    AAX_Result GetTicksPerQuarter(uint32_t* ticks) const override;
    AAX_Result GetCurrentTempo(double* beatsPerMinute) const override;
    AAX_Result GetCurrentTicksPerBeat(uint32_t* ticks) const override;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* location) const override;
    AAX_Result GetCustomTickPosition(int64_t* ticks, int64_t location) const override;
    AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* startTick, int64_t* endTick) const override;
    AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const override;
    AAX_Result GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks,
                                  int64_t location) const override;

private:
    bool fails(TransportQuery query) const { return (state_.failing & query) != 0; }
    int64_t ticksAt(int64_t location) const;

    TransportState state_;
};

}  // namespace fakeaax
