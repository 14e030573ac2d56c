/*
 * Assembles the plug-in's main editor window from separate parts and is the face through which the
 * instrument and those parts reach each other. The constructor wires the parts in dependency
 * order, handing them references or callbacks; a large share of the methods below then just read,
 * set or forward to one part's state. Calls from the instrument mostly leave atomics or flags in
 * crossThread and updateState, which later idle passes pick up. Closing a window drops its view
 * pointers but keeps the parts, so the window can be built again. shutdown() stops the workers
 * first and clears the instrument pointers last, after which the null tests in these methods take
 * effect.
 */
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorTapPanel.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/EditorChangers.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/KitNoteListener.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/editor/main/KnockseekPanelHost.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/PresetBuilderHost.h"
#include "gui/editor/main/RhythmEngineLink.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/presets/InstrumentPresetLoad.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/mixer/CMixer.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "foundation/Log.h"
#include "midi/LoopContainer.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"
#include "midi/MidiLoop.h"
#include "midi/MidiProvider.h"
#include "gui/song/SongViewContainer.h"
#include "plugin/MidiFolderPaths.h"
#include "plugin/PortablePathConverter.h"
#include "plugin/Zod2Idiz.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/EditorGroovePeers.h"
#include "gui/editor/main/EditorUserMidiRows.h"
#include "gui/browser/LibraryManager.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/main/SongTrackLink.h"
#include "songwright/SongwrightModel.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/TransferState.h"

using namespace VSTGUI;

namespace {

// Top bar tab positions (frame coordinates, left/top) and the page each shows.
struct TabRow
{
    // The command value that pageTabCommand() compares with, so it has to be unique among the
    // rows: the first match wins.
    int32_t tag;
    const char* image;
    int left, top;
    const char* tooltip;
    int32_t page;
};
// The rows stand in the order in which the tabs appear from left to right, 95 apart (205, 300,
// 395, 490). That is not the page order, so a row's position must not be used as a page index;
// each row names its page itself.
constexpr TabRow kTabs[] = {
    {Mrv2MainEditor::kTagDrumsTab, "drums_tab.png", 205, 9, "Show the drums", Mrv2MainEditor::kDrumsPage},
    {Mrv2MainEditor::kTagBrowserTab, "browser_tab.png", 300, 9, "Browse MIDI files in folders",
     Mrv2MainEditor::kBrowserPage},
    {Mrv2MainEditor::kTagSearchTab, "search_tab.png", 395, 9, "Search for MIDI", Mrv2MainEditor::kSearchPage},
    {Mrv2MainEditor::kTagMixerTab, "mixer_tab.png", 490, 9, "Show the mixer", Mrv2MainEditor::kMixerPage},
};

// Index in pageTabs for a page (mixer, drums, browser, search), -1 for none.
int tabIndexOfPage(int32_t page)
{
    // Pages 0 to 3 map to themselves, and 4 or a negative page gives -1. getPageTab() turns that
    // -1 into a null tab.
    return page >= 0 && page < 4 ? page : -1;
}

}  // namespace

Mrv2Editor* createMrv2Editor(Zod2Idiz* instrument)
{
    // The nothrow form gives null when there is no memory for the editor object itself. An
    // exception thrown inside the constructor, for instance by one of its make_unique calls, still
    // reaches the caller.
    return new (std::nothrow) Mrv2MainEditor(instrument);
}

