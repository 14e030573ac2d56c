// The microphone set of a library (or of a cross-library slot): its
// microphones, rates and sample clock, counts and limits, storage settings and
// memory limit, and its library side (SampleLibrary.h: products, sound
// containers, the loading of samples and their statistics). A set below a
// master reads most settings through the root of its master chain.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sampledata/MaxMics.h"
#include "sampledata/MicChannel.h"
#include "sampledata/MicMappingBase.h"
#include "sampledata/MicOffsets.h"
#include "sampledata/SampleClock.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SampleMemoryLimit.h"

class BlockPool;
class ReaderContext;
class SampleLibrary;
class TextStream;

// Creates fresh microphone channels for a set (the mixer installs its own).
class MicFactory
{
public:
    virtual ~MicFactory() = default;
    virtual std::unique_ptr<MicChannel> createMic(int index, int kind, const std::string& name) = 0;
};

class MicSet : public MicMappingBase
{
public:
    static constexpr int kMaxMics = ::kMaxMics;

    explicit MicSet(MicSet* parent = nullptr);
    ~MicSet() override;
    MicSet(const MicSet&) = delete;
    MicSet& operator=(const MicSet&) = delete;

    // Empties microphones, containers and products before a new
    // microphone configuration is read.
    void reset();

    MicSet* parent() const { return parent_; }
    // The root of the master chain (this set when it has no master).
    MicSet* root();
    const MicSet* root() const;
    // The set this one was made from (products live at the end of that chain).
    void setSource(MicSet* source) { source_ = source; }
    const MicSet* sourceEnd() const;

    // The library side of the set: its location, products, sound containers
    // and the loading of its samples.
    SampleLibrary& library() { return *library_; }
    const SampleLibrary& library() const { return *library_; }

    // Microphones, in index order.
    void setMicFactory(MicFactory* factory) { factory_ = factory; }
    // Creates a microphone with the factory (a MicDefinition without one) at
    // the next index; null beyond 64 microphones.
    MicChannel* createMic(const std::string& name, int kind = MicChannel::kNormal);
    void adoptMic(std::unique_ptr<MicChannel> mic);
    // Gives each microphone its index, its load flags and the leak option, and
    // links each even stereo-out microphone with the next as its right partner.
    void numberMics();
    int createdMicCount() const { return int(mics_.size()); }
    // Moves on (never to 0) whenever a microphone joins or leaves the set: a
    // list of the set's channels made at one stamp holds while it stands.
    uint32_t micStamp() const { return micStamp_.load(std::memory_order_acquire); }
    MicChannel* mic(int index) const
    {
        return index >= 0 && size_t(index) < mics_.size() ? mics_[size_t(index)].get() : nullptr;
    }
    void setExplicitMicCount(int count, bool useIt) { explicitCount_ = count, explicitFlag_ = useIt; }
    int getMicCount() const;
    int getDeclaredMicCount() const;
    MicChannel* findMic(std::string_view name) const;
    MicChannel* findMicByDisplayName(std::string_view text) const;
    MicChannel* findMicByMixName(std::string_view text) const;
    // The "mixer" block of a library's pad configuration (the reader stands
    // at its brace): one block per microphone, by name, read over that
    // channel's settings; a name the set does not know is reported and its
    // block skipped. Other lines are reported.
    void readMixer(ReaderContext& ctx);

    // Extra microphones: a copy of another set's microphone under a name at
    // the end (its index, or -1 beyond 64); removing the last extra (the pair
    // when it is a stereo pair's right half; 0 when index is not the last);
    // the preview pair "Preview"/"PreviewR".
    int addExtraMic(const MicChannel& from, const std::string& name);
    int removeExtraMic(int index);
    bool addPreviewPair();
    int ownMicCount() const { return ownCount_; }
    // Marks the microphones created so far as the library's own.
    void markOwnMics() { ownCount_ = int(mics_.size()); }

    // Writes each microphone of kind 0 in the mask (all without one): its
    // name, " {", its block, "}".
    void writeMicBlocks(TextStream& stream, const std::vector<bool>* mask) const;

    // Rates and the sample clock: the root's clock is read and advanced, a
    // set's own is set. Those that need no more of the set than these keep
    // the clock itself.
    SampleClock& clock() { return root()->clock_; }
    const SampleClock& clock() const { return root()->clock_; }
    float getSampleRate() const { return clock().sampleRate(); }
    void setSampleRate(int rate) { clock_.setSampleRate(rate); }
    float libraryRate() const { return clock().libraryRate(); }
    void setLibraryRate(float rate) { clock_.setLibraryRate(rate); }
    uint32_t getSampleClock() const { return clock().now(); }
    void advanceSampleClock(uint32_t frames) { clock().advance(frames); }

