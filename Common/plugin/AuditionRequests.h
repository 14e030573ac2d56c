// What reaches the audio thread from outside the MIDI stream: the editor's
// pad auditions, the standalone program's voice cut, the editor's second-hit
// note and the metronome's scheduled click.
//
// Thread rule: single atomic values, no lock. The message thread (the
// editor, the standalone program's transport) posts a request; the audio
// thread takes it at the start of its next block and clears it. The click
// request and its key belong to the audio thread: it schedules the click in
// a block and clears the key when the click is due; others only read the key.
#pragma once

#include "sampler/TimedRequest.h"

#include <atomic>
#include <cstdint>

class Pad;

struct AuditionRequests
{
    // The metronome.
    TimedRequest clickEvent;
    std::atomic<int32_t> clickKey{0};
    std::atomic<int32_t> clickEnabled{0};

    // GUI pad auditions: the hit and release to play, the pad played last and
    // a request to stop it.
    std::atomic<Pad*> pendingHit{nullptr};
    std::atomic<int32_t> pendingVelocity{0};
    std::atomic<Pad*> pendingRelease{nullptr};
    std::atomic<Pad*> lastAuditioned{nullptr};
    std::atomic<int32_t> stopLastRequested{0};
    // The standalone program stopped the song: cut the articulation pads' voices.
    std::atomic<int32_t> voiceCutPending{0};
    std::atomic<int32_t> secondHit{-1};  // the editor's second hit note
};
