// The instrument state text: the host's chunk, the project file's body and the
// default project. Written in one pass; read in two: the whole text is
// checked first (every block closed, a version-1 text complete, its library
// installed or not), and only a sound text is put into force, entry by entry.
#include "plugin/Zod2Idiz.h"

#include "foundation/CheckedNumber.h"
#include "foundation/ConfigFile.h"
#include "kit/InstrumentSetup.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "midi/SequencerPlug.h"
#include "plugin/MixerReferences.h"
#include "plugin/Mrv2Editor.h"
#include "plugin/NameToken.h"
#include "kit/Position.h"
#include "plugin/ProgramList.h"
#include "plugin/StateTextContext.h"
#include "foundation/TextStream.h"

#include <algorithm>
#include <cstring>

namespace {

// The master volume a state may carry: +24 dB, linear.
constexpr float kMaxMasterGain = 16.0f;
// The slowest fixed tempo a state may carry, beats per minute.
constexpr double kMinStateTempo = 1.0;

// The project file's settings, accepted and ignored by the state reader.
bool isProjectSetting(const std::string& key)
{
    static constexpr const char* kSettings[] = {"size",   "tempo",  "timeSigNum", "timeSigDenum", "clickDelta",
                                                "click1", "click2", "click1Vol",  "click2Vol"};
    // Keys are compared whole and with their case.
    return std::any_of(std::begin(kSettings), std::end(kSettings), [&](const char* s) { return key == s; });
}

// Entries that belong to the kit of the text's library: kept unread (and
// written back) when that library is not installed.
bool isKitEntry(const std::string& key)
{
    // These are the keys writeState leaves to the kept text when the library is missing. A key
    // added here needs its place in kitPart as well, or it lands in the last part.
    return key == "pos" || key == "mixereffects" || key == "mixer" || key == "sampler" || key == "pads"
           || key == "userpresetname" || key == "kitpresetname";
}

// Which part of a kept kit an entry belongs to (see StateTextContext::missingKitText).
size_t kitPart(const std::string& key)
{
    // The parts follow the order of writeState: 0 goes before the MV1stuffEND line, 1 directly
    // after it, and 2 after the MIDI learn preset's name.
    if (key == "pos" || key == "mixereffects" || key == "mixer")
        return 0;
    if (key == "userpresetname" || key == "kitpresetname")
        return 1;
    // Other keys end up here too, but readEntry adds an empty line for them, so the part does not
    // grow.
    return 2;
}

// The first pass: reads the text's structure without changing anything.
class StateTextCheck : public ConfigFileReader
{
public:
    // Notes what parseStateText needs to accept or refuse the text, and rebuilds the kit's entries
    // as text in case their library turns out to be missing. Returning 0 ends the pass, 1 goes on
    // to the next entry.
    int readEntry(ReaderContext& ctx) override
    {
        const std::string key = ctx.keyword();
        // Whatever follows this key is left unread, and parseStateText then asks for neither a
        // midilearn block nor an empty remainder.
        if (key == "MV2stuffEND") {
            stopped = true;
            return 0;
        }
        if (key == "version")
            version = ctx.nextInt();
        else if (key == "MVX") {
            library = ctx.nextText();
            // Kept apart from the name because an MVX line without one is valid and means the core
            // kit.
            libraryNamed = true;
        } else if (key == "midilearn" && ctx.opensBlock())
            sawMidiLearn = true;
        std::string line;
        if (isKitEntry(key)) {
            TextStream out(line);
            out << key;
            // The opening brace counts as the last token and is added again below. For "sampler {"
            // there are 2 tokens, end is 1, and the loop copies nothing.
            const size_t end = ctx.tokenCount() - (ctx.opensBlock() && ctx.tokenCount() > 1 ? 1 : 0);
            for (size_t i = 1; i < end; ++i) {
                out << ' ';
                const std::string_view token = ctx.token(i);
                // Numbers stay numbers; names are quoted.
                if (!token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos)
                    out << token;
                else
                    writeQuotedName(out, token);
            }
            out << (ctx.opensBlock() ? " {\n" : "\n");
        }
        const size_t part = kitPart(key);
        if (ctx.opensBlock()) {
            const int opened = ctx.lineNumber();
            std::string block = ctx.captureBlock();
            const int lines = int(std::count(block.begin(), block.end(), '\n'));
            if (ctx.lineNumber() != opened + lines + 1) {
                unclosedBlock = key;
                return 0;
            }
            // The captured body comes without its closing brace, so that is put back to keep the
            // text readable.
            if (!line.empty())
                line += block + "}\n";
        }
        // Appended, so repeated entries such as pos keep their number and order.
        kitText[part] += line;
        return 1;
    }

