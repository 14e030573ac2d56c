// The audio runtime of one effect-chain preset: an input chain with two aux
// send buses and an output chain, with levels, gate, LFOs, meters and a tuner.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "effects/core/EffectChain.h"
#include "effects/core/EngineOwner.h"
#include "effects/core/GainRamp.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/NoiseGate.h"
#include "effects/core/RackLayout.h"
#include "effects/core/RackCommandQueue.h"
#include "effects/core/RackMixer.h"
#include "effects/core/RackTuner.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/TickCounter.h"

class EffectEngine;

// Signal flow of one 16-sample block: input level → gate → input chain (the
// two sends branch off at their split points) → input rail; aux 1 send → aux
// 1 chain → aux 1 level (the aux-to-aux send branches off); aux 2 send (+ aux
// 1 to aux 2) → aux 2 chain; the return mixer sums the input path and both
// returns, aligned in time; → output chain → output level. Host blocks of any
// length go through processHost.
//
// Threads. Until attachAudioThread the rack belongs to whichever thread uses
// it (a rack being built aside, a test). Once attached, the audio thread of
// processHost (or processBlock) owns the engines and the rack's signal
// state, and never waits for another thread:
// - parameter and switch changes, data for engines, the rack's own
//   parameters, reset, tempo, song position and the tuner switch go through
//   a command queue and take effect at the start of the next block;
// - engine management (insertEngine, replaceEngine, removeEngine,
//   moveEngine, swapEngines, setSplit, collectGarbage) is made on a copy of
//   the structure (RackLayout), published by pointer and taken over at the
//   next block; removed engines and old layouts are freed only after the
//   audio thread has moved past them, no call on another thread still looks
//   at them and every command naming them has been taken;
// - a change of latency (a switch, a bypass, a new engine) is read back
//   where it takes effect and the paths are realigned before the block
//   plays, so getLatency always tells the delay of the block being played;
// - the format of an attached rack does not change: its owner builds a new
//   rack (setFormat then refuses with a log line).
// Meter reads, latency, the tuner reading and the slot switches of
// side-chain and metering are safe from any thread. Engine readings
// (getMeter kinds other than 0, getDisplayData) read engine fields that
// processing writes: they are the editor's, between blocks.
// Samples that are not numbers (NaN, infinities) enter the rack as silence;
// an engine whose output stops being numbers is reset, its parameters are
// set again and it passes silence for that block. Both are counted, and
// reportFaults writes one log line for them from a control thread.
class EffectRack : public EngineOwner
{
public:
    static constexpr int32_t kRows = RackLayout::kRows;
    static constexpr int32_t kInputRow = 0;
    static constexpr int32_t kAux1Row = 1;
    static constexpr int32_t kAux2Row = 2;
    static constexpr int32_t kOutputRow = 3;
    // Slot −1 addresses the rack itself (row 0) or the output's mono switch
    // (row 3).
    static constexpr int32_t kRackSlot = -1;

    static constexpr int32_t kGlobalParamCount = 48;
    static constexpr int32_t kGlobalCacheSize = 64;
    static constexpr int32_t kLfoCount = 4;
    static constexpr int32_t kPeakCount = 8;

    // Engine indices that address the slot instead of the engine's table.
    static constexpr int32_t kIndexActive = 10000;
    static constexpr int32_t kIndexMono = 10001;
    static constexpr int32_t kIndexSidechainOn = 10002;
    static constexpr int32_t kIndexSidechainMix = 10003;
    // Kinds of setSlotProperty and getSlotProperty.
    static constexpr int32_t kPropertyActive = 0;
    static constexpr int32_t kPropertyMono = 1;
    static constexpr int32_t kPropertySidechainOn = 2;
    static constexpr int32_t kPropertySidechainMix = 3;

    // Block adapter: FIFO and capture lengths in samples. Host blocks longer
    // than the FIFO allows are split internally.
    static constexpr int32_t kFifoLength = 24576;
    static constexpr int32_t kMaxHostChunk = kFifoLength - 16;
    static constexpr int32_t kCaptureLength = 8192;
    static constexpr int32_t kAdapterLatency = 16;  // samples, once blocks stop being multiples of 16

