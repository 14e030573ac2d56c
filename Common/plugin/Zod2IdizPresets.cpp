// The instrument's presets: sampler presets (new and old text form), the
// default engine state, user presets (a sampler preset with its library) and
// combined presets (a block per preset holder).
#include "plugin/Zod2Idiz.h"

#include "foundation/ConfigFile.h"
#include "kit/InstrumentSetup.h"
#include "plugin/KitSettingPresets.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "plugin/MLParameterBase.h"
#include "plugin/MixerReferences.h"
#include "plugin/NameToken.h"
#include "sampler/Pad.h"
#include "plugin/StateTextContext.h"
#include "foundation/TextStream.h"

#include <utility>

namespace {

// Writes and reads the instrument's preset texts and fills the preset lists of the library in
// force. Sampler presets go through applySamplerPreset: it restores the default engine state, lets
// SamplerPresetReader hand each entry to the new or the old reading method, then settles mixer,
// drum properties and knobs. A user preset selects its library first and then takes the same path.
// A combined preset is captured block by block by CompoundPreset, and apply hands the blocks to
// their holders. Flags in stateContext connect the readers, because reading one preset can apply
// another.
constexpr int32_t kKnobParameterId = 29;

// Reads a sampler preset: the first entry decides the form ("preset" or "MVX":
// new, anything else: old).
class SamplerPresetReader : public ConfigFileReader
{
public:
    explicit SamplerPresetReader(Zod2Idiz& owner) : owner_(owner) {}
    int readEntry(ReaderContext& ctx) override
    {
        // Below zero means undecided. applySamplerPreset sets -1 before reading, so only the first
        // keyword of a text gets here.
        if (owner_.stateContext->samplerPresetFormat < 0) {
            const std::string& key = ctx.keyword();
            owner_.stateContext->samplerPresetFormat = key == "preset" || key == "MVX" ? 1 : 0;
            // While this is up, CompoundPreset::readEntry skips a "drums" block, so a combined
            // preset does not bring its own drums.
            owner_.stateContext->readingNewSamplerPreset = owner_.stateContext->samplerPresetFormat == 1;
            // Old presets carry their knob definitions: the knobs start empty.
            if (owner_.stateContext->samplerPresetFormat == 0)
                owner_.presetKnobs().reset();
        }
        ctx.restartEntry();
        if (owner_.stateContext->samplerPresetFormat == 0)
            return owner_.readOldSamplerPresetEntry(ctx);
        // A line no reader knows is reported; the rest of the preset is read.
        if (owner_.readNewSamplerPresetEntry(ctx) == 0) {
            reportError(ctx, "No such SamplerPreset command '%s'\n", ctx.keyword().c_str());
            if (ctx.opensBlock())
                ctx.skipBlock();
        }
        return 1;
    }
    // Lowers the flag once the block ends, whatever the result, so that a combined preset applied
    // later reads its drums again.
    int readBlock(ReaderContext& ctx) override
    {
        const int result = ConfigFileReader::readBlock(ctx);
        owner_.stateContext->readingNewSamplerPreset = false;
        return result;
    }

private:
    Zod2Idiz& owner_;
};

// The default engine state: the pads' settings, voice groups and mixer.
class EngineStateReader : public ConfigFileReader
{
public:
    explicit EngineStateReader(Zod2Idiz& owner) : owner_(owner) {}
    int readEntry(ReaderContext& ctx) override { return owner_.readEngineStateEntry(ctx); }

private:
    Zod2Idiz& owner_;
};

// The library line of a user preset: the first entry alone.
class MvxNameReader : public ConfigFileReader
{
public:
    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() == "MVX")
            name = ctx.nextText();
        // Zero ends the reading after this entry. If it was not an "MVX" line the name stays
        // empty, which readUserPreset takes as the core kit.
        return 0;
    }
    std::string name;
};

}  // namespace

// --- writing -----------------------------------------------------------------------------------------