// A null instrument is accepted, and then every link derived from it is null too. Members are
// initialised in their declaration order, not in the order written here. The services dereference
// the session, so the session has to stay declared ahead of them in the class.
Mrv2MainEditor::Mrv2MainEditor(Zod2Idiz* instrument)
    : MVSongEditor(instrument), instrument(instrument),
      midiPaths(instrument ? &instrument->midiFolderPaths() : nullptr), portablePaths(midiPaths), songLink(instrument),
      songLayer(instrument), kitPositions(instrument), settings(instrument),
      mixerSection(instrument ? &instrument->mixerSection : nullptr),
      vendorCodes(instrument ? &instrument->vendorCodes : nullptr),
      projectFile(instrument ? &instrument->projectFile : nullptr), engineLayer(instrument),
      instrumentPresets(instrument ? &instrument->presets() : nullptr),
      editorLink(instrument ? &instrument->editorLink() : nullptr),
      crossThread(std::make_unique<EditorCrossThread>()),
      topBar(std::make_unique<EditorTopBar>()), databaseViews(std::make_unique<EditorDatabaseViews>()),
      tapPanel(std::make_unique<EditorTapPanel>()), updateState(std::make_unique<EditorUpdateState>()),
      pageViews(std::make_unique<EditorPageViews>()), session(std::make_unique<EditorSession>()),
      sharedImages(std::make_unique<EditorImages>()), songArea(std::make_unique<SongArea>()),
      services(std::make_unique<EditorServices>(EditorServices::Window{
          songLayer, midiPaths, *session, *this, [this](ModalPage* page) { openModalPage(page); },
          [this](const std::string& path) { return isInContainer(path); }}))
{
    // The remaining parts are made in the body because they need finished parts to refer to. A
    // part passed with a star below must exist by then, so moving one of these blocks up can
    // dereference an empty pointer. What is needed only later goes in as a callback and is looked
    // up at the time of the call.
    savedState = std::make_unique<EditorSavedState>(EditorSavedState::Window{
        songLayer, songLink, songTrack, stretch, session->lists(), session->pageState(), *services, *songArea,
        [this] { return isEditorOpen() && isBuilt(); }, [this] { showTimeSignature(); }, [this] { updateLoopButton(); },
        [this] { updateUndoRedoButtons(); }});
    sharedImages->overlayGrey = kOverlayGrey;
    sharedImages->overlayAlpha = kOverlayAlpha;
    // While MIDI learn waits for a controller, the window goes grey round the
    // control being learned.
    setLearnLook(kOverlayGrey, kOverlayAlpha, 0);
    setRectSize(kWindowWidth, kWindowHeight);
    savedState->orgTempoPreview = 0;

    // Left 1, top 29, right 676, bottom 442: 675 wide and 413 high. closeViews() sets this
    // rectangle again for the next opening, with the bottom at 173 when the conveniences are on.
    sharedImages->userFileTreeRect = CRect(1, 29, 676, 442);
    pieceViews = std::make_unique<KitPieceViews>(kitPositions, kitLayout);
    // blockEdits, changers and transportPart are still empty at this point, so they are handed
    // over as the holders themselves and not dereferenced. They are filled further down, and the
    // kit pieces must not use them before that.
    pieces = std::make_unique<KitPieces>(
        KitPieces::Window{*this, this->instrument, kitPositions, *session, *pageViews, *sharedImages, *crossThread,
                          *songArea, songArea->midiEditMenu, kitLayout, blockEdits, changers, transportPart,
                          [this](const char* text) { showAlert(text); }, [this] { return soundLibraryFolder(); }},
        *pieceViews);
    blockEdits = std::make_unique<BlockEditing>(*this);
    // The count callback leaves three pieces out when the instrument has xpads and stops at zero.
    // With xpads, 12 pieces give 9 and 2 pieces give 0; without xpads, 12 stay 12. It is worked
    // out at each call, so it follows a change of kit.
    changers = std::make_unique<EditorChangers>(EditorChangers::Window{
        *this, *songArea, *blockEdits, [this] { return pieces->selectedPieces(); }, *session,
        [this]() -> KitNoteListener& { return songBlockListener(); },
        [this] { return std::max(pieceCount() - (this->instrument && this->instrument->xpadCount() > 0 ? 3 : 0), 0); },
        [this] { showAlert(kNoRhythmNetworkAlert); }});
    // The preset commands reach the window through callbacks alone where its state can change
    // between calls: whether it is open, how many pieces the kit has, which tick is current. They
    // have to exist before the update pass, which takes them by dereference.
    presetCommands = std::make_unique<EditorPresetCommands>(EditorPresetCommands::Window{
        this->instrument, *topBar, *pageViews, *updateState, *pieces, *blockEdits, kitLayout,
        [this](bool changed) { showPresetChangedIcon(changed); }, [this] { updateLibraryLabel(); },
        [this](int32_t output) { setAllChannelOutputs(output); },
        [this](int32_t index) { return libraryProgramName(index); }, [this] { computeExpectedMemory(true); },
        [this] { return pieceCount(); },
        [this](double amount, int32_t piece) { startAmountChange(amount, piece, false); },
        [this] { return isEditorOpen() && isBuilt(); }, [this] { setSoloSelectedInstruments(true); },
        [this] { return currentTicks(); }});
    mainPages = std::make_unique<MainPages>(*this, *pageViews, *session, *savedState, *songArea, *sharedImages);
    updatePass = std::make_unique<EditorUpdatePass>(*this, *updateState, *crossThread, *session, *pageViews, *topBar,
                                                    *databaseViews, *presetCommands, *songArea);
    viewBuilder = std::make_unique<MainViewBuilder>(*this, *pageViews, *topBar, *sharedImages, *session, *savedState,
                                                    *updateState, *crossThread, *songArea, *databaseViews);
    songViews =
        std::make_unique<SongViewCalls>(SongViewCalls::Parts{*this, songLink, *blockEdits, *pieces, *services},
                                        *songArea, session->songAreaState(), session->grooveSource(),
                                        *pageViews);
    transportPart = makeTransport();
    tapPart = makeTapPanel();
    // The tap recorder is asked for at each use instead of being bound here, because it belongs to
    // the provider, and the provider goes away in shutdownWorkers() while this object stays.
    tempoDisplay = std::make_unique<EditorTempoDisplay>(EditorTempoDisplay::Window{
        songLink, frame, tempoField, tempoSlider, shownTempo, shownFixedTempo, *topBar,
        [this] { return isBuilt(); }, [this]() -> const Knockseek* { return tapRecorderOfProvider(); }});
    presetBuilder = std::make_unique<EditorPresetBuilder>(
        EditorPresetBuilder::Window{this->instrument, frame, *pageViews, session->pageState(), session->flags(),
                                    sharedImages->bitmapCache, this, kWindowHeight, [this] {
                                        // The builder calls this factory when it wants a host. It
                                        // dereferences the instrument without a test, so it may
                                        // run only between construction with an instrument and
                                        // shutdown().
                                        Zod2Idiz& plug = *this->instrument;
                                        return std::make_unique<PresetBuilderHost>(
                                            *this, plug, plug.presets(), instrumentPresetLoad(),
                                            *services, *mainPages,
                                            [this](CControl* control, int32_t id, const ParamAction& action) {
                                                showMidiLearnMenu(control, nullptr, id, &action);
                                            });
                                    }});
    transfer = std::make_unique<TransferState>();
    // The peers refer to transfer->asks, so the transfer state is made first and filled
    // afterwards. The services are passed twice because one object fills two of the peers' roles.
    transfer->peers = std::make_unique<EditorGroovePeers>(*session, *services, *services, *pageViews, transfer->asks);
    transfer->rows = std::make_unique<EditorUserMidiRows>(*services, *session);
    songFiles =
        std::make_unique<SongFiles>(*this, SongFiles::InstrumentParts{songLayer, mixerSection, vendorCodes, projectFile},
                                    *session, *groovePaths, *mainPages, transfer->rows);
    userMidi = makeUserMidiPanel();
}

void Mrv2MainEditor::loadSharedImages()
{
    sharedImages->load(kNoteImageCount);
}

Mrv2MainEditor::~Mrv2MainEditor()
{
    // The instrument normally ran shutdown already; an editor deleted
    // without it must not leave a thread behind, nor its idle listener.
    stopChangerThreads();
    finishTransfers();
    if (instrument) {
        // The hook is cleared only if it still points at this editor's own; one installed by
        // somebody else in the meantime stays in place. After shutdown() the instrument pointer is
        // null and the whole step is skipped.
        IdleHook* ours = services->instrumentIdleHook.get();
        instrument->editorLink().idleHook.compare_exchange_strong(ours, nullptr, std::memory_order_acq_rel);
    }
    // An open window has to close in this body: close() works with the parts, and those are
    // destroyed as soon as the body ends.
    if (frame)
        close();
    // The images go after the window, since its views may draw with them up to the moment they are
    // removed.
    sharedImages->release();
}

// --- the public face's reads and writes of the parts' state -------------------------------

const std::string& Mrv2MainEditor::getLastAlert() const
{
    // A reference to the stored text, so the next alert changes what the caller sees. Copy it to
    // keep it.
    return updateState->lastAlert;
}

int32_t Mrv2MainEditor::getPresetMenuLibrary() const
{
    return presetCommands->presetMenuLibrary;
}

int32_t Mrv2MainEditor::userPresetsChangedFlag() const
{
    return presetCommands->userPresetsChanged;
}

bool Mrv2MainEditor::wasMountsQuestionAsked() const
{
    return updateState->mountsQuestionAsked;
}

int32_t Mrv2MainEditor::getOrgTempoPreview() const
{
    return savedState->orgTempoPreview;
}

