// The instrument's mixing desk: 32 outputs and 32 buses, the mic channels of
// the mic sets, the processing order (a dependency sort with loop
// detection), latency compensation, one block of mixing, and the "mixer"
// text of mix presets and the instrument state.
//
// Threads: process and endBlock run on the audio thread and never allocate
// or lock. Everything else runs on the GUI or host thread while processing is
// held off, except prepareOrder and effectLatencyChanged, which may run while
// the audio thread processes: they stage a new order or new delays and hand
// them over; the audio thread takes them at the start of its next block.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/RelaxedAtomic.h"
#include "mixer/AuxChannel.h"
#include "mixer/ChannelMask.h"
#include "mixer/FloatBuffer.h"
#include "mixer/MixPresetUser.h"
#include "mixer/TargetVector.h"

class Mic;
class MicChannelSet;
class MicSet;

// Told when the largest output latency changed (the plug-in reports its
// delay to the host).
class MixerLatencyListener
{
public:
    virtual ~MixerLatencyListener() = default;
    virtual void latencyChanged() = 0;
};

class Mixer : public TargetVector, public MixPresetUser, public virtual ConfigFileReader
{
public:
    static constexpr int kOutputs = 32;
    static constexpr int kBuses = 32;

    explicit Mixer(MicChannelSet* masterMicSet = nullptr);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // TargetVector: pairs 0-15 are outputs 2p, 16-31 buses 2(p-16).
    OutChannel* target(int pair) override;
    std::unique_ptr<SourceIterator> newSourceIterator() override;
    // Mic channels of every mic set in list order, then the buses.
    OutChannel* findSource(std::string_view name) override;
    int firstBusPair() override;
    OutChannel* findByDisplayName(std::string_view text);
    Mic* findMicByMixName(std::string_view text);
    Mic* findMic(std::string_view text);
    OutChannel* findBus(std::string_view text);
    OutChannel* findOutput(std::string_view text);

    // Channel index 0-63 a mic of the master set, 64-95 a bus (outputs are
    // not served). With partner: a right half of a pair gives null, a left
    // half gives its partner too, a mono channel a null partner.
    OutChannel* getChannel(int index, OutChannel** partner = nullptr);
    // As getChannel, and 96-127 the outputs.
    OutChannel* getAnyChannel(int index, OutChannel** partner = nullptr);
    int channelIndex(const OutChannel* channel) const;
    OutChannel* output(int k) const { return k >= 0 && k < kOutputs ? outputs[k] : nullptr; }
    AuxChannel* bus(int k) const { return k >= 0 && k < kBuses ? buses[k] : nullptr; }

    // Once the master set's mics exist (and whenever a set's channels were
    // made anew, as after a library's mic configuration): the sets' channel
    // lists, indexes, counters, default routes, outputs and buses reset,
    // routing and order.
    void setup();
    void allocateBuffers(int frames);
    void clearAll(int frames);
    // Closes the previous block on every channel; runs before the sampler
    // renders into the mic channels.
    void endBlock(int frames);
    // Mixes one block (audio thread).
    void process(int frames);
    // Histories cleared, ramps restarted, every effect reset.
    void reset();
    void rebuildRouting();
    // Builds the order and puts it in force at once (processing held off).
    // A loop keeps the order in force and answers the channel at which it
    // was found.
    OutChannel* buildOrder();
    // Builds the order for the audio thread to take at its next block. A loop
    // keeps the order in force (and any order still pending) and answers the
    // loop channel.
    OutChannel* prepareOrder();
    // Puts a pending order in force now (processing held off).
    void commitOrder();
    void computeLatencies(std::span<OutChannel* const> order);
    // Effect latencies changed: the delays of the order in force are staged
    // again and handed over like an order.
    void effectLatencyChanged();
    // Asks every channel's effects for their latency (a switch inside an
    // effect can move it while it plays) and, when one differs from what the
    // delays in force were sized for, stages them again. Idle; answers
    // whether it did.
    bool followEffectLatencies();
    // Gives the tempo to the effects of every channel (right halves of pairs
    // and channels with their effects disabled left out). Audio thread.
    void setEffectTempo(double bpm);
    // Deletes the effects that slots replaced once the audio thread has left
    // them; answers how many. The thread that changes the mixer calls it (a
    // new order does); an effect slot also collects its own at each change.
    int collectReplacedEffects();
    // A prepared order waits for the audio thread (or is being taken).
    bool orderPending() const;
    // New delays wait for the audio thread.
    bool latencyDirty() const;

    void setLoadFlags(uint8_t flags);
    uint8_t getLoadFlags() const { return loadFlags; }
    // Resets the mics (bit i), buses (64 + k) and outputs (96 + k) in the
    // mask, all when null.
    void resetChannels(const ChannelMask* mask);
    void resolveSidechains();

    // MixPresetUser: the mixer text.
    const char* kindName() const override;
    bool holdsMixes() const override;
    bool readState(RawConfigFile& source) override;
    void writeState(TextStream& out) override;
    int readBlock(ReaderContext& ctx) override;
    int readEntry(ReaderContext& ctx) override;

