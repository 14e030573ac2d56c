// Sampler presets as text (the new and the old form), the pads block, the
// library's pad configuration and the default engine state.
#include "plugin/SamplerPresetText.h"

#include "foundation/ConfigFile.h"
#include "foundation/ConfigFileReader.h"
#include "kit/PadConfigSource.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "mixer/Mixer.h"
#include "mixer/MicChannelSet.h"
#include "plugin/DrumProperties.h"
#include "plugin/InstrumentPresets.h"
#include "plugin/KitSettingPresets.h"
#include "plugin/MLParameterBase.h"
#include "plugin/MixerChannelView.h"
#include "plugin/MixerSection.h"
#include "plugin/NameToken.h"
#include "plugin/ParameterRegistry.h"
#include "plugin/SongTrackPlug.h"
#include "sampler/PadHolder.h"
#include "plugin/StateTextContext.h"
#include "foundation/TextStream.h"

#include <optional>
#include <utility>

namespace {

// Reads a sampler preset: the first entry decides the form ("preset" or "MVX":
// new, anything else: old).
class SamplerPresetReader : public ConfigFileReader
{
public:
    explicit SamplerPresetReader(SamplerPresetText& owner) : owner_(owner) {}
    int readEntry(ReaderContext& ctx) override
    {
        // The form is decided once, while the format is below 0, and then holds for the entries
        // that follow. A format already at 0 or 1 on arrival is kept, so whoever starts a fresh
        // read must have set it below 0.
        if (owner_.state.samplerPresetFormat < 0) {
            const std::string& key = ctx.keyword();
            owner_.state.samplerPresetFormat = key == "preset" || key == "MVX" ? 1 : 0;
            owner_.state.readingNewSamplerPreset = owner_.state.samplerPresetFormat == 1;
            // Old presets carry their knob definitions: the knobs start empty.
            if (owner_.state.samplerPresetFormat == 0)
                owner_.presets.knobs.reset();
        }
        // The keyword may already have been read to decide the form; the chosen reader has to meet
        // the entry from its start.
        ctx.restartEntry();
        if (owner_.state.samplerPresetFormat == 0)
            return owner_.readOldSamplerPresetEntry(ctx);
        // A line no reader knows is reported; the rest of the preset is read.
        if (owner_.readNewSamplerPresetEntry(ctx) == 0) {
            reportError(ctx, "No such SamplerPreset command '%s'\n", ctx.keyword().c_str());
            if (ctx.opensBlock())
                ctx.skipBlock();
        }
        return 1;
    }
    int readBlock(ReaderContext& ctx) override
    {
        const int result = ConfigFileReader::readBlock(ctx);
        // Cleared whatever the result, because readOldSamplerPresetEntry skips "drums" blocks
        // while this mark is set.
        owner_.state.readingNewSamplerPreset = false;
        return result;
    }

private:
    SamplerPresetText& owner_;
};

// The default engine state: the pads' settings, voice groups and mixer.
class EngineStateReader : public ConfigFileReader
{
public:
    explicit EngineStateReader(SamplerPresetText& owner) : owner_(owner) {}
    int readEntry(ReaderContext& ctx) override { return owner_.readEngineStateEntry(ctx); }

private:
    SamplerPresetText& owner_;
};

}  // namespace

// The kind chooses the parts: kind 1 leaves out the "drums" and "mixer" blocks, while the others
// write both. The "preset" line must come first. It tells SamplerPresetReader that this is the new
// form, and reading it applies the named preset at once, so the knobs and blocks after it go over
// that preset's values. Written later, it would undo them.
void SamplerPresetText::writeSamplerPreset(TextStream& out, int32_t kind)
{
    const MixPresets& list = samplerPresets.presets;
    if (list.size() > 0) {
        // The two indexes can differ: selectedIndex follows built-in presets only, so with the
        // conveniences off a user preset applied last is not the one named here.
        const int index = conveniences ? list.selected : samplerPresets.selectedIndex;
        const MixPreset* preset = list.at(index);
        out << "preset ";
        // An empty name is still written when there is no preset at the index; on reading, it
        // applies nothing.
        writeQuotedName(out, preset != nullptr ? preset->key() : std::string());
        out << '\n';
    } else {
        // The bare word is still needed, as it marks the text as the new form.
        out << "preset\n";
    }
    presets.knobs.writeValues(out, kKnobParameterId, kind == 1);
    if (kind != 1) {
        out << "drums {\n";
        drumProperties.writeKitPresetText(out);
        out << "}\n";
    }
    out << "drumprops {\n";
    drumProperties.writeDrumProperties(out, kind != 2);
    out << "}\n";
    if (kind != 1) {
        out << "mixer {\n";
        mixerSection.writeMixerSection(out, kind == 2 || kind == 3);
        out << "}\n";
    }
}

