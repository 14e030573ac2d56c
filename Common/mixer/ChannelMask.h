// A set of mixer channels by channel index (0-63 mics, 64-95 buses, 96-127
// outputs): four 32-bit words, bit i for channel i.
#pragma once

#include <cstdint>

struct ChannelMask
{
    static constexpr int kChannels = 128;

    bool test(int i) const { return i >= 0 && i < kChannels && (words[i >> 5] >> (i & 31) & 1u) != 0; }
    void set(int i)
    {
        if (i >= 0 && i < kChannels)
            words[i >> 5] |= 1u << (i & 31);
    }
    void reset(int i)
    {
        if (i >= 0 && i < kChannels)
            words[i >> 5] &= ~(1u << (i & 31));
    }
    void clear() { words[0] = words[1] = words[2] = words[3] = 0; }

    uint32_t words[4] = {0, 0, 0, 0};
};

// Channel index bases.
inline constexpr int kFirstBusChannel = 64;
inline constexpr int kFirstOutputChannel = 96;