    // Deferred deletion: each list starts with room for this many engines and
    // grows when a caller queues more between two collections.
    static constexpr int32_t kDeleteListCapacity = 128;

    // An LFO's target: row, slot, parameter index; row −1 = none.
    struct LfoTarget
    {
        int32_t row = -1;
        int32_t slot = -1;
        int32_t index = 0;
    };

    // Rate 44100 Hz, 1 input, 2 outputs, no engines.
    EffectRack();
    // Collects twice (every queued engine is deleted), then deletes the
    // engines in the chains.
    ~EffectRack() override;
    EffectRack(const EffectRack&) = delete;
    EffectRack& operator=(const EffectRack&) = delete;

    // ---- hand-over to an audio thread ----
    // From now on every change reaches the audio thread through the command
    // queue. Called once, on the thread that builds the rack, before the
    // audio thread first sees it.
    void attachAudioThread();
    bool audioThreadAttached() const { return attached_; }
    // Commands the queue refused because the audio thread took none for
    // kQueueWait: the rack no longer holds its owner's state, and the owner
    // builds a new one.
    uint64_t droppedCommands() const { return dropped_.load(std::memory_order_relaxed); }
    // Control thread: one log line for the samples that entered as silence
    // and the engines that were reset (broken or run away) since the last
    // report. True when there
    // was something to report.
    bool reportFaults();
    // Control thread: every engine's idle work (EffectEngine::idle: freeing
    // what its audio side has retired, logging what it refused), then
    // reportFaults.
    void idle();
    uint64_t nonFiniteInputSamples() const { return nonFiniteInputs_.load(std::memory_order_relaxed); }
    uint64_t engineResets() const { return faults_.resets.load(std::memory_order_relaxed); }
    // Of the resets, those of an output whose samples were numbers beyond
    // EffectChain::kRunawayLevel.
    uint64_t engineRunaways() const { return faults_.runaways.load(std::memory_order_relaxed); }
    // The audio thread of an attached rack applies a change itself, between
    // two blocks (its owner's reset, tempo and song position, which may come
    // from the audio thread and so cannot wait in the queue's producer line).
    void applyOnAudioThread(const RackCommand& command);
    // Host blocks (processHost) and rack blocks (processBlock) processed.
    uint64_t blocksProcessed() const { return blocksProcessed_.load(std::memory_order_relaxed); }
    // Host blocks that had nothing to do but levels, passed through in one
    // loop rather than 16 samples at a time.
    uint64_t blocksPassedThrough() const { return passedThrough_.load(std::memory_order_relaxed); }

    // How long a control thread waits for room in a full command queue.
    static constexpr int32_t kQueueWaitMs = 200;

    // ---- format and clock ----
    void setFormat(float rate, int32_t inputCount, int32_t outputCount);
    // Clears the adapter (back to direct blocks), gate, tuner, every engine,
    // the mixer's delay lines; restarts the LFOs. Attached: at the next block.
    void reset();
    void setTempo(float beatsPerMinute);
    void setSongPosition(double beats);

    // ---- audio thread ----
    // One 16-sample block: `in` holds `inputs` channels, then the side-chain
    // channels; `out` receives `outputs` channels.
    void processBlock(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels);
    // A host block of any length. `outs` has `outputs` channels, `ins` the
    // host's `inputs` channels, `sidechain` up to two channels. While every
    // block is a multiple of 16 samples the rack runs in place; the first
    // other length switches to a FIFO that delays by 16 samples from then on
    // (getLatency reports it). With inputChainOnly only the input chain runs.
    void processHost(float* const* outs, const float* const* ins, int32_t count,
                     bool inputChainOnly, const float* const* sidechain, int32_t sidechainChannels);
    // After processHost: copies `count` samples of the picker's signal of that
    // host block (the first kCaptureLength; zeros after) to dst[0] and, for
    // two channels, dst[1]. Answers the picker's channel count, −1 without
    // picker.
    int32_t readPickerCapture(float* const* dst, int32_t count);
    // The picker's channel count, −1 without picker (attached: as the last
    // host block found it).
    int32_t pickerChannels();

