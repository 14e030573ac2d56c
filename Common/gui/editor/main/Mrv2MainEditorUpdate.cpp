// The open window's periodic update: everything the instrument, the loader,
// the audio thread and earlier GUI events left for later is served here, in a
// fixed order, without blocking. Periods compare unsigned differences, so a
// stored time ahead of the clock (a wrapped counter) fires too.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorCrossThread.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPresetCommands.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"

#include "gui/editor/main/EditorDatabaseViews.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/KitPieces.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/widgets/browser/FadrelDataBrowser.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "database/SQLMidiConnection.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/EditorPages.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/kit/KitLayout.h"
#include "kit/LibraryScan.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "sampledata/MicSet.h"
#include "midi/MidiLoop.h"
#include "kit/Position.h"
#include "sampler/Pad.h"
#include "gui/editor/mixer/CMixer.h"
#include "gui/widgets/MovableViews.h"
#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "midi/MidiProvider.h"
#include "songtrack/MVSongMidiTrack.h"
#include "midi/MvMidiPlayer.h"
#include "midi/SongMidiTrack.h"
#include "gui/song/SongTrackView.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

// The song track started or stopped by itself since the last pass (it
// follows the host's transport, or reached its end).
bool takePlayStateChange(SongMidiTrack& song)
{
    auto* track = dynamic_cast<MVSongMidiTrack*>(&song);
    return track && track->playStateChanged.exchange(false, std::memory_order_acq_rel);
}

// What the notices ask of the main window: the path notice applies the
// chosen folder, the update notice opens the maker's page.
class MainDialogCalls : public DialogEditorCalls
{
public:
    explicit MainDialogCalls(Mrv2MainEditor& editor) : editor(editor) {}
    void applyChosenSoundPath() override { editor.applyPendingSoundPath(); }
    void startAudioExport(int32_t bits) override { editor.exportSongAsWave(bits); }
    void openWebPage(const std::string& address) override { editor.shellOpen(address.c_str(), nullptr); }

private:
    Mrv2MainEditor& editor;
};

}  // namespace

std::string Mrv2MainEditor::excludedLibrariesText() const
{
    if (!instrument)
        return {};
    std::string list;
    const MVXNameList& libraries = instrument->libraryList();
    for (size_t i = 0; i < libraries.size(); ++i) {
        const MVXName* library = libraries.at(int(i));
        if (!library || !library->requiresNewer(kProductPrefix, kProgramVersion))
            continue;
        if (!list.empty())
            list += ", ";
        list += library->displayName() + " requires " + library->requiredVersion(kProductPrefix).value_or("");
    }
    if (list.empty())
        return {};
    return "The following MVX(s) have been excluded since they require\na newer version of Marovia:\n" + list;
}

std::string Mrv2MainEditor::refusedLibrariesText(const std::vector<LibraryRefusal>& refused)
{
    // The alert's text box holds three lines of about 50 characters: the
    // library's folder name (not its path), the reason and what to do.
    if (refused.empty())
        return {};
    const auto folderName = [](const std::string& folder) {
        std::string name = folder;
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        const size_t slash = name.find_last_of('/');
        return slash == std::string::npos ? name : name.substr(slash + 1);
    };
    const auto fit = [](std::string line) {
        return line.size() <= kAlertLineLimit ? line : line.substr(0, kAlertLineLimit - 3) + "...";
    };
    const auto capitalised = [](std::string line) {
        if (!line.empty() && line[0] >= 'a' && line[0] <= 'z')
            line[0] = char(line[0] - 'a' + 'A');
        return line;
    };
    std::string text;
    if (refused.size() == 1) {
        text = fit("'" + folderName(refused.front().folder) + "' was not loaded:") + "\n" +
               fit(capitalised(refused.front().reason) + ".");
    } else {
        std::string names;
        for (const LibraryRefusal& library : refused)
            names += (names.empty() ? "" : ", ") + folderName(library.folder);
        text = std::to_string(refused.size()) + " sound libraries were not loaded:\n" + fit(names);
    }
    return text + "\nRun ./dev install again to sign with your own key.";
}

