// The editor's one-time initialisation, run when the host opens the
// instrument and before any window exists: the parameter objects under their
// fixed ids, the knob-action prototypes, the ten host slots on the relay, and
// the long-lived services that need no window.
#include <filesystem>
#include <thread>

#include "plugin/ActionBinding.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "gui/editor/params/KnobActions.h"
#include "foundation/Log.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/ProviderDatabase.h"
#include "foundation/PathUtil.h"
#include "foundation/Parse.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "gui/editor/params/RightClickControls.h"
#include "songtrack/MVSongMidiTrack.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/editor/main/SongTrackLink.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/editor/main/KitPieceCatalogue.h"
#include "gui/editor/main/KitPieces.h"
#include "midi/SongMidiTrack.h"
#include "gui/editor/params/SongTransportParams.h"
#include "gui/widgets/tree/TreeData.h"
#include "gui/editor/main/UserTreeListener.h"
#include "plugin/ProductFolders.h"
#include "plugin/Zod2Idiz.h"
#include "gui/editor/mixer/CMixer.h"

using namespace VSTGUI;

namespace {

// The parameters' view of the editor: open state, thread, and the controls
// that show a value.
class MainParameterHost : public ParameterEditor
{
public:
    // Remembers the constructing thread as the GUI thread, so the object has to be made there;
    // onGuiThread compares every later caller with it.
    explicit MainParameterHost(Mrv2MainEditor& editor) : editor(editor), guiThread(std::this_thread::get_id()) {}
    // An editor that is open but whose views are not yet built counts as closed, which keeps
    // parameters from reaching for controls too early.
    bool isEditorOpen() const override { return editor.isEditorOpen() && editor.isBuilt(); }
    bool hasMixerView() const override { return editor.getMixerView() != nullptr; }
    bool onGuiThread() const override { return std::this_thread::get_id() == guiThread; }
    // Null while there is no mixer view; the view is looked up afresh on each call because it can
    // come and go with the window.
    CControl* mixerControl(int32_t id, int32_t strip) override
    {
        return editor.getMixerView() ? editor.getMixerView()->stripControl(id, strip) : nullptr;
    }
    CControl* micFadeControl(int32_t mic) override
    {
        return editor.getMixerView() ? editor.getMixerView()->fadeControlOf(mic) : nullptr;
    }
    CControl* relayKnob(int32_t slot) override { return editor.controllerControl(slot); }
    CControl* masterVolumeKnob() override { return editor.getVolumeSlider(); }
    CControl* transportButton(int32_t id) override { return editor.getTransportButton(id); }
    // The second argument is ignored, and the editor is always given false in its place.
    void startStopSong(bool start, bool) override { editor.setSongPlaying(start, false); }
    void stopAndRewind(bool) override { editor.stopAndRewind(false); }
    void setArmedWhileStopped(bool armed) override { editor.setArmedWhileStopped(armed); }
    void songChanged() override { editor.markSongChanged(); }
    // The panel fills in the shown index; without a panel the result is null and the index is left
    // untouched.
    CControl* builderField(int32_t id, ParamIndex* shown) override
    {
        CPresetBuilder* panel = editor.getPresetBuilder();
        return panel ? panel->builderField(id, shown) : nullptr;
    }

private:
    Mrv2MainEditor& editor;
    std::thread::id guiThread;
};

// What a pad action asks of the kit: positions and articulations by index.
class InstrumentPadFlags : public PadFlagsSource
{
public:
    // Keeps only a reference, so the instrument must outlive this object, which the editor's
    // services own.
    explicit InstrumentPadFlags(Zod2Idiz& instrument) : instrument(instrument) {}
    // Valid positions run from 0 to the count less one; articulationFlags relies on this test
    // before it asks for a row.
    bool hasPosition(int32_t position) const override
    {
        return position >= 0 && position < instrument.positionCount();
    }
    // Answers -1 for a position or articulation that does not exist and 0 for one that does. For a
    // position with three pad entries, articulations 0 to 2 give 0, while 3 and -1 give -1.
    int32_t articulationFlags(int32_t position, int32_t articulation) const override
    {
        const Position* row = hasPosition(position) ? instrument.positionAt(position) : nullptr;
        if (!row || articulation < 0 || size_t(articulation) >= row->padEntries.size())
            return -1;
        return 0;   // the kit model marks no loner classes
    }

private:
    Zod2Idiz& instrument;
};

// What the instrument's idle calls on the editor.
class EditorIdleHook : public IdleHook
{
public:
    explicit EditorIdleHook(Mrv2MainEditor& editor) : editor(editor) {}
    // Keeps the lock state up to date while no window is there to do it; pollDatabaseLock itself
    // decides when there is nothing left to ask.
    void onIdle() override { editor.pollDatabaseLock(); }

private:
    Mrv2MainEditor& editor;
};

}  // namespace