    // ---- any thread ----
    // The rack's delay in samples from input to output: the slowest of the
    // three paths into the output chain, the output chain, and the adapter's
    // 16 samples once it runs its FIFO.
    int32_t getLatency() const;
    // Samples from the rack input to the picker's slot; −1 without picker.
    int32_t pickerLatency() const;
    // Peak `number` (0, 1 input L/R; 2, 3 output; 4, 5 aux 1 return; 6, 7
    // aux 2 return) in dB since it was last read (−10000 below 0.0001); the
    // read clears it.
    float readRackPeakDb(int32_t number);
    // kind 0 of an engine: the slot's peak meter (EffectChain::readPeakDb);
    // other kinds: the engine's getMeterValueAt(kind, a, b). For the rack
    // (0, −1): 1 input peak of channel a, 2 output peak, 4 the aux 1 (b 0) or
    // aux 2 (b 1) return peak of channel a; other kinds −1.
    float getMeter(int32_t row, int32_t slot, int32_t kind, int32_t a, int32_t b);
    // Switches a slot's peak meter (switching on clears its peak).
    void setMetering(int32_t row, int32_t slot, bool on);
    // The note and cents of the tuner's smoothed pitch; note −1 when none.
    void getTunerReading(int32_t* note, float* cents) const;

    // ---- parameters (attached: queued for the next block) ----
    // (0, −1): global parameter `index` (0..47). An engine: 10000 active
    // state, 10001 mono, 10002 side-chain switch, 10003 side-chain mix
    // (answer −1); any other index goes to the engine, and its position is
    // kept in the engine's store unless convertOnly. Answers the position;
    // −1 for an empty slot or a parameter that does not exist.
    float setParameter(int32_t row, int32_t slot, int32_t index, float value, int32_t convertOnly);
    // The same by normalized position; answers the value.
    float setParameterNormalized(int32_t row, int32_t slot, int32_t index, float position,
                                 int32_t convertOnly);
    // The last position set: the global store for (0, −1), the engine's
    // store otherwise; −1 when never set or no such slot.
    float getNormalized(int32_t row, int32_t slot, int32_t index);
    // An engine: its setData; `bytes` is the size of the block at data (0:
    // count floats), which an attached rack keeps until the audio thread has
    // handed it over. (0, −1): `kind` is an LFO 0..3 and `data` a LfoTarget; a
    // target with row −1 first puts the old target's parameter back to its
    // stored position.
    void setData(int32_t row, int32_t slot, int32_t kind, const void* data, int32_t count,
                 size_t bytes = 0);
    // The target of LFO 0..3 (row -1 = none).
    LfoTarget getLfoTarget(int32_t lfo) const;
    void setSlotProperty(int32_t row, int32_t slot, int32_t kind, float value);
    float getSlotProperty(int32_t row, int32_t slot, int32_t kind);
    void setActive(int32_t row, int32_t slot, int32_t state);
    void setMono(int32_t row, int32_t slot, int32_t value);
    // The engine's getDisplayData(0, kind, out).
    void getDisplayData(int32_t row, int32_t slot, int32_t kind, float* out);
    // Switching on (from off) restarts the tuner; off drops the pitch.
    void setTunerOn(bool on);
    RackTuner& tuner() { return tuner_; }