    int32_t version = 0;
    std::string library;
    bool libraryNamed = false;
    bool sawMidiLearn = false;
    bool stopped = false;
    std::string unclosedBlock;
    std::array<std::string, 3> kitText;
};

// The second pass: every entry goes to the instrument.
class GrandelleChunkReader : public ConfigFileReader
{
public:
    explicit GrandelleChunkReader(Zod2Idiz& owner) : owner_(owner) {}
    // The instrument's return value is passed on, so a 0 from readStateEntry ends the whole
    // reading.
    int readEntry(ReaderContext& ctx) override { return owner_.readStateEntry(ctx); }

private:
    Zod2Idiz& owner_;
};

// The state's "sampler" block: master volume, stereo swap, then the lines of
// a new-format sampler preset.
class SamplerStateReader : public ConfigFileReader
{
public:
    explicit SamplerStateReader(Zod2Idiz& owner) : owner_(owner) {}
    // Handles the two settings that belong to the state and passes other keys to the reader of
    // sampler presets.
    int readEntry(ReaderContext& ctx) override
    {
        const std::string key = ctx.keyword();
        if (key == "mastervol") {
            owner_.setMasterVolume(ctx.nextFloatWithin(0.0f, kMaxMasterGain, 1.0f));
            return 1;
        }
        if (key == "reverse") {
            owner_.reverseStereo = ctx.nextInt() != 0 ? 1 : 0;
            return 1;
        }
        // A result of 0 means the key is unknown there too. Its block is skipped as a whole, or
        // its inner lines would be read as sampler entries.
        if (owner_.readNewSamplerPresetEntry(ctx) == 0) {
            reportError(ctx, "No such SamplerPreset command '%s'\n", key.c_str());
            if (ctx.opensBlock())
                ctx.skipBlock();
        }
        return 1;
    }

private:
    Zod2Idiz& owner_;
};

}  // namespace

// --- writing ------------------------------------------------------------------------------------------

void Zod2Idiz::writeLibraryLine(TextStream& out)
{
    out << "MVX";
    const std::string name = libraryNameForState();
    if (!name.empty() && name != kCoreKitId) {
        out << ' ';
        writeQuotedName(out, name);
    }
    out << '\n';
}