std::string Mrv2MainEditor::scanLine(const std::string& text)
{
    if (text.size() <= kScanTextLimit)
        return text;
    return text.substr(0, kScanTextLimit) + "...";
}

float Mrv2MainEditor::layerFraction(int32_t layers, int32_t layer)
{
    // A single layer has no span to place the hit in: it is the top one.
    if (layers <= 1)
        return 1.f;
    return float(layers - layer - 1) / float(layers - 1);
}

bool Mrv2MainEditor::isAudioInactiveShown() const
{
    return topBar->audioInactiveIcon && topBar->audioInactiveIcon->isVisible();
}

void Mrv2MainEditor::armDeferredAction(int32_t action)
{
    updateState->armDeferred(action, currentTicks());
}

bool Mrv2MainEditor::isUserHoldingView() const
{
    return frame && (frame->getMouseDownView() != nullptr || isDraggingOut());
}

void Mrv2MainEditor::serveSearchScope()
{
    EditorProviderBridge* bridge = services->database ? services->database->providerBridge() : nullptr;
    if (!bridge)
        return;
    // "/" is the whole database: the provider searches without a restriction.
    std::vector<std::string> scope = searchScopePaths();
    if (scope.size() == 1 && scope.front() == "/")
        scope.clear();
    if (scope == session->publishedSearchScope)
        return;
    session->publishedSearchScope = scope;
    bridge->setFolderRestriction(std::move(scope));
}

void Mrv2MainEditor::periodicUpdate()
{
    if (updateState->idleBusy)
        return;   // a modal loop inside a step called us again
    updateState->idleBusy = true;

    serveAudioIndicator();
    serveBrowserInfo();
    if (updateState->libraryFitPending) {
        updateState->libraryFitPending = false;
        fitLibraryBrowserContent();
    }
    serveInsertProgress();
    serveSongwrightAvailability();
    serveIntensitySort();
    serveSearchScope();
    // Changer results, then the deferred actions with the trigger timers
    // between the first and the second.
    collectChangerThreads();
    blockEdits->idle(clock());
    const uint32_t ticks = currentTicks();
    serveDeferredAction(0, ticks);
    servePadTriggerTimers();
    for (int32_t action = 1; action < EditorUpdateState::kDeferredActions; ++action)
        serveDeferredAction(action, ticks);
    if (tagEditing)
        tagEditing->serveRequests();
    serveFileSelection();
    serveDatabaseLock();
    updateDatabaseCovers();
    if (session->databaseChanged) {
        session->databaseChanged = false;
        if (databaseViews->scanProgressPage && getModalPage() == databaseViews->scanProgressPage) {
            closeModalPage();
            databaseViews->scanProgressPage = nullptr;
        } else if (services->database) {
            services->database->refreshViews();
        }
    }
    if (!getModalPage())
        servePromptChain();
    if (!getModalPage())
        pieces->serveLibraryPrompt();
    pieces->idleUpdate();
    serveScanProgress();
    if (services->songwright)
        services->songwright->update();
    serveBrowserLists();
    serveDatabaseRebuild();
    updateTempoDisplay(false, false);
    // Song position of the groove player, every 30 ms while it runs.
    if (MvMidiPlayer* player = instrument ? instrument->previewPlayer() : nullptr;
        player && player->getPlayState() != MvMidiPlayer::kStopped) {
        const uint32_t now = clock();
        if (now - updateState->songPositionTime > kSongPositionPeriod) {
            // The place in the pass as the audio thread published it with
            // its last block (the player's own position is the clock's and
            // belongs to the audio thread).
            const MidiLoop* loop = player->currentLoop();
            const double length = loop ? loop->getRoundedLength() : 0.0;
            double position = player->publishedPassPosition();
            if (position < 0.0)
                position += length;
            session->songPosition = length > 0.0 ? position / length : 0.0;
            updateState->songPositionTime = now;
            showSongPositionOnPanel(position);
        }
    }
    MVSongEditor::periodicUpdate();
    serveAudioNotices();
    serveInstrumentHits();
    showPadHitsOnPieces();
    if (pageViews->mixerView)
        pageViews->mixerView->updateMeters();
    serveProgramChanges();
    // Values that MIDI learn or the host's automation set off this thread:
    // the controls showing them (the mixer's strips, the preset builder's
    // fields) follow here.
    if (instrument && isBuilt() && isEditorOpen())
        instrument->registry().forEach([](int32_t, MLParameterBase& parameter) {
            if (auto* shown = dynamic_cast<EditorParameterBase*>(&parameter); shown && shown->isDirty())
                shown->refreshDirty();
        });
    if (!getModalPage())
        servePresetMenus();
    if (crossThread->programChanged.exchange(false, std::memory_order_acq_rel) && isBuilt() && isEditorOpen()) {
        // The instrument's program changed (perhaps on a host thread): the
        // views follow here, on the GUI thread.
        ++updateState->viewRebuildCount;
        stopChangerThreads();
        closeViews();
        opened = true;
        buildViews();
    }
    // The song track view's own step: recorded events, its rectangles and
    // the play head, which follows the playing position.
    if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea->songTrackView); view && isBuilt() && isEditorOpen())
        view->idle();
    serveTransportState();
    serveUndoState();
    serveExportProgress();
    updatePlayAnimation();
    if (updateState->projectOpenRequested) {
        updateState->projectOpenRequested = false;
        if (instrument)
            openProject();
    }
    if (updateState->frameRedrawRequested) {
        updateState->frameRedrawRequested = false;
        if (frame)
            frame->invalid();
    }
    updateState->idleBusy = false;
}