    // ---- engine management (any control thread, also while playing) ----
    // Inserts a new engine of the id at `index` (0 .. the row's count);
    // "reverb" and "echo" categories receive the rack's offsets; id 202
    // becomes the picker. Null, with nothing inserted, for an id without
    // engine or an index outside the row.
    EffectEngine* insertEngine(int32_t effectId, int32_t row, int32_t index, bool bypassed,
                               const char* category);
    // Puts a new engine of the id into the existing slot (see
    // EffectChain::replaceEngine: an id without engine leaves an empty
    // TA_DUMMY slot and answers null).
    EffectEngine* replaceEngine(int32_t effectId, int32_t row, int32_t index, bool bypassed,
                                const char* category);
    void removeEngine(int32_t row, int32_t index);
    // Takes the slot out of its row and inserts it into newRow at newIndex
    // (an index into the row as it is after the removal).
    void moveEngine(int32_t row, int32_t index, int32_t newRow, int32_t newIndex);
    void swapEngines(int32_t row, int32_t index, int32_t row2, int32_t index2);
    // Send 0 (in → aux 1), 1 (in → aux 2) or 2 (aux 1 → aux 2) taps at slot
    // index 0..5, or after the level at 1000; the paths are realigned.
    void setSplit(int32_t send, int32_t index);
    // The tap of send 0, 1 or 2 in the newest layout; -1 for another send.
    int32_t getSplit(int32_t send) const;
    // Queues a removed engine; it is deleted by the second collection after
    // this, and never before the audio thread has left it.
    void deferDelete(EffectEngine* engine) override;
    // Deletes the engines of the list that is not current (those the audio
    // thread may still reach wait for a later collection) and makes it
    // current; frees the layouts the audio thread has left.
    void collectGarbage();
    // Stores the offset and sets the "Mix Offset" of every reverb (ids 125 ..
    // 128) or delay (130 .. 133, 135) of the rack to it.
    void applyReverbOffset(float offset);
    void applyDelayOffset(float offset);

    // ---- structure, as the control side sees it ----
    int32_t slotCount(int32_t row) const;
    EffectEngine* engineAt(int32_t row, int32_t slot) const;
    int32_t effectIdAt(int32_t row, int32_t slot) const;
    // Queued engines in both delete lists.
    int32_t pendingDeletions() const;
    // The block adapter's state: samples of the last block not yet given to
    // the host, samples held in the FIFO, and whether blocks still run in
    // place (audio thread, or apart from processing).
    int32_t adapterPending() const { return pending; }
    int32_t adapterFill() const { return fifoFill; }
    bool adapterDirect() const { return directMode.load(std::memory_order_relaxed); }
    // The rate, channel count and 20 s countdown the rack keeps (set with the
    // format, counted again by reset); no audio path reads it.
    const dsp::TickCounter& tickCounter() const { return ticks_; }

    // ---- state the audio thread reads (public for inspection) ----
    int32_t inputs = 1;
    int32_t outputs = 2;
    float sampleRate = 1.0f;
    int32_t inputMode = 0;  // 0 stereo, 1 both from input 1, 2 both from the last input
    int32_t outMono = 0;

private:
    // After a mono switch: the format once more, while the rack does not play.
    void reformatForMono();
    struct QueuedEngine
    {
        EffectEngine* engine;
        uint64_t removedIn;  // the first layout version without it
        // The commands pushed by the time the engine could no longer be
        // named; it goes once the audio thread has taken them all.
        uint64_t commandsBefore = UINT64_MAX;
    };
    enum Ramp {
        kRampInLevel,
        kRampOutLevel,
        kRampInRail,
        kRampAux1Level,
        kRampAux1Send,
        kRampAux2Send,
        kRampAux1ToAux2,
        kRampCount
    };

    // Commands: queued while attached, else applied at once.
    void submit(const RackCommand& command);
    void apply(const RackCommand& command);
    void applyDrained();
    void submitEngine(RackCommand::Kind kind, EffectEngine* engine, int32_t index, float value);
    // Every slot's latency asked again from its engine; the paths realigned
    // when one changed (the thread that runs the live layout).
    void refreshLatencies();
    void realign(RackLayout& layout);
    void applyTunerOn(bool on);
    void resetSignalState();
    void applyTempo(float beatsPerMinute);
    void applySongPosition(double beats);

    // Global parameters.
    float setGlobal(int32_t kind, float value, int32_t convertOnly);
    void applyGlobal(int32_t kind, float value, float position);
    void updateInputLevel();
    void updateRail();
    void updateAux1Level();
    void updateMuteSolo();
    float muteFactor(int32_t path) const;