bool Mrv2MainEditor::isBrowserExpanded() const
{
    return savedState->browserExpanded;
}

const std::vector<VSTGUI::CBitmap*>& Mrv2MainEditor::getNoteImages() const
{
    return sharedImages->noteImages;
}

const VSTGUI::CRect& Mrv2MainEditor::getArrangerRect() const
{
    return sharedImages->arrangerRect;
}

const VSTGUI::CRect& Mrv2MainEditor::getArrangerRectClosed() const
{
    return sharedImages->arrangerRectClosed;
}

const VSTGUI::CRect& Mrv2MainEditor::getBrowserRectFull() const
{
    return sharedImages->browserRectFull;
}

const VSTGUI::CRect& Mrv2MainEditor::getBrowserRectShort() const
{
    return sharedImages->browserRectShort;
}

const VSTGUI::CRect& Mrv2MainEditor::getUserFileTreeRect() const
{
    return sharedImages->userFileTreeRect;
}

double Mrv2MainEditor::getPadTriggerTimer(int i) const
{
    // The index is not checked here. Callers must keep it within the timers, and the same holds
    // for setPadTriggerTimer().
    return updateState->padTriggerTimers[size_t(i)];
}

uint8_t Mrv2MainEditor::getOverlayGrey() const
{
    return sharedImages->overlayGrey;
}

uint8_t Mrv2MainEditor::getOverlayAlpha() const
{
    return sharedImages->overlayAlpha;
}

const std::string& Mrv2MainEditor::getStatusText() const
{
    return updateState->statusText;
}

bool Mrv2MainEditor::isMidiOutLit() const
{
    return updateState->midiOutLit;
}

const std::vector<uint32_t>& Mrv2MainEditor::getPadHitsShown() const
{
    return updateState->padHitsShown;
}

int32_t Mrv2MainEditor::libraryPresetChangedFlag() const
{
    // Pairs with the release store in onInstrumentNotify(), kind 3. Reading does not clear the
    // flag.
    return crossThread->libraryPresetChanged.load(std::memory_order_acquire);
}

bool Mrv2MainEditor::isSongwrightOpen() const
{
    return savedState->songwrightOpen;
}

bool Mrv2MainEditor::isDatabaseLockedElsewhere() const
{
    return crossThread->databaseLockedElsewhere.load(std::memory_order_acquire);
}

bool Mrv2MainEditor::isMidiOutputEnabled() const
{
    return pageViews->midiOutputEnabled;
}

int32_t Mrv2MainEditor::getContentWidth() const
{
    return pageViews->contentWidth;
}

int32_t Mrv2MainEditor::getContentHeight() const
{
    return pageViews->contentHeight;
}

bool Mrv2MainEditor::doesBackgroundFitWindow() const
{
    return pageViews->backgroundFitsWindow;
}

int32_t Mrv2MainEditor::getMainMenuBaseCount() const
{
    return pageViews->mainMenuBaseCount;
}

int32_t Mrv2MainEditor::getLibraryPresetCount() const
{
    return pageViews->libraryPresetCount;
}

const std::vector<VSTGUI::CView*>& Mrv2MainEditor::getKitPads() const
{
    // Empty while the window is closed, because closeViews() clears the list. The pointers are
    // borrowed from the frame and must not be kept beyond a closing.
    return pageViews->kitPads;
}

IScrollbarDrawer* Mrv2MainEditor::getListScrollbarDrawer() const
{
    return sharedImages->listScrollbarDrawer;
}

IScrollbarDrawer* Mrv2MainEditor::getHorizontalScrollbarDrawer() const
{
    return sharedImages->horizontalScrollbarDrawer;
}

VSTGUI::CBitmap* Mrv2MainEditor::getDrumOptionImage() const
{
    return sharedImages->drumOptionImage;
}

VSTGUI::CBitmap* Mrv2MainEditor::getPadNotLoadedImage() const
{
    return sharedImages->padNotLoadedImage;
}

VSTGUI::CBitmap* Mrv2MainEditor::getDrumOptionUnloadedImage() const
{
    return sharedImages->drumOptionUnloadedImage;
}

DragSymbol* Mrv2MainEditor::getGrooveDragSymbol() const
{
    return pageViews->grooveDragSymbol;
}

DragSymbol* Mrv2MainEditor::getKitPieceDragSymbol() const
{
    return pageViews->kitPieceDragSymbol;
}

VSTGUI::CView* Mrv2MainEditor::getUserMidiToggle() const
{
    return pageViews->userMidiToggle;
}

VSTGUI::CView* Mrv2MainEditor::getBrowserOptionsButton() const
{
    return pageViews->browserOptionsButton;
}

VSTGUI::CView* Mrv2MainEditor::getBrowserTopSlide() const
{
    return pageViews->browserTopSlide;
}

VSTGUI::CViewContainer* Mrv2MainEditor::getUserMidiPanel() const
{
    return pageViews->userMidiPanel;
}

VSTGUI::CView* Mrv2MainEditor::getBrowserFrame() const
{
    return pageViews->browserFrame;
}

void Mrv2MainEditor::onFileSelectionChanged()
{
    updateState->fileSelectionChanged = true;
}

bool Mrv2MainEditor::isFileSelectionChanged() const
{
    return updateState->fileSelectionChanged;
}

void Mrv2MainEditor::setLastPressedPieceView(VSTGUI::CView* view)
{
    pieceViews->lastPressedPieceView = view;
}

void Mrv2MainEditor::setTapRecorderActive(bool on)
{
    crossThread->tapRecorderActive.store(on, std::memory_order_release);
}

bool Mrv2MainEditor::onGuiThread() const
{
    // Compares the calling thread with the id recorded for the GUI thread. undoCountsChanged()
    // relies on the answer to keep other threads away from updateState.
    return std::this_thread::get_id() == crossThread->guiThread.load(std::memory_order_acquire);
}

void Mrv2MainEditor::requestMemoryWarning()
{
    // This and the request methods after it only note the wish. No dialog opens inside the call,
    // so they can be used in the middle of other work.
    updateState->memoryWarningRequested = true;
}

void Mrv2MainEditor::requestSetPathPrompt(std::string chosenPath)
{
    // The path is in place before the flag goes up, so whoever finds the flag set finds the
    // matching path. A second request before the first is served replaces its path.
    updateState->pendingSoundPath = std::move(chosenPath);
    updateState->setPathRequested = true;
}

void Mrv2MainEditor::requestLibraryPrompt()
{
    // A counter and not a flag, so two requests that come before either is served are still told
    // apart as two.
    ++updateState->libraryPromptCount;
}

