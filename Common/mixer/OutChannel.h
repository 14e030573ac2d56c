// A mixer channel: its block buffer with fader, pan, balance, phase, mute and
// solo, five effect slots, names, a level meter, latency bookkeeping and an
// output delay. The mixer's outputs are plain OutChannels; buses and mic
// channels build on it (AuxChannel, MixChannel, Mic).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ConfigFileReader.h"
#include "foundation/RelaxedAtomic.h"
#include "mixer/EffectBag.h"
#include "mixer/FloatBuffer.h"
#include "mixer/GainLaws.h"
#include "mixer/RmsMeter.h"

class Mic;
class TargetVector;
class TextStream;
struct ChannelMask;

// Load flags: aspects of channel state that reading, writing and resetting
// leave alone.
inline constexpr uint8_t kLoadKeepEffects = 0x01;
inline constexpr uint8_t kLoadKeepUserName = 0x02;
inline constexpr uint8_t kLoadKeepSends = 0x04;
inline constexpr uint8_t kLoadKeepRoute = 0x08;
inline constexpr uint8_t kLoadDropChainEffects = 0x10;   // effect type 6 not written, emptied when read

class OutChannel : public FloatBuffer, public virtual ConfigFileReader
{
public:
    static constexpr int kEffectSlots = 5;
    static constexpr int kNoLatencyYet = 100000000;   // gatheredMin before anything was gathered

    // The buffers a sender sums into (see claimBuffer).
    struct Claim
    {
        float* left = nullptr;
        float* right = nullptr;
        bool scratch = false;
        explicit operator bool() const { return left != nullptr; }
    };

    // soloCounter: the solo counter of the channel's domain (outputs, buses or
    // mic channels); null for none. Host automation and the editor switch
    // solos while the audio thread counts them: an atomic count.
    explicit OutChannel(std::atomic<int>* soloCounter);
    // The copy that a mic set makes of another set's channel: names, pan,
    // phase, balance, gain pointers and volumes; everything else default.
    OutChannel(const OutChannel& other);
    OutChannel& operator=(const OutChannel&) = delete;
    ~OutChannel() override;

    // FloatBuffer slots on the main buffer.
    void release() override;
    // Main buffer and scratch get frames samples; the effect slots learn the
    // block size.
    void allocate(int frames) override;
    // Closes the previous block: the post-fader samples go into the history,
    // a buffer that had signal is zeroed.
    void endBlock(int frames) override;

    virtual void resetLatency();
    virtual int computeLatency();
    // Stages the history storage for the latencies just computed.
    virtual void sizeDelays();
    // Puts the staged histories and latencies in force (audio thread, at the
    // start of a block, or while processing is held off).
    virtual void applyDelays();
    virtual void clearHistories();
    virtual bool isOutput() const;
    virtual void rename(std::string_view prefix, int number);
    virtual const std::string& getName() const;
    virtual const std::string& getMixName() const;
    virtual const std::string& getDisplayName() const;
    // As endBlock, but the main buffer is zeroed whatever it held.
    virtual void silence(int frames);
    // Processed every block whatever it carries (mic channels).
    bool alwaysActive() const { return alwaysProcessed_ != 0; }
    // Takes what the new order staged: whether there are sources, the delays.
    virtual void applyPending();
    virtual void registerTargets();
    // Links right as this channel's right partner (null unlinks).
    virtual void setPartner(OutChannel* right);
    virtual void postSends(int frames);
    virtual void process(int frames);
    // Outputs: the output delay. Nothing for buses and mics.
    virtual void finishOutput(int frames);
    virtual void softReset();
    virtual void resetDefaults();
    virtual void resolveSidechains(TargetVector& targets);
    virtual void writeSettings(TextStream& out) const;
    virtual void write(TextStream& out) const;