    // Audio side.
    void adoptLayout();
    void runBlock(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels);
    void runLfos();
    void processHostChunk(float* const* outs, const float* const* ins, int32_t count, int32_t offset,
                          bool inputChainOnly, const float* const* sidechain,
                          int32_t sidechainChannels, int32_t pickerChannelCount);
    void stageInputs(const float* const* sources, int32_t sourceCount, int32_t from, int32_t inputCount);
    void runStaged(bool inputChainOnly, int32_t sidechainChannels);
    void capture(int32_t pickerChannelCount, int32_t offset, int32_t from, int32_t count);
    void raisePeak(int32_t number, const dsp::SignalBuffer& block);
    // True when this host block's every 16-sample block would only scale
    // and sum: no engine runs, no gate, tuner, LFO or picker, every gain is
    // settled, the sends are silent and no path is delayed.
    bool passesThrough(bool inputChainOnly, int32_t sidechainChannels) const;
    // Those blocks in one pass, sample for sample what runBlock gives them.
    void runPassThrough(float* const* outs, const float* const* sources, int32_t count, int32_t offset);

    // The newest layout, held for the length of one call on any thread:
    // while a reader holds one, no layout and no queued engine is freed.
    class LayoutReader
    {
    public:
        explicit LayoutReader(const EffectRack& rack);
        ~LayoutReader();
        LayoutReader(const LayoutReader&) = delete;
        LayoutReader& operator=(const LayoutReader&) = delete;
        RackLayout& operator*() const { return *layout_; }
        RackLayout* operator->() const { return layout_; }

    private:
        const EffectRack& rack_;
        RackLayout* layout_;
    };

    // Control side (controlMutex_ held).
    std::unique_ptr<RackLayout> cloneLatest();
    // The return mixer's path delays: every path waits for the slowest.
    static void alignLatencies(RackLayout& layout);
    // Where the picker sits (control side, before publishing), and its
    // latency from the rack input (wherever the layout's latencies change).
    static void findPicker(RackLayout& layout);
    static void alignPicker(RackLayout& layout);
    void publish(std::unique_ptr<RackLayout> layout);
    // publish for a replaced engine of an attached rack: the slot's input
    // fades out before the new layout is published and fades in once the
    // audio thread has taken it over.
    void publishFaded(std::unique_ptr<RackLayout> layout, int32_t row, int32_t slot);
    void reclaimLayouts();
    void deleteLayout(RackLayout* layout);
    EffectEngine* placeEngine(int32_t effectId, int32_t row, int32_t index, bool bypassed,
                              const char* category, bool replace);
    void pushOffset(EffectEngine* engine, int32_t effectId, bool reverb, float offset);
    EffectEngine* engineIn(RackLayout& layout, int32_t row, int32_t slot) const;
    dsp::RackSlot* slotIn(RackLayout& layout, int32_t row, int32_t slot) const;

    // Hand-over to the audio thread.
    bool attached_ = false;
    RackCommandQueue commands_;
    std::atomic<uint64_t> dropped_{0};
    // Bytes of engine data commands, kept until the command was taken (the
    // number it was pushed as); control side, under dataMutex_.
    std::mutex dataMutex_;
    std::vector<std::pair<uint64_t, std::unique_ptr<unsigned char[]>>> pendingData_;
    EffectChain::Faults faults_;
    // One fade per row for the slot whose engine replaceEngine changes while
    // the audio thread plays.
    std::array<EffectChain::SlotFade, kRows> slotFades_;
    dsp::TickCounter ticks_;
    std::atomic<uint64_t> nonFiniteInputs_{0};
    std::atomic<uint64_t> blocksProcessed_{0};
    std::atomic<uint64_t> passedThrough_{0};
    std::atomic<int32_t> pickerChannelCount_{-1};
    uint64_t reportedInputs_ = 0;   // control side
    uint64_t reportedResets_ = 0;
    uint64_t reportedRunaways_ = 0;

