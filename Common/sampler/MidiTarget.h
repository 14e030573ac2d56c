// What a key of the key map points to: a pad, or anything else that takes
// note-ons, note-offs and chokes of a key. Every target carries a velocity
// transform; the sampler addresses the target at a key's entry for every
// note event it dispatches.
#pragma once

#include <cstdint>

#include "sampler/VelocityTrafo.h"

class Pad;
class PadView;

class MidiTarget : public VelocityTrafo
{
public:
    MidiTarget() = default;
    ~MidiTarget() override = default;

    // The target's name; empty when it has none.
    virtual const char* name() const = 0;
    // A note-on with an already transformed velocity; bypass skips the mute
    // and solo test (the sampler passes 0). Answers the pad that took the
    // note, or null when it was refused.
    virtual Pad* noteOn(int32_t velocity, int32_t bypass) = 0;
    // The velocity transform, then noteOn (a pad adds its velocity window).
    virtual Pad* noteOnFiltered(int32_t velocity, int32_t bypass);
    // A note-off (velocity 0..127) or an aftertouch choke (KeyEvent::kChoke).
    virtual Pad* noteOff(int32_t velocity) = 0;
    // A velocity 1..126 with its low `quantize` bits cleared (counted from 1).
    virtual int32_t quantizeVelocity(int32_t velocity) const;
    virtual Pad* pad() { return nullptr; }
    // The pad as the editor reads it (null for a target that is no pad).
    virtual PadView* padView() { return nullptr; }
    // Whether a choke by channel pressure reaches this target.
    virtual bool handlesChoke() { return false; }
    // The target's own key (0: none).
    virtual int32_t key() const { return 0; }

    int32_t quantize = 0;   // velocity bits dropped by quantizeVelocity
};

// Told every accepted key event (key, value); the editor sets one.
class KeyMonitor
{
public:
    virtual ~KeyMonitor() = default;
    virtual void keyEvent(int32_t key, int32_t value) = 0;
};

// A target waiting to be bound to the next key played (MIDI learn of a pad).
class LearnTarget
{
public:
    virtual ~LearnTarget() = default;
    virtual void bindKey(int32_t key) = 0;
};