void Zod2Idiz::writeSamplerPreset(TextStream& out, int32_t kind)
{
    // The "preset" line has to come before the blocks: on reading, the named preset is applied at
    // once, and the lines after it go over its values.
    const MixPresets& list = samplerPresets.presets;
    if (list.size() > 0) {
        const int index = conveniences ? list.selected : samplerPresets.selectedIndex;
        const MixPreset* preset = list.at(index);
        out << "preset ";
        // An index without a preset gives an empty quoted name, for which the reader applies
        // nothing.
        writeQuotedName(out, preset != nullptr ? preset->key() : std::string());
        out << '\n';
    } else {
        // Written even without a list, because the word "preset" at the start is what marks the
        // text as the new form.
        out << "preset\n";
    }
    presets_.knobs.writeValues(out, kKnobParameterId, kind == 1);
    // Kind 1 leaves out the drums and the mixer. Kinds 0, 2 and 3 write both; kind 2 changes the
    // flag given to writeDrumProperties, and kinds 2 and 3 the one given to writeMixerSection.
    if (kind != 1) {
        out << "drums {\n";
        writeKitPresetText(out);
        out << "}\n";
    }
    out << "drumprops {\n";
    writeDrumProperties(out, kind != 2);
    out << "}\n";
    if (kind != 1) {
        out << "mixer {\n";
        writeMixerSection(out, kind == 2 || kind == 3);
        out << "}\n";
    }
}

