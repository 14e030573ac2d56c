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
    // The hi-hat's pedal value (0-127) its trigger group takes before the hit
    // plays, so that the hit sounds the opening the editor shows; -1 none.
    std::atomic<int32_t> pendingTriggerValue{-1};
    std::atomic<Pad*> pendingRelease{nullptr};
    std::atomic<Pad*> lastAuditioned{nullptr};
    std::atomic<int32_t> stopLastRequested{0};
    // The standalone program stopped the song: cut the articulation pads' voices.
    std::atomic<int32_t> voiceCutPending{0};
    std::atomic<int32_t> secondHit{-1};  // the editor's second hit note

    // Message thread: a hit (velocity above 0) or a release (0) of pad for
    // the next block. A release while another release waits goes in as a
    // hit of velocity 0, so that neither is lost.
    void post(Pad* pad, int32_t velocity, int32_t triggerValue = -1)
    {
        if (velocity != 0 || pendingRelease.load(std::memory_order_acquire)) {
            if (velocity != 0)
                pendingTriggerValue.store(triggerValue, std::memory_order_release);
            pendingVelocity.store(velocity, std::memory_order_release);
            pendingHit.store(pad, std::memory_order_release);
        } else {
            pendingRelease.store(pad, std::memory_order_release);
        }
    }
    // Message thread: the pad auditioned last is to stop (nothing when none is).
    void requestStopLast()
    {
        if (lastAuditioned.load(std::memory_order_acquire))
            stopLastRequested.store(1, std::memory_order_release);
    }
    // Audio thread: the pad to stop when a stop was requested, else null;
    // the request and the last pad are cleared.
    Pad* takeStopLast()
    {
        if (!stopLastRequested.load(std::memory_order_acquire))
            return nullptr;
        Pad* last = lastAuditioned.load(std::memory_order_acquire);
        stopLastRequested.store(0, std::memory_order_release);
        lastAuditioned.store(nullptr, std::memory_order_release);
        return last;
    }
    // Before pads may go (a new kit, a new preview drum): nothing queued
    // for the audio thread names a pad any more.
    void clear()
    {
        pendingHit.store(nullptr, std::memory_order_release);
        pendingRelease.store(nullptr, std::memory_order_release);
        stopLastRequested.store(0, std::memory_order_release);
        lastAuditioned.store(nullptr, std::memory_order_release);
    }
};
