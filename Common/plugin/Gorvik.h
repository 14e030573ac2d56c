// The instrument's base: the block skeleton with its block counter and the
// processing states (active, suspended, front-locked) with the hand-over
// between the GUI and the audio thread, the host transport query, the MIDI
// output queue, the chunk entry, idle handling (host idle or one process-wide
// 20 ms idle thread), the program name, vendor and product strings, named
// settings, and setting up the product's folders (ProductFolders) with the
// first instance. Every layer of the instrument object sits on it.
//
// Threads: processReplacing, process and processEvents run on the host's
// audio thread; everything else on the host's GUI thread, or on the idle
// thread while it holds the instance's dispatcher lock. The GUI never touches
// engine data while the audio thread is inside the engine: it changes a
// processing flag and then waits until the audio thread is outside
// (waitForAudioBlock).
#pragma once

#include "platform/vst2/AudioEffectX.h"
#include "foundation/AudioThreadLog.h"
#include "foundation/ConfigFileReader.h"
#include "plugin/HostTimeline.h"
#include "foundation/Lock.h"
#include "foundation/RelaxedAtomic.h"
#include "foundation/SpscRing.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstTimeInfo.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class Mrv2Editor;
class MvMidiPlayer;
class RawConfigFile;
class TextStream;

// Set once by the legacy entry `main` (never cleared): the host is of the
// VST 2.3 generation and may supply idle calls itself.
extern std::atomic<int32_t> gLegacyHostFlag;

class Gorvik : public AudioEffectX, public virtual ConfigFileReader
{
public:
    static constexpr int kMidiOutCapacity = 128;     // events per block
    static constexpr int kInjectCapacity = 256;      // GUI events between two blocks
    static constexpr int kWaitSteps = 100;           // waitForAudioBlock: 100 x 10 ms
    static constexpr int kWaitStepMs = 10;
    static constexpr int kIdlePeriodMs = 20;

