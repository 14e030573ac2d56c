// The metronome's sounds: a microphone set of one "Click" microphone and one
// pad whose two layers are the decoded "Click1" and "Click2" samples.
//
// Thread rule: built on the message thread while the instrument is
// constructed and never rebuilt; afterwards the loader loads the pad's rows
// as it loads the kit's, the audio thread plays its voices, and the message
// thread only reads (the mixer's click channel, the sample pointers).
#pragma once

#include "sampledata/FarrayRef.h"
#include "mixer/MicChannelSet.h"
#include "sampledata/MicSet.h"
#include "sampler/PadHolder.h"

#include <array>

class Farray;

struct ClickSounds
{
    MicSet micSet;
    MicChannelSet channels{micSet};
    PadHolder pads{micSet, nullptr};
    // "Click1", "Click2"; null when the text is missing or does not decode.
    // Released when the instrument goes (releaseSamples).
    std::array<FarrayRef, 2> samples;

    // Whether either sound decoded.
    bool loaded() const { return samples[0] != nullptr || samples[1] != nullptr; }
    // "Click1" (0) or "Click2" (1); null for another index or a sound that did not decode.
    const Farray* sample(int i) const { return i >= 0 && i < 2 ? samples[size_t(i)].get() : nullptr; }
    // Drops the instrument's references to both sounds.
    void releaseSamples();
    // Calls visit(MicChannel&) for each microphone made (the "Click" one).
    template <class Visit>
    void forEachMic(Visit&& visit)
    {
        const int32_t mics = micSet.createdMicCount();
        for (int32_t i = 0; i < mics; ++i)
            if (MicChannel* mic = micSet.mic(i))
                visit(*mic);
    }
};