void SamplerPresetText::writeOldSamplerPreset(TextStream& out)
{
    const int mix = mixer.presets.selected;
    const MixPresets& combined = presets.combinedPresets.presets;
    // Writes either the mix or the combined preset. Mix 3 with combined -1 writes the mix; mix -1
    // with combined 2 writes the combined preset. With both at -1 the first combined preset is
    // named, if there is one.
    if (mix > combined.selected) {
        if (const MixPreset* preset = mixer.presets.at(mix)) {
            out << "mixpreset ";
            writeQuotedName(out, preset->key());
            out << '\n';
        }
    } else if (const int index = combined.selected < 0 ? 0 : combined.selected; index < combined.size()) {
        out << "combinedpreset ";
        writeQuotedName(out, combined.at(index)->key());
        out << '\n';
    }
    out << "drums {\n";
    drumProperties.writeKitPresetText(out);
    out << "}\n";
    // Old presets carry the knobs' definitions, not just their values, because SamplerPresetReader
    // empties the knobs before it reads this form.
    presets.knobs.writeDefinitions(out, kKnobParameterId);
}

void SamplerPresetText::writePadsBlock(TextStream& out)
{
    out << "pads {\n";
    pads.writeAllSettings(out, 3);
    out << "}\n";
}

// Only the marks are taken away; no settings change. The sampler and combined preset lists keep
// their selections.
void SamplerPresetText::resetPresetSelections()
{
    presets.kitPresets.presets.selected = -1;
    mics.presets.selected = -1;
    mixer.presets.selected = -1;
}

bool SamplerPresetText::readPadConfiguration()
{
    // False means that the setup names no pad configuration or that its first one could not be
    // opened.
    logDebug("ReadPadConfig\n");
    // The library's setup was read when it was selected: a setup that names
    // no pad configuration has none to offer.
    if (padConfigs.padConfigCount() == 0)
        return false;
    constexpr int32_t kConfigured = 0;   // the setup's first "padconfig"
    logDebug("1ReadPadConfig %d\n", int(kConfigured));
    // The lists start anew once the library's mics and presets are in
    // place (libraryRoutingChanged): here only the pads are read.
    if (padConfigs.openPadConfig(kConfigured, pads)) {
        logDebug("R2eadPadConfig %d\n", int(kConfigured));
        return true;
    }
    logDebug("Re3adPadConfig %d\n", int(kConfigured));
    return false;
}

// Answers 0 only when the knob reader does not know the line either; SamplerPresetReader then
// reports it and skips its block.
int SamplerPresetText::readNewSamplerPresetEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "preset") {
        // The state's own drum choices go over the named preset's. They are
        // taken first: the preset's text has a "preset" line of its own,
        // which would otherwise take them and leave the preset's drums.
        const std::string recreated = std::exchange(state.recreatedDrumText, std::string());
        const std::string name = ctx.nextText();
        if (!name.empty()) {
            const int index = samplerPresets.presets.findIndex(name);
            // An unknown name is reported and the settings stay as they are; the entries after it
            // are still read.
            if (index < 0)
                ConfigFileReader::reportError(ctx, "No such SamplerPreset %s\n", name.c_str());
            else
                samplerPresets.applyPreset(index);
        }
        // The saved drum text is applied even if the preset line had no name or an unknown one.
        if (!recreated.empty())
            drumProperties.readKitPresetString(recreated, "Chunk, recreated drum section");
        return 1;
    }
    // Accepted without effect, as is "reverse" below; otherwise the word would go on to the knob
    // reader.
    if (key == "MVX")
        return 1;
    if (key == "drums" && ctx.opensBlock())
        return drumProperties.readKitPresetText(ctx);
    // The reader's own result is dropped and the entry counts as known.
    if (key == "drumprops" && ctx.opensBlock())
        return drumProperties.readDrumProperties(ctx), 1;
    if (key == "reverse")
        return 1;
    if (key == "mixer" && ctx.opensBlock()) {
        mixerSection.readMixerBlock(ctx, 7, &view.mixerChannelMask);
        return 1;
    }
    // The knob reader takes the line from its keyword, so the position goes back to where this
    // method began.
    ctx.rewindToKeyword();
    ctx.restartEntry();
    return presets.knobs.readValueEntry(ctx, kKnobParameterId) ? 1 : 0;
}

