// The song sequencer: turns the host's transport into MIDI events, one audio
// block at a time. Each block it reads the host's time information and keeps
// its own copy (or runs on its own clock when the host gives none, is
// stopped, or a song is rendered offline), asks the song track and its loop
// players for the events of the block, sorts them by frame with note-offs
// first and hands each to the instrument's MIDI event entry. Its copy of the
// time information is the groove player's clock.
//
// Threads: processBlock runs on the audio thread; the song track is skipped
// while its edit level is above 0. The settings the editor and the export
// write (fixed tempo, restart, start position, render mode) are atomics read
// once per block. The tempo in use is the audio thread's: it keeps it in its
// time information and mirrors it into an atomic after every change, which is
// what other threads (the state writer) read through currentTempo().
#pragma once

#include <atomic>
#include <cstdint>

#include "midi/BlockEvent.h"
#include "platform/vst2/VstTimeInfo.h"

class LoopPlayer;
class MidiPlayer;
class SequencerPlug;
class SongMidiTrack;

class MidiProviderBase
{
public:
    static constexpr int kMaxPlayers = 16;
    static constexpr double kOwnClockTempo = 120.0;   // beats per minute without a host clock

    explicit MidiProviderBase(SequencerPlug* plug);
    virtual ~MidiProviderBase() = default;
    MidiProviderBase(const MidiProviderBase&) = delete;
    MidiProviderBase& operator=(const MidiProviderBase&) = delete;

    // One audio block (audio thread).
    virtual void processBlock(int32_t frames);
    // Appends a player (not owned); false when the list is full.
    virtual bool addPlayer(LoopPlayer* player);
    // The first player starts at the host's next bar line.
    virtual void startPlayersAtNextBar();

    // The host's time information taken over into the sequencer's copy;
    // none when the host gives none (or is stopped). Tempo, positions and
    // the time signature are checked: a tempo that is 0, negative, not a
    // number or beyond 1000, and positions that are not numbers count as
    // not given.
    const VstTimeInfo* readHostTransport();
    // The tempo in use: the fixed tempo when set, else the time information's
    // (any thread: read from the audio thread's mirror).
    double currentTempo() const;
    // The editor's tempo (beats per minute); 0 follows the host.
    double getFixedTempo() const { return fixedTempo.load(std::memory_order_relaxed); }
    void setFixedTempo(double bpm) { fixedTempo.store(bpm, std::memory_order_relaxed); }
    const VstTimeInfo& getTimeInfo() const { return timeInfo; }
    double getPosition() const { return position; }
    double getBlockBarStart() const { return blockBarStart; }
    BlockEventBuffer& eventBuffer() { return events; }

    std::atomic<double> fixedTempo{0.0};    // 0: follow the host
    std::atomic<uint8_t> restart{0};        // the next block starts at the start position
    uint8_t acceptStoppedTransport = 0;     // take the host's information while it is stopped

protected:
    // Advances the own clock over frames (the block played last) and fills
    // the time information.
    void advanceOwnClock(int32_t frames, int numerator, int denominator, double restartAt, bool playingFlag);
    // Hands the sorted events of the block to the instrument.
    void deliverEvents();
    int playerCount() const { return players_.load(std::memory_order_acquire); }
    LoopPlayer* player(int i) const { return playerList_[i]; }

    SequencerPlug* plug;
    BlockEventBuffer events;
    double position = 0.0;        // beats where the current block starts
    double blockBarStart = -1.0;
    double positionCopy = 0.0;
    VstTimeInfo timeInfo{};
    int32_t lastBlockFrames = 0;  // frames of the block played last
    // Mirrors timeInfo.tempo for other threads (audio thread, after each change).
    void publishTempo() { tempo_.store(timeInfo.tempo, std::memory_order_relaxed); }
    // What the host answered in this block's transport read, also while it
    // stands still; null when it gave nothing.
    const VstTimeInfo* hostAnswer() const { return hostAnswered_ ? &hostCopy_ : nullptr; }

private:
    const VstTimeInfo* takeHostTransport();
    std::atomic<double> tempo_{kOwnClockTempo};
    LoopPlayer* playerList_[kMaxPlayers] = {};
    std::atomic<int> players_{0};
    VstTimeInfo hostCopy_{};
    bool hostAnswered_ = false;
};

class MVMidiProvider : public MidiProviderBase
{
public:
    explicit MVMidiProvider(SequencerPlug* plug);

    void processBlock(int32_t frames) override;
    // A player is active, the song track plays or the groove player plays.
    virtual bool isActive() const;
    // The host transport stopped: the song track is told and the groove
    // player stops.
    void stopAll();

    void setSongTrack(SongMidiTrack* track) { songTrack.store(track, std::memory_order_release); }
    SongMidiTrack* getSongTrack() const { return songTrack.load(std::memory_order_acquire); }
    void setGroovePlayer(MidiPlayer* player) { groovePlayer = player; }
    MidiPlayer* getGroovePlayer() const { return groovePlayer; }
    // The host reported a valid position in this block (the groove player's follow flag).
    bool positionIsValid() const { return positionValid != 0; }
    bool isPlaying() const { return (timeInfo.flags & kVstTransportPlaying) != 0; }
    // The instrument runs inside the maker's standalone program.
    void setStandalone(bool on) { standalone_ = on; }
    bool standalone() const { return standalone_; }

    std::atomic<double> startPosition{0.0};
    std::atomic<uint8_t> renderMode{0};   // ignore the host: run on the own clock
    // An audio export renders the song: the own clock reports a running
    // transport, so the block renders as playback would.
    std::atomic<uint8_t> exportRunning{0};

private:
    void playSong(int32_t frames, int32_t offset);

    std::atomic<SongMidiTrack*> songTrack{nullptr};
    MidiPlayer* groovePlayer = nullptr;
    uint8_t positionValid = 0;
    bool standalone_ = false;
    // The host's position in the last block it stood still (beats; -1: it
    // played or gave none). Audio thread only, as the flag below.
    double stoppedHostPosition = -1.0;
    bool headMovePending = false;   // the song's play head goes there once it stops
};
