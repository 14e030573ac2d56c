// The instrument's side of the offline bounce of pads: taking the instrument
// out of processing and back, and the run over a pad, a kit position or the
// whole kit. Nothing in the product starts a bounce; a tool calls startBounce
// or startBounceSelection, then runBounce on a thread other than the host's
// audio thread, then resumeAfterBounce. Holds the instrument's operations of
// these names and its editor status hook; the instrument reports progress.
//
// It runs on the instrument as a bounce sees it (BounceHost.h): every pad
// is rendered through the instrument's whole signal path.
//
// Thread rule: the start and resume operations on the message thread; the
// run on the tool's thread while processing is suspended; cancel from any
// thread (BounceState's atomics).
#pragma once

#include <cstdint>
#include <string>

class Pad;
class Position;
class BounceHost;
struct BounceState;

class OfflineBounce
{
public:
    OfflineBounce(BounceHost& instrument, BounceState& state) : instrument(instrument), state(state) {}

    void startBounce(const std::string& folder, int32_t bits, int32_t options);
    // As startBounce, and stores what to bounce: the pad (named padName on
    // the status line), else the pad entries of the kit position, else
    // (both null) the whole kit.
    void startBounceSelection(const std::string& folder, int32_t bits, int32_t options, Position* selection,
                              Pad* pad, const std::string& padName);
    // Takes the instrument out of processing, keeping the host's rate and block size.
    void suspendForBounce();
    // Restores rate and block size, clears the run's marks, processing back on.
    void resumeAfterBounce();
    void runBounce();
    // The editor's status line (nothing without an editor).
    void editorStatusText(const char* text);

private:
    BounceHost& instrument;
    BounceState& state;
};
