// The open window's periodic update (EditorUpdatePass.h).
#include "gui/editor/main/EditorUpdatePass.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/main/SongAreaViews.h"
#include "gui/editor/main/EditorCrossThread.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPresetCommands.h"
#include "gui/editor/main/EditorPageViews.h"

#include "gui/editor/main/EditorDatabaseViews.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/widgets/browser/FadrelDataBrowser.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "database/ResultSortOrder.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/EditorPages.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/kit/KitLayout.h"
#include "kit/LibraryScan.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "midi/MidiLoop.h"
#include "kit/PadEntry.h"
#include "sampler/PadView.h"
#include "gui/editor/mixer/CMixer.h"
#include "gui/widgets/CPict.h"
#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "midi/MidiProvider.h"
#include "songtrack/MVSongMidiTrack.h"
#include "gui/editor/PreviewControl.h"
#include "midi/SongMidiTrack.h"
#include "gui/song/SongTrackView.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

// The song track started or stopped by itself since the last pass (it
// follows the host's transport, or reached its end).
bool takePlayStateChange(SongMidiTrack& song)
{
    // The exchange reads and clears the flag in one step, so a change is reported once, and one
    // set right after it waits for the next pass. A track that is not an MVSongMidiTrack has no
    // such flag and answers false.
    auto* track = dynamic_cast<MVSongMidiTrack*>(&song);
    return track && track->playStateChanged.exchange(false, std::memory_order_acq_rel);
}

// What the notices ask of the main window: the path notice applies the
// chosen folder, the update notice opens the maker's page.
class MainDialogCalls : public DialogEditorCalls
{
public:
    MainDialogCalls(Mrv2MainEditor& editor, EditorUpdatePass& pass) : editor(editor), pass(pass) {}
    // Goes back to the pass because the chosen folder waits in the update state until the user
    // confirms it in the dialog.
    void applyChosenSoundPath() override { pass.applyPendingSoundPath(); }
    void startAudioExport(int32_t bits) override { editor.exportSongAsWave(bits); }
    void openWebPage(const std::string& address) override { editor.shellOpen(address.c_str(), nullptr); }

private:
    Mrv2MainEditor& editor;
    EditorUpdatePass& pass;
};

}  // namespace

// Stores references and does no work, so the editor and the parts passed in must outlive the pass.
EditorUpdatePass::EditorUpdatePass(Mrv2MainEditor& editor, EditorUpdateState& state, EditorCrossThread& crossThread,
                                   EditorSession& session, EditorPageViews& views,
                                   EditorTopBar& topBar, EditorDatabaseViews& databaseViews,
                                   EditorPresetCommands& presetCommands, SongAreaViews& songArea)
    : editor(editor), state(state), crossThread(crossThread), session(session), views(views),
      topBar(topBar), databaseViews(databaseViews), presetCommands(presetCommands), songArea(songArea)
{
}

EditorUpdatePass::~EditorUpdatePass() = default;

std::string EditorUpdatePass::excludedLibrariesText() const
{
    // Empty text stands for nothing to tell, both here and when no library needs a newer program;
    // servePromptChain then opens no alert.
    if (!editor.instrument)
        return {};
    std::string list;
    const MVXNameList& libraries = editor.instrument->libraryList();
    for (size_t i = 0; i < libraries.size(); ++i) {
        const MVXName* library = libraries.at(int(i));
        if (!library || !library->requiresNewer(kProductPrefix, kProgramVersion))
            continue;
        if (!list.empty())
            list += ", ";
        // Entries are joined by commas, as in "A requires 2.0, B requires 2.1". A library that
        // states no version leaves the end of its entry blank rather than failing on an empty
        // optional.
        list += library->displayName() + " requires " + library->requiredVersion(kProductPrefix).value_or("");
    }
    if (list.empty())
        return {};
    return "The following MVX(s) have been excluded since they require\na newer version of Marovia:\n" + list;
}

