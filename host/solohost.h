// The standalone program's engine: hosts one VST2 plug-in, answers its host
// callback, owns the time information it reads, turns MIDI input into events
// placed in the block, runs the plug-in once per audio block, folds (or passes)
// its outputs onto the engine outputs and adds the metronome click.
//
// One engine per process: the static host callback finds it. Threads:
// - the audio thread runs process() and takes no blocking lock: every setting
//   it reads is an atomic (tempo, time signature, click choice and gains,
//   transport bits, switches), the plug-in slot is published by pointer and
//   removed only after the block that may use it has left (BlockEpoch);
// - the MIDI input's timer thread writes the MIDI FIFO (single producer);
// - the GUI thread changes settings and the slot; GUI-side calls that reach
//   the plug-in hold the engine lock, which only those threads take.
#pragma once

#include "host/BlockEpoch.h"
#include "host/ClickSound.h"
#include "host/MetronomeListener.h"
#include "host/MidiInputMessage.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstTimeInfo.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct AEffect;
class AudioHost;
class CMidiInDevice;
class HostFrameLink;
class PlugSlot;

// What the application tells the engine about itself.
struct HostIdentity
{
    std::string applicationName;   // audioMasterGetProductString; empty: the executable's base name
    std::string registryKey;       // product key whose machine value "ResourcePath" holds "Clicks"; empty: none
    std::string resourcesFolder;   // the toolkit's standard resources folder; empty: the executable's folder
};

// A key for the plug-in's editor: the GUI toolkit's key code and modifiers.
struct HostKeyEvent
{
    int32_t keyCode = 0;
    bool shift = false;
    bool alt = false;
    bool control = false;
};

class solohost : public MetronomeListener
{
public:
    static constexpr int32_t kMaxOutputs = 32;        // engine outputs (routes)
    static constexpr int32_t kMaxBlockFrames = 2048;  // frames of one run of the plug-in
    static constexpr int32_t kMaxEvents = 2048;       // events per list and queue
    static constexpr int32_t kFifoSize = 2048;        // MIDI input FIFO entries (2047 usable)
    static constexpr int32_t kOutputCount = 2;        // engine outputs left and right
    static constexpr int32_t kMaxClickSounds = 22;

    // Throws the integer 1 when an engine exists already.
    explicit solohost(HostIdentity identity = {});
    virtual ~solohost();
    solohost(const solohost&) = delete;
    solohost& operator=(const solohost&) = delete;