// Writes the entries in the order readStateEntry depends on: version before the library, the
// library before its kit, the mixer before the sampler block. With no library in force there is
// nothing to describe, so the text kept by parseStateText goes out unchanged.
void Zod2Idiz::writeState(TextStream& out)
{
    if (currentLibrary < 0) {
        out << stateContext->keptStateText;
        return;
    }
    stateContext->keptStateText.clear();
    // The library a state named but that is not installed here: its kit's
    // entries go out as they came in, so nothing of that kit is lost.
    const bool keepMissingKit = !missingLibraryName.empty() && stateContext->skipKitEntries;
    // Once no library is missing, the kept entries belong to no kit that could still be saved.
    if (missingLibraryName.empty()) {
        stateContext->forgetMissingKit();
    }

    // Must precede the MVX and mixer entries, as the reader treats both differently for version 0.
    out << "version 1\n";
    writeLibraryLine(out);
    out << "humanize " << int(programs->humanizeLevel) << '\n';
    if (keepMissingKit) {
        out << stateContext->missingKitText[0];
    } else {
        for (int32_t i = 0; i < positionCount(); ++i) {
            const Position* position = positionAt(i);
            const Drum* drum = position->chosen();
            out << "pos ";
            writeQuotedName(out, position->name);
            out << ' ';
            // A position without a chosen drum gets an empty quoted name, which the reader turns
            // into the choice -1, no drum.
            writeQuotedName(out, drum ? std::string_view(drum->name) : std::string_view());
            out << '\n';
        }
        // The flag line stands before the block because the reader stores it and uses it when the
        // mixer text is read.
        out << "mixereffects 1\nmixer {\n";
        // The flag lives in shared state, so it is raised for this one call and lowered again
        // directly after it.
        mixerReferences->writeEveryMic = true;
        writeMixerSection(out, false);
        mixerReferences->writeEveryMic = false;
        out << "}\n";
    }
    // The block is empty and the reader skips it; it must still be closed, or the first pass would
    // refuse the text.
    out << "MV1stuffEND {\n}\n";
    if (keepMissingKit) {
        out << stateContext->missingKitText[1];
    } else {
        if (const MixPreset* p = presets_.userPresets.presets.at(presets_.userPresets.presets.selected)) {
            out << "userpresetname ";
            writeQuotedName(out, p->key());
            out << '\n';
        }
        if (const MixPreset* p = presets_.kitPresets.presets.at(presets_.kitPresets.presets.selected)) {
            out << "kitpresetname ";
            writeQuotedName(out, p->key());
            out << '\n';
        }
    }
    {
        const MixPresets& learn = midiLearnPresets.presets;
        // Built-in presets come first in the list and their names are not written: with 4 of them,
        // a selected index of 3 gives no line and 4 gives one. The bindings themselves are saved
        // below in either case.
        if (learn.selected >= learn.builtInCount)
            if (const MixPreset* p = learn.at(learn.selected)) {
                out << "midilearnpresetname ";
                writeQuotedName(out, p->key());
                out << '\n';
            }
    }
    if (keepMissingKit) {
        out << stateContext->missingKitText[2];
    } else {
        out << "sampler {\nmastervol ";
        out.writeExact(getMixer().masterGain.load(std::memory_order_relaxed));
        out << "\nreverse " << int(reverseStereo != 0) << '\n';
        writeSamplerPreset(out, 1);
        out << "}\n";
        // The pads' own settings and the key map as the user left them.
        out << "pads {\n";
        pads().writeState(out);
        out << "}\n";
    }
    // A default project leaves out the electronic drum line, so reading it back does not touch the
    // map choices in force.
    if (!stateContext->savingDefaultProject)
        eDrumTables.writeStateLine(out, eDrumMapIndex.load(std::memory_order_relaxed),
                                   extraMapIndex.load(std::memory_order_relaxed));
    // Written even if there are no bindings: parseStateText takes a version 1 text without this
    // block as cut short and refuses it.
    out << "midilearn {\n";
    writeBindingBlock(out);
    out << "}\n";
    if (Mrv2Editor* view = mrvEditor())
        view->writeStateBlock(out, -1, -1, -1);
    // A fixed tempo of 0 means that the host's tempo is followed.
    const double fixed = songSequencer->getFixedTempo();
    const double current = songSequencer->currentTempo();
    if (!hostIsStandalone) {
        // Following the host at 120 gives "SyncToHost 1 120", and a fixed tempo of 95 gives
        // "SyncToHost 0 95".
        out << "SyncToHost " << (fixed == 0.0 ? 1 : 0) << ' ';
        out.writeExact(fixed == 0.0 ? current : fixed);
        out << "\nMidiOutEnabled " << int(midiOutEnabled.load(std::memory_order_acquire) != 0) << '\n';
        out << "MidiInChannel " << int(midiInChannel.load(std::memory_order_acquire)) << '\n';
    } else {
        // The standalone host gets its tempo with the flag set to 1, and no MIDI output or channel
        // lines, which the reader would not apply there anyway.
        out << "SyncToHost 1 ";
        out.writeExact(fixed != 0.0 ? fixed : current);
        out << '\n';
    }
}

// --- reading ------------------------------------------------------------------------------------------

bool Zod2Idiz::applyChunk(RawConfigFile& text)
{
    logDebug("ApplyChunk\n");
    const bool read = parseStateText(text);
    logDebug("ApplyChunk middle\n");
    // With no pads there is nothing to play, so the key map and groups are emptied as well and the
    // abort flag and volume go back to neutral values.
    if (!hasPads()) {
        setKeyMap(nullptr);
        pads().clear();
        pads().groups().deleteGroups();
        pads().abortFlag.store(0, std::memory_order_release);
        pads().masterVolume = 1.0f;
        if (Mrv2Editor* view = mrvEditor())
            view->updateAllViews();
    } else {
        // Before initialization the instrument is not activated here; chunkReady alone records
        // that a kit has been loaded.
        if (isInitialized()) {
            logDebug("setChunk Host has called resume()\n");
            GoActive();
            if (Mrv2Editor* view = mrvEditor())
                view->rebuildViews();
        }
        chunkReady = 1;
    }
    logDebug("ApplyChunk END\n");
    return read;
}