std::string EditorUpdatePass::refusedLibrariesText(const std::vector<LibraryRefusal>& refused)
{
    // The alert's text box holds three lines of about 50 characters: the
    // library's folder name (not its path), the reason and what to do.
    if (refused.empty())
        return {};
    const auto folderName = [](const std::string& folder) {
        std::string name = folder;
        // Trailing slashes go first, or the part after the last slash would be empty:
        // "/libs/Drums/" becomes "/libs/Drums" and then "Drums". The size test stops the loop
        // before it empties the string.
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        const size_t slash = name.find_last_of('/');
        return slash == std::string::npos ? name : name.substr(slash + 1);
    };
    const auto fit = [](std::string line) {
        // The three dots count towards the limit, so a shortened line is kAlertLineLimit bytes
        // long, dots included. The cut counts bytes, not characters.
        return line.size() <= Mrv2MainEditor::kAlertLineLimit
                   ? line
                   : line.substr(0, Mrv2MainEditor::kAlertLineLimit - 3) + "...";
    };
    const auto capitalised = [](std::string line) {
        if (!line.empty() && line[0] >= 'a' && line[0] <= 'z')
            line[0] = char(line[0] - 'a' + 'A');
        return line;
    };
    std::string text;
    // A single refusal has room for its reason; several share one line of folder names after a
    // count, such as "3 sound libraries were not loaded:", and their reasons are left out.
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

std::string EditorUpdatePass::scanLine(const std::string& text)
{
    // Unlike the alert lines, the dots are added after the limit, so a shortened text is three
    // bytes longer than kScanTextLimit.
    if (text.size() <= Mrv2MainEditor::kScanTextLimit)
        return text;
    return text.substr(0, Mrv2MainEditor::kScanTextLimit) + "...";
}

float EditorUpdatePass::layerFraction(int32_t layers, int32_t layer)
{
    // A single layer has no span to place the hit in: it is the top one.
    if (layers <= 1)
        return 1.f;
    // Layer 0 gives 1 and the last layer gives 0, evenly spaced: with 4 layers, layer 1 gives 2/3.
    // The early return above also keeps the divisor from being zero.
    return float(layers - layer - 1) / float(layers - 1);
}

bool EditorUpdatePass::isAudioInactiveShown() const
{
    return topBar.audioInactiveIcon && topBar.audioInactiveIcon->isVisible();
}

void EditorUpdatePass::hoverDeferredAction(int32_t action, bool over)
{
    // Leaving cancels the action. Staying over the view does not arm it again, so the delay counts
    // from the moment the pointer came in; re-arming on repeated hover calls would keep pushing
    // the action back. serveDeferredAction carries it out when the delay is over.
    if (!over)
        state.cancelDeferred(action);
    else if (!state.isDeferredArmed(action))
        state.armDeferred(action, editor.currentTicks());
}

bool EditorUpdatePass::isUserHoldingView() const
{
    // Either a pressed view or a drag out of the window counts. serveProgramChanges asks this
    // before it changes the kit under the user's hand.
    return editor.frame && (editor.frame->getMouseDownView() != nullptr || editor.isDraggingOut());
}

void EditorUpdatePass::serveSearchScope()
{
    EditorProviderBridge* bridge = editor.services->database ? editor.services->database->providerBridge() : nullptr;
    // Nothing is noted as published without a bridge, so a scope chosen in the meantime is still
    // sent once the bridge exists.
    if (!bridge)
        return;
    // "/" is the whole database: the provider searches without a restriction.
    std::vector<std::string> scope = editor.searchScopePaths();
    if (scope.size() == 1 && scope.front() == "/")
        scope.clear();
    // The pass asks this each time it runs, so the comparison keeps the bridge from being given
    // the same restriction over and over.
    if (scope == session.publishedSearchScope)
        return;
    // The copy is taken before the next line moves the vector into the bridge. In the other order,
    // a moved-from scope would be remembered and the comparison above would no longer hold.
    session.publishedSearchScope = scope;
    bridge->setFolderRestriction(std::move(scope));
}

// The order of the steps matters because some raise flags that later ones consume in the same
// pass: serveDatabaseLock sets databaseChanged, read just below it, and serveTransportState sets
// undoStateChanged for serveUndoState. A flag raised after its reader has run waits for the next
// pass.
void EditorUpdatePass::periodicUpdate()
{
    if (state.idleBusy)
        return;   // a modal loop inside a step called us again
    // A plain flag is enough, because the repeated call comes from inside this one on the same
    // thread. The inner call returns without clearing it, so the outer pass stays protected until
    // its own end.
    state.idleBusy = true;

    serveAudioIndicator();
    editor.serveBrowserInfo();
    if (state.libraryFitPending) {
        // Cleared before the work, so a request raised while the content is being fitted survives
        // for the next pass.
        state.libraryFitPending = false;
        editor.fitLibraryBrowserContent();
    }
    editor.serveInsertProgress();
    serveSongwrightAvailability();
    serveIntensitySort();
    serveSearchScope();
    // Changer results, then the deferred actions with the trigger timers
    // between the first and the second.
    editor.collectChangerThreads();
    editor.blockEdits->idle(editor.clock());
    // One tick value serves all the deferred actions of this pass, so they are measured against
    // the same moment even when an earlier one takes long.
    const uint32_t ticks = editor.currentTicks();
    serveDeferredAction(0, ticks);
    servePadTriggerTimers();
    for (int32_t action = 1; action < EditorUpdateState::kDeferredActions; ++action)
        serveDeferredAction(action, ticks);
    if (editor.tagEditing)
        editor.tagEditing->serveRequests();
    serveFileSelection();
    serveDatabaseLock();
    editor.updateDatabaseCovers();
    if (session.databaseChanged) {
        session.databaseChanged = false;
        // When the scan page is the modal page, the change closes it and this branch does not
        // refresh the views. The pointer is cleared with it, so that a later change is not
        // compared with a page that is gone.
        if (databaseViews.scanProgressPage && editor.getModalPage() == databaseViews.scanProgressPage) {
            editor.closeModalPage();
            databaseViews.scanProgressPage = nullptr;
        } else if (editor.services->database) {
            editor.services->database->refreshViews();
        }
    }
    if (!editor.getModalPage())
        servePromptChain();
    // Asked again because the prompt chain may just have opened a page; the library prompt must
    // not be put on top of it.
    if (!editor.getModalPage())
        editor.pieces->serveLibraryPrompt();
    editor.pieces->idleUpdate();
    editor.serveScanProgress();
    if (editor.services->songwright)
        editor.services->songwright->update();
    editor.serveBrowserLists();
    editor.serveDatabaseRebuild();
    editor.updateTempoDisplay(false, false);
    // Song position of the groove player, every 30 ms while it runs.
    if (const PreviewControl preview(editor.instrument ? editor.instrument->previewPlayer() : nullptr);
        preview.isPlaying()) {
        const uint32_t now = editor.clock();
        if (now - state.songPositionTime > Mrv2MainEditor::kSongPositionPeriod) {
            // The place in the pass as the audio thread published it with
            // its last block (the player's own position is the clock's and
            // belongs to the audio thread).
            const MidiLoop* loop = preview.currentLoop();
            const double length = loop ? loop->getRoundedLength() : 0.0;
            double position = preview.passPosition();
            // A negative position is taken as measured back from the end of the loop: at length
            // 16, -0.5 becomes 15.5.
            if (position < 0.0)
                position += length;
            // Stored as a fraction of the loop, here 15.5 / 16 = 0.96875, and as 0 when there is
            // no loop or it has no length, which avoids dividing by zero. It must be set before
            // showSongPositionOnPanel, which reads it from the session.
            session.songPosition = length > 0.0 ? position / length : 0.0;
            state.songPositionTime = now;
            showSongPositionOnPanel(position);
        }
    }
    editor.MVSongEditor::periodicUpdate();
    editor.serveAudioNotices();
    // Comes before showPadHitsOnPieces, so that hits decoded here can light their pieces in this
    // pass and not one pass later.
    editor.serveInstrumentHits();
    showPadHitsOnPieces();
    if (views.mixerView)
        views.mixerView->updateMeters();
    serveProgramChanges();
    // Values that MIDI learn or the host's automation set off this thread:
    // the controls showing them (the mixer's strips, the preset builder's
    // fields) follow here.
    if (editor.instrument && editor.isBuilt() && editor.isEditorOpen())
        editor.instrument->registry().forEach([](int32_t, MLParameterBase& parameter) {
            // The cast skips parameters of other types, and unchanged ones are left alone, so the
            // walk over the whole registry redraws just what moved.
            if (auto* shown = dynamic_cast<EditorParameterBase*>(&parameter); shown && shown->isDirty())
                shown->refreshDirty();
        });
    if (!editor.getModalPage())
        servePresetMenus();
    // The exchange is evaluated first, so the mark is used up even when the window is not built or
    // not open.
    if (crossThread.programChanged.exchange(false, std::memory_order_acq_rel) && editor.isBuilt()
        && editor.isEditorOpen()) {
        // The instrument's program changed (perhaps on a host thread): the
        // views follow here, on the GUI thread.
        ++state.viewRebuildCount;
        // The changer threads stop before the views close, so none is left working while they are
        // torn down and rebuilt. The opened flag is set between closing and building, so that
        // buildViews finds it true whatever closeViews left in it.
        editor.stopChangerThreads();
        editor.closeViews();
        editor.opened = true;
        editor.buildViews();
    }
    // The song track view's own step: recorded events, its rectangles and
    // the play head, which follows the playing position.
    if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView);
        view && editor.isBuilt() && editor.isEditorOpen())
        view->idle();
    // Runs before serveUndoState, so a recording that ended with playback updates the undo buttons
    // and the loop button in the same pass.
    serveTransportState();
    serveUndoState();
    serveExportProgress();
    editor.updatePlayAnimation();
    if (state.projectOpenRequested) {
        // The request is used up even without an instrument; it is not kept until one appears.
        state.projectOpenRequested = false;
        if (editor.instrument)
            editor.openProject();
    }
    // Placed after the other steps, so a redraw that one of them asks for is met at the end of
    // this pass.
    if (state.frameRedrawRequested) {
        state.frameRedrawRequested = false;
        if (editor.frame)
            editor.frame->invalid();
    }
    // The one place that opens the pass again. No step above returns from the function once the
    // flag is set; an early return added there would stop the window's updates for good.
    state.idleBusy = false;
}

