// The groove player and the song sequencer as the instrument's processing road
// sees them: the operations it calls once per block and from its forwards.
// The players themselves (groove loops, song tracks, following the host's
// transport) are built on these classes; until then the player never plays
// and the sequencer only keeps its copy of the host's transport, which the
// tempo choice and the metronome read.
#pragma once

#include "VstTimeInfo.h"

#include <cstdint>

class Gorvik;

// The groove player's listener; the instrument answers 0 (no next loop).
class MvMidiPlayerListener
{
public:
    virtual ~MvMidiPlayerListener() = default;
    // The next loop for the player, or null.
    virtual void* nextLoop() = 0;
};

class MvMidiPlayer
{
public:
    MvMidiPlayer(Gorvik* instrument, MvMidiPlayerListener* listener)
        : instrument_(instrument), listener_(listener)
    {
    }
    virtual ~MvMidiPlayer() = default;
    MvMidiPlayer(const MvMidiPlayer&) = delete;
    MvMidiPlayer& operator=(const MvMidiPlayer&) = delete;

    virtual void reset() { playing_ = false; }
    // The host's transport has started.
    virtual void transportStart() {}
    // One block: emits the player's events of the block through the
    // instrument's MIDI entry. Audio thread.
    virtual void processBlock(bool /*hostPlaying*/, int32_t /*frames*/) {}
    // MIDI start and stop.
    virtual void start() {}
    virtual void stop() { playing_ = false; }
    virtual bool isPlaying() const { return playing_; }
    // Beats per minute of the loop being played.
    virtual double tempo() const { return 120.0; }
    // 0 follows the host.
    virtual void setFixedTempo(double bpm) { fixedTempo_ = bpm; }
    virtual double fixedTempo() const { return fixedTempo_; }
    virtual void saveState() {}
    virtual void restoreState() {}

protected:
    Gorvik* instrument_;
    MvMidiPlayerListener* listener_;
    bool playing_ = false;
    double fixedTempo_ = 0.0;
};

// The song sequencer: owned by the song-track layer, stepped once per block.
class MVMidiProvider
{
public:
    explicit MVMidiProvider(Gorvik* instrument) : instrument_(instrument) {}
    virtual ~MVMidiProvider() = default;
    MVMidiProvider(const MVMidiProvider&) = delete;
    MVMidiProvider& operator=(const MVMidiProvider&) = delete;

    // One block: takes the host's transport as its own time info (the host's
    // answer copied; without one the record says nothing is valid) and emits
    // the song's events of the block through the instrument's MIDI entry.
    // Audio thread.
    virtual void processBlock(int32_t frames);
    // 0 follows the host.
    virtual double fixedTempo() const { return fixedTempo_; }
    virtual void setFixedTempo(double bpm) { fixedTempo_ = bpm; }
    virtual double currentTempo() const;
    virtual bool isPlaying() const { return playing_; }
    virtual void stop() { playing_ = false; }
    // The sequencer's own time info (VST2 layout), answered in place of the
    // host's when asked.
    const VstTimeInfo& timeInfo() const { return timeInfo_; }
    void setStandalone(bool on) { standalone_ = on; }
    bool standalone() const { return standalone_; }
    // Export mode (the song audio export).
    bool exportMode = false;
    bool exportOffline = false;
    bool exportRunning = false;

protected:
    Gorvik* instrument_;
    VstTimeInfo timeInfo_{};
    double fixedTempo_ = 0.0;
    bool playing_ = false;
    bool standalone_ = false;
};
