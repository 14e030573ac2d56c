// The structure that one effect rack runs: its four chains with their slots,
// the send split points, and what follows from them.
#pragma once

#include <array>
#include <cstdint>

#include "effects/core/EffectChain.h"

class EffectEngine;

// A layout is built on a control thread, published by pointer and taken over
// by the audio thread between two blocks; once published only the slots'
// meter peaks, rings and switches change. The rack keeps every layout that
// the audio thread may still be running until it has moved past it.
struct RackLayout
{
    static constexpr int32_t kRows = 4;

    // Destroys the chains without touching the engines (other layouts share
    // them); the rack deletes engines itself.
    ~RackLayout();

    EffectChain chains[kRows];
    // Tap indices of the sends: aux 1 and aux 2 in the input chain, aux 1 to
    // aux 2 in the aux 1 chain; 1000 or more = after the level gain.
    int32_t split1 = EffectChain::kTapAfterLevel;
    int32_t split2 = EffectChain::kTapAfterLevel;
    int32_t split3 = EffectChain::kTapAfterLevel;
    // Path latencies in samples: input, aux 1 path, aux 2 path, output chain.
    std::array<int32_t, 4> latencies{};
    // The return mixer's alignment delay of each path.
    std::array<int32_t, 3> mixerDelays{};
    // The sample picker whose signal the rack captures, and where it sits.
    EffectEngine* picker = nullptr;
    int32_t pickerRow = -1;
    int32_t pickerSlot = -1;
    // Latency from the rack input to the picker's slot; −1 without picker.
    int32_t pickerLatency = -1;
    uint64_t version = 0;
};