// Runs the set-up once, in an order the steps depend on: the parameter host before the parameters
// that point to it, the relay before the host slots bound to it, and the song track before its
// loop setting. Without an instrument, the steps that need one are skipped.
void Mrv2MainEditor::BasicInitialize()
{
    if (session->initialized) {
        logDebug("Editor BasicInitialize: already done\n");
        return;
    }
    // Set before the work begins, so a call that comes back in during the set-up returns at once
    // instead of registering everything twice.
    session->initialized = true;
    logDebug("Editor BasicInitialize\n");
    loadKnobMode();
    // The instrument read the same setting just before (its open runs us).
    if (auto text = instrument ? instrument->getSetting("Conveniences") : std::nullopt)
        session->conveniences = parseInt(*text) != 0;
    // Must come before registerParameters, which gives each parameter a plain pointer to this
    // host.
    parameterHost = std::make_unique<MainParameterHost>(*this);
    if (instrument) {
        // Registration comes first because bindHostSlots looks up the relay parameter in the
        // registry.
        registerParameters();
        installKnobActions();
        bindHostSlots();
    }
    loadMounts();
    // Text schemes: the groove list ends above the preset builder with Conveniences.
    sharedImages->userFileTreeRect = CRect(1, 29, 676, conveniencesOn() ? 173 : 442);
    setUpUserMidiFolder();
    setUpDatabase();
    createSongTracks();
    loadEditorSettings();
    // Just the first character counts: "1" turns the setting on, any other text turns it off, and
    // a missing or empty text leaves the value as it was.
    if (auto text = instrument ? instrument->getSetting("alwaysLoopSelected") : std::nullopt; text && !text->empty())
        session->alwaysLoopSelected = (*text)[0] == '1';
    // createSongTracks has run by now, so the setting reaches the track the instrument currently
    // holds; a track of another type is passed over.
    if (instrument)
        if (auto* track = dynamic_cast<MVSongMidiTrack*>(instrument->songTrack.get()))
            track->loopSelectedBlocks = session->alwaysLoopSelected;
    // A host may ask for the song to start from a known tempo.
    if (instrument && instrument->hostOptions().tempoFlag)
        instrument->songSequencer->setFixedTempo(120.0);
    checkMemoryWarning();
    if (instrument) {
        // The services own the hook and the instrument gets a plain pointer, so the hook must stay
        // alive as long as the instrument may call it.
        services->instrumentIdleHook = std::make_unique<EditorIdleHook>(*this);
        // Published last, when the database set-up is done. The release store makes the finished
        // hook visible to a thread that loads the pointer with acquire.
        instrument->editorLink().idleHook.store(services->instrumentIdleHook.get(), std::memory_order_release);
    }
}