    // Layouts.
    mutable std::mutex controlMutex_;
    std::atomic<RackLayout*> latest_{nullptr};   // newest published (control side's view)
    std::atomic<RackLayout*> pending_{nullptr};  // published, not yet taken by the audio thread
    RackLayout* live_ = nullptr;                 // what the audio thread runs
    std::atomic<uint64_t> adoptedVersion_{0};    // version of live_
    mutable std::atomic<int32_t> readers_{0};    // LayoutReaders alive
    uint64_t nextVersion_ = 1;
    std::vector<RackLayout*> retired_;           // no longer latest; freed once adopted is past them
    // What getLatency and pickerLatency answer, from the newest layout.
    std::atomic<int32_t> publishedLatency_{0};
    std::atomic<int32_t> publishedPickerLatency_{-1};

    // Deferred deletion.
    std::vector<QueuedEngine> deleteLists[2];
    int32_t currentList = 0;

    // Buses.
    dsp::SignalBuffer mainBus[2];
    dsp::SignalBuffer aux1Bus[2];
    dsp::SignalBuffer aux2Bus[2];
    dsp::SignalBuffer aux1Tap[2];
    dsp::SignalBuffer spareBus[2];
    dsp::SignalBuffer gateGains;
    dsp::SignalBuffer gateDetector;

    float peaks[kPeakCount] = {};
    std::array<GainRamp, kRampCount> ramps;
    float inLevelGain = 1.0f;
    float highLowFactor = 1.0f;
    float railGain = 1.0f;
    float railSign = 1.0f;
    float aux1SendGain = 0.0f;
    float aux1SendSign = 1.0f;
    float aux2SendGain = 0.0f;
    float aux2SendSign = 1.0f;
    float aux1LevelGain = 1.0f;
    bool gateOn = false;
    dsp::NoiseGate gate;
    float globalCache[kGlobalCacheSize];
    // Read by insertions on a control thread, written by the global
    // parameters wherever they come from.
    std::atomic<float> reverbOffset{0.0f};
    std::atomic<float> delayOffset{0.0f};
    // Mute and solo of input, aux 1, aux 2, and the audibility they give
    // together.
    bool muted[3] = {};
    bool soloed[3] = {};
    float audibility[3] = {1.0f, 1.0f, 1.0f};

    dsp::Lfo lfos[kLfoCount];
    float lfoDepth[kLfoCount] = {};
    // Row, slot and index packed into one word each, so that the audio
    // thread never sees half of a new target.
    std::atomic<uint64_t> lfoTargets[kLfoCount];

    RackMixer mixer;
    RackTuner tuner_;
    bool tunerOn = false;
    float pitch = -1.0f;
    float pitchSmoothing = 0.0f;  // k of the tuner's smoothing

    // Block adapter.
    struct AlignedFree
    {
        void operator()(float* p) const;
    };
    std::unique_ptr<float, AlignedFree> fifoMemory;
    float* fifo[4] = {};
    int32_t fifoFill = 16;
    int32_t pending = 0;
    std::atomic<bool> directMode{true};
    // The return mixer's rings were not written while the rack passed
    // through; they are cleared before a block is mixed again.
    bool ringsStale = false;
    dsp::SignalBuffer staging[12];
    dsp::SignalBuffer pickerOut[2];
    std::unique_ptr<float[]> captureL;
    std::unique_ptr<float[]> captureR;
    // What the aux buses add to a block passed through (their noise floor by
    // the aux 1 level and the paths' gains), and their peaks: kept while the
    // gains they were made from hold, bit for bit.
    struct PassThroughAux
    {
        bool made = false;
        uint32_t gainBits[5] = {};  // the aux 1 level, then the aux paths' gains
        alignas(16) float aux1Return[dsp::kBlockSize];
        alignas(16) float fromAux1[2][dsp::kBlockSize];
        alignas(16) float fromAux2[2][dsp::kBlockSize];
        float aux1Peak = 0.0f;
        float aux2Peak = 0.0f;
    };
    PassThroughAux passAux;
};
