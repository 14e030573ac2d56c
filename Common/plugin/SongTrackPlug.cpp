/*
 * Joins the song sequencer and song track to the sampler, and carries out what has to be kept
 * apart from the audio thread: suspend and resume, export blocks, and bank and program changes.
 * Notes come in through the position methods, which play them and tell the editor what to show.
 * Program and bank requests are only stored as atomics when they arrive; handleRequests carries
 * them out later, from fxIdle, under the engine lock. Steps that reset engine state first wait for
 * the audio thread to leave its block, and are skipped when it does not.
 */
#include "plugin/SongTrackPlug.h"

#include "plugin/ExportAudioThread.h"
#include "foundation/FileSystem.h"
#include "kit/LibraryNames.h"
#include "foundation/Log.h"
#include "sampledata/MicSet.h"
#include "sampler/Pad.h"
#include "foundation/PathUtil.h"
#include "kit/PadEntry.h"
#include "kit/PosHolder.h"
#include "plugin/Mrv2Editor.h"
#include "foundation/Registry.h"
#include "sampledata/SampleMemory.h"

#include <cstring>
#include <vector>

// --- SongTrackPlug ------------------------------------------------------------------

SongTrackPlugBase::SongTrackPlugBase(SongTrackPlug* instrument)
    : owner(instrument), sequencerPlug(instrument), songSequencer(std::make_unique<MVMidiProvider>(&sequencerPlug)),
      songTrack(std::make_unique<SongMidiTrack>(&sequencerPlug))
{
    songSequencer->setSongTrack(songTrack.get());
}

SongTrackPlugBase::~SongTrackPlugBase()
{
    // The sequencer works on a plain pointer to the track, so it lets go of it before the members
    // are destroyed.
    songSequencer->setSongTrack(nullptr);
}

SongTrackPlug::SongTrackPlug(audioMasterCallback audioMaster, int32_t numPrograms)
    : ParamG2PlugBase(audioMaster, numPrograms), SongTrackPlugBase(this)
{
}

SongTrackPlug::~SongTrackPlug()
{
    // The export thread renders through this object and must have ended before any member goes.
    // The stop request comes first because endExport waits for the export to finish: with it the
    // render loop ends after the current block, without it only at the end of the song.
    if (exportThread) {
        requestExportStop();
        endExport();
    }
}

double SongTrackPlug::songTempo()
{
    return songSequencer->currentTempo();
}

// The tempo is chosen in order: the sequencer's fixed tempo, the host's, then 120. A value of 0 or
// below counts as not set, so fixed 0 and host 98 give 98.
double SongTrackPlug::getPlaybackTempo()
{
    const double fixed = songSequencer->getFixedTempo();
    if (fixed > 0.0)
        return fixed;
    // Asked by the GUI as much as by the audio thread: the tempo the audio
    // thread stored, never the block's time info it is rewriting.
    const double host = hostTempo();
    return host > 0.0 ? host : 120.0;
}

const VstTimeInfo* SongTrackPlug::getTransportInfo(int32_t filter, bool fromHost)
{
    if (fromHost)
        return Gorvik::getTransportInfo(filter, true);
    // The sequencer's own copy; the filter plays no part here. The pointer refers to the
    // sequencer's member, not to a snapshot.
    return &songSequencer->getTimeInfo();
}

void SongTrackPlug::beginEvents()
{
    G2Plug::beginEvents();
    if (Mrv2Editor* view = mrvEditor())
        view->midiInputLight(true);
}

// Does for the export thread what the audio callback does for the host: the sequencer emits the
// events of these frames first, then render turns them into sound. In the other order each event
// would be heard a block late.
void SongTrackPlug::exportBlock(float** inputs, float** outputs, int32_t frames)
{
    blockCounter.fetch_add(1, std::memory_order_acq_rel);
    eventsBegun = 0;
    // The export's block is an engine section like the audio thread's: a GUI
    // thread that waits for the engine waits for it too.
    enterEngine();
    // An instrument that is not active still renders while an export is prepared. This early way
    // out must leave the engine too, or threads waiting for it would go on waiting.
    if (!isActive() && !exportPrepared) {
        leaveEngine();
        return;
    }
    // Set around both steps, because events the sequencer sends inside a block go straight to the
    // sampler.
    insideBlock.store(1, std::memory_order_release);
    songSequencer->processBlock(frames);
    render(inputs, outputs, frames);
    insideBlock.store(0, std::memory_order_release);
    leaveEngine();
}

