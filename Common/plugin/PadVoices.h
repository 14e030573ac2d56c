// What the articulation pads ask of the instrument to sound a pad: play or
// release it with its key, and fade its voices out. The instrument
// implements these as its processing road's pad hooks (Zod2IdizKit.cpp).
//
// Thread rule: the audio thread (the calls play and stop voices).
#pragma once

#include <cstdint>

class Pad;

class PadVoices
{
public:
    virtual ~PadVoices() = default;
    // The pad played (null when nothing sounded).
    virtual Pad* playPad(Pad* pad, int32_t key, int32_t velocity, bool quiet) = 0;
    virtual Pad* releasePad(Pad* pad, int32_t key, int32_t velocity, bool quiet) = 0;
    virtual void stopPadVoices(Pad* pad, float fadeSeconds) = 0;
};