// Writes the old form. Its first word is "mixpreset", "combinedpreset" or "drums", none of which
// SamplerPresetReader takes for the new form. Knobs go out as definitions, since the reader
// empties them before it reads an old text.
void Zod2Idiz::writeOldSamplerPreset(TextStream& out)
{
    const int mix = getMixer().presets.selected;
    const MixPresets& combined = presets_.combinedPresets.presets;
    // Reading either kind of line sets the other list's selection to -1. Mixer 2 against combined
    // -1 writes "mixpreset"; mixer -1 against combined 3 writes "combinedpreset"; with both at -1
    // the first combined preset is written, if there is one.
    if (mix > combined.selected) {
        if (const MixPreset* preset = getMixer().presets.at(mix)) {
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
    writeKitPresetText(out);
    out << "}\n";
    presets_.knobs.writeDefinitions(out, kKnobParameterId);
}

void Zod2Idiz::writePadsBlock(TextStream& out)
{
    out << "pads {\n";
    pads().writeAllSettings(out, 3);
    out << "}\n";
}

// -1 stands for no selection. Only the marks in the lists change; the settings in force stay.
void Zod2Idiz::resetPresetSelections()
{
    presets_.kitPresets.presets.selected = -1;
    micChannels().presets.selected = -1;
    getMixer().presets.selected = -1;
}

// --- the lists of a library ---------------------------------------------------------------------------

namespace {
// The kits that users of the first instrument saved stay loadable under this title.
constexpr const char* kEarlierUserKitsMenu = "MV1 User Presets";
}  // namespace

// Answers false without a library in force, before any list is touched.
bool Zod2Idiz::setUpPresetLists()
{
    const MVXName* entry = libraryAt(currentLibrary);
    if (entry == nullptr)
        return false;
    logDebug("finished read uberconfig\n");
    MixPresets& kits = presets_.kitPresets.presets;
    kits.clear();
    kits.scanPresetFolderAs(presetFolderPath() + "/DrumKitPresets/", kEarlierUserKitsMenu);
    // Taken between the two scans: the earlier users' kits count as built in, while those from
    // "/DrumKitPresets_MV2/" come after the count.
    kits.builtInCount = kits.size();
    kits.builtInDone = true;
    kits.setPresetFolder(presetFolderPath(), "/DrumKitPresets_MV2/");
    kits.scanPresetFolder();
    logDebug("PresetPaths %s %s\n", kitPresetFolderPath().c_str(), mixPresetFolderPath().c_str());

    MixPresets& mixes = micChannels().presets;
    // The mixes present here were read from the library's microphone text in rebuildKit, so they
    // count as built in. Once the count is above zero, a further call does not scan the folder
    // again.
    if (mixes.builtInCount == 0) {
        mixes.builtInCount = mixes.size();
        mixes.builtInDone = true;
        mixes.setPresetFolder(mixPresetFolderPath(), std::nullopt);
        mixes.scanPresetFolder();
    }

    MixPresets& mixer = getMixer().presets;
    mixer.clear();
    // Stored before the file is read, so "Default" comes ahead of the library's own mixer presets.
    getMixer().storeCurrent("Default");
    mixer.readPresetFile(entry->folderPrefix + "mixpresetconf", entry->configLocation());
    mixer.builtInCount = mixer.size();
    mixer.builtInDone = true;
    return true;
}

bool Zod2Idiz::readPadConfiguration()
{
    logDebug("ReadPadConfig\n");
    // The library's setup was read when it was selected: a setup that names
    // no pad configuration has none to offer.
    if (kitSetup().padConfigCount() == 0)
        return false;
    constexpr int32_t kConfigured = 0;   // the setup's first "padconfig"
    logDebug("1ReadPadConfig %d\n", int(kConfigured));
    // The lists start anew once the library's mics and presets are in
    // place (libraryRoutingChanged): here only the pads are read.
    if (kitSetup().openPadConfig(kConfigured, pads())) {
        logDebug("R2eadPadConfig %d\n", int(kConfigured));
        return true;
    }
    logDebug("Re3adPadConfig %d\n", int(kConfigured));
    return false;
}

void Zod2Idiz::setUpPadPresetLists()
{
    for (InstrumentPresetHolder* holder : settingPresetHolders()) {
        // Each list is emptied first so that "Default" becomes preset 0, the one
        // deselectDefaultEntries compares the current settings with.
        holder->presets.clear();
        holder->storeCurrent("Default");
    }
    MixPresets& combined = presets_.combinedPresets.presets;
    combined.clear();
    // CompoundPreset::write leaves out an entry that is not both present and selected, and
    // writePreset does not select for an empty list. Both marks are therefore set here, after the
    // holders have their own "Default", to make the combined one complete.
    presets_.combinedPresets.preset.markAllPresent();
    presets_.combinedPresets.preset.selectAll();
    presets_.combinedPresets.storeCurrent("Default");
    if (const MVXName* entry = libraryAt(currentLibrary)) {
        combined.readPresetFile(entry->folderPrefix + "compoundpresetconf", entry->configLocation());
        combined.builtInCount = combined.size();
        combined.builtInDone = true;
        // Scanned after builtInCount is taken, so the presets from "/Combined/" stay outside the
        // built-in ones.
        if (conveniences) {
            combined.setPresetFolder(entry->pathName, "/Combined/");
            combined.scanPresetFolder();
        }
    }
}

// --- reading -----------------------------------------------------------------------------------------

int Zod2Idiz::readNewSamplerPresetEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "preset") {
        // The state's own drum choices go over the named preset's. They are
        // taken first: the preset's text has a "preset" line of its own,
        // which would otherwise take them and leave the preset's drums.
        const std::string recreated = std::exchange(stateContext->recreatedDrumText, std::string());
        const std::string name = ctx.nextText();
        if (!name.empty()) {
            const int index = samplerPresets.presets.findIndex(name);
            if (index < 0)
                reportError(ctx, "No such SamplerPreset %s\n", name.c_str());
            else
                samplerPresets.applyPreset(index);
        }
        // Has to follow applyPreset, whose drums would otherwise replace the ones chosen in the
        // state.
        if (!recreated.empty())
            readKitPresetString(recreated, "Chunk, recreated drum section");
        return 1;
    }
    // readUserPreset looks at this line beforehand and selects the library. Here it is only
    // accepted, so that it is not reported as unknown.
    if (key == "MVX")
        return 1;
    if (key == "drums" && ctx.opensBlock())
        return readKitPresetText(ctx);
    if (key == "drumprops" && ctx.opensBlock())
        return readDrumProperties(ctx), 1;
    if (key == "reverse")
        return 1;
    if (key == "mixer" && ctx.opensBlock()) {
        readMixerBlock(ctx, 7, &mixerView_.mixerChannelMask);
        return 1;
    }
    // What is left may be a knob value. The knob reader wants the entry from its keyword on, so
    // the position goes back first; a result of 0 makes SamplerPresetReader report the line.
    ctx.rewindToKeyword();
    ctx.restartEntry();
    return presets_.knobs.readValueEntry(ctx, kKnobParameterId) ? 1 : 0;
}