void EditorUpdatePass::serveAudioIndicator()
{
    const uint32_t now = editor.clock();
    if (state.firstIdle) {
        state.firstIdle = false;
        // The first pass throws away whatever was marked before it and starts the period from now,
        // so the icon is not judged on a time the pass did not watch.
        crossThread.audioProcessed.store(false, std::memory_order_relaxed);
        state.audioCheckTime = now;
        return;
    }
    // With the icon hidden, audio is checked once per period. With the icon shown it is checked on
    // each pass, so the icon goes away on the first pass that sees a block instead of waiting out
    // the period.
    if (now - state.audioCheckTime <= Mrv2MainEditor::kAudioCheckPeriod && !isAudioInactiveShown())
        return;
    // Reading also clears the mark, so the next check counts blocks processed after this one and
    // not the old ones.
    const bool blocksSeen = crossThread.audioProcessed.exchange(false, std::memory_order_acq_rel);
    auto show = [this](CView* view, bool on) {
        // A view already in the wanted state is left alone. Without this, the checks made on each
        // pass while audio is inactive would redraw the icon and bring it to the front again and
        // again.
        if (!view || view->isVisible() == on)
            return;
        view->setVisible(on);
        if (on)
            editor.bringViewToFront(view);
        view->invalid();
    };
    if (!blocksSeen) {
        show(topBar.audioInactiveIcon, true);
        // The button appears in the standalone program alone, but is hidden below in both cases,
        // which does nothing where it was never shown.
        if (editor.isStandaloneHost())
            show(topBar.audioInactiveButton, true);
    } else {
        show(topBar.audioInactiveIcon, false);
        show(topBar.audioInactiveButton, false);
    }
    state.audioCheckTime = now;
}

