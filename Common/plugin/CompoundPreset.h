// The instrument's own preset holders: kit presets ("Drum Kit": the drum
// choice of every position with the positions' drum properties) and combined
// presets ("Combined Preset": a bundle of sub-presets, one block per holder).
#pragma once

#include "mixer/ChannelMask.h"
#include "foundation/ConfigFileReader.h"
#include "mixer/MixPresetUser.h"

#include <array>
#include <cstdint>
#include <string>

class DrumProperties;
class InstrumentPresetHolder;
class MicChannelSet;
struct StateTextContext;

class DrumKitPresetHolder : public MixPresetUser
{
public:
    // The kit preset text is the drum properties' (DrumProperties.h).
    explicit DrumKitPresetHolder(DrumProperties& kitText) : kitText(kitText) {}
    const char* kindName() const override { return "Drum Kit"; }
    void writeState(TextStream& out) override;
    bool readState(RawConfigFile& source) override;

private:
    DrumProperties& kitText;
};

class CompoundPreset : public ConfigFileReader
{
public:
    static constexpr int kEntries = 10;
    static constexpr int kMixerEntry = 9;

    struct Entry
    {
        MixPresetUser* holder = nullptr;
        std::string text;   // the captured block
        bool present = false;
        bool selected = false;
        bool passMask = false;
    };

    // The holders in entry order are the kit presets, the eight pad and
    // position setting holders (KitSettingPresets' order) and the mixer; the
    // mixer's microphones and the state context are what a read or write
    // marks.
    using SettingHolders = std::array<InstrumentPresetHolder*, 8>;
    CompoundPreset(MixPresetUser& kitHolder, const SettingHolders& settingHolders, MixPresetUser& mixer,
                   MicChannelSet& mics, StateTextContext& context);

    // The keyword of an entry ("drums", "padcontrol", … "mixer").
    static const char* keyword(int entry);
    int readEntry(ReaderContext& ctx) override;
    // Every present and selected entry's holder reads its text, in order; the
    // mask (when given) goes to the holders whose entry passes it, the mixer
    // excepted.
    void apply(const ChannelMask* mask);
    void setSelectionMask(const ChannelMask* mask);
    void setChannelSelectionMask(const ChannelMask* mask);
    int countSelected() const;
    void clear();
    void selectAll();
    void markAllPresent();
    // The humanize, soft velocity limit and max polyphony entries are left
    // out when their holders still hold their first ("Default") preset.
    void deselectDefaultEntries();
    // "version 4" and a block per selected present entry.
    void write(TextStream& out);

    int32_t version = 0;
    std::array<Entry, kEntries> entries;

private:
    MicChannelSet& mics;
    StateTextContext& context;
};

class CompoundPresetHolder : public MixPresetUser
{
public:
    CompoundPresetHolder(MixPresetUser& kitHolder, const CompoundPreset::SettingHolders& settingHolders,
                         MixPresetUser& mixer, MicChannelSet& mics, StateTextContext& context)
        : context(context), preset(kitHolder, settingHolders, mixer, mics, context)
    {
    }
    const char* kindName() const override { return "Combined Preset"; }
    void writeState(TextStream& out) override { writePreset(out); }
    bool readState(RawConfigFile& source) override { return applyPreset(source); }
    void setOwnerData(void* data) override;
    using MixPresetUser::applyPreset;
    void writePreset(TextStream& out);
    bool applyPreset(RawConfigFile& source);

private:
    StateTextContext& context;

public:
    CompoundPreset preset;
    const ChannelMask* mask = nullptr;
};