// Makes two tracks on the same sequencer plug, kit listener and track link: one replaces the
// instrument's song track, the other stays with the services for the Songwright. Does nothing
// without an instrument.
void Mrv2MainEditor::createSongTracks()
{
    if (!instrument)
        return;
    // Made before both tracks, since each of them receives a plain pointer to it.
    services->trackLink = std::make_unique<SongTrackLink>(*songViews, *transportPart, running, songLink, portablePaths);
    KitNoteListener& kit = songBlockListener();
    auto first = std::make_unique<MRV2SongMidiTrack>(&instrument->sequencerPlug, &kit, services->trackLink.get());
    // The song's meter and loop settings carry over to the editor's track.
    if (const SongMidiTrack* old = instrument->songTrack.get()) {
        // Copied while the old track is still the instrument's; the adoption at the end puts the
        // new one in its place.
        first->numerator = old->numerator;
        first->denominator = old->denominator;
        first->setLoopActive(old->isLoopActive());
    }
    services->songwrightTrack = std::make_unique<MRV2SongMidiTrack>(&instrument->sequencerPlug, &kit, services->trackLink.get());
    // The window bundle gives the Songwright the editor's parts, which therefore have to exist by
    // now. The groove peers are passed as a call instead, so they are looked up when needed and
    // not at this point.
    services->songwright = std::make_unique<Mrv2Songwright>(Mrv2Songwright::Window{
        *this, portablePaths, songLink, *services, *session, *savedState, *pageViews, *sharedImages, songAreaViews(),
        [this]() -> GroovePeers& { return groovePeers(); }, kit, *mainPages, *transportPart, *tapPart, *userMidi,
        *searchEntry, *grooveDrop, *grooveActions, *hostDrag, *groovePaths});
    // A plain pointer into the Songwright's own model, valid only while services->songwright
    // lives.
    savedState->songwrightModel = &services->songwright->getModel();  // its lines of the editor's state
    // Taken before the move, which empties the unique pointer. From here the instrument owns the
    // track and the editor merely borrows it.
    songTrack = first.get();
    instrument->adoptSongTrack(std::move(first));
}

// Asks the database whether another holder has it locked, and stores the answer for other threads.
// A false answer is asked again at the next idle; a true one, or a shown window, ends the polling.
void Mrv2MainEditor::pollDatabaseLock()
{
    // Known once: the periodic update takes over when the window opens.
    if (crossThread->windowShown.load(std::memory_order_acquire)
        || crossThread->databaseLockedElsewhere.load(std::memory_order_acquire))
        return;
    // The same mutex guards the pointer's replacement in setUpDatabase, so the idle call cannot
    // meet a database that is being swapped.
    std::lock_guard<std::mutex> guard(services->databaseHandOver);
    if (EditorDatabase* db = services->database.get())
        crossThread->databaseLockedElsewhere.store(db->isDatabaseLockedElsewhere(), std::memory_order_release);
}

