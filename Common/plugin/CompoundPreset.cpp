// The combined preset (a block per preset holder) and its holder.
#include "plugin/CompoundPreset.h"

#include "foundation/ConfigFile.h"
#include "foundation/Log.h"
#include "mixer/MicChannelSet.h"
#include "plugin/InstrumentPresetHolder.h"
#include "plugin/StateTextContext.h"
#include "foundation/TextStream.h"

CompoundPreset::CompoundPreset(MixPresetUser& kitHolder, const SettingHolders& settingHolders, MixPresetUser& mixer,
                               MicChannelSet& mics, StateTextContext& context)
    : mics(mics), context(context)
{
    // This order must match kKeywords, since only the shared index ties a block to its holder:
    // "padvol" is entry 3, which is settingHolders[6]. It is also the order in which apply reads
    // and write writes.
    MixPresetUser* holders[kEntries] = {&kitHolder,         settingHolders[4], settingHolders[5], settingHolders[6],
                                        settingHolders[7], settingHolders[0], settingHolders[1], settingHolders[2],
                                        settingHolders[3], &mixer};
    for (int i = 0; i < kEntries; ++i)
        entries[size_t(i)].holder = holders[i];
}

const char* CompoundPreset::keyword(int entry)
{
    static constexpr const char* kKeywords[kEntries] = {"drums",  "padcontrol", "padsoftvel", "padvol",   "padpoly",
                                                        "usage",  "bleed",      "padsound",   "padpitch", "mixer"};
    return entry >= 0 && entry < kEntries ? kKeywords[entry] : "";
}

// Only stores the text of a known block; its holder sees it later, in apply. A known keyword
// without a block is passed over, and a repeated block replaces the earlier text.
int CompoundPreset::readEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    logDebug("Compound Parse  %s\n", key.c_str());
    if (key == "version") {
        version = ctx.nextInt();
        return 1;
    }
    for (int i = 0; i < kEntries; ++i) {
        // "pads" is accepted as a second spelling of "padcontrol"; write uses only the latter.
        if (key != keyword(i) && !(i == 1 && key == "pads"))
            continue;
        if (!ctx.opensBlock())
            return 1;
        // The skipped kit block does not mark entry 0 present, so this read gives apply no kit
        // text to load.
        if (i == 0 && context.readingNewSamplerPreset) {
            ctx.skipBlock();
            return 1;
        }
        entries[size_t(i)].text = ctx.captureBlock();
        entries[size_t(i)].present = true;
        return 1;
    }
    // Blocks of holders this version does not know (a word beginning with
    // "pad" may carry one value before its brace) are skipped without a
    // word: later versions add holders, and their presets still load here.
    if (ctx.opensBlock())
        ctx.skipBlock();
    return 1;
}

void CompoundPreset::apply(const ChannelMask* mask)
{
    for (int i = 0; i < kEntries; ++i) {
        Entry& entry = entries[size_t(i)];
        if (!entry.present || !entry.selected)
            continue;
        // readState has no mask parameter, so the mask reaches the holder as owner data and is
        // taken back after the read.
        if (mask != nullptr && entry.passMask && i != kMixerEntry)
            entry.holder->setOwnerData(const_cast<ChannelMask*>(mask));
        ConfigFile text(entry.text, entry.holder->kindName());
        entry.holder->readState(text);
        // The state now comes from the captured text, so no preset of the holder's own list counts
        // as selected.
        entry.holder->presets.selected = -1;
        entry.holder->setOwnerData(nullptr);
    }
    mics.setLoadFlags(0);
    mics.setOwnerData(nullptr);
    // Done even when the mixer entry was skipped above, because setChannelSelectionMask may have
    // left a mask there.
    entries[kMixerEntry].holder->setOwnerData(nullptr);
}

void CompoundPreset::setSelectionMask(const ChannelMask* mask)
{
    logDebug("SetSelection Compound %p\n", static_cast<const void*>(mask));
    // Stops before the mixer, whose mask is set by setChannelSelectionMask. Holders whose entry
    // does not pass the mask get null, which also removes an earlier one.
    for (int i = 0; i < kMixerEntry; ++i) {
        Entry& entry = entries[size_t(i)];
        entry.holder->setOwnerData(entry.passMask ? const_cast<ChannelMask*>(mask) : nullptr);
    }
}

void CompoundPreset::setChannelSelectionMask(const ChannelMask* mask)
{
    ChannelMask* data = entries[kMixerEntry].passMask ? const_cast<ChannelMask*>(mask) : nullptr;
    entries[kMixerEntry].holder->setOwnerData(data);
    mics.setOwnerData(data);
}

int CompoundPreset::countSelected() const
{
    int n = 0;
    for (const Entry& entry : entries)
        n += entry.selected ? 1 : 0;
    return n;
}

void CompoundPreset::clear()
{
    // The holder pointers stay, as only the constructor sets them.
    for (Entry& entry : entries) {
        entry.text.clear();
        entry.present = entry.selected = entry.passMask = false;
    }
    version = 0;
}

void CompoundPreset::selectAll()
{
    for (Entry& entry : entries)
        entry.selected = true;
}

void CompoundPreset::markAllPresent()
{
    for (Entry& entry : entries)
        entry.present = true;
}

void CompoundPreset::deselectDefaultEntries()
{
    // Entries 1, 2 and 4 are "padcontrol", "padsoftvel" and "padpoly". A holder that does not
    // match its first preset ends with no selected preset, and its entry keeps its selected flag.
    for (int i : {1, 2, 4}) {
        MixPresetUser* holder = entries[size_t(i)].holder;
        holder->presets.selected = -1;
        const MixPreset* first = holder->presets.at(0);
        if (first != nullptr && holder->matchesPreset(0)) {
            holder->presets.selected = 0;
            entries[size_t(i)].selected = false;
        }
    }
}

void CompoundPreset::write(TextStream& out)
{
    out << "version 4\n";
    for (int i = 0; i < kEntries; ++i) {
        Entry& entry = entries[size_t(i)];
        if (!entry.selected || !entry.present)
            continue;
        out << keyword(i) << " {\n";
        entry.holder->writeState(out);
        out << "}\n";
    }
}

void CompoundPresetHolder::setOwnerData(void* data)
{
    MixPresetUser::setOwnerData(data);
    mask = static_cast<const ChannelMask*>(data);
    preset.setSelectionMask(mask);
}

void CompoundPresetHolder::writePreset(TextStream& out)
{
    context.writingCompound = true;
    preset.markAllPresent();
    // Without built-in presets the selected flags stay as they were, so only entries chosen
    // beforehand are written.
    if (presets.size() > 0 && presets.builtInCount != 0) {
        preset.selectAll();
        preset.deselectDefaultEntries();
    }
    preset.write(out);
    context.writingCompound = false;
}

bool CompoundPresetHolder::applyPreset(RawConfigFile& source)
{
    logDebug("Compound ApplyCF\n");
    preset.clear();
    ReaderContext ctx(source);
    preset.readBlock(ctx);
    // Selecting everything is harmless to holders without a block in the source: clear removed
    // their present flag and apply skips them, so they keep their state.
    preset.selectAll();
    preset.apply(nullptr);
    logDebug("Compound ApplyCF\n");
    return true;
}