// Returns false just for a text refused by the first pass, before any change. Unknown entries, a
// missing library or no usable library at all still give true.
bool Zod2Idiz::parseStateText(RawConfigFile& text)
{
    // Copied because each pass needs a ConfigFile of its own from the start, and because the
    // source may have to be kept for the next save.
    const std::string source(text.text());
    const std::string name = text.sourceName();

    // The first pass changes nothing: a text that is cut short or whose
    // blocks do not close is refused whole.
    StateTextCheck check;
    {
        ConfigFile copy(source, name);
        ReaderContext ctx(copy);
        check.readBlock(ctx);
        // Bytes left over mean the block ended early at a stray brace. The other two causes of an
        // early end, an unclosed block and MV2stuffEND, are ruled out first.
        if (check.unclosedBlock.empty() && !check.stopped && copy.remainingBytes() > 0) {
            logError("State text '%s' refused: a '}' at line %d closes no block\n", name.c_str(), ctx.lineNumber());
            return false;
        }
    }
    if (!check.unclosedBlock.empty()) {
        logError("State text '%s' refused: it ends inside its '%s' block (cut short?); nothing was changed\n",
                 name.c_str(), check.unclosedBlock.c_str());
        return false;
    }
    // Texts of version 0 are exempt, and so are those that ended with MV2stuffEND, since their
    // remainder was not looked at.
    if (check.version != 0 && !check.sawMidiLearn && !check.stopped) {
        logError("State text '%s' refused: it has no 'midilearn' block (cut short?); nothing was changed\n",
                 name.c_str());
        return false;
    }
    // Comes before the library check, so entries kept from an earlier state cannot be saved along
    // with this one.
    stateContext->forgetMissingKit();
    if (check.libraryNamed) {
        const std::string library = check.library.empty() ? std::string(kCoreKitId) : check.library;
        if (findLibrary(library) < 0) {
            logError("State text '%s': sound library '%s' is not installed; the default library plays and the "
                     "kit's settings are kept for the next save\n",
                     name.c_str(), library.c_str());
            stateContext->keepMissingKit(check.kitText);
        }
    }

    // Steps before the reading.
    stateContext->beginRead();
    // Cleared so that a selection left from the former state does not survive when the new text
    // names no preset.
    presets_.kitPresets.presets.selected = -1;
    micChannels().presets.selected = -1;
    getMixer().presets.selected = -1;
    presets_.userPresets.presets.selected = -1;

    ConfigFile copy(source, name);
    GrandelleChunkReader reader(*this);
    ReaderContext ctx(copy);
    const int result = reader.readBlock(ctx);

    // A version-1 mixer block whose text had no sampler block is not lost.
    if (stateContext->capturedMixerPending) {
        ConfigFile mixerText(stateContext->capturedMixerText, "Chunk, mixer section");
        readMixerText(mixerText, stateContext->stateMixerFlags, nullptr);
        stateContext->capturedMixerPending = false;
        mixerReferences->multiOut = false;
        updateMultiOutLevels();
    }
    // Waits until the mixer text has been read, whether that happened in the sampler entry or just
    // above.
    getMixer().resolveSidechains();
    stateContext->recreatedDrumText.clear();
    // Records the routing of the state just read, for the applyRoutingSnapshot call with which
    // selectProgram carries it into the next program.
    takeRoutingSnapshot();
    setCurrentProgramEntry(samplerPresets.selectedIndex);

    MixPresets& learn = midiLearnPresets.presets;
    learn.selected = -1;
    if (!stateContext->midiLearnPresetName.empty())
        if (const int index = learn.findIndex(stateContext->midiLearnPresetName);
            index >= 0 && midiLearnPresets.matchesPreset(index))
            learn.selected = index;
    // The reading merely noted the preset names. They are looked up here, when the rest of the
    // state is in force, and a name that is not found sets no reference.
    if (!stateContext->userPresetName.empty() && presets_.userPresets.selectByName(stateContext->userPresetName)) {
        stateContext->userPresetApplied = true;
        setUserPresetReference(presets_.userPresets.presets.presetText(presets_.userPresets.presets.selected));
    }
    if (!stateContext->kitPresetName.empty() && presets_.kitPresets.selectByName(stateContext->kitPresetName))
        setKitReference(presets_.kitPresets.presets.selected);
    (void)result;
    if (currentLibrary < 0) {
        logError("State text '%s': no sound library is usable; the text is kept as it is for the next save\n",
                 name.c_str());
        // The untouched source is what writeState hands back while no library is in force, so
        // saving loses nothing.
        stateContext->keptStateText = source;
    } else {
        stateContext->keptStateText.clear();
    }
    return true;
}

