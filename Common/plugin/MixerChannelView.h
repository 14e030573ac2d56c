// The mixer's channels as the editor shows them and the state text writes
// them: which mic and bus channels reach an output, which bus pairs share
// one pan (shown as one strip), and the channels to show, in order.
//
// Thread rule: the message thread rebuilds it at every library selection
// (captureMixerDefaults) and when a state text or preset reads a mixer
// block into the mask; the editor reads it on the same thread and keeps
// pointers into it, which stay valid for the instrument's life.
#pragma once

#include "mixer/ChannelMask.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct MixerChannelView
{
    ChannelMask mixerChannelMask;
    ChannelMask samePanMask;
    std::array<uint16_t, 128> displayChannels{};
    int32_t displayChannelCount = 0;

    void clear()
    {
        mixerChannelMask.clear();
        samePanMask.clear();
        displayChannelCount = 0;
    }
    // Adds a channel to those shown; beyond the list's room it is not shown.
    void show(int32_t channel)
    {
        if (displayChannelCount < int32_t(displayChannels.size()))
            displayChannels[std::size_t(displayChannelCount++)] = uint16_t(channel);
    }
};