void Mrv2MainEditor::serveAudioIndicator()
{
    const uint32_t now = clock();
    if (updateState->firstIdle) {
        updateState->firstIdle = false;
        crossThread->audioProcessed.store(false, std::memory_order_relaxed);
        updateState->audioCheckTime = now;
        return;
    }
    if (now - updateState->audioCheckTime <= kAudioCheckPeriod && !isAudioInactiveShown())
        return;
    const bool blocksSeen = crossThread->audioProcessed.exchange(false, std::memory_order_acq_rel);
    auto show = [this](CView* view, bool on) {
        if (!view || view->isVisible() == on)
            return;
        view->setVisible(on);
        if (on)
            bringViewToFront(view);
        view->invalid();
    };
    if (!blocksSeen) {
        show(topBar->audioInactiveIcon, true);
        if (isStandaloneHost())
            show(topBar->audioInactiveButton, true);
    } else {
        show(topBar->audioInactiveIcon, false);
        show(topBar->audioInactiveButton, false);
    }
    updateState->audioCheckTime = now;
}

void Mrv2MainEditor::serveSongwrightAvailability()
{
    // The Songwright works on the groove database: while it cannot be used
    // the button is disabled and an open panel closes, to open again with it.
    if (!services->database)
        return;
    if (!services->database->isDatabaseAvailable())
        setSongwrightButtonDisabled(true);
    else if (session->songwrightButtonDisabled && !isBlockEditing())
        setSongwrightButtonDisabled(false);
}

void Mrv2MainEditor::serveIntensitySort()
{
    SQLMidiConnection* user = services->database && services->database->isDatabaseAvailable() ? services->database->userConnection() : nullptr;
    if (!user)
        return;
    const int column = user->getSortColumn();
    if (column == kIntensitySortColumn && savedState->orgTempoPreview != 0)
        user->setSortOrder(kSecondIntensitySortColumn, 0);
    else if (column == kSecondIntensitySortColumn && savedState->orgTempoPreview == 0)
        user->setSortOrder(kIntensitySortColumn, user->getSortDescending());
}