// --- MVSongTrackPlug -------------------------------------------------------------------

MVSongTrackPlug::MVSongTrackPlug(audioMasterCallback audioMaster, int32_t numPrograms)
    : SongTrackPlug(audioMaster, numPrograms)
{
}

MVSongTrackPlug::~MVSongTrackPlug() = default;

// The base class is suspended first; the product's own step follows only if the instrument is
// still active after that.
void MVSongTrackPlug::suspend()
{
    LockGuard guard(engineLock);
    Gorvik::suspend();
    if (isActive()) {
        // The product's step empties queues and resets channels: the audio
        // thread must be outside the engine while it runs.
        if (suspendProcessing())
            productSuspendWhileActive();
        else
            logError("Suspend: the audio thread did not leave its block; engine state left as it is\n");
        // Runs on both paths, so processing is not left suspended after a failed wait.
        resumeProcessing();
    }
}

void MVSongTrackPlug::resume()
{
    LockGuard guard(engineLock);
    logDebug("Resume at %d\n", int(resumeCount++));
    // Playing state and event queues are touched only with the audio thread outside. If it stays
    // in its block both are left alone and the resume still goes on.
    const bool outside = suspendProcessing();
    if (outside) {
        if (initialized)
            resetPlayingState();
        clearEventQueues();
    }
    resumeProcessing();
    // Activation waits until the instrument is initialized and has pads; a resume before that
    // leaves it to Initialized.
    if (initialized && !isActive() && hasPads())
        GoActive();
    logDebug("Resume tune in, turn on, drop out?\n");
    Gorvik::resume();
    logDebug("NeedIdle %d\n", needIdle() ? 1 : 0);
    logDebug("Resume End\n");
}

// Answers 1 for a listed name and -1 for anything else, null included. The comparison is exact, so
// case and the plural "s" matter.
int32_t MVSongTrackPlug::canDo(const char* text)
{
    if (!text)
        return -1;
    // "sendVstEvent" is the name older texts of this list gave; hosts ask for
    // "sendVstEvents", and the plug-in does send event lists to its host.
    for (const char* known : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstEvent",
                              "sendVstMidiEvent", "receiveVstTimeInfo"})
        if (std::strcmp(text, known) == 0)
            return 1;
    return -1;
}

void MVSongTrackPlug::clearOutputs(float**, int32_t, int32_t)
{
    // While processing is on the mixer writes every output.
}

void MVSongTrackPlug::resetTransportState()
{
    G2Plug::resetTransportState();
    resetPlayingState();
    inConstruction = 0;
}

// Clears the marks of a running block or event call before the transport and key state, so nothing
// that follows takes the engine to be in the middle of one.
void MVSongTrackPlug::resetEngineState()
{
    insideBlock.store(0, std::memory_order_release);
    insideProcessEvents = 0;
    resetTransportState();
    clearKeyState();
}

void MVSongTrackPlug::Initialized()
{
    Gorvik::Initialized();
    // A kit without pads does not go active here; the editor, if there is one, is told to show
    // that no kit is loaded.
    if (hasPads()) {
        GoActive();
        if (Mrv2Editor* view = mrvEditor())
            view->refreshKitDisplay();
    } else if (Mrv2Editor* view = mrvEditor()) {
        view->showNoKit();
    }
}

void MVSongTrackPlug::onTransportUnsupported()
{
    noHostTransport = 1;
}

void MVSongTrackPlug::onTransportSupported()
{
    noHostTransport = 0;
}

namespace {

// The kit position a note reached: the answering pad's, else the target's own.
int32_t positionOfNote(MidiTarget* target, Pad* answered)
{
    if (answered != nullptr)
        return answered->position;
    // -1 means that neither the answering pad nor the target's own has a position to give; the
    // callers test for a value below 0.
    Pad* own = target->pad();
    return own != nullptr ? own->position : -1;
}

// The key the editor shows for a pad: its own, else its alternative's, else
// the key that came in.
int32_t shownKey(const Pad& pad, int32_t key)
{
    // Key 0 counts as no key, although MIDI allows it. With an own key of 0 and an alternative's
    // of 38, an incoming 40 is shown as 38.
    if (pad.key() >= 1 && pad.key() <= 127)
        return pad.key();
    if (pad.alternative != nullptr && pad.alternative->key() >= 1 && pad.alternative->key() <= 127)
        return pad.alternative->key();
    return key;
}

}  // namespace

