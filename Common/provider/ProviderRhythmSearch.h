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
#include "provider/ProviderTypes.h"

class GrooveRhythmLookup;
class SQLMainPageBridge;
class SQLiteMidiBrowser;

struct ProviderRhythmSearch
{
    // bridge: the editor's side (its song position, tempo and tap player),
    // or null.
    explicit ProviderRhythmSearch(SQLMainPageBridge* bridge) : bridge_(bridge) {}

    // The scoring engine goes after the recorder, which the provider's
    // destructor resets first.
    MidiNow midiNow;
    std::unique_ptr<Knockseek> knockseek;

    // The search pattern (present while a rhythm search is active), its
    // second loop and its grid.
    std::unique_ptr<MidiContainer> knockseekPattern;
    std::unique_ptr<MidiLoop> knockseekSecondLoop;
    int knockseekState = ProviderTypes::kDefaultKnockseekState;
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
    ProviderTypes::RhythmRanker rhythmRanker_;
    std::unique_ptr<MidiContainer> rankingPattern_;
    GrooveQuery rankingQuery_;
    bool rankingOnlineOnly_ = false;
    bool rankingFromTaps_ = false;

    // Beats of one bar of the meter (4 without a denominator).
    static double barBeats(int numerator, int denominator);
    // The grid of a grid code, beats (0: none).
    static double knockseekGridBeats(int gridCode);
    double getTapGrid() const;
    // The song position, beats; with compensate moved on by the time between
    // the position update and the tap, up to a quarter beat.
    double getTapPosition(bool compensate) const;
    void setTapTimes(int32_t tapEvent, int32_t positionUpdate);
    // The recorder's and the rhythm engine's reports handed to the editor,
    // on the thread that reports them (nothing without the editor).
    void markBusy(bool value);
    void setTapPlayLoop(MidiLoop* loop);
    void tapRecordingChanged(MidiLoop* loop);
    // The recorder's loops (GUI thread).
    void setTapLoops(MidiLoop* playLoop, const MidiLoop* rawLoop);
    // The search pattern dropped (its preview stopped), the grid back to the
    // default, the browser's drop zone emptied (browser may be null). GUI
    // thread.
    void removeKnockseekPattern(SQLiteMidiBrowser* browser);
    void setKnockseekDefaultMeter(int numerator, int denominator);

    // A copy of the loop in a fresh container with its own loop of the meter.
    static std::unique_ptr<MidiContainer> makePatternContainer(const MidiLoop& loop, int numerator, int denominator);
    // A pattern longer than two bars keeps its first two, starting at 0.
    void cutPatternToTwoBars(MidiContainer& pattern);
    // A copy of the container's loop (at most two bars) becomes the search
    // pattern, its whole loop the second loop; container has a loop.
    void takeSearchPattern(const MidiContainer& container);

    // The tap recorder's loop changed: re-quantised to the grid, or cleaned
    // up by the scoring engine reading active.
    void tapLoopUpdated(MidiLoop* loop, GrooveRhythmLookup* active);
    // Copies the raw take into the play loop and quantises it to the grid;
    // false (nothing changed) while the player keeps the loop busy.
    // attached: the player runs playLoop, which leaves it while its length
    // changes.
    bool requantizeTapLoop(MidiLoop& playLoop, const MidiLoop& rawLoop, bool attached);
    void requantizeTapLoop();
    // Copies the pattern and the filter the next ranking works on.
    void prepareRanking(GrooveQuery query, bool onlineOnly);
    // The MIDIENTITY id of the groove a song block came from, or empty.
    static std::string findGrooveIdOfBlock(const MidiContainer& block, GrooveRhythmLookup& connection);

    // Writes the search pattern as a standard MIDI file at path, at tempo
    // (beats per minute); false without a pattern or when the write fails.
    bool writeKnockseekPatternFile(const std::string& path, double tempo) const;

private:
    // The tap player's loop handed to the editor (null: let go of it).
    void handOverPlayLoop(MidiLoop* loop);

    SQLMainPageBridge* const bridge_;
};