MRV2FileSelector* Mrv2MainEditor::listOfSource(int32_t source) const
{
    if (source == kBrowserSource)
        return getLibraryBrowser();
    return source == kUserFilesSource ? getUserFileList() : nullptr;
}

void Mrv2MainEditor::serveFileSelection()
{
    if (!updateState->fileSelectionChanged)
        return;
    updateState->fileSelectionChanged = false;
    const bool playing = isPreviewPlaying();
    if (MRV2FileSelector* list = listOfSource(session->activeGrooveSource)) {
        list->setPlayState(playing);
    } else if (session->activeGrooveSource == kSearchResultsSource) {
        redrawSelectedResult();   // its play cell draws from the preview's state
    } else if (session->activeGrooveSource == kSearchPatternSource) {
        if (pageViews->groovePanel)
            pageViews->groovePanel->setDropZonePlaying(playing);
    } else if (services->songwright) {
        services->songwright->showPreviewPlayState(playing, session->activeGrooveSource);
    }
}

void Mrv2MainEditor::redrawSelectedResult()
{
    if (FadrelDataBrowser* results = pageViews->groovePanel ? pageViews->groovePanel->getResultBrowser() : nullptr)
        results->invalidRow(results->getSelectedRow());
}

void Mrv2MainEditor::showSongPositionOnPanel(double beats)
{
    const float fraction = float(std::clamp(session->songPosition, 0.0, 1.0));
    if (MRV2FileSelector* list = listOfSource(session->activeGrooveSource)) {
        list->setPlayPosition(fraction);
    } else if (session->activeGrooveSource == kSearchResultsSource) {
        redrawSelectedResult();   // its marker draws from the preview's position
    } else if (session->activeGrooveSource == kSearchPatternSource) {
        if (pageViews->groovePanel)
            pageViews->groovePanel->setDropZonePlayPosition(beats);
    } else if (services->songwright) {
        services->songwright->followPreviewPosition(fraction);
    }
}

void Mrv2MainEditor::serveDatabaseLock()
{
    if (!services->database)
        return;
    const bool wasLocked = crossThread->databaseLockedElsewhere.load(std::memory_order_acquire);
    if (services->database->isDatabaseLockedElsewhere()) {
        if (!wasLocked)
            logDebug("The groove database is held by another instance\n");
        crossThread->databaseLockedElsewhere.store(true, std::memory_order_release);
        return;
    }
    // Free again: what the other instance changed is read afresh.
    if (wasLocked && !services->database->isDatabaseLoading()) {
        crossThread->databaseLockedElsewhere.store(false, std::memory_order_release);
        session->databaseChanged = true;
    }
}

void Mrv2MainEditor::serveDeferredAction(int32_t action, uint32_t ticks)
{
    if (!updateState->takeDueDeferred(action, ticks, kDeferredDelay))
        return;
    switch (action) {
    case 1:
        if (session->currentPage != kSearchPage)
            showPage(kSearchPage);
        break;
    case 3:
        if (session->currentPage != kBrowserPage)
            showPage(kBrowserPage);
        break;
    case 4:
        if (savedState->browserExpanded && pageViews->userMidiPanel) {
            placeUserMidiPanel(session->windowWidth - 222);
            showUserMidiPanelHidden(false);
        }
        break;
    default:
        // 0 (the instrument popup) and 2 (the Songwright panel) open panels
        // this window does not carry.
        break;
    }
}

void Mrv2MainEditor::servePadTriggerTimers()
{
    const double now = double(currentTicks());
    const int32_t positions = instrument ? instrument->positionCount() : 0;
    for (size_t i = 0; i < updateState->padTriggerTimers.size(); ++i) {
        double& timer = updateState->padTriggerTimers[i];
        if (timer < 0.0 || timer >= now)
            continue;
        showPadHit(positions + int32_t(i), 0, 127);
        timer = -1.0;
    }
}