    // The audioMasterCallback handed to the plug-in's entry.
    static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt);
    intptr_t handleHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);

    // Slot 0 only. addPlug makes the slot the block starts to run; removePlug
    // returns once no block uses it any more (false when the block hangs:
    // the slot is then kept, never freed under the audio thread).
    bool addPlug(AEffect* effect, int32_t index);
    bool removePlug(int32_t index);
    int32_t findPlugIndex(AEffect* effect);

    // The engine lock: serialises GUI-side callers; the audio thread never takes it.
    void lock() { engineLock_.lock(); }
    void unlock() { engineLock_.unlock(); }

    // Hz; 0, negative or NaN is refused (logged). False when refused.
    bool setSampleRate(double rate);
    // Off: returns once the block in progress has left, so that the plug-in
    // can be re-announced; while off, blocks leave the buffers as they are.
    void setProcessingEnabled(bool on);
    bool getProcessingEnabled() const { return processingEnabled_.load(std::memory_order_relaxed); }
    void setMultiOut(bool on) { multiOut_.store(on, std::memory_order_relaxed); }
    bool getMultiOut() const { return multiOut_.load(std::memory_order_relaxed); }
    // The plug-in slot's channel mask (index 0, existing slot); bit c lets channel c + 1 through.
    void setChannelMask(int32_t mask, int32_t index);
    // Beats per minute; 0, negative or NaN is refused (logged).
    bool setTempo(double bpm);
    double getTempo() const { return tempo_.load(std::memory_order_relaxed); }
    int32_t getOutputCount() const { return kOutputCount; }

    // One audio block of any length, run in slices of at most 2048 frames.
    // outputs: 32 buffer pointers (null: no such output); inputs: unused.
    virtual void process(float** outputs, float** inputs, int32_t frames);

    // From the MIDI input's timer thread: system messages (status 0xF0 and
    // above) and messages meeting a full FIFO are dropped (false).
    bool pushMidiInput(const MidiInputMessage& message);

    // Samples of q quarter notes at the current tempo and rate, rounded half away from zero.
    int64_t samplesForQuarters(double quarters) const;

    // The routing page's name of plug-in output i: the plug-in's 'opnm'
    // answer, else "Output(L) %i:" / "Output(R) %i:".
    std::string getOutputName(int32_t output);
    // Keys for the plug-in's editor; true when the plug-in used the key.
    bool keyDown(int32_t index, const HostKeyEvent& key);
    bool keyUp(int32_t index, const HostKeyEvent& key);

    // Click sounds: the 22 "Click<n>_Hard/Soft" files of the click folder.
    void loadClickSounds();
    bool loadClickSound(const std::string& folder, const std::string& name);
    int32_t findClickIndex(const std::string& name) const;

    // MetronomeListener.
    bool getMetronomeOn() override { return metronomeOn_.load(std::memory_order_relaxed); }
    void setMetronomeOn(bool on) override;
    void setBeatLength(float quarters) override;
    float getBeatLength() override { return meter_.load(std::memory_order_relaxed).beatLength; }
    void setTimeSigNumerator(int32_t numerator) override;
    void setTimeSigDenominator(int32_t denominator) override;
    int32_t getTimeSigNumerator() override { return meter_.load(std::memory_order_relaxed).numerator; }
    int32_t getTimeSigDenominator() override { return meter_.load(std::memory_order_relaxed).denominator; }
    void selectClick1(int32_t index) override;
    void selectClick2(int32_t index) override;
    std::string getClick1Name() override;
    std::string getClick2Name() override;
    void setClick1Volume(float gain) override;
    void setClick2Volume(float gain) override;
    float getClick1Volume() override { return click1Gain_.load(std::memory_order_relaxed); }
    float getClick2Volume() override { return click2Gain_.load(std::memory_order_relaxed); }
    int32_t getClickCount() override { return clickCount_.load(std::memory_order_acquire); }
    std::string getClickName(int32_t index) override;
    void setPreview(bool on) override;
    bool getClickOnPlay() override { return clickOnPlay_.load(std::memory_order_relaxed); }
    void setClickOnPlay(bool on) override;

    // n / d with beat length 4 / d; refused (logged) unless both are 1 or more.
    virtual void setTimeSignature(int32_t numerator, int32_t denominator);
    virtual void setMetronomeVolume(float gain);
    virtual float getMetronomeVolume() { return masterGain_.load(std::memory_order_relaxed); }

    // Links. Replacing or clearing a link waits for the block in progress.
    void setFrame(HostFrameLink* frame);
    void setAudioHost(AudioHost* host);
    AudioHost* getAudioHost() const { return audioHost_.load(std::memory_order_acquire); }
    void setMidiInDevice(CMidiInDevice* midi);
    CMidiInDevice* getMidiInDevice() const { return midiIn_.load(std::memory_order_acquire); }

    // The time information as the plug-in would read it now (a copy).
    VstTimeInfo getTimeInfo() const;
    // The slot, for GUI-side callers that hold the engine lock.
    PlugSlot* getSlot(int32_t index);
    // Events the plug-in sent from threads other than the audio thread (refused).
    int64_t refusedPluginEvents() const { return refusedPluginEvents_.load(std::memory_order_relaxed); }
    // Events waiting in the queue of events from the plug-in.
    int32_t pluginEventQueueCount() const { return queuedCount_.load(std::memory_order_relaxed); }
    // Completed blocks (slices); tests and the headless driver watch it.
    int64_t blockCount() const { return blocks_.load(std::memory_order_relaxed); }

    // Whether the calling thread is inside this engine's block.
    static bool onAudioThread();

