// A snapshot of the user's output routing: which output pair every mic
// channel and every bus (by its display name) reached, and which kind of
// effect bus reached an output without a mic routed there directly. Applied to
// the channels of another sound library, it carries the routing over.
#pragma once

#include "mixer/ChannelMask.h"
#include "foundation/SHash.h"

#include <array>
#include <cstdint>
#include <string_view>

struct RoutingSnapshot
{
    static constexpr int kMicChannels = 64;
    static constexpr int kOutputPairs = 16;

    RoutingSnapshot() { clear(); }

    // Library -1, no mapping, identity channel map, no routes, no kinds.
    void clear();
    // Bit i for every mic channel i whose recorded route is not -1.
    void routedMicMask(ChannelMask& mask) const;

    int32_t library = -1;
    int32_t mappedLibrary = -1;
    std::array<int8_t, kMicChannels> channelMap{};
    std::array<int8_t, kMicChannels> routes{};
    SHash<int> busRoutes;
    std::array<int8_t, kOutputPairs> outputKinds{};
};

// The kind of an effect bus by its display name (the first 31 characters,
// any case): 1 reverb, plate, delay, echo; 2 compressor, distortion, dirt,
// crusher; 3 phaser, flanger, chorus; 0 anything else.
int classifyBusName(std::string_view text);