void EditorUpdatePass::serveSongwrightAvailability()
{
    // The Songwright works on the groove database: while it cannot be used
    // the button is disabled and an open panel closes, to open again with it.
    if (!editor.services->database)
        return;
    // Disabling is repeated on each pass while the database is unavailable, so
    // setSongwrightButtonDisabled must bear repeated calls. Enabling happens once, and waits while
    // a block is being edited.
    if (!editor.services->database->isDatabaseAvailable())
        editor.setSongwrightButtonDisabled(true);
    else if (session.songwrightButtonDisabled && !editor.isBlockEditing())
        editor.setSongwrightButtonDisabled(false);
}

void EditorUpdatePass::serveIntensitySort()
{
    ResultSortOrder* user = editor.services->availableUserSortOrder();
    if (!user)
        return;
    const int column = user->getSortColumn();
    // The two intensity columns stand in for each other depending on the original-tempo preview; a
    // sort by another column is left as the user set it. Moving to the second column passes 0 as
    // the direction, moving back keeps the current one. After a swap neither condition holds, so
    // it is not repeated on the next pass.
    if (column == Mrv2MainEditor::kIntensitySortColumn && editor.getOrgTempoPreview() != 0)
        user->setSortOrder(Mrv2MainEditor::kSecondIntensitySortColumn, 0);
    else if (column == Mrv2MainEditor::kSecondIntensitySortColumn && editor.getOrgTempoPreview() == 0)
        user->setSortOrder(Mrv2MainEditor::kIntensitySortColumn, user->getSortDescending());
}

MRV2FileSelector* EditorUpdatePass::listOfSource(int32_t source) const
{
    // Null means that the source is not a file list, or that its list does not exist; the callers
    // then go on to the other kinds of source.
    if (source == Mrv2MainEditor::kBrowserSource)
        return editor.getLibraryBrowser();
    return source == Mrv2MainEditor::kUserFilesSource ? editor.getUserFileList() : nullptr;
}

void EditorUpdatePass::serveFileSelection()
{
    if (!state.fileSelectionChanged)
        return;
    state.fileSelectionChanged = false;
    const bool playing = editor.isPreviewPlaying();
    // The active source decides who shows the play state: a file list, the search results, the
    // search pattern's drop zone, and for the remaining sources the Songwright.
    // showSongPositionOnPanel follows the same order, so a new source has to be added to both.
    if (MRV2FileSelector* list = listOfSource(session.activeGrooveSource)) {
        list->setPlayState(playing);
    } else if (session.activeGrooveSource == Mrv2MainEditor::kSearchResultsSource) {
        redrawSelectedResult();   // its play cell draws from the preview's state
    } else if (session.activeGrooveSource == Mrv2MainEditor::kSearchPatternSource) {
        if (views.groovePanel)
            views.groovePanel->setDropZonePlaying(playing);
    } else if (editor.services->songwright) {
        editor.services->songwright->showPreviewPlayState(playing, session.activeGrooveSource);
    }
}

