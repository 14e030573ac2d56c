// The instrument: the product class on top of the object's class chain
//
//   AudioEffectX → Gorvik → G2Plug → ParameterPlug → ParameterPlugWithSampler
//   → ParameterSampler (+ Sampler) → ParamG2Plug → ParamG2PlugBase
//   → SongTrackPlug → MVSongTrackPlug → MV2BaseClass → XPadPlug → Zod2Idiz
//
// It fixes the identity hosts see, loads the click sounds, owns the groove
// player, and carries the product's part of the processing road: the block
// body (song sequencer, groove player), the tempo choice, the MIDI entry
// (input channel, program and bank changes, e-drum maps), GUI pad auditions
// and the metronome click. createInstrument is the factory that the VST2
// entry and the AAX wrapper call.
#pragma once

#include "AudioRetirer.h"
#include "LibraryScan.h"
#include "MV2BaseClass.h"
#include "MV2DSPProvider.h"
#include "MicSet.h"
#include "PadBack.h"
#include "PadHolder.h"
#include "SoundLibrary.h"
#include "MvMidiPlayer.h"
#include "PresetParamUser.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class Farray;
class Pad;

class Zod2Idiz : public XPadPlug<MV2BaseClass>, public MvMidiPlayerListener, public AudioClock, public PadLoadOwner
{
public:
    static constexpr int32_t kPrograms = 1;
    static constexpr int32_t kVendorVersion = 2210;   // "2.2.1"
    static constexpr int32_t kClickBarKey = 127;      // the first beat of a bar
    static constexpr int32_t kClickBeatKey = 126;

    Zod2Idiz(audioMasterCallback audioMaster, bool mostDerived = true);
    ~Zod2Idiz() override;

    // --- kit operations ------------------------------------------------------------------
    void open() override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    bool getEffectName(char* name) override;
    int32_t getVendorVersion() override { return kVendorVersion; }
    int32_t getMidiKeyName(int32_t channel, MidiKeyName* keyName) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t fxIdle() override;

    // --- the object's own operations -------------------------------------------------------
    void Initialized() override;
    int32_t outputCount() override;
    void render(float** inputs, float** outputs, int32_t frames) override;
    void renderEngine(int32_t frames, bool noEvents, double ratio, int32_t hostFrames) override;
    void renderBlock(int32_t* offset, int32_t frames) override;
    void midiEvent(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames) override;
    // The instrument's MIDI event entry for the song sequencer and the groove
    // player: one event played like incoming MIDI (inside the block it goes
    // straight to the sampler).
    void processMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t frameOffset)
    {
        midiEvent(status, data1 & 0x7F, data2 & 0x7F, frameOffset);
    }
    using Sampler::processMidiEvent;
    void onTransportStarted() override;
    void onTransportStopped() override;
    int32_t GoActiveAction() override;
    int32_t GoUnActiveAction() override;
    void productSuspend() override;
    const char* outputNamePrefix() override { return "MV"; }
    int32_t parameterOverride(int32_t index) override;
    void requestDue(TimedRequest* request) override;
    void muteNotification() override;
    void setMasterVolume(float gain) override;
    float songTrackGain() override;
    MidiLoop* nextLoop() override { return nullptr; }

    // A kit changed from the GUI while processing goes on: the loader is
    // stopped and held until construction ends.
    void GoConstruction();
    void UnGoConstruction();
    bool constructionInProgress() const { return inConstruction != 0; }

    // GUI pad auditions; velocity 0 releases.
    void queuePadAudition(Pad* pad, int32_t velocity);
    // The editor's pads by index; in articulation-pad mode pads 1 to 3 play
    // articulations of three kit positions (Zod2IdizPadNotes.cpp).
    bool padNoteOn(int32_t padIndex, int32_t velocity, bool quiet) override;
    bool padNoteOff(int32_t padIndex, int32_t velocity, bool quiet) override;
    // The pad of articulation pad 1 to 3 for an articulation; null when the
    // position or the articulation does not exist.
    Pad* articulationPad(int32_t padIndex, int32_t articulation);
    // The song stopped in the standalone program: the voices of the
    // articulation pads' second and third positions fade out at once.
    void cutArticulationVoices();
    void requestStopAudition();
    void clearAudition();
    static int32_t encodePadVelocity(int32_t velocity, int32_t index, bool on);
    // Answers the velocity; index gets the articulation.
    static int32_t decodePadVelocity(int32_t code, bool on, int32_t* index);

    // Stores the tempo in force and tells the mixer's effects.
    void passTempo(float bpm);
    // The metronome.
    void setClickEnabled(bool on) { clickEnabled.store(on ? 1 : 0, std::memory_order_release); }
    bool clickSoundsLoaded() const { return clickSamples[0] != nullptr || clickSamples[1] != nullptr; }
    const Farray* clickSample(int i) const { return i >= 0 && i < 2 ? clickSamples[size_t(i)] : nullptr; }
    int32_t scheduledClickKey() const { return clickKey.load(std::memory_order_acquire); }

    static int32_t outputChannels() { return sOutputChannelCount; }

    uint8_t processedOnce = 0;
    uint8_t stopSongOnHostStop = 1;
    uint8_t skipNextHostStop = 0;
    uint8_t makerHost = 0;
    int32_t fakeAftertouch = 0;

    // The 18 preset parameter knobs; their targets are reached through the
    // MIDI-learn part's registry and action kinds.
    PresetParamUserT<10, 6, 2, 8> knobs{registry(), prototypes()};

