// The song-track layers of the instrument object: the song sequencer, the
// MIDI input channel, the event entry from the host and the song's audio
// export (SongTrackPlug), and the engine lock, program and bank requests, the
// busy marker, the tempo in force, the preset folders, the sampler presets
// and the MIDI output filter (MVSongTrackPlug).
#pragma once

#include "sampledata/FarrayRef.h"
#include "plugin/LayerPresetHolders.h"
#include "foundation/Lock.h"
#include "kit/MVXPack.h"
#include "midi/MidiProvider.h"
#include "plugin/ParamG2Plug.h"
#include "midi/SongMidiTrack.h"
#include "plugin/SongSequencerPlug.h"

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

class ExportAudioThread;
class SampleView;
class SongTrackPlug;
class SongTransport;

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
    // The song track's transport; none without a track.
    SongTransport* songTransport() const { return songTrack.get(); }
    uint8_t hostIsStandalone = 0;
};

class SongTrackPlug : public GoMuteListener, public ParamG2PlugBase, public SongTrackPlugBase
{
public:
    SongTrackPlug(audioMasterCallback audioMaster, int32_t numPrograms);
    ~SongTrackPlug() override;

    double songTempo() override;
    const VstTimeInfo* getTransportInfo(int32_t filter, bool fromHost) override;
    void beginEvents() override;
    // The song sequencer's tempo when it has one, else the host's.
    double getPlaybackTempo();
    // One block of the song audio export (export thread, processing suspended).
    virtual void exportBlock(float** inputs, float** outputs, int32_t frames);

    // The song's audio export (editor's GUI thread): starts the export thread,
    // which renders the song and its tail into two mono buffers; the caller
    // polls exportProgress and exportRunning. False when a thread could not
    // be started.
    bool startExport();
    // Waits for the export thread, joins it and lets go of both buffers.
    void endExport();
    // The export on its own thread; answers whether anything was exported.
    bool runExport();
    bool exportRunning() const { return exportBusy.load(std::memory_order_acquire) != 0; }
    // The rendered share of the song (above 1 while the tail renders).
    float exportProgress() const { return progress.load(std::memory_order_acquire); }
    void requestExportStop() { exportStopRequested.store(1, std::memory_order_release); }
    // What the last export rendered (valid once it is no longer busy): the
    // two channels at the rate they were rendered at, the song's length and
    // the planned total with the tail, in frames.
    const SampleView* exportLeft() const;
    const SampleView* exportRight() const;
    int32_t exportSongLength() const { return exportSongFrames; }
    int32_t exportTotalLength() const { return exportTotalFrames; }
    bool lastExportResult() const { return exportResult.load(std::memory_order_acquire) != 0; }

    // The song model as the export drives it: its playback (the editor's
    // start and stop) and its end test for a progress value.
    virtual void startSongPlayback();
    virtual void stopSongPlayback();
    virtual bool songEndReached(double progressValue);

    // The song-track table: the product answers these.
    virtual void selectLibrary(int32_t /*index*/) {}
    virtual void setMasterVolume(float /*gain*/) {}
    virtual float songTrackGain() { return 1.0f; }
    virtual void setCurrentProgramEntry(int32_t /*entry*/) {}

    // The layer's name clearing: the missing library's name, not the text.
    void clearLibraryText() override { missingLibraryName.clear(); }

    std::string missingLibraryName;
    std::string hostVersion;
    std::string hostBuild;
    // 0 to 15, or -1 for every channel (read on the audio thread).
    std::atomic<int32_t> midiInChannel{-1};
    MVXPackVector packs;

    // Export state.
    static constexpr int32_t kExportBlockFrames = 2048;
    static constexpr double kExportTailSeconds = 10.0;
    static constexpr double kExportFadeSeconds = 0.1;
    static constexpr float kExportSilence = 1e-8f;   // mean square of both output meters
    std::atomic<uint8_t> exportBusy{0};
    std::atomic<uint8_t> exportStopRequested{0};
    uint8_t exportPrepared = 0;
    float savedSampleRate = 0.0f;
    int32_t savedBlockSize = 0;
    double savedTempo = 0.0;

protected:
    std::unique_ptr<ExportAudioThread> exportThread;
    FarrayRef left;
    FarrayRef right;
    std::atomic<float> progress{0.0f};
    std::atomic<uint8_t> exportResult{0};
    int32_t exportSongFrames = 0;
    int32_t exportTotalFrames = 0;
};

class MVSongTrackPlug : public SongTrackPlug, public SamplerPresetSource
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
    // A key of the kit plays its target; unless quiet, the editor is shown
    // which pad took it (see the cpp for the flags).
    void positionNoteOn(MidiTarget* target, int32_t key, int32_t velocity, bool quiet) override;
    void positionNoteOff(MidiTarget* target, int32_t key, int32_t velocity, bool quiet) override;
    // Reads the library's microphone configuration through the kit's setup
    // and lets the mixer take the new microphones; 0 on failure.
    int readMicConf();
    // The kit model's state kept across a rebuild starts afresh (opening the
    // instrument, rebuilding the kit).
    void resetSetupState();

    // The song-track table.
    virtual void setIgnoreProgramChange(bool ignore);
    virtual int32_t programCount() { return 0; }
    virtual void selectProgram(int32_t /*entry*/) {}
    virtual bool selectBank(int32_t bank);
    virtual void setMidiOutEnabled(bool on) { midiOutEnabled.store(on ? 1 : 0, std::memory_order_release); }
    bool isMidiOutEnabled() const { return midiOutEnabled.load(std::memory_order_acquire) != 0; }
    virtual void restoreOwnDrums() {}
    // Marks every library's rows for loading and starts a load pass: the
    // rows newly marked when none were (0), the load-hold byte while loading
    // is held back, else 0.
    virtual int32_t initLoadAll() { return 0; }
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

    // Sampler presets: the product writes and reads them.
    void writeSamplerPreset(TextStream& /*out*/, int32_t /*kind*/) override {}
    void writeOldSamplerPreset(TextStream& /*out*/) override {}
    bool applySamplerPreset(RawConfigFile& /*source*/) override { return false; }

    // The preset folders: presetRoot (from the "PresetPath" setting), the
    // library's subfolder below it, and the kit and mix preset folders in it.
    void setPresetRoot(const std::string& root) { presetRoot = root; }
    void setPresetPathSubdir(const char* text);
    const std::string& presetRootFolder() const { return presetRoot; }
    const std::string& presetFolderPath() const { return presetFolder; }
    const std::string& kitPresetFolderPath() const { return kitPresetFolder; }
    const std::string& mixPresetFolderPath() const { return mixPresetFolder; }

    // The sampler's library rate, rounded to whole hertz, in the sampler and
    // its microphone set.
    void setLibrarySampleRate(float rate);
    // The editor's MIDI-out control: 2 sends nothing.
    int32_t getMidiOutState() const { return midiOutState.load(std::memory_order_acquire); }
    void setMidiOutState(int32_t state) { midiOutState.store(state, std::memory_order_release); }
    void setMidiOutAllowed(bool allowed) { midiOutAllowed.store(allowed ? 1 : 0, std::memory_order_release); }
    bool isMidiOutAllowed() const { return midiOutAllowed.load(std::memory_order_acquire) != 0; }

    SamplerPresetHolder samplerPresets{*this};

protected:
    std::string presetSubfolder;
    std::string presetRoot;
    std::string presetFolder;
    std::string kitPresetFolder;
    std::string mixPresetFolder;
    Lock engineLock;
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