    // Per-microphone start offsets (samples). Those that need no more of the
    // set than these keep the offsets themselves.
    const MicOffsets& offsets() const { return offsets_; }
    int micOffset(int index) const { return offsets_.at(index); }
    // Seconds below 0 or above the maximum become 0; microphones with the
    // ambient-offset flag get rate × seconds + 0.5 samples.
    void setAmbientOffset(double seconds);
    void setAmbientMax(double seconds) { ambientMax_ = seconds; }

    // Layer limits soft/middle/hard (negative none), fixed layer count (0
    // none), release margin (seconds).
    int layerLimit(int k) const { return k >= 0 && k < 3 ? root()->layerLimits_[size_t(k)] : -1; }
    void setLayerLimits(int soft, int middle, int hard) { layerLimits_ = {soft, middle, hard}; }
    int fixedLayerCount() const { return root()->fixedLayers_; }
    void setFixedLayerCount(int n) { fixedLayers_ = n; }
    float releaseMargin() const { return root()->releaseMargin_; }
    void setReleaseMargin(float seconds) { releaseMargin_ = seconds; }

    // The voice pool (the instrument's block pools of voice parts and of
    // voices) that voices of this set are taken from, through the root.
    void setVoicePools(BlockPool* parts, BlockPool* voices) { partPool_ = parts, voicePool_ = voices; }
    BlockPool* voicePartPool() const { return root()->partPool_; }
    BlockPool* voicePool() const { return root()->voicePool_; }

    // Storage and memory (through the root).
    void setPacking(int packing) { packing_ = packing; }
    int packing() const { return root()->packing_; }
    void set16Bit(bool on) { sixteenBit_ = on; }
    bool sixteenBit() const { return root()->sixteenBit_; }
    // -1 with packing 0; else 1 with 16-bit storage, 0 otherwise.
    int packedSizeSlot() const;
    SampleStorage storage() const { return SampleStorage{packing(), sixteenBit()}; }
    // The memory limit (through the root), in MB (0 none); over when the
    // sample memory in MB exceeds it. Those that need no more of the set
    // than the limit keep the limit itself.
    const SampleMemoryLimit& memoryLimit() const { return root()->memoryLimit_; }
    void setMemoryLimitMB(uint32_t mb) { memoryLimit_.setMB(mb); }
    uint32_t memoryLimitMB() const { return memoryLimit().mb(); }
    bool overMemoryLimit() const { return memoryLimit().exceeded(); }
    // Whether loading swaps the halves of stereo samples.
    void setReverseStereo(bool on) { reverseStereo_ = on; }
    bool reverseStereo() const { return reverseStereo_; }

    // Load flags (copied into every microphone), clean-up mark, load mark.
    void setLoadFlags(uint8_t flags);
    uint8_t loadFlags() const { return loadFlags_; }
    void setNoBleedZeroesLeak(bool on) { noBleedZeroesLeak_ = on; }
    void setNeedsClean(bool on);
    bool needsClean() const { return needsClean_.load(std::memory_order_acquire); }
    void setLoadMarkFlag(bool on) { loadMarkFlag_ = on; }
    // From the master set: true when any microphone carries the load mark,
    // else the set's own flag.
    bool markCheck() const;

protected:
    int mappingMicCount() const override { return createdMicCount(); }
    const MicChannel* mappingMic(int index) const override { return mic(index); }

private:
    MicSet* parent_;
    MicSet* source_ = nullptr;
    MicFactory* factory_ = nullptr;
    std::vector<std::unique_ptr<MicChannel>> mics_;
    void micsChanged();
    std::atomic<uint32_t> micStamp_{1};
    MicOffsets offsets_;
    int ownCount_ = 0;
    int explicitCount_ = 0;
    bool explicitFlag_ = false;
    SampleClock clock_;
    double ambientMax_ = 1.0;
    std::array<int, 3> layerLimits_{-1, -1, -1};
    int fixedLayers_ = 0;
    float releaseMargin_ = 0.0f;
    int packing_ = 0;
    bool sixteenBit_ = false;
    SampleMemoryLimit memoryLimit_;
    bool reverseStereo_ = false;
    uint8_t loadFlags_ = 0;
    bool noBleedZeroesLeak_ = false;
    std::atomic<bool> needsClean_{false};
    bool loadMarkFlag_ = false;
    BlockPool* partPool_ = nullptr;
    BlockPool* voicePool_ = nullptr;
    std::unique_ptr<SampleLibrary> library_;
};
