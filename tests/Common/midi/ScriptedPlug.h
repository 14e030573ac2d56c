// A scripted instrument for the song model's tests: the host's time
// information is whatever the test sets, the sample rate is fixed, and every
// event the players hand to the MIDI entry is recorded with its block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "midi/MidiProvider.h"
#include "midi/SequencerPlug.h"
#include "platform/vst2/VstTimeInfo.h"

struct PlayedEvent
{
    int64_t block = 0;   // the block it was played in
    int32_t frame = 0;   // its frame inside the block
    int status = 0;
    int data1 = 0;
    int data2 = 0;
};

class ScriptedPlug : public SequencerPlug
{
public:
    const VstTimeInfo* getTimeInfo(int32_t) override { return host ? &*host : nullptr; }
    const VstTimeInfo* getTransportInfo(int32_t filter, bool fromHost) override
    {
        if (fromHost || !sequencer)
            return getTimeInfo(filter);
        return &sequencer->getTimeInfo();
    }
    float getSampleRate() override { return sampleRate; }
    double getTempo() override
    {
        if (sequencer)
            return sequencer->currentTempo();
        return host ? host->tempo : 120.0;
    }
    void processMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t frame) override
    {
        played.push_back(PlayedEvent{block, frame, status, data1, data2});
    }
    bool waitForAudioBlock() override
    {
        ++waits;
        return true;
    }
    int32_t canHostDo(const char* text) override
    {
        hostTexts.emplace_back(text);
        return 1;
    }
    bool isMakerHost() override { return makerHost; }
    int32_t transportSettleCount() override { return settleCount; }
    void notifyUndoCounts(int32_t undo, int32_t redo) override
    {
        undoCount = undo;
        redoCount = redo;
    }
    void notifyPlayerStopped() override { ++playerStops; }

    // A playing host at a position with a tempo and 4/4.
    static VstTimeInfo hostAt(double ppq, double tempo, bool playing = true)
    {
        VstTimeInfo info{};
        info.sampleRate = 44100.0;
        info.ppqPos = ppq;
        info.tempo = tempo;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        info.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | (playing ? kVstTransportPlaying : 0);
        return info;
    }

    std::optional<VstTimeInfo> host;
    MidiProviderBase* sequencer = nullptr;
    float sampleRate = 44100.0f;
    bool makerHost = false;
    int32_t settleCount = 0;
    int64_t block = 0;
    std::vector<PlayedEvent> played;
    std::vector<std::string> hostTexts;
    int waits = 0;
    int32_t undoCount = 0;
    int32_t redoCount = 0;
    int playerStops = 0;
};