protected:
    // The kit's pads as the processing road uses them (Zod2IdizKit.cpp): play
    // or release a pad with its key, stop its voices, its published key and a
    // text of its last layer, and the metronome's click key played on the
    // click sounds.
    virtual Pad* playPad(Pad* pad, int32_t key, int32_t velocity, bool quiet);
    virtual Pad* releasePad(Pad* pad, int32_t key, int32_t velocity, bool quiet);
    virtual void stopPadVoices(Pad* pad, float fadeSeconds);
    virtual int32_t padKey(Pad* pad);
    virtual int32_t padPublishedKey(Pad* pad);
    virtual bool padStatusText(Pad* pad, char* text, size_t size);
    virtual void playClick(int32_t key);
    // Walks every pad of every library and cuts the voices of those marked.
    virtual void performClean();

public:
    // --- libraries and the kit (Zod2IdizKit.cpp) -----------------------------------------
    // The library list from the add-on folder; answers the number found
    // (a core kit at the folder's root not counted).
    int32_t scanLibraries();
    // Puts a library in force (negative: the default library) and builds its
    // kit: setup, microphones, pads, key map; loading starts with processing.
    void selectLibrary(int32_t index) override;
    // Rebuilds the kit from the setup of the selected library (-1: the mixer only).
    void rebuildKit(int32_t arg);
    int32_t defaultLibraryIndex() const;
    bool hasPads() override;
    void stopAllVoicesAll() override;
    void releaseUnusedMicsAll() override;
    bool needsMicCleanupAll() override;
    void initLoadAll() override;
    void loaderPass(Loader* loader) override;
    void abandonLoads() override;
    void endAbandonLoads() override;
    PadHolder& clickPadSet() { return clickPads; }
    // The kit's pad holder hears of load requests, retires through the
    // instrument and logs through the audio thread's log.
    void attachKitPads();
    // The metronome: a click mic and one pad whose layers are the clicks.
    void buildClickPads();

    // AudioClock: what freeing pad data needs of the audio thread.
    uint32_t audioBlocks() const override { return blocksCounted(); }
    bool audioRunning() const override { return isActive(); }
    bool waitForAudioThread() override { return waitForAudioBlock(); }
    // PadLoadOwner: rows wait for the loader (any thread).
    void rowsRequested(PadBack& pad) override;

protected:
    // The metronome step of an engine block.
    void scheduleClick(int32_t hostFrames, double ratio);
    void sendToSampler(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames, bool record);

    MicSet clickMicSet;
    MicChannelSet clickChannels{clickMicSet};
    PadHolder clickPads{clickMicSet, nullptr};
    MVXPackVector midiPacks;
    SoundLibrary coreLibrary{kCoreKitId, std::nullopt, 0, 1};
    // Samples and matrix storage the pads let go of, until the audio thread
    // has moved on.
    AudioRetirer retirer{this};
    std::array<Farray*, 2> clickSamples{};   // "Click1", "Click2"
    TimedRequest clickEvent;
    std::atomic<int32_t> clickKey{0};
    std::atomic<int32_t> clickEnabled{0};

    std::atomic<Pad*> pendingHit{nullptr};
    std::atomic<int32_t> pendingVelocity{0};
    std::atomic<Pad*> pendingRelease{nullptr};
    std::atomic<Pad*> lastAuditioned{nullptr};
    std::atomic<int32_t> stopLastRequested{0};
    std::atomic<int32_t> voiceCutPending{0};

    // The mixer's effect provider (effect chains), made when the instrument opens.
    std::unique_ptr<MV2DSPProvider> dspProvider;

    static int32_t sOutputChannelCount;
    static int32_t sOutputDialogChoice;
    static uint8_t sShowOutputDialog;
};

// The factory: the whole instrument, answered as its effect base; null when
// it cannot be made.
AudioEffect* createInstrument(audioMasterCallback audioMaster);