void Mrv2MainEditor::requestSoundPrompt()
{
    updateState->soundPromptRequested = true;
}

bool Mrv2MainEditor::wasUpdatePromptShown() const
{
    return updateState->updatePromptShown;
}

void Mrv2MainEditor::requestProjectOpen()
{
    updateState->projectOpenRequested = true;
}

void Mrv2MainEditor::setPadTriggerTimer(int i, double ms)
{
    updateState->padTriggerTimers[size_t(i)] = ms;
}

bool Mrv2MainEditor::wasRebuildPromptShown() const
{
    return updateState->rebuildPromptShown;
}

int32_t Mrv2MainEditor::memoryPageOpenings() const
{
    return updateState->memoryPagesOpened;
}

int32_t Mrv2MainEditor::programChangesServed() const
{
    return updateState->programChangesApplied;
}

int32_t Mrv2MainEditor::viewRebuilds() const
{
    return updateState->viewRebuildCount;
}

void Mrv2MainEditor::setMixerView(CMixer* view)
{
    pageViews->mixerView = view;
}

CMixer* Mrv2MainEditor::getMixerView() const
{
    return pageViews->mixerView;
}

CPresetBuilder* Mrv2MainEditor::getPresetBuilder() const
{
    return pageViews->presetBuilder;
}

const std::string& Mrv2MainEditor::getPendingStateText() const
{
    return savedState->pendingStateText;
}

void Mrv2MainEditor::setSongwrightModel(SongwrightModel* model)
{
    // A borrowed pointer that this class does not delete. shutdownWorkers() calls into the model
    // to stop its loader thread, so it must live until then or be replaced by null first.
    savedState->songwrightModel = model;
}

bool Mrv2MainEditor::isBrowserCollapsed() const
{
    // The inverse of isBrowserExpanded(), read from the same flag, so the two cannot disagree.
    return !savedState->browserExpanded;
}

bool Mrv2MainEditor::isUpdateCheckPending() const
{
    return updateState->updateCheckPending;
}

int32_t Mrv2MainEditor::getSettingsPageToOpen() const
{
    return updateState->settingsTab;
}

bool Mrv2MainEditor::isSettingsRequested() const
{
    return updateState->settingsRequested;
}

VSTGUI::CView* Mrv2MainEditor::getLibraryListArea() const
{
    return pageViews->grooveBrowserView;
}

VSTGUI::CScrollView* Mrv2MainEditor::getQueryGrid() const
{
    return pageViews->queryGrid;
}

InstrumentPresetLoad Mrv2MainEditor::instrumentPresetLoad() const
{
    // Needs an instrument: the pointer is dereferenced untested, so this must not be called after
    // shutdown().
    return {*instrument, instrument->editorLink(), instrument->hostOptions(), instrument->settingSwitches};
}

BitmapCache& Mrv2MainEditor::images()
{
    return sharedImages->bitmapCache;
}

void Mrv2MainEditor::setOrgTempoPreview(int32_t on)
{
    // Any value but zero lets adoptGrooveSettingsForEmptySong() take over a groove's tempo along
    // with its time signature.
    savedState->orgTempoPreview = on;
}

void Mrv2MainEditor::setSongwrightOpenFlag(bool open)
{
    savedState->songwrightOpen = open;
}

void Mrv2MainEditor::markUndoStateChanged()
{
    updateState->undoStateChanged = true;
}

void Mrv2MainEditor::setArmedWhileStopped(bool armed)
{
    // Relaxed order is enough for a flag that stands alone. If other data were ever to be read on
    // the strength of this flag, the pair would need release and acquire, as the flags that
    // announce finished work have.
    crossThread->armedWhileStopped.store(armed, std::memory_order_relaxed);
}

bool Mrv2MainEditor::isArmedWhileStopped() const
{
    return crossThread->armedWhileStopped.load(std::memory_order_relaxed);
}

void Mrv2MainEditor::markSongChanged()
{
    crossThread->songChangedFlag.store(true, std::memory_order_relaxed);
}

bool Mrv2MainEditor::isSongChanged() const
{
    return crossThread->songChangedFlag.load(std::memory_order_relaxed);
}

bool Mrv2MainEditor::isBrowserInfoAnimating() const
{
    return browserLists->isBrowserInfoAnimating();
}

SQLiteMidiBrowserView* Mrv2MainEditor::getGroovePanel() const
{
    return pageViews->groovePanel;
}

MRV2SettingsView* Mrv2MainEditor::getSettingsWindow() const
{
    return pageViews->settingsWindow;
}

const SongArea& Mrv2MainEditor::getSongArea() const
{
    return *songArea;
}

SongArea& Mrv2MainEditor::getSongArea()
{
    return *songArea;
}

SongAreaViews& Mrv2MainEditor::songAreaViews()
{
    // The same object that getSongArea() returns, seen through its SongAreaViews type.
    return *songArea;
}

bool Mrv2MainEditor::conveniencesOn() const
{
    return session->conveniences;
}

void Mrv2MainEditor::shutdown()
{
    // The instrument deletes us after its own destruction: a window still
    // open closes first, then every worker stops, and nothing later reaches
    // the instrument.
    if (frame)
        close();
    // The workers stop while the instrument pointers are still set: this step waits for the audio
    // block and clears the instrument's idle hook through them. Clearing the pointers any earlier
    // would skip both without a message.
    shutdownWorkers();
    finishTransfers();
    if (services->trackLink)
        services->trackLink->detach();
    detachFromInstrument();
    // From here on the null tests in this class turn later calls into harmless answers:
    // songFollowsHost() gives false, libraryProgramName() gives no name, and browserPath() returns
    // its input. The destructor also leaves the instrument's hook alone.
    instrument = nullptr;
    midiPaths = nullptr;
    portablePaths = nullptr;
    songLink = nullptr;
    songLayer = nullptr;
    kitPositions = nullptr;
    settings = nullptr;
    mixerSection = nullptr;
    vendorCodes = nullptr;
    projectFile = nullptr;
    engineLayer = nullptr;
    instrumentPresets = nullptr;
    editorLink = nullptr;
}