bool Mrv2MainEditor::servePromptChain()
{
    if (services->database && services->database->mustRebuild() && !updateState->rebuildPromptShown) {
        showPage(kSearchPage);
        updateState->rebuildPromptShown = true;
        return true;
    }
    if (services->database && services->database->hasDatabaseFailed() && !updateState->failedPromptShown) {
        showPage(kSearchPage);
        updateState->failedPromptShown = true;
        return true;
    }
    // Any step that applies answers the one-shot requests along with it.
    auto answered = [this] {
        updateState->libraryPromptCount = 0;
        updateState->soundPromptRequested = false;
        updateState->setPathRequested = false;
        return true;
    };
    if (services->database && services->database->requiresNewerProgram() && !updateState->updatePromptShown) {
        updateState->updatePromptShown = true;
        openModalPage(new RequireUpdateDialog(notices()));
        return answered();
    }
    if (updateState->setPathRequested) {
        updateState->setPathRequested = false;
        openModalPage(new ReallySetPathDialog(notices()));
        return answered();
    }
    // A refused library is told before the prompt for a library folder: the
    // folder may be right and the library in it refused.
    if (instrument && isEditorOpen() && isBuilt()) {
        const std::string refused = refusedLibrariesText(instrument->takeLibraryRefusals());
        if (!refused.empty()) {
            openModalPage(new AlertDialog(refused));
            return true;
        }
    }
    const bool noLibrary = instrument && instrument->currentLibrary < 0;
    if (updateState->libraryPromptCount > 0 || updateState->soundPromptRequested) {
        if (noLibrary || !instrument) {
            openModalPage(new SoundPromptPage(this, this));
        } else {
            const std::string name = instrument->libraryDisplayName(instrument->currentLibrary);
            openModalPage(new AlertDialog("The '" + name +
                                          "' sound library is not working correctly, please install the latest update."));
        }
        return answered();
    }
    if (instrument && instrument->takeNewerVersionMark()) {
        const std::string text = excludedLibrariesText();
        if (!text.empty())
            openModalPage(new AlertDialog(text));
        return answered();
    }
    const uint32_t now = clock();
    if (now - updateState->presetCheckTime > kPresetCheckPeriod) {
        updateState->presetCheckTime = now;
        // Without a library there is no preset to differ from.
        if (instrument && instrument->currentLibrary >= 0)
            setPresetChanged(!instrument->isReferenceUnchanged());
        return false;
    }
    // The sample-memory warning: once, until the memory was under its limit again.
    const bool over = instrument && instrument->micSet().overMemoryLimit();
    if (updateState->memoryWarningRequested || (over && !updateState->memoryWarningShown)) {
        updateState->memoryWarningShown = true;
        updateState->memoryWarningRequested = false;
        updateState->memoryIconShown = true;
        if (topBar->memoryIcon) {
            topBar->memoryIcon->setVisible(true);
            topBar->memoryIcon->invalid();
        }
        ++updateState->memoryPagesOpened;
        // The page's button reports the retry tag (command 173).
        openModalPage(new MemLimitPage(kMemoryRetryTag, this));
        return answered();
    }
    if (!over)
        updateState->memoryWarningShown = false;
    return false;
}

void Mrv2MainEditor::applyPendingSoundPath()
{
    if (updateState->pendingSoundPath.empty())
        return;
    setSoundLibraryFolder(std::move(updateState->pendingSoundPath));
    updateState->pendingSoundPath.clear();
}

DialogEditorCalls* Mrv2MainEditor::notices()
{
    if (!dialogCalls)
        dialogCalls = std::make_unique<MainDialogCalls>(*this);
    return dialogCalls.get();
}