// Audio thread: log lines go through the audio thread's ring.
void MVSongTrackPlug::positionNoteOn(MidiTarget* target, int32_t key, int32_t velocity, bool quiet)
{
    lastKey = key;
    // The note is played before quiet is looked at: quiet only keeps the hit from being reported
    // to the editor.
    Pad* pad = target->noteOnFiltered(velocity, 0);
    if (quiet)
        return;
    // Keys from kControllerKeys on are reported as they came in, without any look at position or
    // pad.
    if (key >= kControllerKeys) {
        notifyPadHit(key, velocity);
        return;
    }
    const int32_t position = positionOfNote(target, pad);
    if (position < 0) {
        // Only a target where no pad answered is logged and reported as key -1. A pad that
        // answered but has no position ends here unreported.
        if (pad == nullptr) {
            audioLog().post("Pad unconnected to position: %s\n", target->name());
            notifyPadHit(-1, 1);
        }
        return;
    }
    if (pad == nullptr) {
        notifyPadHit(key, -2);
        return;
    }
    // -2: nothing sounds (muted or solo elsewhere, or no samples anywhere in
    // the position).
    bool soundless = pad->silenced();
    // An answering pad with no layers still counts as sounding if another pad of the same position
    // has at least one. A missing articulation list leaves it soundless.
    if (!soundless && pad->layerVector().layerCount() == 0) {
        soundless = true;
        if (const std::vector<PadEntry>* entries = kitPositions().articulationsAt(position))
            for (const PadEntry& entry : *entries)
                if (entry.pad != nullptr && entry.pad->layerVector().layerCount() > 0) {
                    soundless = false;
                    break;
                }
    }
    notifyPadHit(shownKey(*pad, key), soundless ? -2 : velocity);
}

// The counterpart of positionNoteOn. For a known position the editor gets 0 when a pad was
// released and -1 when none answered; a silenced pad reports nothing.
void MVSongTrackPlug::positionNoteOff(MidiTarget* target, int32_t key, int32_t velocity, bool quiet)
{
    lastKey = key;
    Pad* pad = target->noteOff(velocity);
    if (quiet)
        return;
    if (positionOfNote(target, pad) < 0) {
        if (pad == nullptr) {
            audioLog().post("Pad unconnected to position: %s  off\n", target->name());
            notifyPadHit(-1, 0);
        }
        return;
    }
    if (pad == nullptr)
        notifyPadHit(key, -1);
    else if (!pad->silenced())
        notifyPadHit(key, 0);
}

int MVSongTrackPlug::readMicConf()
{
    logDebug("Grandelle::ReadMicConf\n");
    InstrumentSetup& setup = kitSetup();
    const int result = setup.readMicConf();
    // On 0 the mic channels and the mixer stay as they were.
    if (result == 0)
        return result;
    logDebug("1Grandelle::ReadMicConf\n");
    // Each mic's place in the list is its index. All definitions are read before the mics are
    // numbered, and the mixer is set up last, from the finished channels.
    for (size_t i = 0; i < setup.micConf().mics.size(); ++i)
        micChannels().readMicDefinition(int(i), setup.micConf().mics[i].block, "micconf");
    micChannels().numberMics();
    getMixer().setup();
    logDebug("G2randelle::ReadMicConf\n");
    return 1;
}

void MVSongTrackPlug::resetSetupState()
{
    kitSetup().resetState();
}

// --- preset folders and library rate -----------------------------------------------------