// Takes the background work down from the outside in: first the audio thread's way to the tap
// recorder, then the preview loops, the database's work, the Songwright's loader, the database
// itself, the idle hook and finally the changer threads. Each step removes a user of something
// that a later step destroys, so the order matters.
void Mrv2MainEditor::shutdownWorkers()
{
    // The processing thread hands host notes to the provider's tap recorder:
    // it lets go of it before the provider goes.
    setTapRecorder(nullptr);
    tapPanel->tapCaptureOn = false;
    // Clearing the recorder pointer does not help a block that is already running with the old
    // one, hence the wait for that block to end. If the wait fails, it is logged and the teardown
    // goes on.
    if (instrument && !audioThreadLeft())
        logError("Editor teardown: the audio thread did not leave its block\n");
    if (grooveServices)
        grooveServices->releasePreview();   // the player plays none of the provider's loops
    if (services->database) {
        // The database loses its link to the window before it is stopped, and it is destroyed only
        // further down, once the Songwright's loader has finished with it.
        services->database->setWindowServices(nullptr);
        services->database->stop();
    }
    // The Songwright's loader joins before the database goes.
    if (services->songwright)
        services->songwright->shutdown();
    if (savedState->songwrightModel)
        savedState->songwrightModel->stopLoaderThread();  // one set from outside (a no-op after the above)
    // The lock covers just the move of the pointer. Destroying the database can take a while, and
    // doing so under the lock would block everyone who asks for the pointer and could deadlock if
    // the destruction needed the same lock. Others find either a whole database or null.
    std::unique_ptr<EditorDatabase> gone;
    {
        std::lock_guard<std::mutex> guard(services->databaseHandOver);
        gone = std::move(services->database);
    }
    gone.reset();
    // The instrument's idle no longer reaches us.
    if (instrument)
        instrument->editorLink().idleHook.store(nullptr, std::memory_order_release);
    stopChangerThreads();   // the amount changer, then the velocity changer
}

// --- settings and tempo --------------------------------------------------------------------

void Mrv2MainEditor::loadEditorSettings()
{
    savedState->loadEditorSettings();
}

void Mrv2MainEditor::saveEditorSettings()
{
    savedState->saveEditorSettings();
}

bool Mrv2MainEditor::isStandaloneHost() const
{
    // Without an instrument the answer is false, which reads like running inside a host. Code that
    // acts on the negation has to test the instrument separately, as songFollowsHost() does.
    return instrument && instrument->hostIsStandalone;
}

std::string Mrv2MainEditor::tempoText(double tempo, bool whole)
{
    return EditorTempoDisplay::tempoText(tempo, whole);
}

void Mrv2MainEditor::updateTempoDisplay(bool force, bool whole)
{
    tempoDisplay->updateTempoDisplay(force, whole);
}

void Mrv2MainEditor::changeTempoBy(int32_t tag, double delta)
{
    tempoDisplay->changeTempoBy(tag, delta);
}

void Mrv2MainEditor::tempoControlClicked(int32_t tag, int32_t kind)
{
    tempoDisplay->tempoControlClicked(tag, kind);
}

int32_t Mrv2MainEditor::timeSignatureCount()
{
    return EditorTransport::meterCount();
}

const char* Mrv2MainEditor::timeSignatureTitle(int32_t id)
{
    return EditorTransport::meterTitle(id);
}

// --- alerts ----------------------------------------------------------------------------------------

void Mrv2MainEditor::showAlert(const char* text)
{
    // Only an open window shows it; one asked for while closed is dropped.
    if (!isEditorOpen() || !isBuilt()) {
        logDebug("Alert while the window is closed: %s\n", text ? text : "");
        return;
    }
    // A null text still opens an alert, an empty one; only a closed window suppresses it.
    std::string shown = text ? text : "";
    // kAlertBytes counts a terminating zero, so at most kAlertBytes - 1 bytes of text stay. That
    // is the same limit showAlertFormatted() gets from its buffer.
    if (shown.size() >= kAlertBytes)
        shown.resize(kAlertBytes - 1);
    // The text is kept here as well as passed to the dialog, so getLastAlert() can still tell it
    // when the dialog is gone.
    updateState->lastAlert = shown;
    logDebug("Alert: %s\n", updateState->lastAlert.c_str());
    openModalPage(new AlertDialog(updateState->lastAlert));
}

void Mrv2MainEditor::showAlertFormatted(const char* format, ...)
{
    // Tested before the formatting, so a message for a closed window is dropped without the debug
    // line that showAlert() would write.
    if (!format || !isEditorOpen() || !isBuilt())
        return;
    char text[kAlertBytes];
    va_list values;
    va_start(values, format);
    // Text that is too long is cut to fit the buffer with its terminator, so the cut in
    // showAlert() does not come into play for it.
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    showAlert(text);
}

// --- the instrument's calls ------------------------------------------------------------------

void Mrv2MainEditor::refreshKitDisplay()
{
    // A kit change rewrites the blocks the changer threads work on.
    stopChangerThreads();
    // Takes back what showNoKit() set. This is done before the base refreshes, so the display is
    // redrawn with the kit counted as present.
    updateState->kitMissing = false;
    // State entries that came before the kit's pads apply now.
    applyPendingState();
    MVSongEditor::refreshKitDisplay();
}

void Mrv2MainEditor::rebuildViews()
{
    MVSongEditor::rebuildViews();
    // Raised after the base has finished, here and in updateAllViews(). The release store means
    // that a thread which sees the flag also sees the work done before it.
    crossThread->stateApplied.store(true, std::memory_order_release);
}

void Mrv2MainEditor::updateAllViews()
{
    MVSongEditor::updateAllViews();
    crossThread->stateApplied.store(true, std::memory_order_release);
}

void Mrv2MainEditor::showNoKit()
{
    stopChangerThreads();
    updateState->kitMissing = true;
}

void Mrv2MainEditor::showPadHit(int32_t key, int32_t flag)
{
    onPadHitFromInstrument(key, flag);
}

void Mrv2MainEditor::setStatusText(const char* text)
{
    // Goes into the cross-thread state and not into updateState->statusText, which is what
    // getStatusText() reads.
    crossThread->setStatusText(text);
}

void Mrv2MainEditor::showProgress(float fraction)
{
    // Each call overwrites the value before it, so a reader sees the latest progress and may miss
    // steps in between.
    crossThread->progress.store(fraction, std::memory_order_release);
}

void Mrv2MainEditor::notify(int32_t code)
{
    crossThread->notify(code);
}

void Mrv2MainEditor::audioTap(float** /*outputs*/, int32_t /*frames*/)
{
    // The samples themselves are ignored. The call merely leaves the mark that audio was processed
    // and stamps the time, which keeps the work on the audio thread small.
    crossThread->audioProcessed.store(true, std::memory_order_release);
    stampAudioTime();
}