void EditorUpdatePass::redrawSelectedResult()
{
    if (FadrelDataBrowser* results = views.groovePanel ? views.groovePanel->getResultBrowser() : nullptr)
        results->invalidRow(results->getSelectedRow());
}

void EditorUpdatePass::showSongPositionOnPanel(double beats)
{
    // Clamped because the published position may lie outside the loop. The lists and the
    // Songwright take this fraction, while the drop zone takes the position in beats.
    const float fraction = float(std::clamp(session.songPosition, 0.0, 1.0));
    if (MRV2FileSelector* list = listOfSource(session.activeGrooveSource)) {
        list->setPlayPosition(fraction);
    } else if (session.activeGrooveSource == Mrv2MainEditor::kSearchResultsSource) {
        redrawSelectedResult();   // its marker draws from the preview's position
    } else if (session.activeGrooveSource == Mrv2MainEditor::kSearchPatternSource) {
        if (views.groovePanel)
            views.groovePanel->setDropZonePlayPosition(beats);
    } else if (editor.services->songwright) {
        editor.services->songwright->followPreviewPosition(fraction);
    }
}

void EditorUpdatePass::serveDatabaseLock()
{
    if (!editor.services->database)
        return;
    const bool wasLocked = crossThread.databaseLockedElsewhere.load(std::memory_order_acquire);
    // While another instance holds the database, the flag is kept set and nothing else is done.
    // The flag is atomic because threads other than this one can read it.
    if (editor.services->database->isDatabaseLockedElsewhere()) {
        if (!wasLocked)
            logDebug("The groove database is held by another instance\n");
        crossThread.databaseLockedElsewhere.store(true, std::memory_order_release);
        return;
    }
    // Free again: what the other instance changed is read afresh.
    if (wasLocked && !editor.services->database->isDatabaseLoading()) {
        // The release waits until loading is done: until then the flag stays set, so wasLocked is
        // still true on the next pass and the change is not missed. databaseChanged is read later
        // in the same pass and leads to the refresh.
        crossThread.databaseLockedElsewhere.store(false, std::memory_order_release);
        session.databaseChanged = true;
    }
}

void EditorUpdatePass::serveDeferredAction(int32_t action, uint32_t ticks)
{
    // An action is due when kDeferredDelay has passed since hoverDeferredAction armed it.
    if (!state.takeDueDeferred(action, ticks, Mrv2MainEditor::kDeferredDelay))
        return;
    switch (action) {
    case 1:
        // The page is compared again here because it may have changed during the delay; showing
        // the current page anew would be wasted work.
        if (session.currentPage != Mrv2MainEditor::kSearchPage)
            editor.showPage(Mrv2MainEditor::kSearchPage);
        break;
    case 3:
        if (session.currentPage != Mrv2MainEditor::kBrowserPage)
            editor.showPage(Mrv2MainEditor::kBrowserPage);
        break;
    case 4:
        if (editor.isBrowserExpanded() && views.userMidiPanel) {
            // Placed before it is shown, so the panel does not appear at its former place first.
            editor.placeUserMidiPanel(session.windowWidth - 222);
            editor.showUserMidiPanelHidden(false);
        }
        break;
    default:
        // 0 (the instrument popup) and 2 (the Songwright panel) open panels
        // this window does not carry.
        break;
    }
}

void EditorUpdatePass::servePadTriggerTimers()
{
    const double now = double(editor.currentTicks());
    const int32_t positions = editor.instrument ? editor.instrument->positionCount() : 0;
    for (size_t i = 0; i < state.padTriggerTimers.size(); ++i) {
        double& timer = state.padTriggerTimers[i];
        // A negative timer is idle. Others hold the tick count after which the hit is due, and
        // setting the timer back to -1 below makes it fire once.
        if (timer < 0.0 || timer >= now)
            continue;
        // The timers belong to the pieces behind the kit positions: with 12 positions, timer 1
        // lights piece 13. The hit has articulation 0 and full velocity.
        editor.showPadHit(positions + int32_t(i), 0, 127);
        timer = -1.0;
    }
}