// Answers 1 for every entry, unknown ones included, so a bad line is reported and the rest of the
// text is still read.
int Zod2Idiz::readOldSamplerPresetEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "mixpreset") {
        const std::string name = ctx.nextText();
        if (!name.empty()) {
            const int index = getMixer().presets.findIndex(name);
            if (index < 0)
                reportError(ctx, "No such MixerPreset: '%s'\n", name.c_str());
            else
                getMixer().applyPreset(index);
        }
        // Done even when the name is empty or unknown: a "mixpreset" line in itself says that no
        // combined preset is selected.
        presets_.combinedPresets.presets.selected = -1;
        return 1;
    }
    if (key == "combinedpreset") {
        const std::string name = ctx.nextText();
        if (!name.empty()) {
            const int index = presets_.combinedPresets.presets.findIndex(name);
            if (index < 0)
                reportError(ctx, "No such Combined Preset: %s\n", name.c_str());
            else
                presets_.combinedPresets.applyPreset(index);
        }
        getMixer().presets.selected = -1;
        return 1;
    }
    if (key == "drums" && ctx.opensBlock()) {
        if (stateContext->readingNewSamplerPreset)
            ctx.skipBlock();
        else
            readKitPresetText(ctx);
        return 1;
    }
    if (key == "drumprops" && ctx.opensBlock()) {
        readDrumProperties(ctx);
        return 1;
    }
    if (key == "param") {
        const std::string name = ctx.nextText();
        // Read before the lookup, so an unknown parameter's value is consumed and not taken for
        // the next entry.
        const double value = ctx.nextFloat();
        const ParameterRegistry::Found found = registry().findByName(name);
        if (found.parameter == nullptr)
            reportError(ctx, " no such parameter '%s'\n", name.c_str());
        else
            found.parameter->apply(float(value), MLParameterBase::Index{}, 1);
        return 1;
    }
    ctx.rewindToKeyword();
    ctx.restartEntry();
    if (!presets_.knobs.readDefinitionEntry(ctx)) {
        reportError(ctx, "No such SamplerPreset command '%s'\n", key.c_str());
        // The whole block is passed over, or its inner lines would be read as entries of the
        // preset.
        if (ctx.opensBlock())
            ctx.skipBlock();
    }
    return 1;
}

int Zod2Idiz::readEngineStateEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "pads" && ctx.opensBlock())
        pads().readPadSettings(ctx);
    else if (key == "groups" && ctx.opensBlock())
        pads().groups().readBlock(ctx);
    else if (key == "mixer" && ctx.opensBlock())
        getMixer().readBlock(ctx);
    else {
        reportError(ctx, "No such internal savefile command '%s'\n", key.c_str());
        if (ctx.opensBlock())
            ctx.skipBlock();
    }
    return 1;
}

void Zod2Idiz::readDefaultEngineState()
{
    ConfigFile text(settingPresets->defaultEngineText, "Default Engine State");
    // Without a stored text nothing is reset either, and the pads keep their settings.
    if (!text.hasText())
        return;
    // Every pad is reset before the reading, so a setting the text does not mention does not keep
    // the value of the preset before.
    for (auto* n = pads().padList().head(); n != nullptr; n = n->next)
        n->value->resetAdjustable();
    ReaderContext ctx(text);
    // The library selection keeps the pads' settings as the pad holder writes
    // them (pad blocks and key lines); a text of "pads", "groups" and "mixer"
    // blocks is read block by block.
    const std::string_view body = text.text();
    const size_t first = body.find_first_not_of(" \t\r\n");
    // The space in "pad " matters: a text starting with "pad x" goes to the pad holder, one
    // starting with "pads {" to the block reader. Leading blanks and empty lines are ignored, and
    // a blank text takes the second way.
    if (first != std::string_view::npos && body.substr(first).rfind("pad ", 0) == 0) {
        pads().readChunk(ctx, false, nullptr);
    } else {
        EngineStateReader reader(*this);
        reader.readBlock(ctx);
    }
}