void Mrv2MainEditor::servePresetMenus()
{
    if (!instrument)
        return;
    auto* userMenu = dynamic_cast<CMixPresetMenuBase*>(topBar->userPresetMenu);
    if (crossThread->stateApplied.exchange(false, std::memory_order_acq_rel)) {
        // The state's mix, preset and page are shown as the menus' own
        // changes are: the mixer page is built again on the state's channels.
        const int32_t user = instrument->userPresetHolder().presets.selected;
        if (user >= 0 && user < instrument->userPresetHolder().presets.size())
            presetCommands->userPresetsChanged = 1;
        else
            crossThread->libraryPresetChanged.store(1, std::memory_order_release);
        showPage(session->currentPage);
    }
    if (presetCommands->userPresetsChanged) {
        presetCommands->userPresetsChanged = 0;
        if (userMenu)
            userMenu->selectCurrent();
        const int32_t user = instrument->userPresetHolder().presets.selected;
        if (topBar->libraryPresetMenu) {
            topBar->libraryPresetMenu->checkOnly(-1);
            topBar->libraryPresetMenu->checkEntryById(instrument->getProgram(), true);
            if (user >= 0 && user < instrument->userPresetHolder().presets.size())
                topBar->libraryPresetMenu->setDisplayText(
                    instrument->userPresetHolder().presets.at(user)->name.c_str());
            topBar->libraryPresetMenu->checkSubMenuEntry(topBar->userPresetMenu, true);
            topBar->libraryPresetMenu->invalid();
        }
        refreshAfterKitChange();
    }
    if (crossThread->libraryPresetChanged.exchange(0, std::memory_order_acq_rel)) {
        presetCommands->presetMenuLibrary = instrument->currentLibrary;
        if (topBar->libraryPresetMenu) {
            topBar->libraryPresetMenu->checkOnly(-1);
            if (const char* title = topBar->libraryPresetMenu->setCurrentById(instrument->getProgram()))
                topBar->libraryPresetMenu->setDisplayText(title);
            topBar->libraryPresetMenu->checkEntryById(instrument->getProgram(), true);
            topBar->libraryPresetMenu->checkSubMenuEntry(topBar->userPresetMenu, false);
            topBar->libraryPresetMenu->invalid();
        }
        instrument->userPresetHolder().presets.selected = -1;
        if (userMenu)
            userMenu->selectCurrent();
        refreshAfterKitChange();
    }
}

void Mrv2MainEditor::flashNotLoaded(CDrumPad* view)
{
    CPict* flash = pieces->notLoadedFlashOf(view);
    if (!flash)
        return;
    flash->setAlphaValue(1.f);
    flash->invalid();
    if (frame && frame->getAnimator())
        frame->getAnimator()->addAnimation(flash, "FadeOut", new Animation::AlphaValueAnimation(0.f),
                                           new Animation::LinearTimingFunction(kNotLoadedFlash));
}

void Mrv2MainEditor::showPadHitsOnPieces()
{
    const bool hasPads = kitLayout && !kitLayout->pads().empty();
    crossThread->padHitRing.drain([&](uint32_t entry) {
        if (!hasPads)
            return;
        const int32_t piece = int8_t(entry & 0xff);
        const int32_t articulation = int32_t(entry >> 8 & 0xff);
        const int32_t velocity = int32_t(entry >> 16 & 0xff);
        CDrumPad* view = pieces->getPieceView(piece);
        if (!view)
            return;
        updateState->padHitsShown.push_back(entry);
        const Position* position = instrument ? instrument->positionAt(piece) : nullptr;
        int32_t layers = 0;
        bool loaded = false;
        if (position)
            for (const PadEntry& padEntry : position->padEntries)
                if (padEntry.pad) {
                    const int32_t count = padEntry.pad->layerVector().layerCount();
                    layers = std::max(layers, count);
                    for (int32_t row = 0; row < padEntry.pad->rowCount() && !loaded; ++row)
                        loaded = padEntry.pad->matrix().rows[row].isLoaded();
                }
        // A piece without its samples flashes its not-loaded picture; the
        // hit is still shown.
        if (position && !loaded)
            flashNotLoaded(view);
        if (layers > 0 && view->hitViews().size() > 1) {
            const int32_t layer = std::min(layers - 1, velocity * layers / 128);
            view->setPosition(layerFraction(layers, layer));
        }
        if (velocity != 0)
            view->hit(velocity, int32_t(clock()), articulation);
    });
}