// Both counts go unused, and a call from any thread but the GUI thread leaves no mark.
void Mrv2MainEditor::undoCountsChanged(int32_t, int32_t)
{
    // Every step the track records or takes back: the idle pass brings the
    // undo and redo buttons (and their tooltips) in line with the history.
    if (onGuiThread())
        updateState->undoStateChanged = true;
}

void Mrv2MainEditor::onInstrumentNotify(int32_t kind)
{
    // Kinds 3 and 4 just store atomics that are looked at later. Kinds 5 and 0 act on the editor's
    // parts at once, with no handover between threads. Other kinds are ignored.
    switch (kind) {
    case 3:
        crossThread->libraryPresetChanged.store(1, std::memory_order_release);
        break;
    case 4:
        crossThread->midiOutActivity.store(true, std::memory_order_release);
        break;
    case 5: presetCommands->userPresetsChanged = 1; break;
    case 0: updateUndoRedoButtons(); break;
    default: break;
    }
}

// --- lifecycle -----------------------------------------------------------------------------------

void Mrv2MainEditor::close()
{
    // Views go; threads that would report into them stop first.
    stopChangerThreads();
    // Saved while the views still stand, before the base takes the window down.
    // reloadSoundLibrary() calls closeViews() directly, so a reload does not pass through this
    // save.
    saveEditorSettings();
    MVSongEditor::close();
}

void Mrv2MainEditor::destroyViews()
{
    closeViews();
}

// Works in three stages: what outlives the window lets go of its views, the base destroys the
// views, and then every pointer to them is dropped. A part that keeps a view pointer of its own
// needs a line in the last stage, or it would point at a deleted view until the next build.
void Mrv2MainEditor::closeViews()
{
    // Set first, so that other threads are told the window is gone before any view is.
    crossThread->windowShown.store(false, std::memory_order_release);
    forgetGrooveViews();
    if (tagEditing)
        tagEditing->forgetPage();   // the browser page takes it with it
    if (services->songwright)
        services->songwright->setPanel(nullptr);   // the panel goes with the frame
    detachBrowserLists();   // the browser's lists outlive the window
    // The call names the base class on purpose. Unqualified, it would reach this class's
    // destroyViews(), which calls closeViews() again without end.
    MVSongEditor::destroyViews();
    kitLayout.reset();
    // Only the pointers are dropped here; the views themselves went with the frame.
    pageViews->kitPads.clear();
    pieces->forgetViews();
    blockEdits->forgetViews();
    if (transfer)
        transfer->browserViews = BrowserPageViews {};   // the frame took the views with it
    releaseRegisteredSubmenus();
    songArea->forget();
    if (tapPanel->knockseekPanel)
        tapPanel->knockseekPanel->forgetViews();
    forgetPresetBuilder();
    tapPanel->searchMenu = nullptr;
    // The session points back at the lists that survive the window, so code which uses them while
    // it is closed finds a live object. The pointers are borrowed; without transfer state the user
    // list is null.
    session->libraryBrowser = fileSelector.get();
    session->userFileSelector = transfer ? transfer->userFileList.get() : nullptr;
    topBar->forgetViews();
    pageViews->forgetViews();
    // Prepares the next opening: from top 29 the tree is 144 high with the conveniences on (bottom
    // 173) and 413 high without them (bottom 442).
    sharedImages->userFileTreeRect = CRect(1, 29, 676, conveniencesOn() ? 173 : 442);
}

SongArea::Context Mrv2MainEditor::songAreaContext()
{
    SongArea::Context context;
    // The context carries plain pointers to the frame and the editor's own members. It is meant to
    // be used at once, as buildSongArea() does, and not kept beyond the window's closing.
    context.frame = frame;
    context.listener = this;
    context.images = &sharedImages->bitmapCache;
    context.windowWidth = session->windowWidth;
    context.track = songTrack;
    context.songEditor = dynamic_cast<SongViewEditor*>(this);
    // The song view's edits of the blocks (power hand, accents) ask the kit.
    context.blockListener = &songBlockListener();
    context.arrangerRect = sharedImages->arrangerRect;
    context.arrangerRectClosed = sharedImages->arrangerRectClosed;
    context.songwrightOpen = savedState->songwrightOpen;
    context.makeSongwrightPanel = [this](const CRect& place, bool open) -> CViewContainer* {
        // Without a Songwright the result is null, so the caller has to cope with having no panel.
        // The frame is read when the callback runs, not when the context is made.
        return services->songwright ? services->songwright->buildPanel(place, frame, open) : nullptr;
    };
    return context;
}

void Mrv2MainEditor::buildSongArea()
{
    const SongArea::Context context = songAreaContext();
    // The edit menus come first, because the next call appends the articulation menu to them.
    songArea->buildEditMenus(context);
    // The drums page built its articulation menu first: the block MIDI menu offers it too.
    songArea->appendArticulationMenu(pieceViews->articulationMenu);
    songArea->buildSongViews(context);
    songArea->buildTrackLengthDialogViews(context);
    songArea->buildSongwrightPanel(context);
    // The editor keeps its own pointers to views the song area has just built. They can be taken
    // only after the build calls, and a new build needs them taken anew, as the old views are
    // gone.
    songView = songArea->songView;
    songMidiTrackView = songArea->songTrackView;
    undoButton = songArea->undoButton;
    redoButton = songArea->redoButton;
    setSongLengthViews(songArea->trackLengthDialog, songArea->trackLengthEdit);
}

void Mrv2MainEditor::refreshFromInstrument()
{
    if (!isEditorOpen() || !isBuilt())
        return;
    // What the instrument holds now (a restored state, a preset), shown by
    // the controls that stand for it.
    if (auto* master = dynamic_cast<EditorParameterBase*>(findParameter(kTagMasterVolume)))
        master->refresh(MLParameterBase::Index {0, 0, 0, 0});
    // Redrawn after the master volume parameter has been refreshed, so the slider shows the new
    // value.
    if (topBar->volumeSlider)
        topBar->volumeSlider->invalid();
    refreshControllerSlots();
    readControllerValues();
    refreshMixerView();
    // The follow-host button is on while the song has no tempo of its own.
    updateTempoDisplay(true, false);
}

CViewContainer* Mrv2MainEditor::getPageView(int32_t page) const
{
    // The range is tested on the signed value before the cast, so a negative page gives null and
    // does not turn into a huge index. A page whose view has not been built may give null too.
    return page >= 0 && page < int32_t(pageViews->pages.size()) ? pageViews->pages[size_t(page)] : nullptr;
}