bool Zod2Idiz::applySamplerPreset(RawConfigFile& source)
{
    // A preset that names a library preset (a user preset's "preset" line)
    // has it applied first, from inside its own reading: the outer reading
    // goes on in its own form afterwards, with its own lines over the
    // library preset's.
    const bool nested = stateContext->applyingSamplerPreset;
    const int outerFormat = stateContext->samplerPresetFormat;
    const bool outerNew = stateContext->readingNewSamplerPreset;
    stateContext->applyingSamplerPreset = true;
    // Knobs 16 and 17 keep their values across the return to the default state; lines of the
    // preset can still change them afterwards.
    const float piano16 = presets_.knobs.knobValue(16);
    const float piano17 = presets_.knobs.knobValue(17);
    // Comes before the reading, so whatever the preset leaves out has the library's default and
    // not a remnant of the previous preset.
    readDefaultEngineState();
    presets_.knobs.setKnob(16, piano16, 1);
    presets_.knobs.setKnob(17, piano17, 1);
    captureWorkingPositionPresets();
    stateContext->drumPropsRead = false;

    // Set anew for a nested preset too, which may have another form than the one naming it.
    stateContext->samplerPresetFormat = -1;
    SamplerPresetReader reader(*this);
    ReaderContext ctx(source);
    const int result = reader.readBlock(ctx);
    stateContext->readingNewSamplerPreset = false;

    captureMixerDefaults();
    mixerReferences->multiOut = false;
    updateMultiOutLevels();
    // Without drum properties from the text, the position properties are set up anew and the drums
    // restored, so that none are left from the preset before.
    if (!stateContext->drumPropsRead) {
        initPositionProperties();
        restoreOwnDrums();
    }
    // An old text has just defined the knobs anew, so their defaults can be applied only after it
    // is read to the end. A new text sets values on the knobs already there and needs no such
    // step.
    if (stateContext->samplerPresetFormat == 0)
        presets_.knobs.applyDefaults(kKnobParameterId);
    // With an old preset inside a new one, the format goes from 0 back to 1, so the outer text's
    // next line reaches the right reader. applyingSamplerPreset stays up, and the reference is
    // left for the outermost call to capture when everything is in place.
    if (nested) {
        stateContext->samplerPresetFormat = outerFormat;
        stateContext->readingNewSamplerPreset = outerNew;
        return result != 0;
    }
    stateContext->applyingSamplerPreset = false;
    captureReference(mixerReferences->reference);
    return result != 0;
}

// --- user presets ------------------------------------------------------------------------------------

void Zod2Idiz::writeUserPreset(TextStream& out)
{
    // The library line has to be first, because MvxNameReader looks at no other entry.
    writeLibraryLine(out);
    writeSamplerPreset(out, 0);
}

bool Zod2Idiz::readUserPreset(RawConfigFile& text)
{
    // What is left of the text: a preset file's reader stands after the
    // preset's name line.
    const std::string rest(text.text().substr(text.text().size() - text.remainingBytes()));
    std::string name;
    {
        // The text is read twice. This pass only finds the library; the second starts afresh from
        // rest once that library's kit is in place, since pads and preset names are looked up
        // there.
        ConfigFile first(rest, text.sourceName());
        MvxNameReader reader;
        reader.readText(first);
        name = reader.name;
    }
    if (name.empty())
        name = kCoreKitId;
    const int32_t index = findLibrary(name);
    logDebug("ParseAllUserPreset mvx new%d old%d\n", int(index), int(currentLibrary));
    if (index < 0) {
        logError("User preset '%s': sound library '%s' is not installed; the default library plays\n",
                 text.sourceName().c_str(), name.c_str());
        missingLibraryName = name;
    }
    if (index != currentLibrary) {
        const std::string keep = missingLibraryName;
        // A negative index is passed on as it is: selectLibrary then takes the default library, or
        // index 0 if that is not installed.
        selectLibrary(index);
        missingLibraryName = keep;
    }
    ConfigFile body(rest, text.sourceName());
    const bool result = applySamplerPreset(body);
    captureUserMixer(mixerReferences->userMixer, &mixerReferences->userKnobValues);
    if (hostOptions_.userPresetRoutes)
        takeRoutingSnapshot();
    else
        applyRoutingSnapshot(nullptr);
    return result;
}