private:
    // Time signature and beat as one atomic value: a block never sees half a change.
    struct Meter
    {
        int16_t numerator;
        int16_t denominator;
        float beatLength;   // quarter notes per click
    };
    static_assert(std::atomic<Meter>::is_always_lock_free);

    void processSlice(float** outputs, int32_t frames);
    void refreshTimeInfo();
    void buildMidiInputEvents(int32_t frames);
    void processPlug(PlugSlot& slot, int32_t frames);
    void sendQueuedEvents(PlugSlot& slot);
    void filterEvents(PlugSlot& slot);
    void scheduleClick(int32_t frames, const Meter& meter);
    void writeOutputs(PlugSlot& slot, float** outputs, int32_t frames);
    void publishPosition();
    void queuePluginEvents(const VstEvents* events);
    intptr_t handleVendorSpecific(AEffect* effect, int32_t index, intptr_t value, void* ptr, float opt);
    bool sendKey(int32_t index, const HostKeyEvent& key, int32_t opcode);
    // Runs fn with the slot kept alive: on the audio thread as it is, elsewhere under the engine lock.
    template <class Fn>
    auto withSlot(Fn&& fn);
    void sendToPlug(int32_t code, float opt);
    bool updateMeter(int32_t numerator, int32_t denominator, float beatLength, const char* what);
    // A linear gain: negative or NaN is refused (logged).
    static bool storeGain(std::atomic<float>& target, float gain, const char* what);
    const ClickSound* clickAt(int32_t index) const;
    // The metronome's restart rule shared by setMetronomeOn and setPreview.
    void applyClickSwitch(bool on);

    HostIdentity identity_;
    std::atomic<bool> multiOut_{false};
    std::recursive_mutex engineLock_;
    std::atomic<HostFrameLink*> frame_{nullptr};
    std::atomic<PlugSlot*> slot_{nullptr};

    // Time information: the block's own record, refreshed from the atomics
    // below at the start of every slice and handed to the plug-in on the audio
    // thread; other threads get a copy.
    VstTimeInfo timeInfo_{};
    std::atomic<double> sampleRate_{44100.0};
    std::atomic<double> tempo_{120.0};
    std::atomic<Meter> meter_{Meter{4, 4, 1.0f}};
    std::atomic<int32_t> flags_{0x2C01};
    // ppqPos, samplePos and barStartPos as the last block left them.
    std::atomic<uint32_t> positionSeq_{0};
    std::atomic<double> publishedPpq_{0.0};
    std::atomic<double> publishedSamplePos_{0.0};
    std::atomic<double> publishedBarStart_{0.0};

    std::array<ClickSound, kMaxClickSounds> clicks_;
    std::atomic<int32_t> clickCount_{0};
    std::atomic<int32_t> click1_{-1};   // first-beat click, -1 none
    std::atomic<int32_t> click2_{-1};   // other-beats click
    double lastClickPos_ = 0.0;         // quarter notes; audio thread
    std::atomic<float> click1Gain_{1.0f};
    std::atomic<float> click2Gain_{1.0f};
    std::atomic<bool> metronomeOn_{false};
    bool firstBeatSounding_ = false;    // audio thread
    std::atomic<bool> clickOnPlay_{true};
    std::atomic<bool> preview_{false};
    bool clickSounding_ = false;        // audio thread
    bool positionSet_ = false;          // audio thread
    int32_t clickSamplePos_ = 0;        // audio thread; below 0: frames of the block before the click starts
    std::atomic<float> masterGain_{1.0f};
    std::atomic<double> pendingPlay_{0.0};   // quarter notes, negative: none
    // Requests from other threads, carried out at the next block's start.
    std::atomic<bool> resetLastClick_{false};
    std::atomic<bool> firstBeatRequest_{false};

    std::atomic<AudioHost*> audioHost_{nullptr};
    std::atomic<CMidiInDevice*> midiIn_{nullptr};

    juce::AbstractFifo fifo_{kFifoSize};
    std::unique_ptr<MidiInputMessage[]> fifoEntries_;
    std::unique_ptr<VstEventsArray<kMaxEvents>> inputEvents_;
    std::unique_ptr<VstMidiEvent[]> inputEventStore_;
    std::unique_ptr<VstEventsArray<kMaxEvents>> plugEvents_;
    std::unique_ptr<VstMidiEvent[]> queuedEvents_;   // events from the plug-in
    std::atomic<int32_t> queuedCount_{0};
    std::atomic<int64_t> refusedPluginEvents_{0};

    std::atomic<bool> processingEnabled_{true};
    BlockEpoch epoch_;
    std::atomic<int64_t> blocks_{0};
};