bool EditorUpdatePass::servePromptChain()
{
    // The steps run in order of importance and the first that applies ends the chain, so one call
    // opens at most one prompt. The shown flags keep the database prompts from coming back on each
    // pass while their cause lasts.
    if (editor.services->database && editor.services->database->mustRebuild() && !state.rebuildPromptShown) {
        editor.showPage(Mrv2MainEditor::kSearchPage);
        state.rebuildPromptShown = true;
        return true;
    }
    if (editor.services->hasDatabaseFailed() && !state.failedPromptShown) {
        editor.showPage(Mrv2MainEditor::kSearchPage);
        state.failedPromptShown = true;
        return true;
    }
    // Any step that applies answers the one-shot requests along with it.
    auto answered = [this] {
        // Clearing all the requests together keeps a second prompt for the same trouble from
        // following as soon as the first is closed.
        state.libraryPromptCount = 0;
        state.soundPromptRequested = false;
        state.setPathRequested = false;
        return true;
    };
    if (editor.services->database && editor.services->database->requiresNewerProgram() && !state.updatePromptShown) {
        state.updatePromptShown = true;
        editor.openModalPage(new RequireUpdateDialog(notices()));
        return answered();
    }
    if (state.setPathRequested) {
        state.setPathRequested = false;
        editor.openModalPage(new ReallySetPathDialog(notices()));
        return answered();
    }
    // A refused library is told before the prompt for a library folder: the
    // folder may be right and the library in it refused.
    if (editor.instrument && editor.isEditorOpen() && editor.isBuilt()) {
        // Taking the refusals removes them from the instrument, so they are taken when the window
        // can show them; before that they stay there.
        const std::string refused = refusedLibrariesText(editor.instrument->takeLibraryRefusals());
        if (!refused.empty()) {
            editor.openModalPage(new AlertDialog(refused));
            // Returns without answering the one-shot requests, so a prompt for the library folder
            // that was also asked for follows once this alert is closed.
            return true;
        }
    }
    const bool noLibrary = editor.instrument && editor.instrument->currentLibrary < 0;
    if (state.libraryPromptCount > 0 || state.soundPromptRequested) {
        // Without an instrument or a current library there is no name to report, so the page that
        // asks for a folder is shown. The other branch can rely on both.
        if (noLibrary || !editor.instrument) {
            editor.openModalPage(new SoundPromptPage(&editor, &editor));
        } else {
            const std::string name = editor.instrument->libraryDisplayName(editor.instrument->currentLibrary);
            editor.openModalPage(new AlertDialog(
                "The '" + name + "' sound library is not working correctly, please install the latest update."));
        }
        return answered();
    }
    if (editor.instrument && editor.instrument->takeNewerVersionMark()) {
        const std::string text = excludedLibrariesText();
        if (!text.empty())
            editor.openModalPage(new AlertDialog(text));
        return answered();
    }
    const uint32_t now = editor.clock();
    // On a pass that checks the preset, the chain ends here; the memory limit below is looked at
    // on the passes in between.
    if (now - state.presetCheckTime > Mrv2MainEditor::kPresetCheckPeriod) {
        state.presetCheckTime = now;
        // Without a library there is no preset to differ from.
        if (editor.instrument && editor.instrument->currentLibrary >= 0)
            editor.showPresetChangedIcon(!editor.instrument->isReferenceUnchanged());
        return false;
    }
    // The sample-memory warning: once, until the memory was under its limit again.
    const bool over = editor.instrument && editor.instrument->overMemoryLimit();
    // An explicit request opens the page even if the warning was already shown. Otherwise being
    // over the limit opens it once, and the shown mark is reset further down when the memory is
    // back under it.
    if (state.memoryWarningRequested || (over && !state.memoryWarningShown)) {
        state.memoryWarningShown = true;
        state.memoryWarningRequested = false;
        state.memoryIconShown = true;
        if (topBar.memoryIcon) {
            topBar.memoryIcon->setVisible(true);
            topBar.memoryIcon->invalid();
        }
        ++state.memoryPagesOpened;
        // The page's button reports the retry tag (command 173).
        editor.openModalPage(new MemLimitPage(Mrv2MainEditor::kMemoryRetryTag, &editor));
        return answered();
    }
    if (!over)
        state.memoryWarningShown = false;
    return false;
}

void EditorUpdatePass::applyPendingSoundPath()
{
    if (state.pendingSoundPath.empty())
        return;
    editor.setSoundLibraryFolder(std::move(state.pendingSoundPath));
    // A moved-from string is valid but its content is not specified, so it is cleared explicitly.
    // The empty test above depends on that to apply a chosen folder once.
    state.pendingSoundPath.clear();
}

DialogEditorCalls* EditorUpdatePass::notices()
{
    // Made on first use and then kept. The dialogs borrow the pointer while the pass owns the
    // object, so a dialog must not delete it or use it after the pass is gone.
    if (!dialogCalls)
        dialogCalls = std::make_unique<MainDialogCalls>(editor, *this);
    return dialogCalls.get();
}