bool Zod2Idiz::loadUserPreset(int32_t index)
{
    InstrumentPresetHolder& holder = presets_.userPresets;
    if (index < 0 || index >= holder.presets.size()) {
        logError("No user preset %d\n", index);
        return false;
    }
    // Mixer, kit and pads change together: processing waits outside its block.
    const bool nested = editorLink().raisePresetLoading();
    bool loaded = false;
    // Both steps have to succeed before anything is changed. resumeProcessing stands only in this
    // branch, so processing is not resumed when it was not suspended.
    if (waitForAudioBlock() && suspendProcessing()) {
        loaded = holder.applyPreset(index);
        // A preset that fails to apply leaves the earlier selection marked.
        if (loaded)
            holder.presets.selected = index;
        // The preset's channels and routes are in force only with a new
        // processing order; processing is held, so it is built in place.
        rebuildWhenInactive();
        resumeProcessing();
    } else {
        logError("The user preset was not loaded: the audio thread did not leave its block\n");
    }
    // Reached whether the load worked or not. The value from raisePresetLoading goes back with it,
    // which lets a load inside another one be told apart.
    editorLink().lowerPresetLoading(nested);
    return loaded;
}

// --- combined presets --------------------------------------------------------------------------------

CompoundPreset::CompoundPreset(Zod2Idiz& o) : owner(o)
{
    // The order has to match kKeywords, since an entry's index ties its word to its holder: entry
    // 1, "padcontrol", is setting holder 4, and entry 5, "usage", is setting holder 0. The
    // pointers are not owned, so the instrument's holders must exist before this runs and outlive
    // the preset.
    MixPresetUser* holders[kEntries] = {&o.kitPresetHolder(),
                                        o.settingPresetHolders()[4],
                                        o.settingPresetHolders()[5],
                                        o.settingPresetHolders()[6],
                                        o.settingPresetHolders()[7],
                                        o.settingPresetHolders()[0],
                                        o.settingPresetHolders()[1],
                                        o.settingPresetHolders()[2],
                                        o.settingPresetHolders()[3],
                                        &o.getMixer()};
    for (int i = 0; i < kEntries; ++i)
        entries[size_t(i)].holder = holders[i];
}

const char* CompoundPreset::keyword(int entry)
{
    static constexpr const char* kKeywords[kEntries] = {"drums",  "padcontrol", "padsoftvel", "padvol",   "padpoly",
                                                        "usage",  "bleed",      "padsound",   "padpitch", "mixer"};
    return entry >= 0 && entry < kEntries ? kKeywords[entry] : "";
}

