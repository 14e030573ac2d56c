// The fake host's soak: several instances of one effect render in batches on
// a render thread while the calling thread (the host's GUI thread) opens and
// closes their editors, moves their parameters and saves and restores their
// chunks, each restored chunk compared with the instance's state right after.
// The render thread counts the heap allocations of every render call.
//
//   fakeaax::SoakOptions options;  options.seconds = 30;
//   fakeaax::SoakReport report = fakeaax::runSoak(host, "com.brantwick.GvkE.stereo", options);
#pragma once

#include "tools/testhost/AllocationCounter.h"
#include "tools/fake-aax-host/FakeEditor.h"

#include <cstdint>
#include <string>

namespace fakeaax {

class FakeAaxHost;

struct SoakOptions
{
    int instances = 4;
    double seconds = 30.0;              // of audio, at the host's rate
    int32_t blockSize = 1024;           // frames per render call
    int64_t noteEvery = 5513;           // frames between notes on each instance (0: none)
    uint8_t notes[2] = {36, 38};        // keys played in turn
    bool editors = true;                // open and close editors (needs an X display)
    int editorMs = 90;                  // how long an editor stays open, in TimerWakeup ticks of its own
    int minEditorOpens = 0;             // the GUI side goes on after the audio until this many opened (60 s at most)
    int settleMs = 0;                   // wait after creating the instances (background loading)
    uint32_t seed = 1;                  // of the parameter moves
};

struct SoakReport
{
    bool ok = false;                    // ran to the end (error says why not)
    std::string error;
    int64_t renderCalls = 0;
    int64_t frames = 0;                 // per instance
    // Render calls after the first that allocated or freed, and what they did.
    int64_t allocatingCalls = 0;
    testhost::AllocationCounts allocations;
    double peak = 0.0;                  // the loudest output sample of any instance
    int64_t editorOpens = 0;
    int64_t editorFailures = 0;
    int64_t draws = 0;
    int64_t timerWakeups = 0;
    int64_t parameterMoves = 0;
    int64_t parameterFailures = 0;
    int64_t chunksSaved = 0;
    int64_t chunksRestored = 0;
    int64_t chunkFailures = 0;          // a save, restore or comparison refused
    int64_t chunkMismatches = 0;        // a restored chunk that did not compare equal
    int64_t rounds = 0;                 // of the GUI thread's work
};

// The instances are created here and destroyed before it returns.
SoakReport runSoak(FakeAaxHost& host, const std::string& effectID, const SoakOptions& options,
                   const EditorOptions& editor = {});

}  // namespace fakeaax