// Fills the registry with the transport, mixer, pad, output and preset builder parameters. They
// share one host and one set of targets, and other code finds them by id, so an id must not be
// changed alone.
void Mrv2MainEditor::registerParameters()
{
    // The targets hold addresses inside the instrument, so the registered parameters are usable
    // only as long as those parts stay where they are.
    ParameterTargets targets;
    targets.mixer = &instrument->getMixer();
    targets.displayChannels = &instrument->mixerView().displayChannels;
    targets.displayChannelCount = &instrument->mixerView().displayChannelCount;
    targets.reverseStereo = &instrument->reverseStereo;
    targets.panLinks = &instrument->mixerView().samePanMask;
    targets.knobs = &instrument->presetKnobs();
    targets.positions = &instrument->kitSetup().positions();
    ParameterEditor* host = parameterHost.get();
    Zod2Idiz* plug = instrument;
    // The transport parameters may act on any thread: they read the track the
    // sequencer plays, which a hand-over replaces atomically.
    const GrooveParam::TrackSource song = [plug]() { return plug->songSequencer->getSongTrack(); };

    ParameterRegistry& registry = instrument->registry();
    // A refused registration is logged and the rest go on, so one clash of ids does not cost the
    // editor its other parameters.
    auto add = [&](int32_t id, std::unique_ptr<MLParameterBase> parameter) {
        if (!registry.add(id, std::move(parameter)))
            logError("Editor parameter %d was not registered\n", int(id));
    };
    // In the order of creation; the ids are what presets, host slots and
    // controls look the parameters up by.
    add(51, std::make_unique<PlayParam>(host, song, "Song Play", "mplay"));
    add(52, std::make_unique<StopParam>(host, song, "Stop and Rewind", "stop"));
    add(55, std::make_unique<RecordParam>(host, song, "Song Record", "mrec"));
    add(54, std::make_unique<LoopSongParam>(host, song, "Loop Song Track", "loop"));
    // From here on the parameters work on the targets; the four transport ones above ask for the
    // song track at each use instead.
    add(kParamMixSolo, std::make_unique<MicSoloParam>(host, targets));
    add(kParamMixMute, std::make_unique<MicMuteParam>(host, targets));
    add(kParamMixPhase, std::make_unique<MicPhaseParam>(host, targets));
    add(kParamFade, std::make_unique<MicFadeParam>(host, targets));
    add(kParamMixVol, std::make_unique<MicVolParam>(host, targets));
    add(kParamMixPan, std::make_unique<MicPanParam>(host, targets));
    add(kParamMixPanRight, std::make_unique<MicPanRParam>(host, targets));
    add(kTagMasterVolume, std::make_unique<MasterVolParam>(host, targets));
    // bindHostSlots searches for this id and gives the parameter found to every host slot.
    add(kRelayId, std::make_unique<RelayParam>(host, targets));
    add(kParamPadPitch, std::make_unique<PadPitchParam>(host, targets));
    add(kParamPadSwell, std::make_unique<PadSwellParam>(host, targets));
    add(kParamPadRelease, std::make_unique<PadReleaseParam>(host, targets));
    add(kParamPadHold, std::make_unique<PadHoldParam>(host, targets));
    add(kParamPadAttack, std::make_unique<PadAttackParam>(host, targets));
    add(kParamPadDecay, std::make_unique<PadDecayParam>(host, targets));
    add(kParamPadSustain, std::make_unique<PadSustainParam>(host, targets));
    add(kParamPadOffset, std::make_unique<PadOffsetParam>(host, targets));
    add(kParamPadEnvEnable, std::make_unique<PadEnvEnableParam>(host, targets));
    add(kParamPadEnvTrig, std::make_unique<PadEnvTrigParam>(host, targets));
    add(kParamOutVolume, std::make_unique<OCVolParam>(host, targets));
    add(kParamOutRightVolume, std::make_unique<OCVolRParam>(host, targets));
    add(kParamOutPan, std::make_unique<OCPanParam>(host, targets));
    add(kParamOutPanRight, std::make_unique<OCPanRParam>(host, targets));
    add(kParamMicFade, std::make_unique<PBMicFadeParam>(host, targets));
    add(kParamMicBleed, std::make_unique<PBMicBleedParam>(host, targets));
    add(kParamBleed, std::make_unique<BleedParam>(host, targets));
    add(kParamSend, std::make_unique<PBSendParam>(host, targets));
    add(kParamSendBleed, std::make_unique<PBSendBleedParam>(host, targets));
    add(kParamEffect, std::make_unique<EffectParam>(host, targets));
}

void Mrv2MainEditor::installKnobActions()
{
    ActionPrototypes& prototypes = instrument->prototypes();
    prototypes.add(std::make_unique<ParamAction>());
    prototypes.add(std::make_unique<MicPAction>());
    prototypes.add(std::make_unique<MicRelPAction>());
    // Made before the pad action below, which keeps a plain pointer to it.
    services->padFlagsSource = std::make_unique<InstrumentPadFlags>(*instrument);
    prototypes.add(std::make_unique<SPadPAction>(services->padFlagsSource.get()));
}

void Mrv2MainEditor::bindHostSlots()
{
    // One relay parameter serves all slots; the slot number in the index tells them apart.
    MLParameterBase* relay = findParameter(kRelayId);
    // Slot 3, for example, gets an action with the index {3, 0, 0, 0}, so moving that host control
    // reaches entry 3 of the relay.
    for (int32_t slot = 0; slot < kHostSlots; ++slot)
        instrument->hostBindings.bind(
            slot, ActionBinding(std::make_unique<ParamAction>(ParamIndex {slot, 0, 0, 0}), relay, kRelayId, 0));
}