void EditorUpdatePass::servePresetMenus()
{
    if (!editor.instrument)
        return;
    auto* userMenu = dynamic_cast<CMixPresetMenuBase*>(topBar.userPresetMenu);
    // A restored state raises one of the two change marks, which the blocks below consume in this
    // same call. A selected user preset within the list's range takes the first; no selection or
    // an index past the end takes the library's.
    if (crossThread.stateApplied.exchange(false, std::memory_order_acq_rel)) {
        // The state's mix, preset and page are shown as the menus' own
        // changes are: the mixer page is built again on the state's channels.
        const int32_t user = editor.instrument->userPresetHolder().presets.selected;
        if (user >= 0 && user < editor.instrument->userPresetHolder().presets.size())
            presetCommands.userPresetsChanged = 1;
        else
            crossThread.libraryPresetChanged.store(1, std::memory_order_release);
        // The current page is shown again on purpose, to rebuild it on the restored values.
        editor.showPage(session.currentPage);
    }
    if (presetCommands.userPresetsChanged) {
        presetCommands.userPresetsChanged = 0;
        if (userMenu)
            userMenu->selectCurrent();
        presetCommands.showUserPresetInMenu();
        editor.refreshAfterKitChange();
    }
    // If both marks are set, this block runs last and the library preset wins, because it removes
    // the user selection. The mark is atomic, since it can be raised from outside the GUI thread.
    if (crossThread.libraryPresetChanged.exchange(0, std::memory_order_acq_rel)) {
        presetCommands.presetMenuLibrary = editor.instrument->currentLibrary;
        presetCommands.showLibraryPresetInMenu();
        // Set before the menu is asked to select its current entry, so that it finds no user
        // preset selected. In the other order it would still show the old one.
        editor.instrument->userPresetHolder().presets.selected = -1;
        if (userMenu)
            userMenu->selectCurrent();
        editor.refreshAfterKitChange();
    }
}

void EditorUpdatePass::flashNotLoaded(CDrumPad* view)
{
    CPict* flash = editor.pieceViews->notLoadedFlashOf(view);
    if (!flash)
        return;
    // Back to full alpha first, so a hit that arrives during an earlier fade flashes at full
    // strength again.
    flash->setAlphaValue(1.f);
    flash->invalid();
    // The animator takes ownership of the two objects created here. Giving the animation the same
    // name each time replaces a fade still running on this picture.
    if (editor.frame && editor.frame->getAnimator())
        editor.frame->getAnimator()->addAnimation(flash, "FadeOut", new Animation::AlphaValueAnimation(0.f),
                                                  new Animation::LinearTimingFunction(Mrv2MainEditor::kNotLoadedFlash));
}

void EditorUpdatePass::showPadHitsOnPieces()
{
    const bool hasPads = editor.kitLayout && !editor.kitLayout->pads().empty();
    crossThread.padHitRing.drain([&](uint32_t entry) {
        // Without pads the entries are still taken from the ring and dropped, so that old hits
        // neither fill it nor flash later when a layout is there.
        if (!hasPads)
            return;
        // An entry packs three bytes from the lowest up: piece, articulation, velocity. 0x00640203
        // is piece 3, articulation 2, velocity 100. The piece byte is read as signed, so 0xff is
        // -1 and not 255.
        const int32_t piece = int8_t(entry & 0xff);
        const int32_t articulation = int32_t(entry >> 8 & 0xff);
        const int32_t velocity = int32_t(entry >> 16 & 0xff);
        CDrumPad* view = editor.pieceViews->getPieceView(piece);
        if (!view)
            return;
        state.padHitsShown.push_back(entry);
        const std::vector<PadEntry>* entries =
            editor.instrument ? editor.instrument->positionArticulations(piece) : nullptr;
        int32_t layers = 0;
        bool loaded = false;
        if (entries)
            for (const PadEntry& padEntry : *entries)
                if (padEntry.view) {
                    // The piece takes the largest layer count among its articulations, and counts
                    // as loaded as soon as one of them has a loaded row.
                    layers = std::max(layers, padEntry.view->sampleLayerCount());
                    loaded = loaded || padEntry.view->anyRowLoaded();
                }
        // A piece without its samples flashes its not-loaded picture; the
        // hit is still shown.
        if (entries && !loaded)
            flashNotLoaded(view);
        if (layers > 0 && view->hitViews().size() > 1) {
            // Spreads the velocities 0 to 127 evenly over the layers: with 4 layers, 100 gives 400
            // / 128 = 3, the last one, and 10 gives 0. The byte can hold values up to 255, which
            // the minimum keeps on the last layer.
            const int32_t layer = std::min(layers - 1, velocity * layers / 128);
            view->setPosition(layerFraction(layers, layer));
        }
        // A hit of velocity 0 has moved the position above but does not light the pad.
        if (velocity != 0)
            view->hit(velocity, int32_t(editor.clock()), articulation);
    });
}

