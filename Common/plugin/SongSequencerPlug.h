// The instrument as the song model and its players see it (SequencerPlug):
// the host's time information of the block, the song sequencer's own copy,
// the tempo in use, beats to frames, the MIDI event entry, the wait for the
// audio thread and the editor's notifications, all forwarded to the
// song-track layer that owns this object.
#pragma once

#include "midi/SequencerPlug.h"

class SongTrackPlug;

class SongSequencerPlug : public SequencerPlug
{
public:
    explicit SongSequencerPlug(SongTrackPlug* instrument) : instrument_(instrument) {}

    const VstTimeInfo* getTimeInfo(int32_t filter) override;
    const VstTimeInfo* getTransportInfo(int32_t filter, bool fromHost) override;
    float getSampleRate() override;
    double getTempo() override;
    int32_t beatsToSamples(double beats, double tempo) override;
    // Inside the block the event goes straight to the sampler.
    void processMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t frame) override;
    int32_t timelineLeadFrames() override;
    bool waitForAudioBlock() override;
    int32_t canHostDo(const char* text) override;
    bool isMakerHost() override;
    int32_t transportSettleCount() override;
    void notifyUndoCounts(int32_t undoCount, int32_t redoCount) override;
    // Audio thread: the editor only takes note.
    void notifyPlayerStopped() override;

private:
    SongTrackPlug* instrument_;
};
