// The song-track layers of the instrument object: the song sequencer, the
// MIDI input channel and the event entry from the host (SongTrackPlug), and
// the engine lock, program and bank requests, the busy marker, the tempo in
// force and the MIDI output filter (MVSongTrackPlug).
#pragma once

#include "Lock.h"
#include "MidiProvider.h"
#include "MvMidiPlayer.h"
#include "MVXPack.h"
#include "ParamG2Plug.h"
#include "SamplerPresetHolder.h"
#include "SongMidiTrack.h"
#include "SongSequencerPlug.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

// Told when the mixer's channels are to be reset (mute).
class GoMuteListener
{
public:
    virtual ~GoMuteListener() = default;
    virtual void muteNotification() = 0;
};

class SongTrackPlug;

// The song sequencer with the song track it plays; both see the instrument
// through sequencerPlug.
class SongTrackPlugBase
{
public:
    explicit SongTrackPlugBase(SongTrackPlug* owner);
    virtual ~SongTrackPlugBase();

    Gorvik* owner;
    SongSequencerPlug sequencerPlug;
    std::unique_ptr<MVMidiProvider> songSequencer;
    // The song track (the editor's own track class may take its place).
    std::unique_ptr<SongMidiTrack> songTrack;
    uint8_t hostIsStandalone = 0;
};

class SongTrackPlug : public GoMuteListener, public ParamG2PlugBase, public SongTrackPlugBase
{
public:
    SongTrackPlug(audioMasterCallback audioMaster, int32_t numPrograms);
    ~SongTrackPlug() override;

    int32_t processEvents(VstEvents* events) override;
    double songTempo() override;
    const VstTimeInfo* getTransportInfo(int32_t filter, bool fromHost) override;
    void beginEvents() override;
    // The song sequencer's tempo when it has one, else the host's.
    double getPlaybackTempo();
    // One block of the song audio export (export thread, processing suspended).
    virtual void exportBlock(float** inputs, float** outputs, int32_t frames);

    // The song-track table: the product answers these.
    virtual void selectLibrary(int32_t /*index*/) {}
    virtual void setMasterVolume(float /*gain*/) {}
    virtual float songTrackGain() { return 1.0f; }
    virtual void setCurrentProgramEntry(int32_t /*entry*/) {}

    std::string missingLibraryName;
    std::string hostVersion;
    std::string hostBuild;
    // 0 to 15, or -1 for every channel (read on the audio thread).
    std::atomic<int32_t> midiInChannel{-1};
    // The add-on MIDI packs of the add-on folder.
    MVXPackVector packs;
    uint8_t exportPrepared = 0;
};

class MVSongTrackPlug : public SongTrackPlug, public SamplerPresetOwner
{
public:
    MVSongTrackPlug(audioMasterCallback audioMaster, int32_t numPrograms);
    ~MVSongTrackPlug() override;

    void suspend() override;
    void resume() override;
    int32_t canDo(const char* text) override;
    int32_t fxIdle() override;
    void queueMidiOut(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames) override;
    void clearOutputs(float** outputs, int32_t frames, int32_t count) override;
    void resetTransportState() override;
    void resetEngineState() override;
    void Initialized() override;
    void onTransportUnsupported() override;
    void onTransportSupported() override;
    // Keys from 128 up are shown on the editor as they play.
    void positionNoteOn(MidiTarget* target, int32_t key, int32_t velocity, bool quiet) override;

    // The song-track table.
    virtual void setIgnoreProgramChange(bool ignore);
    virtual int32_t programCount() { return 0; }
    virtual void selectProgram(int32_t /*entry*/) {}
    virtual bool selectBank(int32_t bank);
    virtual void setMidiOutEnabled(bool on) { midiOutEnabled.store(on ? 1 : 0, std::memory_order_release); }
    virtual void restoreOwnDrums() {}
    virtual void initLoadAll() {}
    virtual bool needsMicCleanupAll() { return false; }
    // Every pad of every library stops its voices and lets go of the samples
    // of microphones it does not use (the pads answer).
    virtual void releaseUnusedMicsAll() {}
    // Every pad of every library stops its voices at once (the pads answer).
    virtual void stopAllVoicesAll() {}
    // Whether a kit with pads is in force (the pad holder has pads).
    virtual bool hasPads() { return false; }
    // The product's part of suspend while processing is active.
    virtual void productSuspendWhileActive() { productSuspend(); }

    // The preset folders: presetRoot, then the sub folder of the library in
    // force (none: the root itself), with its "DrumKitPresets" and
    // "MixerPresets" folders.
    void setPresetPathSubdir(const char* subfolder);
    const std::string& getPresetFolder() const { return presetFolder; }
    const std::string& getKitPresetFolder() const { return kitPresetFolder; }
    const std::string& getMixPresetFolder() const { return mixPresetFolder; }
    // A sampler preset is the whole engine state of the kit; the product
    // writes and reads it.
    void writeSamplerPreset(TextStream&) override {}
    bool readSamplerPreset(RawConfigFile&) override { return false; }

    // Program and bank requests (audio or GUI thread); carried out on the GUI
    // thread by the editor's idle or by fxIdle.
    void requestProgram(int32_t program);
    void requestBank(int32_t bank);
    void cancelRequests();
    // Carries out an outstanding bank request, else a program request.
    void handleRequests();
    void setBusy();
    void clearBusy();
    bool isBusy() const { return busy.load(std::memory_order_acquire) != 0; }
    int32_t pendingProgramNow() const { return pendingProgram.load(std::memory_order_acquire); }
    int32_t pendingBankNow() const { return pendingBank.load(std::memory_order_acquire); }
    bool ignoresProgramChanges() const { return ignoreProgramChange != 0; }
    float tempoNow() const { return tempoInForce; }
    Lock& getEngineLock() { return engineLock; }

    // The library's sampler presets (programs of the host).
    SamplerPresetHolder samplerPresets{*this};

protected:
    Lock engineLock;
    std::string presetSubfolder;
    std::string presetRoot;
    std::string presetFolder;
    std::string kitPresetFolder;
    std::string mixPresetFolder;
    uint8_t ignoreProgramChange = 1;
    std::atomic<int32_t> pendingProgram{-1};
    std::atomic<int32_t> programRequested{0};
    std::atomic<int32_t> pendingBank{-1};
    std::atomic<int32_t> bankRequested{0};
    std::atomic<int32_t> busy{0};
    std::atomic<int32_t> nestedBusy{0};
    std::atomic<int32_t> editorHolds{0};
    int32_t cc7SetsMaster = 0;
    uint8_t tempoInfoMissing = 0;
    float tempoInForce = 120.0f;     // beats per minute
    std::bitset<128> midiOutHeld;
    std::atomic<int32_t> midiOutEnabled{0};
    std::atomic<int32_t> midiOutAllowed{1};
    std::atomic<int32_t> midiOutState{0};
    uint32_t resumeCount = 0;
    uint8_t inConstruction = 0;      // a kit is being changed while processing goes on
    int32_t savedLoadHold = 0;
};