int SamplerPresetText::readOldSamplerPresetEntry(ReaderContext& ctx)
{
    // A copy, because the report at the end needs the word after the knob reader has read on.
    const std::string key = ctx.keyword();
    if (key == "mixpreset") {
        const std::string name = ctx.nextText();
        if (!name.empty()) {
            const int index = mixer.presets.findIndex(name);
            if (index < 0)
                ConfigFileReader::reportError(ctx, "No such MixerPreset: '%s'\n", name.c_str());
            else
                mixer.applyPreset(index);
        }
        // With no combined preset selected, writeOldSamplerPreset names the mix again. The mark is
        // cleared even if the mix was not found. "combinedpreset" below does the same the other
        // way round.
        presets.combinedPresets.presets.selected = -1;
        return 1;
    }
    if (key == "combinedpreset") {
        const std::string name = ctx.nextText();
        if (!name.empty()) {
            const int index = presets.combinedPresets.presets.findIndex(name);
            if (index < 0)
                ConfigFileReader::reportError(ctx, "No such Combined Preset: %s\n", name.c_str());
            else
                presets.combinedPresets.applyPreset(index);
        }
        mixer.presets.selected = -1;
        return 1;
    }
    if (key == "drums" && ctx.opensBlock()) {
        if (state.readingNewSamplerPreset)
            ctx.skipBlock();
        else
            drumProperties.readKitPresetText(ctx);
        return 1;
    }
    if (key == "drumprops" && ctx.opensBlock()) {
        drumProperties.readDrumProperties(ctx);
        return 1;
    }
    if (key == "param") {
        // The name is copied because the next nextText call may reuse the string it came from; the
        // value needs no copy, as no further word is read before its use.
        const std::string name = ctx.nextText();
        const std::string& text = ctx.nextText();
        const ParameterRegistry::Found found = registry.findByName(name);
        if (found.parameter == nullptr) {
            ConfigFileReader::reportError(ctx, " no such parameter '%s'\n", name.c_str());
            return 1;
        }
        // The parameter turns the text into a value itself, so each one can have its own way of
        // writing values.
        found.parameter->apply(found.parameter->valueOfText(text, ctx.origin(name)), MLParameterBase::Index{}, 1);
        return 1;
    }
    ctx.rewindToKeyword();
    ctx.restartEntry();
    // Unlike the new form, an unknown line is reported and its block skipped right here, and the
    // answer is 1 in either case.
    if (!presets.knobs.readDefinitionEntry(ctx)) {
        ConfigFileReader::reportError(ctx, "No such SamplerPreset command '%s'\n", key.c_str());
        if (ctx.opensBlock())
            ctx.skipBlock();
    }
    return 1;
}

int SamplerPresetText::readEngineStateEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "pads" && ctx.opensBlock())
        pads.readPadSettings(ctx);
    else if (key == "groups" && ctx.opensBlock())
        pads.groups().readBlock(ctx);
    else if (key == "mixer" && ctx.opensBlock())
        mixer.readBlock(ctx);
    else {
        ConfigFileReader::reportError(ctx, "No such internal savefile command '%s'\n", key.c_str());
        // Without the skip, the lines inside the unknown block would be read as entries of the
        // engine state.
        if (ctx.opensBlock())
            ctx.skipBlock();
    }
    return 1;
}

void SamplerPresetText::readDefaultEngineState()
{
    ConfigFile text(settingPresets.defaultEngineText, "Default Engine State");
    // Checked before the pads are reset, so an empty default text leaves their settings alone.
    if (!text.hasText())
        return;
    pads.resetAdjustable();
    ReaderContext ctx(text);
    // The library selection keeps the pads' settings as the pad holder writes
    // them (pad blocks and key lines); a text of "pads", "groups" and "mixer"
    // blocks is read block by block.
    const std::string_view body = text.text();
    const size_t first = body.find_first_not_of(" \t\r\n");
    // The space in "pad " tells the two forms apart: "pads {" has an "s" in that place and goes to
    // the block reader. Leading white space does not count.
    if (first != std::string_view::npos && body.substr(first).rfind("pad ", 0) == 0) {
        pads.readChunk(ctx, false, std::nullopt);
    } else {
        EngineStateReader reader(*this);
        reader.readBlock(ctx);
    }
}

// Neither the format nor the drum text kept in the state is reset here; both are taken as the
// caller left them.
int SamplerPresetText::readSamplerPresetBlock(ReaderContext& ctx)
{
    SamplerPresetReader reader(*this);
    return reader.readBlock(ctx);
}