COnOffButton* Mrv2MainEditor::getPageTab(int32_t page) const
{
    const int index = tabIndexOfPage(page);
    // Only the first four pages have a tab; for any other page the result is null.
    return index >= 0 ? pageViews->pageTabs[size_t(index)] : nullptr;
}

void Mrv2MainEditor::controlChanged(CControl* control, int32_t id, int32_t index1, int32_t index2, int32_t index3)
{
    valueChanged(control, id, index1, index2, index3);
}

bool Mrv2MainEditor::pageTabCommand(CControl* control, int32_t command)
{
    // A result of false tells the caller that the command belongs to no tab and is still to be
    // handled.
    for (const TabRow& row : kTabs)
        if (row.tag == command) {
            if (row.page == session->currentPage) {
                // A click flips an on/off button, so clicking the tab of the page already shown
                // would otherwise turn it off without any change of page.
                control->setValue(1.f);   // the shown page's tab stays lit
                control->invalid();
            } else {
                showPage(row.page);
            }
            return true;
        }
    return false;
}

void Mrv2MainEditor::controlEdit(bool begin, CControl* /*control*/, int32_t id, int32_t /*index1*/,
                                 int32_t /*index2*/, int32_t /*index3*/)
{
    // Only the end of an edit counts. The forced update replaces whatever was typed, so a text
    // that was not accepted does not remain in the field.
    if (id == kTagTempoField && !begin)
        updateTempoDisplay(true, false);   // the typed text gives way to the tempo in force
}

void Mrv2MainEditor::setSoundLibraryFolder(std::string path)
{
    if (instrument)
        instrument->setLibraryRoot(path);
    // The new root is set before this call, because the library is selected again in here. The
    // database hears of the folders afterwards, when the selection is done.
    reloadSoundLibrary(-1);
    if (services->database && instrument) {
        services->database->foldersChanged();
        // The search starts again (filters kept) once a MIDI library is there.
        services->database->setErrorState(userMidiFolderHasSubfolders() ? 0 : EditorDatabase::kNoLibraryError);
    }
}

void Mrv2MainEditor::reloadSoundLibrary(int32_t library)
{
    stopChangerThreads();
    // Noted before the library changes, since it decides both the hiding and the rebuild. With a
    // closed window only the selection takes place, and the views are built at the next opening.
    const bool wasOpen = isEditorOpen() && frame;
    if (wasOpen)
        frame->setVisible(false);
    if (instrument)
        instrument->selectLibrary(library);
    if (wasOpen) {
        closeViews();
        // Set by hand because this path rebuilds the views without going through an opening of the
        // window. The frame stays hidden until the new views are complete, so no half-built state
        // is shown.
        opened = true;
        buildViews();
        frame->setVisible(true);
        frame->invalid();
    }
}

// --- idle ---------------------------------------------------------------------------------------

void Mrv2MainEditor::idle()
{
    // Thread results are collected whether or not the window is open.
    collectChangerThreads();
    serveDatabaseNotices();
    // A state text can wait here until there is something to apply it to; refreshKitDisplay()
    // makes the same attempt as soon as a kit arrives.
    if (!savedState->pendingStateText.empty())
        applyPendingState();
    serveKnockseekPanel();
    if (getModalPage())
        serveUpdateCheck();
    updateGroovePanel();
    serveSettingsWindow();
    // The song grew past its end while the host played on.
    if (services->trackLink && services->trackLink->takeRelayout() && songArea->songView)
        songArea->songView->invalid();
    // The base's pass comes last, so it already works with the collected thread results, the
    // database notices and any pending state.
    MVSongEditor::idle();
}

void Mrv2MainEditor::serveDatabaseNotices()
{
    if (!services->database)
        return;
    // The provider's own step first: a finished first load clears its
    // loading state, with or without a window.
    services->database->idleStep();
    // Taken after the database's own step, so notices raised by that step are served in the same
    // pass. One value can carry several notices, hence separate tests and no switch.
    const uint32_t notices = services->database->takeNotices();
    if (notices & EditorDatabase::kNoticeMountsChanged)
        loadMounts();
    if (notices & EditorDatabase::kNoticeDialog)
        databaseDialogRequested(services->database->dialogMode());
    if (notices & EditorDatabase::kNoticeMidiOutput)
        if (const EditorProviderBridge* bridge = services->database->providerBridge())
            setMidiOutputHint(bridge->midiOutputIndicator());
    // Zero means that no meter was asked for. Otherwise one number sits above the low byte and the
    // other in it: 0x0304 is split into 3 and 4. A pair that the menu does not list gives a
    // negative index and is ignored.
    if (const uint32_t meter = services->database->takeRequestedMeter()) {
        const int32_t id = timeSignatureMenuIndex(int32_t(meter >> 8), int32_t(meter & 0xff));
        if (id >= 0) {
            changeTimeSignature(id);
            showTimeSignatureEntry(id);
        }
    }
    // Either notice is enough to ask the database again whether it is available.
    if (notices & (EditorDatabase::kNoticeDatabaseLoaded | EditorDatabase::kNoticeReaderRestart))
        databaseViews->databaseUnavailable = !services->database->isDatabaseAvailable();
    if ((notices & EditorDatabase::kNoticeShowBrowser) && !isSliding())
        showPage(kBrowserPage);
}

void Mrv2MainEditor::serveAudioNotices()
{
    crossThread->serveAudioNotices(*updateState, topBar->midiOutLamp, currentTicks());
}

// --- changer threads (EditorChangers) ------------------------------------------------------

void Mrv2MainEditor::loadKnockseekWeightsFor(const MidiDrumContainer& block)
{
    changers->loadKnockseekWeightsFor(block);
}

