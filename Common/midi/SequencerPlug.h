// What the song model and its players need of the instrument: the host's
// transport, the sample rate and tempo, the conversion of beats to frames,
// the MIDI event entry, the wait for the audio thread and a few
// notifications. The instrument object implements it; tests script it.
#pragma once

#include <cstdint>

#include "platform/vst2/VstTimeInfo.h"

class SequencerPlug
{
public:
    virtual ~SequencerPlug() = default;

    // The host's time information for this block (the VST2 host callback),
    // asked with a filter of VstTimeInfoFlags; null when the host gives none.
    virtual const VstTimeInfo* getTimeInfo(int32_t filter) = 0;
    // With fromHost the host's time information; otherwise the song
    // sequencer's own copy (the groove player's clock).
    virtual const VstTimeInfo* getTransportInfo(int32_t filter, bool fromHost) = 0;
    // Frames per second of the instrument.
    virtual float getSampleRate() = 0;
    // The tempo the song sequencer plays at (beats per minute): its fixed
    // tempo when one is set, else the tempo of its time information.
    virtual double getTempo() = 0;
    // Frames covering a number of beats at a tempo: sample rate x 60 / tempo
    // x beats, rounded half away from zero; 0 when the tempo or the sample
    // rate is not a positive number.
    virtual int32_t beatsToSamples(double beats, double tempo);
    // Frames the block's transport leads the host's answer by (the latency the
    // host compensates): what lies that much before the position at a start
    // is still to be played, at the block's start.
    virtual int32_t timelineLeadFrames() { return 0; }
    // Plays one event like incoming MIDI (audio thread).
    virtual void processMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t frame) = 0;
    // Waits (at most about one second) until the audio thread has finished
    // another block; true when it did (GUI thread).
    virtual bool waitForAudioBlock() = 0;
    // Asks the host through its canDo query (the groove player's start and
    // stop texts).
    virtual int32_t canHostDo(const char* text) = 0;
    // The host is one of the maker's own.
    virtual bool isMakerHost() = 0;
    // Blocks left in the settling period after the host's play state changed.
    virtual int32_t transportSettleCount() = 0;
    // Editor notifications.
    virtual void notifyUndoCounts(int32_t undoCount, int32_t redoCount) = 0;
    virtual void notifyPlayerStopped() = 0;
};

// The conversion the players share: frames for beats at a tempo and rate,
// rounded half away from zero; 0 for a tempo or rate that is not a positive
// number, and saturated instead of overflowing.
int32_t beatsToFrames(double beats, double tempo, double sampleRate);
// Beats covered by frames at a tempo and rate; 0 for a rate that is not a
// positive number.
double framesToBeats(double frames, double tempo, double sampleRate);
// A tempo the players can use: finite and above 0 (beats per minute), at
// most kMaxTempo. Asked several times a block: the two comparisons also
// turn away NaN and the infinities.
inline constexpr double kMaxTempo = 1000.0;
inline bool isUsableTempo(double tempo)
{
    return tempo > 0.0 && tempo <= kMaxTempo;
}
