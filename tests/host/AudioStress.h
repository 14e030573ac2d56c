// Ten seconds of audio through the audio host's device callback, the engine
// and a test synth, on an audio thread of the test's own, while a MIDI timer
// thread feeds the engine and the GUI side changes clicks, routes, time
// signature, tempo and switches in a loop (and takes the plug-in out of its
// slot and puts it back). A probe is armed around every device callback.
#pragma once

#include "platform/vst2/AEffect.h"

#include <cstdint>
#include <string>

struct AudioProbe
{
    virtual void arm() = 0;
    virtual void disarm() = 0;

protected:
    ~AudioProbe() = default;
};

struct AudioStressResult
{
    int64_t callbacks = 0;
    int64_t guiRounds = 0;
    int64_t midiDelivered = 0;    // events the synth received
    int64_t blocksRendered = 0;   // blocks the synth rendered
};

// The test synth from its library, or (library null) from an entry built into
// the program; resources: a folder with "Clicks" (may have none). A non-zero
// allocation mode makes the synth allocate in every block (AllocationMode).
AudioStressResult runAudioStress(const char* library, VstPluginMainProc entry, const std::string& resources,
                                 AudioProbe& probe, double audioSeconds = 10.0, int synthAllocationMode = 0);