void MVSongTrackPlug::setPresetPathSubdir(const char* text)
{
    logDebug("SetPresetPathSubdir %s\n", text ? text : "");
    presetSubfolder = text ? text : "";
    // The subfolder comes from a library's name: it may name a folder below
    // the preset root, never one outside it.
    if (!presetSubfolder.empty() && !isLibraryRelativePath(presetSubfolder)) {
        logError("Preset subfolder '%s' refused: it does not lie below the preset folder\n", presetSubfolder.c_str());
        presetSubfolder.clear();
    }
    // With root "/p" and subfolder "Jazz" the kit presets lie in "/p/Jazz/DrumKitPresets/". With
    // an empty or refused subfolder they lie in "/p/DrumKitPresets/", and no folder is made.
    std::string folder = presetRoot;
    if (!presetSubfolder.empty()) {
        folder += "/" + presetSubfolder;
        // Folders are made from the root's own level on.
        makeDirectories(folder, parentPath(presetRoot).size(), 1);
        logDebug("InitPresetPaths %s %s\n", presetRoot.c_str(), folder.c_str());
    }
    presetFolder = folder;
    kitPresetFolder = presetFolder + "/DrumKitPresets/";
    mixPresetFolder = presetFolder + "/MixerPresets/";
    logDebug("Done SetPresetPathSubdir %s\n", text ? text : "");
}

void MVSongTrackPlug::setLibrarySampleRate(float rate)
{
    // Rounded to the nearest whole rate, 44099.7 to 44100, and both setters get that value so that
    // they cannot differ by a fraction.
    const int whole = int(rate + 0.5f);
    micSet().setSampleRate(whole);
    micSet().setLibraryRate(float(whole));
}

void MVSongTrackPlug::setIgnoreProgramChange(bool ignore)
{
    ignoreProgramChange = ignore ? 1 : 0;
    // The setting says whether program changes are obeyed, the reverse of the flag: ignoring
    // writes "0".
    setSetting("MidiProgramChange", ignore ? "0" : "1");
}

bool MVSongTrackPlug::selectBank(int32_t bank)
{
    if (bank >= 0 && bank < libraryCount()) {
        selectLibrary(bank);
        return true;
    }
    return false;
}

// --- MIDI output filter ------------------------------------------------------------------

void MVSongTrackPlug::queueMidiOut(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames)
{
    // midiOutHeld is left alone on this path, so notes held on the receiver stay recorded while
    // output is off.
    if (!midiOutEnabled.load(std::memory_order_acquire) || hostIsStandalone
        || midiOutState.load(std::memory_order_acquire) == 2)
        return;
    const int32_t note = data1 & 0x7F;
    if (!midiOutAllowed.load(std::memory_order_acquire)) {
        // Refused meanwhile (the online catalogue is searched): what sounds
        // on the receiver is still let go, nothing new starts.
        const bool release = status == 128 || (status == 144 && data2 == 0);
        const bool allOff = status == 176 && data1 == 123;
        if (!allOff && !(release && midiOutHeld.test(size_t(note))))
            return;
    }
    // With notes 36 and 42 held, two note-offs are queued and the controller message itself is
    // not.
    if (status == 176 && data1 == 123) {
        // All notes off goes out as the note-offs of the notes held.
        for (int32_t n = 0; n < 128; ++n)
            if (midiOutHeld.test(size_t(n)))
                Gorvik::queueMidiOut(128, n, 0, deltaFrames);
        midiOutHeld.reset();
    } else {
        // A note-on with velocity 0 is a release in MIDI, so it clears the note's bit instead of
        // setting it.
        if (status == 144)
            midiOutHeld.set(size_t(note), data2 > 0);
        else if (status == 128)
            midiOutHeld.reset(size_t(note));
        Gorvik::queueMidiOut(status, data1, data2, deltaFrames);
    }
    if (Mrv2Editor* view = mrvEditor())
        view->notify(4);
}

// --- program and bank requests ---------------------------------------------------------

void MVSongTrackPlug::setBusy()
{
    // A claim made while busy is already set goes to nestedBusy.
    if (busy.load(std::memory_order_acquire) == 1)
        nestedBusy.store(1, std::memory_order_release);
    else
        busy.store(1, std::memory_order_release);
}

void MVSongTrackPlug::clearBusy()
{
    // One call clears one mark, busy first; nestedBusy falls only in a call that finds busy
    // already clear.
    if (busy.load(std::memory_order_acquire)) {
        busy.store(0, std::memory_order_release);
        editorHolds.store(0, std::memory_order_release);
    } else {
        nestedBusy.store(0, std::memory_order_release);
    }
}

void MVSongTrackPlug::requestProgram(int32_t program)
{
    // One request at a time: while a program is flagged or its number still pending, further ones
    // are dropped, not queued.
    if (program < 0 || programRequested.load(std::memory_order_acquire)
        || pendingProgram.load(std::memory_order_acquire) >= 0)
        return;
    setBusy();
    // The number is stored before the flag, so whoever sees the flag also finds the number.
    pendingProgram.store(program, std::memory_order_release);
    programRequested.store(1, std::memory_order_release);
}