    // Mixes the channels of a mic set (through its share, which its owner
    // keeps next to the set); the first becomes the master. A share must
    // leave the mixer (or outlive it) before it is destroyed.
    void addMicSet(MicChannelSet* set);
    void removeMicSet(MicChannelSet* set);
    MicChannelSet* getMasterMicSet() const { return masterChannels_; }
    std::span<MicChannelSet* const> getMicSets() const { return micSets_; }
    OutChannel* micsChanged();
    int addExtraMic(const MicChannelSet& from, int fromIndex, std::string_view name);
    int removeExtraMic(int index);
    int addPreviewPair();
    std::span<OutChannel* const> activeOrder() const { return activeOrder_; }
    // Bit k: output k was active (OutChannel::isActive) when the last block
    // asked it; outputBlocks counts the blocks that asked the outputs.
    uint32_t activeOutputs() const { return activeOutputs_; }
    uint32_t outputBlocks() const { return outputBlocks_; }
    FloatBuffer& workBuffer(int i) { return workBuffers[i & 1]; }

    std::array<OutChannel*, kOutputs> outputs {};   // owned
    std::array<AuxChannel*, kBuses> buses {};       // owned
    MicSet* masterMicSet = nullptr;   // the master share's set (not owned)
    // Solo counts, which host automation and the editor move while the audio
    // thread reads them (OutChannel::setSolo, AuxChannel::setSoloOut).
    std::atomic<int> outputSoloCount{0};
    std::atomic<int> soloOutCount{0};
    std::atomic<int> busSoloCount{0};
    int muteBlocks = 0;
    int muteBlocksParsed = 0;
    // Linear; the instrument's master volume. Control threads (the editor, host
    // parameters, a kit load) store it while the audio thread reads it in
    // every block: relaxed, a value that needs no consistency with another.
    std::atomic<float> masterGain {1.0f};
    // Linear; the GUI holds it at 0 around a program change or a drum
    // exchange while the audio thread ramps to it: a single value.
    RelaxedAtomic<float> outputGain = 1.0f;
    int outputChannelCount = kOutputs;
    int blockSize = 0;   // frames
    uint8_t routingChanged = 0;   // read and cleared by the sampler core
    int maxOutputLatency = 0;           // samples
    int previousMaxOutputLatency = 0;   // samples
    uint8_t latcomp = 0;
    uint8_t latcompParsed = 0;
    uint8_t latcompDefault = 0;
    MixerLatencyListener* latencyListener = nullptr;
    uint8_t loadFlags = 0;
    ChannelMask touchedMask;
    int addToExisting = 0;
    uint8_t writeAllMicSets = 0;
    uint8_t partialPresetOption = 0;

private:
    enum HandOver : uint8_t
    {
        kNothingPending = 0,
        kOrderPending = 1,
        kDelaysPending = 2,
        kTaking = 3,   // the audio thread is taking what was pending
    };

    template <typename F>
    void forEachMic(F&& f) const;
    template <typename F>
    void forEachChannel(F&& f) const;
    // Waits until the audio thread is not taking a hand-over and takes back
    // whatever is pending; answers what was pending.
    uint8_t beginStaging();
    // The dependency sort into order; the loop channel or null.
    OutChannel* sortOrder(std::vector<OutChannel*>& order);
    void putInForce();
    void applyStagedDelays();
    // Drops every reference to channels that are about to go.
    void forgetChannels(std::span<Mic* const> gone);
    const ChannelMask* channelMask() const { return static_cast<const ChannelMask*>(ownerData); }
    static bool sortsAndSizes(const Mic& mic);

    MicChannelSet* masterChannels_ = nullptr;
    std::vector<MicChannelSet*> micSets_;
    std::array<FloatBuffer, 2> workBuffers;
    // The buses and outputs processed since the last block end: the only
    // ones whose block end can do anything, unless blockEndWake_ is raised
    // (a claim into a channel without sources, a reset, an overflow), when
    // the next block end asks every bus and output.
    std::array<OutChannel*, kOutputs + kBuses> processed_ {};
    int processedCount_ = 0;
    std::atomic<uint8_t> blockEndWake_ {1};
    // Positions in the order of the channels a block asks while nothing woke
    // a channel without sources: the mic channels, the buses with sources
    // and their right partners; and the active outputs. Made again on the
    // audio thread when the order, its sources or the order's storage changed.
    static constexpr int kPlanned = 192;
    // Marks a plan entry asked without the idle test and left out of the
    // processed list.
    static constexpr uint16_t kPlannedAlways = 0x8000;
    void makePlan();
    std::array<uint16_t, kPlanned> plan_ {};
    int planCount_ = 0;
    const OutChannel* const* planOrder_ = nullptr;   // the order's storage the plan was made for
    size_t planOrderSize_ = 0;
    bool planUsable_ = false;
    // The outputs active when the plan was made, in output order, and their bits.
    std::array<uint8_t, kOutputs> plannedOutputs_ {};
    int plannedOutputCount_ = 0;
    uint32_t plannedActive_ = 0;
    std::atomic<bool> planStale_ {true};
    uint32_t activeOutputs_ = 0;
    uint32_t outputBlocks_ = 0;
    std::vector<OutChannel*> activeOrder_;
    std::vector<OutChannel*> pendingOrder_;
    std::atomic<uint8_t> handOver_ {kNothingPending};
};

// Walks the routable sources: the master's mic channels (dummies, preview
// channels and right halves skipped), then buses 0, 2, … 30.
class MixerSourceIterator : public SourceIterator
{
public:
    MixerSourceIterator(MicChannelSet* micSet, std::span<AuxChannel* const> buses);
    // The current channel, then moves on; null at the end.
    OutChannel* next() override;
    OutChannel* current() const { return current_; }

private:
    OutChannel* advance();

    OutChannel* current_ = nullptr;
    MicChannelSet* micSet_;
    std::span<AuxChannel* const> buses_;
    int micPos_ = -1;
    int busPos_ = -2;
    bool started_ = false;
};
