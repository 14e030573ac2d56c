// The microphone channels of a mic set: creating and numbering its Mic
// channels, the extra mics and the preview pair, the mic-block writer, the
// effect host of its channels and the load flags. The sample-data MicSet
// builds on it; the mixer mixes the channels of every set it knows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "EffectHost.h"
#include "MixPresetUser.h"

class Mic;
class TargetVector;
class TextStream;
struct ChannelMask;

class MicChannelSet : public MixPresetUser
{
public:
    static constexpr int kMaxMics = 64;

    // A set below a parent reads its effect provider through the parent's host.
    explicit MicChannelSet(MicChannelSet* parent = nullptr);
    // Deletes its mics.
    ~MicChannelSet() override;

    // A fresh mic of the library at the next index (null beyond 64 mics):
    // the set's solo counter, the mixer as targets, its load flags, and, when
    // the set's option is on, "nobleed" zeroing the leak volume.
    Mic* createMic(int kind = 0);
    // Each mic gets its index and the set's effect host for its five slots;
    // each even stereo-out mic is linked with the next as its right partner.
    void numberMics();
    // Adds a copy of mic fromIndex of another set named name (with its right
    // partner, named name + "R", when it is the left of a pair; a dummy first
    // when a pair would start at an odd index). Answers the new index, or -1
    // beyond 64 mics.
    int addExtraMic(const MicChannelSet& from, int fromIndex, std::string_view name);
    // Removes mic index when it is the last extra mic (or the left of the
    // last extra pair): 1, else 0. The mixer must forget the channels first.
    int removeExtraMic(int index);
    // Adds "Preview" and "PreviewR" (a stereo preview pair, kind 2, panned
    // 0.0 and 1.0; a "dummy" first when the count is odd). Answers the index
    // of "Preview", -1 when the last mic is already a preview channel or there
    // is no room.
    int addPreviewPair();
    // Deletes every mic (a new library's mic configuration follows).
    void deleteMics();
    // The mics the set would delete with removeExtraMic(index), in index
    // order (empty when it would refuse).
    std::vector<Mic*> extraMicsAt(int index) const;

    // Every mic channel the set holds, in index order (extra mics and the
    // preview pair after the library's own).
    std::span<Mic* const> mics() const { return mics_; }
    int channelCount() const { return static_cast<int>(mics_.size()); }
    Mic* mic(int index) const;
    // The library's own mics (the sample-data MicSet answers its explicit
    // count when it has one).
    virtual int getMicCount() const;
    // The first mic whose name / display name / mix name equals the text
    // byte for byte, or null.
    Mic* findMic(std::string_view name) const;
    Mic* findMicByDisplayName(std::string_view text) const;
    Mic* findMicByMixName(std::string_view text) const;

    // For each mic of kind 0 in the mask (all when null): its quoted name,
    // " {", its channel block, "}".
    void writeMicBlocks(TextStream& out, const ChannelMask* mask) const;
    // Stored here and copied into every mic.
    void setLoadFlags(uint8_t flags);
    uint8_t loadFlags() const { return loadFlags_; }
    // The mixer the channels send to (the mixer sets it when it takes the set).
    void setTargets(TargetVector* targets);
    TargetVector* targets() const { return targets_; }

    // As a preset holder: the mixes of the set ("micname { … }" blocks).
    const char* kindName() const override;
    bool holdsMixes() const override;
    void writeState(TextStream& out) override;
    bool readState(RawConfigFile& source) override;

    EffectHost effectHost;
    // With it on, "nobleed" zeroes a mic's leak volume instead of its bleed.
    bool noBleedZeroesLeak = false;
    // The solo counter shared by the set's mic channels.
    int soloCount = 0;

protected:
    // Gives a new mic what every mic of the set has.
    void adopt(Mic* mic);

    std::vector<Mic*> mics_;
    int ownMicCount_ = 0;
    uint8_t loadFlags_ = 0;
    TargetVector* targets_ = nullptr;
};