void MVSongTrackPlug::requestBank(int32_t bank)
{
    if (bank < 0 || bankRequested.load(std::memory_order_acquire) || pendingBank.load(std::memory_order_acquire) >= 0)
        return;
    setBusy();
    pendingBank.store(bank, std::memory_order_release);
    bankRequested.store(1, std::memory_order_release);
}

void MVSongTrackPlug::cancelRequests()
{
    // The flags fall before the numbers, so a handler that looks in between finds no request
    // rather than a request without its number.
    programRequested.store(0);
    bankRequested.store(0);
    pendingProgram.store(-1);
    pendingBank.store(-1);
    clearBusy();
}

void MVSongTrackPlug::handleRequests()
{
    // The exchange reads and clears the flag in one step, so a request is handled once. Banks come
    // before programs because a program number counts within the selected bank.
    if (bankRequested.exchange(0, std::memory_order_acq_rel)) {
        const int32_t bank = pendingBank.load(std::memory_order_acquire);
        if (bank >= 0) {
            setBusy();
            LockGuard guard(engineLock);
            const float savedGain = songTrackGain();
            // The volume is 0 during the switch and comes back afterwards, whether or not the bank
            // was selected.
            setMasterVolume(0.0f);
            bool selected = false;
            if (!waitForRampedBlock()) {
                logError("Bank %d not selected: the audio thread did not leave its block\n", bank);
            } else if (selectBank(bank)) {
                const int32_t program = pendingProgram.load(std::memory_order_acquire);
                // The range is checked against the new bank's list. A program requested together
                // with the bank is selected here, and its flag is cleared so that the program
                // branch does not select it again.
                if (program >= 0 && program < programCount()) {
                    programRequested.store(0, std::memory_order_release);
                    selectProgram(program);
                    rebuildRouting();
                    pendingProgram.store(-1, std::memory_order_release);
                    selected = true;
                }
                if (!isActive())
                    GoActive();
            }
            setMasterVolume(savedGain);
            if (!selected)
                setCurrentProgramEntry(0);
            if (Mrv2Editor* view = mrvEditor())
                view->refreshKitDisplay();
            clearBusy();
        }
        // Back at -1, requestBank accepts the next request. A program still flagged waits for the
        // next call.
        pendingBank.store(-1, std::memory_order_release);
        return;
    }
    if (!programRequested.exchange(0, std::memory_order_acq_rel))
        return;
    const int32_t program = pendingProgram.load(std::memory_order_acquire);
    if (program >= 0 && program < programCount()) {
        setBusy();
        LockGuard guard(engineLock);
        Mixer& desk = getMixer();
        // The program branch mutes at the mixer's output gain and saves it first, so that both
        // outcomes below restore it.
        const float savedGain = desk.outputGain;
        desk.outputGain = 0.0f;
        // Pads and routing are replaced only once the audio thread is outside; otherwise the old
        // program stays and the request is used up.
        if (waitForRampedBlock() && suspendProcessing()) {
            selectProgram(program);
            rebuildRouting();
        } else {
            logError("Program %d not selected: the audio thread did not leave its block\n", program);
        }
        resumeProcessing();
        desk.outputGain = savedGain;
        clearBusy();
    } else if (isBusy()) {
        // A request outside the program list is consumed and changes nothing.
        clearBusy();
    }
    // Reset last: until then requestProgram turns new requests away, so none can overwrite the
    // number being handled.
    pendingProgram.store(-1, std::memory_order_release);
}

int32_t MVSongTrackPlug::fxIdle()
{
    Gorvik::fxIdle();
    // While the kit editor is open, requests are not handled here and stay pending; with no
    // editor, or with it closed, this idle call carries them out.
    Mrv2Editor* view = mrvEditor();
    if (!view || !view->kitEditor()->isOpen())
        handleRequests();
    refillPools();
    // The loader is woken only when nothing holds it back and the samples are within the memory
    // limit, so that idle calls do not load beyond it.
    if (!loadHold) {
        const MicSet& set = micSet();
        if (!set.overMemoryLimit())
            Loader::wake();
    }
    return 1;
}