    void setSolo(bool on);
    // Muted without solo, or another channel of the domain soloed.
    bool isSilenced() const
    {
        if (solo)
            return false;
        if (mute)
            return true;
        return soloCounter != nullptr && soloCounter->load(std::memory_order_relaxed) != 0;
    }
    // Claims this channel's buffer for summing: the main buffer when free,
    // else the scratch (zeroed on its first use in the block), else nothing
    // (the caller retries). wantsRight adds the right partner's buffer.
    // Most claims find the main buffer free: that answer is made here, in the
    // caller. A buffer is taken by moving its counter from 0 to 1: a sender
    // that finds it taken leaves it as it is, so the holder alone frees it,
    // with a plain store (a claim costs one locked instruction).
    Claim claimBuffer(int frames, bool wantsRight)
    {
        int expected = 0;
        if (mainClaims.load(std::memory_order_relaxed) == 0
            && mainClaims.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        {
            OutChannel* right = wantsRight ? rightPartner : nullptr;
            return Claim{data, right != nullptr ? right->data : nullptr, false};
        }
        return claimScratch(frames, wantsRight);
    }
    // claimBuffer until it succeeds, pausing the processor between tries
    // (a route's sum: the sender waits for the one summing now).
    Claim claimWaiting(int frames, bool wantsRight)
    {
        Claim claim;
        while (!(claim = claimBuffer(frames, wantsRight)))
        {
#if defined(__x86_64__) || defined(__i386__)
            // The builtin: the intrinsics header would bring its option
            // pragmas into every file that includes this one.
            __builtin_ia32_pause();
#endif
        }
        return claim;
    }
    // Marks the channel (and its partner when a right buffer was claimed) as
    // having signal and frees the claim.
    void releaseClaim(const Claim& claim)
    {
        hasSignal = 1;
        // A channel with sources is processed every block, so its block end
        // follows; one without may have had its turn already.
        if (!hasSources)
            wakeBlockEnd();
        if (claim.right != nullptr && rightPartner != nullptr)
        {
            rightPartner->hasSignal = 1;
            if (!rightPartner->hasSources)
                rightPartner->wakeBlockEnd();
        }
        (claim.scratch ? scratchClaims : mainClaims).store(0, std::memory_order_release);
    }
    // Adds a scratch that holds a partial sum into the main buffer.
    void mergeScratch(int frames)
    {
        if (scratchUsed)
            addScratch(frames);
    }
    // The signal delayed by delay samples through history, built in the
    // scratch; delay below 1 answers signal itself.
    const float* delayedView(int delay, int frames, const float* signal, const CircularFloatBuffer& history);
    void rebuildSources();
    void addSource(OutChannel* source);
    // One visit of the dependency sort; answers the channel at which a loop
    // was found, else null.
    OutChannel* visitOrder(std::vector<OutChannel*>& order);
    void setMixName(std::optional<std::string_view> text);
    void setUserName(std::optional<std::string_view> text);
    // The user name (with "Out " in front when prefixed) or the name, made
    // safe for a file name.
    std::string bounceFileName(bool prefixed) const;
    int readEntry(ReaderContext& ctx) override;
    // The mic that feeds this channel (for the state text): a mic routed
    // here (the lowest index; direct = 1), else the mic behind a bus routed
    // here, else a mic that reaches it by a send or sidechain, else the mic
    // behind any other bus source. mask limits the mics of the first step.
    Mic* findFeedingMic(int* direct, const ChannelMask* mask) const;

    bool isRightPartner() const { return leftPartner != nullptr; }
    // Whether process would do nothing this block: no signal, no sources,
    // not always processed and nothing done yet (the mixer then leaves the
    // call out: most of its buses and outputs carry nothing).
    bool idleBlock() const { return !hasSignal && !hasSources && framesDone == 0 && !alwaysActive(); }
    // Whether OutChannel::endBlock would do nothing: nothing processed, no
    // signal to clear, no scratch in use.
    bool blockEndIdle() const
    {
        return framesDone == 0 && !hasSignal && scratchUsed == 0 && blockState_ == BlockState::kIdle;
    }
    // A bus or output of a mixer that ends only the channels it processed:
    // the flag the mixer reads to end every bus and output at the next block
    // end instead (null for channels whose block end is always run).
    void setBlockEndWake(std::atomic<uint8_t>* wake) { blockEndWake_ = wake; }
    bool endsWhenProcessed() const { return blockEndWake_ != nullptr; }
    // Active for the host copy: it has sources or is always processed.
    bool isActive() const { return hasSources || alwaysActive(); }
    // Gives the channel sources (or takes them) outside a new order, as an
    // engine that writes an output straight does, between blocks or inside
    // one: a change wakes the mixer, whose plan would leave the channel out.
    void setHasSources(bool on)
    {
        if (hasSources == uint8_t(on))
            return;
        hasSources = uint8_t(on);
        wakeBlockEnd();
    }
    // Marks for the dependency sort.
    void clearOrderMarks() { orderInProgress = orderDone = 0; }
    // The staged delays were put in force (or there were none).
    bool delaysStaged() const { return delaysStaged_; }

    // The settings the parameter layer writes while the audio thread plays
    // (host automation, the editor, MIDI learn): single values.
    RelaxedAtomic<float> phaseSign = 1.0f;
    RelaxedAtomic<float> pan = 0.5f;   // 0..1
    RelaxedAtomic<float> volume = 1.0f;   // linear fader gain
    float volumeAtLoad = 1.0f;
    float volumeDefault = 1.0f;
    float balance = -1.0f;   // 0..1 on a pair, 0.5 centre; negative: off
    RelaxedAtomic<int> mute = 0;
    RelaxedAtomic<uint8_t> solo = 0;
    std::atomic<int>* soloCounter;
    uint8_t visible = 1;
    uint8_t effectsDisabled = 0;
    const std::atomic<float>* gainA;   // the master volume, which control threads change while it plays
    const RelaxedAtomic<float>* gainB;   // the outputs' gain (Mixer::outputGain), or 1
    RmsMeter rmsMeter;
    uint8_t orderInProgress = 0;
    uint8_t orderDone = 0;
    uint8_t hasSources = 0;
    uint8_t hasSignal = 1;
    uint8_t loadFlags = 0;
    uint8_t soloSaved = 1;
    // The block state a mixer block reads of every channel, on one line with
    // hasSources and hasSignal (most buses and outputs are idle: see idleBlock).
    int framesDone = 0;
    int scratchUsed = 0;

protected:
    // What this block's processing did (read by the right partner, which the
    // left one's fader stage writes).
    enum class BlockState : uint8_t
    {
        kIdle,       // not processed (yet), or skipped without signal or sources
        kFaded,      // the fader stage ran
        kSilenced,   // muted, or another channel of the domain soloed
    };
    BlockState blockState_ = BlockState::kIdle;
    uint8_t alwaysProcessed_ = 0;   // what alwaysActive answers (set by mic channels)

public:
    OutChannel* rightPartner = nullptr;
    OutChannel* leftPartner = nullptr;
    uint16_t channelIndex = 0;
    std::array<EffectBag, kEffectSlots> effectSlots;
    std::string name;
    std::optional<std::string> mixName;
    std::optional<std::string> userName;
    std::string presetName;
    FloatBuffer scratch;
    std::atomic<int> mainClaims {0};
    std::atomic<int> scratchClaims {0};
    int baseLatencyInForce = 0;    // samples
    int totalLatencyInForce = 0;   // samples
    int effectsLatency = 0;   // samples
    int baseLatency = 0;
    int totalLatency = 0;
    int gatheredMin = kNoLatencyYet;
    int gatheredMax = 0;
    CircularFloatBuffer postHistory;
    FloatBuffer stagedHistory;
    float rampLeft = -999.0f;
    float rampRight = -999.0f;
    std::vector<OutChannel*> sources;   // processed before this channel

protected:
    // Steps of the block shared by every channel: skip, silence, effects,
    // post sends, fader, meter. Answers whether the fader stage ran.
    bool processStages(int frames, bool skipWhenIdle);
    // A silenced block: the buffer is cleared and the meter drops to 0.
    void silenceBlock(int frames);
    // claimBuffer once the main buffer was found claimed: the scratch when
    // free, else nothing.
    Claim claimScratch(int frames, bool wantsRight);
    void runEffects(int frames)
    {
        if (effectsDisabled || leftPartner != nullptr)
            return;
        // Once a look through the slots found none in force, they need no
        // look until some slot publishes a new effect.
        const uint32_t published = EffectBag::publications();
        if (noEffectSeen_ && published == effectsSeenAt_)
            return;
        runSlots(frames, published);
    }
    // runEffects' look through the slots, as of published effects.
    void runSlots(int frames, uint32_t published);
    // The fader gain of this channel (linear). The output gain, the master
    // volume, the fader and the phase are single values that control threads
    // set meanwhile: relaxed loads, a block takes each as it finds it.
    float faderGain() const
    {
        return gainB->load() * gainA->load(std::memory_order_relaxed) * volume.load() * phaseSign.load();
    }
    // The balance factors of a pair's left and right signals.
    float leftBalanceFactor() const { return balance < 0.5f ? 1.0f : 1.0f - (balance - 0.5f) * 2.0f; }
    float rightBalanceFactor() const { return balance < 0.0f || balance > 0.5f ? 1.0f : balance * 2.0f; }
    // Reads one "effect n { … }" or "sidechain n name" line.
    void readEffectEntry(ReaderContext& ctx);
    void readSidechainEntry(ReaderContext& ctx);

    // mergeScratch with a scratch in use.
    void addScratch(int frames);

    // Raises the mixer's block-end flag: this channel took signal or state
    // that a block end must clear, where the mixer may not have processed it.
    void wakeBlockEnd()
    {
        if (blockEndWake_ != nullptr)
            blockEndWake_->store(1, std::memory_order_relaxed);
    }

    PanLaw panLaw_;   // of this channel's pan (audio thread)
    std::atomic<uint8_t>* blockEndWake_ = nullptr;
    uint8_t stagedHasSources_ = 0;
    bool delaysStaged_ = false;
    bool noEffectSeen_ = false;     // runEffects found no effect in force in any slot, as of
    uint32_t effectsSeenAt_ = 0;    // this count of published effects
};