// Puts one entry into force. It returns 1 to go on, also after an entry it could not use, and 0 to
// end the reading; errors are reported without giving up the rest of the text.
int Zod2Idiz::readStateEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "version") {
        stateContext->stateVersion = ctx.nextInt();
        return 1;
    }
    if (key == "mrvpV" || isProjectSetting(key))
        return 1;
    if (key == "MVX") {
        std::string name = ctx.nextText();
        if (name.empty())
            name = kCoreKitId;
        int32_t index = findLibrary(name);
        logDebug("ParseChunkTokens mvx new%d old%d\n", int(index), int(currentLibrary));
        if (index < 0)
            missingLibraryName = name;
        else
            missingLibraryName.clear();
        // A library already in force is not loaded again. A missing one has index -1, which
        // differs from the current number and leads to selectLibrary(-1).
        if (index != currentLibrary || currentLibrary < 0) {
            // Held across the call so that selectLibrary cannot alter it; writeState needs the
            // name to know that a kit is being kept.
            const std::string keep = missingLibraryName;
            selectLibrary(index);
            missingLibraryName = keep;
        }
        // A version 0 text starts from the raw preset, and its later entries go on top. This is
        // left out when the kit's entries are skipped, as nothing would follow to build on it.
        if (stateContext->stateVersion == 0 && !stateContext->skipKitEntries) {
            const int raw = findPresetByKey(samplerPresets.presets, kRawTweaksPreset);
            if (raw >= 0)
                samplerPresets.applyPreset(raw);
        }
        return 1;
    }
    if (key == "MV2stuffEND")
        return 0;
    // Reached by an entry that comes while no library is loaded, for instance before any MVX line.
    // The entries below work on positions, mixer and pads, so a library is tried first.
    if (currentLibrary < 0) {
        const std::string keep = missingLibraryName;
        selectLibrary(-1);
        missingLibraryName = keep;
    }
    // The first pass has already stored these entries. The block has to be skipped as one, or its
    // inner lines would be taken for state entries.
    if (stateContext->skipKitEntries && isKitEntry(key)) {
        if (ctx.opensBlock())
            ctx.skipBlock();
        return 1;
    }
    if (key == "humanize") {
        setHumanize(ctx.nextIntWithin(0, 2));   // off (0), on (1) or the libraries' own (2)
        return 1;
    }
    if (key == "pos") {
        const std::string positionName = ctx.nextText();
        const std::string drumName = ctx.nextText();
        PosHolder& positions = kitSetup().positions();
        const int index = positions.findIndexByName(positionName);
        // A position past positionCount() is refused as well, even if the holder finds its name.
        if (index < 0 || index >= positionCount()) {
            reportError(ctx, "No such position '%s'\n", positionName.c_str());
            return 1;
        }
        Position& position = *positions[size_t(index)];
        // An empty name is a valid choice of no drum, while an unknown one is reported and leaves
        // the position as it was.
        const int drum = drumName.empty() ? -1 : position.drums.findIndexByName(drumName);
        if (drum < 0 && !drumName.empty()) {
            reportError(ctx, "No such drum '%s' in position '%s'\n", drumName.c_str(), position.name.c_str());
            return 1;
        }
        position.chosenDrum = drum;
        position.applyDrumChoice(-1);
        return 1;
    }
    if (key == "mixereffects") {
        // The sense is reversed on the way in: "mixereffects 1" stores 0 and "mixereffects 0"
        // stores 7.
        stateContext->stateMixerFlags = ctx.nextInt() != 0 ? 0 : 7;
        return 1;
    }
    if (key == "mixer") {
        // Version 0 applies the mixer where it stands. Later versions hold its text back until the
        // sampler block has been read, and record the kit now, as the pos entries have left it.
        if (stateContext->stateVersion == 0) {
            readMixerBlock(ctx, stateContext->stateMixerFlags, &mixerView_.mixerChannelMask);
        } else {
            std::string block = ctx.captureBlock();
            stateContext->capturedMixerText += block;
            stateContext->capturedMixerPending = true;
            stateContext->recreatedDrumText.clear();
            TextStream out(stateContext->recreatedDrumText);
            kitSetup().writeKitPreset(out);
        }
        return 1;
    }
    if (key == "MV1stuffEND") {
        ctx.skipBlock();
        return 1;
    }
    if (key == "userpresetname") {
        stateContext->userPresetName = ctx.nextText();
        stateContext->referenceKind = hostOptions_.userPresetRoutes ? 4 : 3;
        return 1;
    }
    if (key == "kitpresetname") {
        stateContext->kitPresetName = ctx.nextText();
        return 1;
    }
    if (key == "midilearnpresetname") {
        stateContext->midiLearnPresetName = ctx.nextText();
        return 1;
    }
    if (key == "sampler") {
        SamplerStateReader reader(*this);
        reader.readBlock(ctx);
        // The held mixer goes on top of the sampler preset just read. Clearing the pending mark
        // keeps parseStateText from reading it a second time at the end.
        if (stateContext->capturedMixerPending) {
            ConfigFile mixerText(stateContext->capturedMixerText, "Chunk, mixer section");
            readMixerText(mixerText, stateContext->stateMixerFlags, nullptr);
            stateContext->capturedMixerPending = false;
            mixerReferences->multiOut = false;
            updateMultiOutLevels();
        }
        return 1;
    }
    if (key == "pads") {
        // The kit's own pads: their settings, and their keys as the user
        // left them (keys of other holders' pads stay).
        PadHolder& holder = pads();
        holder.clearOwnKeys();
        // Every adjustable setting starts from its default: a setting the user
        // put back to its default is not in the text.
        holder.readPadSettings(ctx);
        // Published once, after the old keys are cleared and the new ones read, and not for each
        // setting.
        holder.publishKeyMap();
        return 1;
    }
    if (key == "midilearn")
        return readBindingBlock(ctx);
    if (key == "edrum") {
        // Starting values for the two map choices, which are stored below whatever the line holds.
        int32_t mapping = 0, pedal = -1;
        eDrumTables.readStateLine(ctx, mapping, pedal);
        eDrumMapIndex.store(mapping, std::memory_order_relaxed);
        extraMapIndex.store(pedal, std::memory_order_relaxed);
        return 1;
    }
    if (key == "Editor") {
        if (Mrv2Editor* view = mrvEditor())
            return view->readStateBlock(ctx, -1, -1, -1);
        // With no editor open the block still has to be passed over, or its lines would be read as
        // state entries.
        ctx.skipBlock();
        return 1;
    }
    if (key == "SyncToHost") {
        const bool follow = ctx.nextInt() != 0;
        // A tempo of 0 or below (or none) keeps the one in force; any other
        // stays within what the players play.
        const std::string& tempoText = ctx.nextText();
        double tempo = parseDouble(tempoText);
        if (tempo > 0.0)
            tempo = checkedDouble(tempo, tempoText, kMinStateTempo, kMaxTempo, kMinStateTempo, ctx.origin());
        // An ordinary host given "SyncToHost 1 120" follows its own tempo and ignores the 120. The
        // maker's plug-in host takes the same line as a fixed tempo of 120, as any non-standalone
        // host does with the flag at 0.
        if (follow && !hostOptions_.makerHost) {
            songSequencer->setFixedTempo(0.0);
            playerSetFixedTempo(0.0);
        } else if (!hostIsStandalone) {
            if (tempo > 0.0)
                songSequencer->setFixedTempo(tempo);
            playerSetFixedTempo(0.0);
        }
        // The standalone host receives the tempo whatever the flag says, which fits writeState
        // giving it a 1 and a tempo.
        if (hostIsStandalone && tempo > 0.0)
            sendToStandalone("temp", nullptr, float(tempo));
        return 1;
    }
    if (key == "MidiOutEnabled") {
        // Read in every host but applied outside the standalone one; the MIDI channel below is
        // handled the same way.
        const int on = ctx.nextInt();
        if (!hostIsStandalone)
            setMidiOutEnabled(on != 0);
        return 1;
    }
    if (key == "MidiInChannel") {
        // A channel that is none of the 16 reads as all channels.
        const std::string& text = ctx.nextText();
        int channel = parseInt(text);
        if (channel < -1 || channel > 15) {
            reportOutOfRange(ctx.origin(), text, -1, 15, -1);
            channel = -1;
        }
        // The release store pairs with the acquire load in writeState.
        if (!hostIsStandalone)
            midiInChannel.store(channel, std::memory_order_release);
        return 1;
    }
    // An unknown entry does not spoil the state: it is reported, its block is skipped so the next
    // key is found, and reading goes on.
    if (ctx.opensBlock()) {
        reportError(ctx, "Unknown savefile section/preset '%s'\n", key.c_str());
        ctx.skipBlock();
    } else {
        reportError(ctx, "No such savefile command '%s'\n", key.c_str());
    }
    return 1;
}

// No member is consulted, so the answer is the same before and after a state has been read.
bool Zod2Idiz::isStateUnsettled()
{
    // The base's legacy-host flag is set at construction in every host.
    return true;
}
