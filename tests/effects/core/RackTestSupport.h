// Building and driving effect racks in tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/core/EffectRack.h"
#include "tests/effects/core/TestEngines.h"

namespace racktest {

// The constant-power pan law's gain at the sides.
inline const float kRoot2 = std::sqrt(2.0f);

// Ids of the type table lent to delay engines: twenty ids, twenty latencies.
struct LatencyId
{
    int32_t effectId;
    int32_t latency;
};
inline constexpr LatencyId kLatencyIds[20] = {
    {180, 3},  {182, 0},  {183, 1},  {184, 2},  {185, 5},  {186, 7},  {187, 11},
    {188, 13}, {189, 4},  {196, 6},  {197, 9},  {283, 16}, {285, 31}, {286, 8},
    {287, 12}, {288, 10}, {289, 14}, {290, 15}, {291, 17}, {292, 19},
};

// Registers counted delay engines for the twenty ids.
void registerLatencyEngines();

// Sets a global parameter by value.
inline void setGlobal(EffectRack& rack, int32_t kind, float value)
{
    rack.setParameter(EffectRack::kInputRow, EffectRack::kRackSlot, kind, value, 0);
}

// Global kinds the tests use.
enum : int32_t {
    kGlobalInLevel = 0,
    kGlobalGateOnOff = 1,
    kGlobalGateThresh = 2,
    kGlobalOutLevel = 3,
    kGlobalLow = 4,
    kGlobalHigh = 5,
    kGlobalReverbOffs = 6,
    kGlobalMonoStereo = 9,
    kGlobalInRail = 10,
    kGlobalAux1Send = 11,
    kGlobalAux2Send = 14,
    kGlobalAux1ToAux2 = 16,
    kGlobalLfo1Waveform = 17,
    kGlobalLfo1Speed = 18,
    kGlobalLfo1Depth = 21,
    kGlobalAux1Mute = 38,
    kGlobalAux1Solo = 41,
    kGlobalAux1Level = 44,
    kGlobalAux2Level = 46,
};

// A rack of five delay engines per row (all twenty ids), some of them
// switched off, both sends and both returns at 0 dB; the aux 1 send taps the
// input chain before its third slot.
std::unique_ptr<EffectRack> makeTwentySlotRack();

// The delay of that rack's output in samples: the slowest of the three paths
// into the output chain plus the output chain.
int32_t twentySlotRackDelay();

// Runs a stereo signal through processHost in blocks of `blockLength`;
// answers both output channels, interleaved by channel.
struct StereoSignal
{
    std::vector<float> left, right;
};
StereoSignal runHost(EffectRack& rack, const StereoSignal& in, int32_t blockLength);

// `blocks` blocks of silence through processHost in 64-sample blocks, so that
// the gain ramps settle.
void settle(EffectRack& rack, int32_t blocks = 800);

}  // namespace racktest