    Gorvik(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    ~Gorvik() override;

    // --- the kit's operations -------------------------------------------------
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t canDo(const char* text) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    bool needIdle() override;
    int32_t fxIdle() override;
    int32_t getNumMidiInputChannels() override { return 1; }
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    // The block body (the kit's deprecated accumulating slot).
    void process(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(VstEvents* events) override;

    // --- own operations, in the order the layers override them ------------------
    virtual bool parameterValueText(int32_t index, char* text, float value);
    virtual float parameterTextValue(int32_t index, const char* text);
    // A named string setting under the program's key (current user first,
    // then the local machine); none when absent.
    virtual std::optional<std::string> getSetting(const char* name);
    // Writes it for the current user; true on success.
    virtual bool setSetting(const char* name, const char* value);
    virtual void resetTransportState();
    virtual void resetEngineState();
    // Once, at the first resume or editor opening.
    virtual void Initialized();
    virtual void clearOutputs(float** outputs, int32_t frames, int32_t count);
    virtual void notifyPadHit(int32_t key, int32_t flag);

    // Groove player forwards (no player: nothing, 0).
    virtual void playerReset();
    virtual void playerTransportStart();
    virtual double songTempo();
    virtual void playerProcessBlock(bool playing, int32_t frames);
    virtual void playerStart();
    virtual void playerStop();
    virtual void playerSetFixedTempo(double bpm);
    virtual double playerFixedTempo();
    virtual void playerSaveState();
    virtual void playerRestoreState();
    virtual bool playerIsPlaying();

    // The host's time info of this block when fromHost, else the song
    // sequencer's own record; null when there is none.
    virtual const VstTimeInfo* getTransportInfo(int32_t filter, bool fromHost);
    virtual void writeState(TextStream& stream);
    // Applies a state text; answers whether it was read.
    virtual bool applyChunk(RawConfigFile& text);
    // One MIDI event from the GUI thread: handed to the audio thread, which
    // plays it before its next block like an event of the host.
    virtual bool injectMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames);
    // One MIDI event (data bytes already below 0x80).
    virtual void midiEvent(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames);
    virtual void beginEvents();
    virtual void queueMidiOut(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames);
    virtual void render(float** inputs, float** outputs, int32_t frames);
    virtual void onTransportUnsupported();
    virtual void onTransportSupported();
    virtual void onTransportStarted();
    virtual void onTransportStopped();
    virtual std::string getMidiPath();
    virtual bool isInitialized() { return initialized != 0; }
    virtual int32_t outputCount();
    // Called by lockFront and suspendProcessing; nothing in every layer so far.
    virtual void frontLockHook() {}
    virtual void suspendHook() {}
    // The audio thread has left its block and stays out (processing switched
    // off by setActive(0) or suspendProcessing; a front lock lets blocks go
    // on): what the engine keeps for its own blocks only is brought to rest
    // for the caller's thread.
    virtual void audioThreadHeld() {}
    virtual void GoActive();
    // Answers false when the audio thread did not leave its block in time
    // (processing is off, but nothing else was changed).
    virtual bool GoUnActive();
    // Whether GoActive may switch processing on.
    virtual int32_t GoActiveAction();
    virtual int32_t GoUnActiveAction();
    virtual void productSuspend();

    // --- processing states (GUI thread) -------------------------------------------
    // Answers false when the audio thread did not leave the engine in time:
    // the caller must then leave engine data alone.
    bool setActive(int32_t a);
    // True once the audio thread is outside the engine (at once when it is
    // not inside), false after about one second inside: the time-out is logged.
    bool waitForAudioBlock();
    // After a gain was set to 0: waits until the audio thread has rendered a
    // whole block that began after the call (the ramp to silence), when it
    // is running at all (no block within about two host blocks: nothing is
    // rendered anyway). Then as waitForAudioBlock.
    bool waitForRampedBlock();
    bool lockFront();
    void unlockFront();
    bool suspendProcessing();
    bool resumeProcessing();
    void suspendWithState(int32_t a);

    bool isActive() const { return active.load(std::memory_order_seq_cst) != 0; }
    int32_t suspendDepthNow() const { return suspendDepth; }
    int32_t frontLockDepthNow() const { return frontLockDepth.load(std::memory_order_acquire); }
    uint32_t blocksCounted() const { return blockCounter.load(std::memory_order_acquire); }
    bool isInsideBlock() const { return insideBlock.load(std::memory_order_acquire) != 0; }

    // --- services -----------------------------------------------------------------------
    // mode 0: playing; 1: playing or changed; 2: playing and not changed.
    // supported tells whether the host answered.
    int32_t transportPlaying(int32_t mode, int32_t* supported);
    // Frames the block's transport (getTransportInfo) leads the host's answer
    // by: the latency the host compensates, while the host's transport rolls.
    int32_t timelineLeadFrames() const { return blockTimeInfo ? hostTimeline.leadFrames() : 0; }
    // The host's tempo as its last answer gave it (beats per minute; 0 when
    // the answer had none, or none came), for any thread: the block's time
    // info is the audio thread's alone.
    double hostTempo() const { return hostTempo_.load(); }
    // sampleRate x 60 / tempo x beats, rounded half away from zero; 0 for a
    // tempo that is not a positive number.
    int32_t beatsToSamples(double beats, double tempo) const;
    const std::string& mvxsPath();
    const std::string& midiLibraryPath();
    // The MIDI library may have moved: worked out again when next asked for.
    void forgetMidiLibraryPath() { cachedMidiLibraryPath.clear(); }
    const std::string& myMidiPath();
    static void addFonts();
    bool isMakerHost() const { return hostIsMaker != 0; }
    int32_t transportSettleCount() const { return transportCountdown.load(std::memory_order_relaxed); }
    const char* hostVendorString() const { return hostVendor; }
    const char* hostProductString() const { return hostProduct; }
    int32_t hostVendorVersionNumber() const { return hostVendorVersion; }
    Mrv2Editor* mrvEditor() const;
    // Takes the editor: its kit object goes to the VST2 layer, which owns it.
    void attachEditor(Mrv2Editor* view);
    AudioThreadLog& audioLog() { return audioThreadLog; }
    // Flushes the audio thread's log lines (idle, switch-off, close).
    void flushAudioLog() { audioThreadLog.flush(); }
    // Events the MIDI output queue had to drop since construction.
    uint32_t droppedMidiOut() const { return midiOutDropped.load(std::memory_order_relaxed); }
    uint32_t droppedInjected() const { return injected.dropped(); }

    static int32_t liveInstances() { return sInstanceCount; }

    // Asks for idle calls: from a legacy host that supplies them, else from the
    // process-wide idle thread (answers the host's answer, or 0).
    virtual bool requestIdle();
    // The idle thread: one tick (every 20 ms on the idle thread).
    static void idleTimerTick();
    static bool idleTimerRunning();
    bool idleIsRegistered() const { return idleRegistered.load(std::memory_order_acquire) != 0; }
    int32_t supplyIdleState() const { return supplyIdleAnswer; }

    // Adds a font to the process's private fonts (the GUI layer installs one);
    // without one fonts cannot be added.
    using FontInstaller = bool (*)(const uint8_t* data, size_t size);
    static void setFontInstaller(FontInstaller installer);

protected:
    // Block skeleton pieces (audio thread). beginBlock counts the block, opens
    // the engine section and answers whether processing is active; when it
    // answers false the caller leaves the section (leaveEngine) and returns.
    bool beginBlock(int32_t frames);
    // Asks the host's transport for this block; answers whether it plays.
    int32_t queryTransport();
    // Sends pending MIDI output, clears the inside-the-block flag and leaves
    // the engine section.
    void endBlock();
    bool enterEngine();
    void leaveEngine();
    // Drains the GUI's injected events into midiEvent (audio thread, before
    // the block).
    void playInjectedEvents();
    // Takes the instance out of the idle list (before it is destroyed).
    void retireFromIdle();
    void sendMidiOut();
    // The dispatcher lock: held around every GUI-thread opcode and by the idle
    // thread around fxIdle.
    Lock dispatchLock;

    int32_t hostVendorVersion = 0;
    char hostVendor[65] = {};
    char hostProduct[65] = {};
    std::atomic<int32_t> idleRegistered{0};
    int32_t firstIdleSeen = 0;
    bool debugLogHeld = false;         // this instance holds one count of the debug log
    int32_t supplyIdleAnswer = 0;    // 0 not asked, 1 the host supplies idle, -1 it does not
    int32_t opened = 0;
    int32_t initialized = 0;
    int32_t chunkReady = 0;
    // Written by the GUI thread, read by the audio thread.
    std::atomic<int32_t> active{0};
    int32_t savedActive = 0;
    int32_t suspendDepth = 0;
    std::atomic<int32_t> frontLockDepth{0};
    // Written and read by the audio thread.
    int32_t lastTransportPlaying = 0;
    std::atomic<int32_t> transportCountdown{0};
    int32_t transportQueryEnabled = 1;
    std::atomic<int32_t> insideBlock{0};
    int32_t insideProcessEvents = 0;
    std::atomic<uint32_t> blockCounter{0};
    int32_t eventsBegun = 0;
    // The engine section: set by the audio thread before it looks at the
    // processing flags and cleared when it leaves; engineEpoch counts the
    // sections left. waitForAudioBlock reads both.
    std::atomic<int32_t> inEngine{0};
    std::atomic<uint32_t> engineEpoch{0};
    std::string chunkOut;
    std::string chunkIn;
    std::string legacyKey = "SOFTWARE/Brantwick/Grandelle/Marovia";
    std::string cachedMvxsPath;
    std::string cachedMidiLibraryPath;
    std::string cachedMyMidiPath;
    MvMidiPlayer* groovePlayer = nullptr;   // set by the product, owned here
    // The host's time info of the current block (asked once per block), as
    // the instrument's players read it: ahead by the latency (hostTimeline).
    const VstTimeInfo* blockTimeInfo = nullptr;
    HostTimeline hostTimeline;
    // The answer's tempo, stored by the audio thread once per block for the
    // GUI (hostTempo): a single value.
    RelaxedAtomic<double> hostTempo_ = 0.0;
    int32_t blockFrames = 0;

    // MIDI output queue.
    int32_t midiOutCount = 0;
    VstMidiEvent midiOutEvents[kMidiOutCapacity] = {};
    VstEventsArray<kMidiOutCapacity> midiOutList;
    std::atomic<uint32_t> midiOutDropped{0};

    int32_t toolTips = 1;
    uint8_t conveniences = 0;
    int32_t hostIsMaker = 0;
    char programName[25] = "Basic";

    AudioThreadLog audioThreadLog;

private:
    struct InjectedEvent
    {
        int32_t status, data1, data2, deltaFrames;
    };
    // waitForAudioBlock for a hold that keeps the audio thread out, then
    // audioThreadHeld.
    bool heldOnceOut();

    SpscRing<InjectedEvent, uint32_t(kInjectCapacity)> injected;   // GUI thread to audio thread
    bool transportWarned = false;

    static int32_t sInstanceCount;
    static int32_t sFontsAdded;
    Mrv2Editor* editorHooks = nullptr;   // the editor attached (owned as `editor`)
};