void Mrv2MainEditor::serveProgramChanges()
{
    if (!instrument)
        return;
    // Program and bank changes that arrived by MIDI: applied here while the
    // window is open (the instrument's idle leaves them to us), dropped while
    // the user holds a view or drags.
    if (instrument->pendingBankNow() < 0 && instrument->pendingProgramNow() < 0)
        return;
    if (isUserHoldingView()) {
        instrument->cancelRequests();
        return;
    }
    stopChangerThreads();
    pieces->closePieceProperties();
    instrument->handleRequests();
    // The percussion pieces behind the kit positions show the new kit's drums.
    for (int32_t k = 0; k < KitPieces::kPercussionPieces; ++k)
        pieces->setupPadView(instrument->positionCount() + k);
    ++updateState->programChangesApplied;
}

void Mrv2MainEditor::serveTransportState()
{
    SongMidiTrack* song = instrument ? instrument->songTrack.get() : nullptr;
    if (!song)
        return;
    if (crossThread->transportShownPending.exchange(false, std::memory_order_acq_rel)) {
        // Host automation moved the transport: finish what the GUI owns.
        const bool playing = song->isPlaying() && !song->isStopPending();
        session->activeGrooveSource = kDefaultGrooveSource;
        updateState->fileSelectionChanged = true;
        if (MvMidiPlayer* player = instrument->previewPlayer())
            player->setPlaying(MvMidiPlayer::kStopped);
        if (playing && song->isRecording())
            updateState->undoStateChanged = true;
        if (!playing)
            song->setControllerRecorded(false);
        if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea->songTrackView))
            view->onPlayStateChanged(playing);
        if (topBar->stopButton && topBar->stopButton->getValue() != 0.f) {
            topBar->stopButton->setValue(0.f);
            topBar->stopButton->invalid();
        }
    } else if (!takePlayStateChange(*song) && !song->changePending()) {
        return;
    }
    const bool playing = song->isPlaying() && !song->isStopPending();
    if (topBar->playButton && topBar->playButton->getValue() != (playing ? 1.f : 0.f)) {
        topBar->playButton->setValue(playing ? 1.f : 0.f);
        topBar->playButton->invalid();
    }
    if (!playing && song->isRecording()) {
        song->setRecording(false);
        if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea->songTrackView)) {
            view->hideInsertMarkers();
            view->invalid();
        }
        updateState->undoStateChanged = true;
    }
    if (topBar->recordButton) {
        topBar->recordButton->setValue(song->isRecording() ? 1.f : 0.f);
        topBar->recordButton->invalid();
    }
    updateState->playAnimationActive = false;
}

void Mrv2MainEditor::serveUndoState()
{
    if (!updateState->undoStateChanged)
        return;
    updateState->undoStateChanged = false;
    updateUndoRedoButtons();
    const bool recording = instrument && instrument->songTrack && instrument->songTrack->isRecording();
    if (loopButton)
        loopButton->setMouseEnabled(!recording);
}

void Mrv2MainEditor::serveExportProgress()
{
    if (!instrument)
        return;
    if (instrument->exportRunning())
        setExportProgress(std::min(1.f, instrument->exportProgress()));
    else if (isExportRunning())
        runExport(false);
    // Once the export has ended, however it ended, the routing comes back.
    if (!isExportRunning())
        restoreExportRouting();
}
