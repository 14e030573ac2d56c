// The mixer's share of a mic set: the Mic channels the set creates (this is
// the set's mic factory), the effect host of its channels, the solo counter
// they share, the mixer they send to, the mic-block writer and the set's
// mixes as presets. The sample-data MicSet keeps the channels in index order
// and does the numbering, extra mics and the preview pair; the share keeps a
// typed list of the Mic channels for the mixer, refreshed whenever the set's
// channels change (always while processing is held off).
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "mixer/EffectHost.h"
#include "sampledata/MicSet.h"
#include "mixer/MixPresetUser.h"
#include "sampledata/SampleClock.h"

class Mic;
class TargetVector;
class TextStream;
struct ChannelMask;

class MicChannelSet : public MicFactory, public MixPresetUser
{
public:
    static constexpr int kMaxMics = MicSet::kMaxMics;

    // Becomes the set's mic factory (so it is made before the set gets its
    // mics); a share below a parent's asks the parent's effect host for the
    // provider. The set must outlive the share: its owner keeps the share
    // next to the set, declared after it.
    explicit MicChannelSet(MicSet& set, MicChannelSet* parent = nullptr);
    // Takes itself out of the set as its factory.
    ~MicChannelSet() override;

    MicSet& micSet() const { return set_; }

    // MicFactory: a fresh Mic with the set's solo counter, the mixer as
    // targets and this share's effect host; preview channels are stereo.
    std::unique_ptr<MicChannel> createMic(int index, int kind, const std::string& name) override;

    // A mic of the set made through the set (null beyond 64 mics).
    Mic* createMic(std::string_view name, int kind = 0);
    // Reads a mic definition block (the "mic" blocks of a library's mic
    // configuration) into mic index; false when the block fails.
    bool readMicDefinition(int index, std::string_view block, std::string_view sourceName);
    // The set numbers its mics (indexes, load flags, stereo pairs), then the
    // share takes the new state.
    void numberMics();
    // Takes the set's channels as they are now: the typed list, and for
    // every Mic the solo counter, targets and effect host of this share.
    void refresh();

    // Extra mics and the preview pair, through the set (then refreshed).
    int addExtraMic(const MicChannelSet& from, int fromIndex, std::string_view name);
    // The mics removeExtraMic(index) would take away (empty when it refuses).
    std::vector<Mic*> extraMicsAt(int index) const;
    int removeExtraMic(int index);
    // The index of "Preview", or -1 when the last mic is already a preview
    // channel or there is no room.
    int addPreviewPair();

    // The set's Mic channels in index order.
    std::span<Mic* const> mics() const { return mics_; }
    int channelCount() const { return static_cast<int>(mics_.size()); }
    Mic* mic(int index) const;
    // The library's own mics (the set's explicit count when it has one).
    int getMicCount() const { return set_.getMicCount(); }
    Mic* findMic(std::string_view name) const;
    Mic* findMicByDisplayName(std::string_view text) const;
    Mic* findMicByMixName(std::string_view text) const;

    // For each mic of kind 0 in the mask (all when null): its quoted,
    // escaped name, " {", its channel block, "}".
    void writeMicBlocks(TextStream& out, const ChannelMask* mask) const;
    void setLoadFlags(uint8_t flags) { set_.setLoadFlags(flags); }
    uint8_t loadFlags() const { return set_.loadFlags(); }
    void setTargets(TargetVector* targets);
    TargetVector* targets() const { return targets_; }

    // As a preset holder: the set's mixes ("micname { … }" blocks).
    const char* kindName() const override;
    bool holdsMixes() const override;
    void writeState(TextStream& out) override;
    bool readState(RawConfigFile& source) override;

    // The library's rate (Hz) and the instrument's provider for the effect
    // slots of the set's channels.
    class SetEffectHost : public EffectHost
    {
    public:
        explicit SetEffectHost(const SampleClock& clock) : clock_(clock) {}
        float sampleRate() const override { return clock_.libraryRate(); }
        // The set's rates and sample clock (its master's).
        const SampleClock& clock() const { return clock_; }

    private:
        const SampleClock& clock_;
    };
    SetEffectHost effectHost;
    // The solo counter shared by the set's mic channels.
    std::atomic<int> soloCount{0};   // the mics' solos (OutChannel::setSolo)

private:
    MicSet& set_;
    std::vector<Mic*> mics_;
    TargetVector* targets_ = nullptr;
};