int CompoundPreset::readEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    logDebug("Compound Parse  %s\n", key.c_str());
    if (key == "version") {
        version = ctx.nextInt();
        return 1;
    }
    for (int i = 0; i < kEntries; ++i) {
        // "pads" is accepted as a second word for entry 1, "padcontrol"; write uses only the
        // latter.
        if (key != keyword(i) && !(i == 1 && key == "pads"))
            continue;
        // A known word without a block is accepted and changes nothing.
        if (!ctx.opensBlock())
            return 1;
        if (i == 0 && owner.stateContext->readingNewSamplerPreset) {
            ctx.skipBlock();
            return 1;
        }
        // Only the text is stored; no holder changes before apply. If a keyword comes twice, the
        // later block replaces the earlier one.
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

// Goes through the entries in index order, from the drums to the mixer, and touches only those
// both present and selected. A null mask leaves the owner data as set beforehand.
void CompoundPreset::apply(const ChannelMask* mask)
{
    for (int i = 0; i < kEntries; ++i) {
        Entry& entry = entries[size_t(i)];
        if (!entry.present || !entry.selected)
            continue;
        if (mask != nullptr && entry.passMask && i != kMixerEntry)
            entry.holder->setOwnerData(const_cast<ChannelMask*>(mask));
        ConfigFile text(entry.text, entry.holder->kindName());
        entry.holder->readState(text);
        // The holder's state now comes from the combined preset, so none of its own presets counts
        // as selected.
        entry.holder->presets.selected = -1;
        // Cleared after each entry, so the mask does not limit a later load through the same
        // holder.
        entry.holder->setOwnerData(nullptr);
    }
    owner.micChannels().setLoadFlags(0);
    owner.micChannels().setOwnerData(nullptr);
    owner.getMixer().setOwnerData(nullptr);
}

void CompoundPreset::setSelectionMask(const ChannelMask* mask)
{
    logDebug("SetSelection Compound %p\n", static_cast<const void*>(mask));
    for (int i = 0; i < kMixerEntry; ++i) {
        Entry& entry = entries[size_t(i)];
        // Entries without passMask get null, which also removes a mask from an earlier call. The
        // loop stops before the mixer, whose mask comes from setChannelSelectionMask.
        entry.holder->setOwnerData(entry.passMask ? const_cast<ChannelMask*>(mask) : nullptr);
    }
}

void CompoundPreset::setChannelSelectionMask(const ChannelMask* mask)
{
    ChannelMask* data = entries[kMixerEntry].passMask ? const_cast<ChannelMask*>(mask) : nullptr;
    entries[kMixerEntry].holder->setOwnerData(data);
    // The microphone channels get the same mask as the mixer; apply clears both at its end.
    owner.micChannels().setOwnerData(data);
}

int CompoundPreset::countSelected() const
{
    int n = 0;
    for (const Entry& entry : entries)
        n += entry.selected ? 1 : 0;
    return n;
}

// Empties the texts and marks but keeps each entry's holder, which only the constructor sets.
// Until entries are marked again, apply and write pass over all of them.
void CompoundPreset::clear()
{
    for (Entry& entry : entries) {
        entry.text.clear();
        entry.present = entry.selected = entry.passMask = false;
    }
    version = 0;
}

// Selecting an entry does not make it present: one without a captured block is still passed over
// by apply.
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
    // Entries 1, 2 and 4 are "padcontrol", "padsoftvel" and "padpoly". If their settings equal
    // preset 0 of their holder, the entry is deselected and left out of the text; otherwise the
    // holder is left with no selection.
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
    // Passes the mask on to the entries' holders, so a choice made on the combined preset reaches
    // each part that has passMask set.
    preset.setSelectionMask(mask);
}

void CompoundPresetHolder::writePreset(TextStream& out)
{
    owner_.stateContext->writingCompound = true;
    preset.markAllPresent();
    // Default settings are left out only once the list has built-in presets. For the first
    // "Default", stored into an empty list, the selection made by setUpPadPresetLists stands and
    // every block is written.
    if (presets.size() > 0 && presets.builtInCount != 0) {
        preset.selectAll();
        preset.deselectDefaultEntries();
    }
    preset.write(out);
    owner_.stateContext->writingCompound = false;
}

bool CompoundPresetHolder::applyPreset(RawConfigFile& source)
{
    logDebug("Compound ApplyCF\n");
    // Removes blocks of the previous preset, which would otherwise be applied again where the new
    // text has none.
    preset.clear();
    ReaderContext ctx(source);
    preset.readBlock(ctx);
    // Everything may be selected here, because apply also asks for presence and only the blocks
    // just read have it.
    preset.selectAll();
    preset.apply(nullptr);
    logDebug("Compound ApplyCF\n");
    return true;
}

// The order of this array is relied on: the CompoundPreset constructor picks its holders from it
// by index.
std::array<InstrumentPresetHolder*, 8> Zod2Idiz::settingPresetHolders()
{
    return settingPresets->holders();
}