// Null without an instrument, so callers can ask at any time but have to test the answer.
MLParameterBase* Mrv2MainEditor::findParameter(int32_t id) const
{
    return instrument ? instrument->registry().findEditorParameterById(id) : nullptr;
}

// Finds or creates the user's MIDI folder and makes the provider that shows it as a tree. Does
// nothing without an instrument.
void Mrv2MainEditor::setUpUserMidiFolder()
{
    if (!instrument)
        return;
    session->userMidiFolder = appendPathComponent(ProductFolders::writeablePath(), kUserMidiFolderName);
    // With an error code passed in, the file system calls report a failure through it and do not
    // throw, so a folder that cannot be made does not stop the set-up.
    std::error_code error;
    if (!std::filesystem::is_directory(session->userMidiFolder, error))
        std::filesystem::create_directories(session->userMidiFolder, error);   // an empty tree when this fails
    TreeCtrlTextScheme scheme = TreeCtrlTextScheme::editorScheme();
    scheme.pitch = 19;
    BitmapCache images;
    scheme.setImages(nullptr, images.get("tree_selected_back.png"), images.get("tree_root_back.png"),
                     images.get("tree_root_selected_back.png"));
    // The listener comes first because the provider is constructed with a plain pointer to it.
    services->userTreeListener = std::make_unique<UserTreeListener>(*this);
    services->userFolderProvider =
        std::make_unique<UserFileSystemProvider>(session->userMidiFolder, services->userTreeListener.get(), scheme, 1);
}

// Returns a reference, so the case without a database needs a lasting empty string; a temporary
// one would be gone before the caller reads it.
const std::string& Mrv2MainEditor::getDatabaseMutexName() const
{
    static const std::string none;
    return services->database ? services->database->mutexName() : none;
}

namespace {
// A static inside a function is made at its first use, so a factory can be stored before any
// editor exists. All editors in the process share it.
Mrv2MainEditor::DatabaseFactory& databaseFactory()
{
    static Mrv2MainEditor::DatabaseFactory factory;
    return factory;
}
}  // namespace

// Affects only databases made afterwards, so it has to be called before BasicInitialize reaches
// setUpDatabase.
void Mrv2MainEditor::setDatabaseFactory(DatabaseFactory factory)
{
    databaseFactory() = std::move(factory);
}

// A stored factory takes precedence, and its result is returned even when null, which
// setUpDatabase allows for. Without one, the provider database is made from the instrument's
// parts.
std::unique_ptr<EditorDatabase> Mrv2MainEditor::makeDatabase()
{
    if (const DatabaseFactory& factory = databaseFactory())
        return factory(*this);
    // One mutex for every instance in the user's session; the provider takes
    // it for its database work, never here.
    return std::make_unique<ProviderDatabase>(
        EditorProviderBridge::InstrumentParts{songLayer, songLink, midiPaths, kitPositions}, kDatabaseMutexName,
        conveniencesOn());
}

void Mrv2MainEditor::setUpDatabase()
{
    // Built outside the lock, so an idle call waits only for the pointer to change hands and not
    // for the whole construction.
    std::unique_ptr<EditorDatabase> made = makeDatabase();
    {
        std::lock_guard<std::mutex> guard(services->databaseHandOver);
        services->database = std::move(made);
    }
    // A factory may return nothing; the editor then runs without a database, and the kit piece
    // catalogue is not loaded here either.
    if (!services->database)
        return;
    // Set before the reader starts, so the error is already in place when its work begins.
    if (instrument && !userMidiFolderHasSubfolders())
        services->database->setErrorState(EditorDatabase::kNoLibraryError);
    // The reader and the rhythm search name kit pieces from the catalogue.
    pieces->loadKitPieceCatalogue();
    services->database->setKitCatalogue(pieces->getCatalogue().getProvider());
    // Comes last, since the reader uses the catalogue handed over just above.
    services->database->startReader();
}

// Reads the instrument's memory state once for the icon; without an instrument the flag keeps its
// value.
void Mrv2MainEditor::checkMemoryWarning()
{
    if (!instrument)
        return;
    updateState->memoryIconShown = instrument->overMemoryLimit();
}
