// The groove database provider's rhythm search part: the tap recorder and
// the scoring engine that cleans its loops, the search pattern and its grid,
// the tap loops, and what the next rhythm ranking reads.
//
// Thread rule: the GUI thread owns the pattern, its loops, the grid and the
// ranking's inputs, which it copies before the ranking thread starts (that
// thread only reads them). The editor and the recorder's threads write the
// atomic flags and tap times. The matches the ranking hands back are not
// here: they travel with the result rows under the provider's incomingLock_.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "database/GrooveQuery.h"
#include "rhythmsearch/Knockseek.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "provider/SQLMidiDataProvider.h"

struct ProviderRhythmSearch
{
    // The scoring engine goes after the recorder, which the provider's
    // destructor resets first.
    MidiNow midiNow;
    std::unique_ptr<Knockseek> knockseek;

    // The search pattern (present while a rhythm search is active), its
    // second loop and its grid.
    std::unique_ptr<MidiContainer> knockseekPattern;
    std::unique_ptr<MidiLoop> knockseekSecondLoop;
    int knockseekState = SQLMidiDataProvider::kDefaultKnockseekState;
    bool knockseekRecordingStopped = false;
    bool knockseekFromTaps = false;
    bool knockseekQuantizeTaps = true;
    // A pattern restored from the saved state, waiting for the columns.
    std::unique_ptr<MidiContainer> pendingKnockseekLoop;
    bool knockseekCleared = false;

    // The recorder's loops, handed over on the GUI thread.
    MidiLoop* tapPlayLoop_ = nullptr;
    const MidiLoop* tapRawLoop_ = nullptr;
    bool tapLoopExtended = false;

    std::atomic<bool> knockseekSuspended{false};
    std::atomic<bool> knockseekListening{false};
    std::atomic<bool> knockseekHasMatches{false};
    std::atomic<int32_t> tapEventTime{0};
    std::atomic<int32_t> positionUpdateTime{0};

    // The rhythm engine's search, supplied by the editor, and what the running
    // ranking reads.
    SQLMidiDataProvider::RhythmRanker rhythmRanker_;
    std::unique_ptr<MidiContainer> rankingPattern_;
    GrooveQuery rankingQuery_;
    bool rankingOnlineOnly_ = false;
    bool rankingFromTaps_ = false;

    // Writes the search pattern as a standard MIDI file at path, at tempo
    // (beats per minute); false without a pattern or when the write fails.
    bool writeKnockseekPatternFile(const std::string& path, double tempo) const;
};