void EditorUpdatePass::serveProgramChanges()
{
    if (!editor.instrument)
        return;
    // Program and bank changes that arrived by MIDI: applied here while the
    // window is open (the instrument's idle leaves them to us), dropped while
    // the user holds a view or drags.
    if (editor.instrument->pendingBankNow() < 0 && editor.instrument->pendingProgramNow() < 0)
        return;
    if (editor.isUserHoldingView()) {
        // The requests are cancelled, not postponed, so the kit does not change unexpectedly when
        // the user lets go.
        editor.instrument->cancelRequests();
        return;
    }
    // The changer threads stop and the properties panel closes before the requests are handled, so
    // neither still works on the old kit while it is replaced.
    editor.stopChangerThreads();
    editor.pieces->closePieceProperties();
    editor.instrument->handleRequests();
    // The percussion pieces behind the kit positions show the new kit's drums.
    for (int32_t k = 0; k < KitPieces::kPercussionPieces; ++k)
        editor.pieces->setupPadView(editor.instrument->positionCount() + k);
    ++state.programChangesApplied;
}

void EditorUpdatePass::serveTransportState()
{
    SongMidiTrack* song = editor.instrument ? editor.instrument->songTrack.get() : nullptr;
    if (!song)
        return;
    if (crossThread.transportShownPending.exchange(false, std::memory_order_acq_rel)) {
        // Host automation moved the transport: finish what the GUI owns.
        const bool playing = song->isPlaying() && !song->isStopPending();
        session.activeGrooveSource = Mrv2MainEditor::kDefaultGrooveSource;
        // serveFileSelection has already run in this pass, so the preview's new play state is
        // shown on the next one.
        state.fileSelectionChanged = true;
        PreviewControl(editor.instrument->previewPlayer()).stop();
        if (playing && song->isRecording())
            state.undoStateChanged = true;
        if (!playing)
            song->setControllerRecorded(false);
        if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView))
            view->onPlayStateChanged(playing);
        if (topBar.stopButton && topBar.stopButton->getValue() != 0.f) {
            topBar.stopButton->setValue(0.f);
            topBar.stopButton->invalid();
        }
    } else if (!takePlayStateChange(*song) && !song->changePending()) {
        // Neither host automation nor the track itself changed anything, so the buttons are left
        // alone. After the automation branch this test is skipped and the shared part below runs
        // in any case.
        return;
    }
    const bool playing = song->isPlaying() && !song->isStopPending();
    if (topBar.playButton && topBar.playButton->getValue() != (playing ? 1.f : 0.f)) {
        topBar.playButton->setValue(playing ? 1.f : 0.f);
        topBar.playButton->invalid();
    }
    // Recording does not outlive playback. Ending it here covers a track that stopped by itself,
    // when no command from the user came to switch recording off.
    if (!playing && song->isRecording()) {
        song->setRecording(false);
        if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView)) {
            view->hideInsertMarkers();
            view->invalid();
        }
        state.undoStateChanged = true;
    }
    if (topBar.recordButton) {
        topBar.recordButton->setValue(song->isRecording() ? 1.f : 0.f);
        topBar.recordButton->invalid();
    }
    state.playAnimationActive = false;
}

void EditorUpdatePass::serveUndoState()
{
    if (!state.undoStateChanged)
        return;
    // Cleared before the buttons are updated, so a change raised during the update is served on
    // the next pass.
    state.undoStateChanged = false;
    editor.updateUndoRedoButtons();
    const bool recording =
        editor.instrument && editor.instrument->songTrack && editor.instrument->songTrack->isRecording();
    // The loop button ignores the mouse while the song records, so the loop cannot be switched
    // there in the middle of a take.
    if (editor.loopButton)
        editor.loopButton->setMouseEnabled(!recording);
}

void EditorUpdatePass::serveExportProgress()
{
    if (!editor.instrument)
        return;
    // The instrument does the export and the editor keeps its own running state. When the
    // instrument has finished but the editor still counts as exporting, runExport(false) ends it
    // there, and the routing can come back in the same pass. With no export at all the restoring
    // call is repeated on each pass, so it must bear that.
    if (editor.instrument->exportRunning())
        editor.setExportProgress(std::min(1.f, editor.instrument->exportProgress()));
    else if (editor.isExportRunning())
        editor.runExport(false);
    // Once the export has ended, however it ended, the routing comes back.
    if (!editor.isExportRunning())
        editor.restoreExportRouting();
}