RhythmEngineLink& Mrv2MainEditor::roomRhythm()
{
    return changers->roomRhythm();
}
BlockAmountChanger::Context Mrv2MainEditor::amountChangerContext()
{
    return changers->amountChangerContext();
}
void Mrv2MainEditor::startAmountChange(double amount, int32_t index, bool flag)
{
    changers->startAmountChange(amount, index, flag);
}
void Mrv2MainEditor::startVelocityChange(double factor)
{
    changers->startVelocityChange(factor);
}
bool Mrv2MainEditor::amountChangeRunning() const
{
    // True as long as the thread object exists, so a thread that has done its work but has not
    // been collected yet still counts as running. The same goes for the velocity changer.
    return changers->amountThread != nullptr;
}
bool Mrv2MainEditor::velocityChangeRunning() const
{
    return changers->velocityThread != nullptr;
}
void Mrv2MainEditor::setAmountReference(double amount)
{
    changers->amountReference = amount;
}
int32_t Mrv2MainEditor::changerHitCount() const
{
    return changers->changerHits;
}
int32_t Mrv2MainEditor::lastAmountSteps() const
{
    return changers->collectedAmountSteps;
}
int32_t Mrv2MainEditor::velocityChangesCollected() const
{
    return changers->collectedVelocityChanges;
}
AmountChangerThread* Mrv2MainEditor::amountWorker() const
{
    // A borrowed pointer, null when no change is under way. It must not be kept across
    // stopChangerThreads() or collectChangerThreads().
    return changers->amountThread.get();
}
VelocityChangerThread* Mrv2MainEditor::velocityWorker() const
{
    return changers->velocityThread.get();
}
void Mrv2MainEditor::stopChangerThreads()
{
    // Has to come before anything that replaces the kit, its blocks or the views, because the
    // workers use them. That is why the kit refresh, the library reload, the closing and the
    // teardown all call it.
    changers->stopChangerThreads();
}
void Mrv2MainEditor::collectChangerThreads()
{
    changers->collectChangerThreads();
}
int32_t Mrv2MainEditor::computeAmountSteps(const Thread& thread, double amount, int32_t index, bool flag)
{
    return changers->computeAmountSteps(thread, amount, index, flag);
}
void Mrv2MainEditor::applyVelocityFactor(const Thread& thread, float factor)
{
    changers->applyVelocityFactor(thread, factor);
}
void Mrv2MainEditor::finishVelocityChange(const Thread& thread)
{
    changers->finishVelocityChange(thread);
}

// --- what the groove panels, the settings and MIDI learn ask of the window ----------------------------

void Mrv2MainEditor::adoptGrooveSettingsForEmptySong(const MidiLoop* loop, double tempo)
{
    // Written as a negated comparison so that a tempo which is not a number is refused as well:
    // every comparison with such a value is false.
    if (!loop || !(tempo > 0.0) || !instrument || !songTrack)
        return;
    if (!isStandaloneHost() && instrument->songSequencer->getFixedTempo() == 0.0)
        return;  // the host's tempo rules
    // A song that already holds a block keeps its own tempo and time signature.
    if (songTrack->containerCount() > 0)
        return;
    // The tempo is taken over only with the original tempo preview on, the time signature in
    // either case.
    if (savedState->orgTempoPreview != 0)
        setSongTempo(tempo);
    // The denominator goes first: a loop in 3/4 is passed as 4, 3.
    setSongTimeSignature(loop->denominator, loop->numerator);
    showTimeSignatureEntry(-1);
}

void Mrv2MainEditor::setUserMidiFolders(const std::vector<std::string>& folders)
{
    bool changed = false;
    // Starts again from the head after each removal, until a pass removes nothing. With mounts A,
    // B and C and only B wanted, the first pass removes A, the second keeps B and removes C, and
    // the third finds nothing and ends the loop.
    for (bool removed = true; removed;) {
        removed = false;
        for (size_t i = 0; i < session->mountList.size(); ++i) {
            const MountInfo& mount = session->mountList[i];
            if (std::find(folders.begin(), folders.end(), mount.path) != folders.end())
                continue;
            // The tree entry goes first, because mount refers into the list: once the next line
            // has removed it, its name can no longer be read.
            folderTree.remove(mount.name);
            session->mountList.remove(&mount);
            removed = changed = true;
            break;  // the list changed: from its head again
        }
    }
    // The add call stands left of the "or", so it runs even when something has changed already;
    // the other way round, the folders after the first change would be skipped. A folder listed
    // twice is found at its second turn and not added again.
    for (const std::string& folder : folders)
        if (indexOfUserMidiFolder(folder) < 0)
            changed = addUserFolder(folder) || changed;
    // The database is marked only on a real difference, so passing the same folders again costs no
    // new scan.
    if (changed)
        session->databaseChanged = true;
}

EditorTagEditing& Mrv2MainEditor::tagEditor()
{
    // Made at the first use and kept from then on, which is why closeViews() tests for it. The
    // pages it refers to must exist by the time of that first call.
    if (!tagEditing)
        tagEditing = std::make_unique<EditorTagEditing>(*this, session->pageState(), session->flags(), *pageViews,
                                                        *services, *songArea, *mainPages, *libraryPage);
    return *tagEditing;
}

COptionMenu* Mrv2MainEditor::learnPresetsMenu()
{
    // Made by the first request that finds an instrument and then reused. Without an instrument
    // and without an earlier menu the result is null, which callers have to expect.
    if (!sharedImages->learnPresets && instrument)
        sharedImages->learnPresets =
            new CMixPresetMenu(this, nullptr, CRect(), this, kTagLearnPresets, nullptr, instrument->midiLearnPresets,
                               CMixPresetMenuBase::kNoUserSubMenu, std::nullopt, "User Presets");
    return sharedImages->learnPresets;
}

std::optional<std::string> Mrv2MainEditor::libraryProgramName(int32_t index)
{
    return instrument ? instrument->programName(index) : std::nullopt;
}

bool Mrv2MainEditor::hostIsSonar() const
{
    // Looks for the name anywhere in the host's product string, with exact case, so further words
    // before or after it do not matter.
    return instrument && std::strstr(instrument->hostProductString(), "SONAR") != nullptr;
}

// Without a converter, as after shutdown(), the path comes back unchanged.
std::string Mrv2MainEditor::browserPath(const std::string& grooveParts)
{
    // Blocks keep the portable form, so a song opens on another machine.
    return portablePaths ? portablePaths->toPortablePath(grooveParts) : grooveParts;
}

bool Mrv2MainEditor::hasBrowserPath(const LoopContainer& block)
{
    return block.browserPathParts.size() > 0;
}

bool Mrv2MainEditor::songFollowsHost()
{
    // A fixed tempo of exactly 0.0 stands for a song with no tempo of its own, so a song with a
    // fixed tempo of 120 does not follow the host. A standalone program has no host to follow.
    return instrument && !instrument->hostIsStandalone && instrument->songSequencer->getFixedTempo() == 0.0;
}

bool Mrv2MainEditor::audioThreadLeft()
{
    // With no instrument there is no audio thread to wait for, so the answer is true. False means
    // that the wait did not succeed, which shutdownWorkers() logs.
    return !instrument || instrument->waitForAudioBlock();
}

// Ties the size of the page arrays to the page numbers: the query page has to stay the last one.
// Adding a page after it, or changing one side alone, stops the build here instead of letting a
// page index run past the arrays.
static_assert(EditorPageViews::kPageCount == Mrv2MainEditor::kQueryPage + 1);
