// Grooves dragged out of the editor. Inside the window a drag is internal:
// the song area previews where the groove would land and the page tabs,
// the Songwright button and the user MIDI button open their target once the
// pointer has rested on them (the periodic update's deferred actions). Once
// the pointer leaves the window the groove is written as a Standard MIDI File
// (960 ticks per quarter note, one track with its name, tempo and time
// signature) and handed to the system's file drag, which runs to its end
// inside this handler. Every drag writes a new file of its own (DragFiles).
#include "gui/editor/main/HostDrag.h"
#include "foundation/FileSystem.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/SongwrightHolder.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/EditorUpdatePass.h"
#include "gui/editor/main/GrooveDrop.h"
#include "gui/editor/main/GroovePaths.h"
#include "gui/editor/main/MainPageIds.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/SongFiles.h"
#include "gui/editor/main/UserMidiPanel.h"

#include <algorithm>
#include <utility>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/editor/main/EditorUserMidiRows.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/BlockOrigin.h"
#include "midi/DrumBlockQuery.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoop.h"
#include "gui/widgets/DragSymbol.h"
#include "gui/editor/MvSongFrame.h"
#include "foundation/PathUtil.h"
#include "foundation/PortableMidiPath.h"
#include "gui/song/SongViewContainer.h"
#include "foundation/StringList.h"
#include "foundation/StringUtil.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "gui/editor/main/TransferState.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/PortablePathConverter.h"

using namespace VSTGUI;

namespace {

// The drag file's name for a browser groove: its name made safe, else the
// file's base name (in its display form for a groove of the MIDI library).
std::string grooveDragName(const CurrentGroove& groove)
{
    if (!groove.name.empty())
        return makeSafeFileName(groove.name);
    std::string base = fileBaseName(groove.portablePath);
    if (groove.portablePath.rfind(kMidiPlaceholder, 0) == 0)
        base = grooveFolderDisplayName(base, false);
    return makeSafeFileName(base);
}

}  // namespace

HostDrag::HostDrag(Window window) : window(std::move(window)) {}

void HostDrag::finishTransfers()
{
    if (!window.transfer)
        return;
    // An export still running ends here, and the routing comes back with it.
    if (window.editor.isExportRunning()) {
        window.editor.abortExport();
        window.editor.runExport(true);
    }
    window.songFiles->restoreExportRouting();
    window.transfer->dragFiles.removeAll();
    window.transfer->dropTrack.reset();  // it plays through the instrument's sequencer
    // The panels and the database they stand for go with the instrument.
    window.transfer->peers = std::make_unique<GroovePeers>();
    window.transfer->rows = std::make_unique<UserMidiRows>();
}

CurrentGroove HostDrag::getCurrentGroove()
{
    CurrentGroove groove;
    if (window.transfer->asks.searchResultAsked && window.grooveServices
        && window.grooveServices->heldSearchResult(groove))
        return groove;
    // Song blocks being dragged: the current block, cut to its own length.
    if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView);
        view && view->isDraggingBlocks())
        if (const MidiDrumContainer* block = view->currentBlock()) {
            const DrumBlockQuery& read = queryOf(*block);
            const BlockOrigin& origin = read.origin();
            groove.portablePath = origin.browserPathParts.join('/');
            groove.name = origin.Name;
            groove.browserPath = window.groovePaths.browserPathForFile(groove.portablePath);
            groove.browserPathParts = origin.browserPathParts.items();
            groove.loop = read.visibleSection();
            groove.tempo = window.songLink ? window.songLink->playbackTempo() : 120.0;
            return groove;
        }
    const bool browserAsked = window.transfer->asks.browserGrooveAsked || window.transfer->dragFromBrowser;
    // The selected user file's groove: asked for, dragged, or the active panel's.
    if (!browserAsked
        && (window.transfer->asks.userFileGrooveAsked || window.transfer->dragFromUserFiles
            || window.grooveSource.activeGrooveSource == UserMidiPanel::kUserFilesSource)) {
        if (const std::string file = window.userMidi->getSelectedUserFile(); !file.empty()) {
            groove.portablePath = nativePath(window.portablePaths ? window.portablePaths->toPortablePath(file) : file);
            groove.name = fileBaseName(file);
            groove.browserPath = window.groovePaths.browserPathForFile(groove.portablePath);
            groove.browserPathParts = StringList(groove.portablePath, '/').items();
            groove.tempo = window.transfer->userFilePreviewTempo;
            if (window.transfer->userFilePreviewLoop) {
                groove.loop = std::make_unique<MidiLoop>();
                groove.loop->copyFrom(*window.transfer->userFilePreviewLoop);
            } else {
                float fileTempo = 120.f;
                groove.loop = window.userMidi->readMidiLoop(file, &fileTempo);
                groove.tempo = fileTempo;
            }
            groove.tempo = heldGrooveTempo(groove.tempo);
            return groove;
        }
    }
    // A Songwright suggestion or source groove that is held.
    if (!browserAsked && window.songwrightHolder.songwright
        && (window.grooveSource.activeGrooveSource == Mrv2Songwright::kSourceSongParts
            || window.grooveSource.activeGrooveSource == Mrv2Songwright::kSourceSongwrightGroove)) {
        Mrv2Songwright::HeldGroove held;
        if (window.songwrightHolder.songwright->heldGroove(held)) {
            groove.portablePath = held.path;
            groove.name = held.name;
            groove.browserPath = window.groovePaths.browserPathForFile(held.path);
            groove.browserPathParts = StringList(held.path, '/').items();
            groove.loop = std::move(held.loop);
            groove.tempo = held.tempo;
            return groove;
        }
    }
    std::string path = window.editor.current.path;
    if (window.portablePaths && !path.empty())
        path = window.portablePaths->toPortablePath(path);
    groove.portablePath = nativePath(path);
    groove.name = window.editor.current.name;
    if (!groove.portablePath.empty()) {
        groove.browserPath = window.groovePaths.browserPathForFile(groove.portablePath);
        groove.browserPathParts = StringList(groove.portablePath, '/').items();
    }
    if (window.editor.loop) {
        groove.loop = std::make_unique<MidiLoop>();
        groove.loop->copyFrom(*window.editor.loop);
    } else {
        groove.loop = window.editor.fileLoop();
    }
    groove.tempo = heldGrooveTempo(window.editor.tempo);
    return groove;
}

double HostDrag::heldGrooveTempo(double ownTempo) const
{
    // A held groove carries the tempo it was previewed at.
    if (window.savedState->orgTempoPreview != 0 && ownTempo > 0.0)
        return ownTempo;
    return window.songLink ? float(window.songLink->sequencerTempo()) : 120.0;
}

// --- the internal drag ---------------------------------------------------------------------------

bool HostDrag::onBlockDragMove(const CPoint& framePoint)
{
    if (window.editor.getFrame() && window.editor.getFrame()->getViewSize().pointInside(framePoint)) {
        onInternalDragMove(framePoint);
        return false;
    }
    dragSongBlocksToHost();
    return true;
}

void HostDrag::clearDragFeedback(bool withTrackMarkers)
{
    if (window.transfer->peers)
        window.transfer->peers->hideDropMarks();
    BrowserPageViews& views = window.transfer->browserViews;
    if (views.treeHoverOverlay && views.treeHoverOverlay->isVisible()) {
        views.treeHoverOverlay->invalid();
        views.treeHoverOverlay->setVisible(false);
    }
    if (views.userFolderTree)
        views.userFolderTree->clearHighlight();
    for (DragSymbol* symbol : {window.pageViews.grooveDragSymbol, window.pageViews.kitPieceDragSymbol})
        if (symbol && symbol->isVisible()) {
            symbol->setVisible(false);
            symbol->invalid();
        }
    if (withTrackMarkers)
        if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView))
            view->hideDropMarkers();
}

void HostDrag::onInternalDragMove(const CPoint& given)
{
    CPoint point = given;
    GroovePeers& peers = *window.transfer->peers;
    MRV2SongViewContainer* songView = window.songArea.songView;
    auto* trackView = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView);
    const CRect songRect = window.editor.frameRectOf(songView);
    // Left of the song area the point keeps to its edge.
    if (!window.transfer->fileDragInProgress && songView && point.x < songRect.left)
        point.x = songRect.left;
    // The panels' drop marks follow the point; the Songwright panel's drop
    //    area hides both drag symbols.
    peers.updateDropMarks(point);
    if (peers.overSongwrightDrop(point))
        for (DragSymbol* symbol : {window.pageViews.grooveDragSymbol, window.pageViews.kitPieceDragSymbol})
            if (symbol)
                symbol->setVisible(false);
    DragSymbol* symbol =
        window.transfer->kitPieceDragging ? window.pageViews.kitPieceDragSymbol : window.pageViews.grooveDragSymbol;
    auto moveSymbol = [&] {
        if (symbol && symbol->isVisible()) {
            CPoint at = point;
            symbol->onMouseMoved(at, kLButton);
        }
    };
    // Over the song area: the song previews the groove at the point.
    if (songView && songView->isVisible() && songRect.pointInside(point)) {
        clearDragFeedback(false);
        const CPoint local(point.x - songRect.left, point.y - songRect.top);
        if (trackView && trackView->isDraggingBlocks())
            return;  // the view follows its own blocks
        const MidiLoop* preview = nullptr;
        if (peers.knockseekDragging())
            preview = peers.knockseekPattern();
        if (!preview && window.transfer->previewGrooveDragging)
            preview = window.editor.loop.get();
        if (!preview && peers.searchListDragging())
            preview = peers.searchListLoop();
        const int32_t entryKind = peers.songwrightEntryDragKind();
        if (!preview && entryKind >= 0 && entryKind <= 7)
            preview = peers.songwrightPreviewLoop(false);
        if (!preview && peers.songwrightSourceDragging())
            preview = peers.songwrightPreviewLoop(true);
        if (preview) {
            // The view keeps pointing at the loop it previews: a copy of our
            // own that lives until another groove is dragged.
            if (window.transfer->dragPreviewSource != preview || !window.transfer->dragPreviewLoop) {
                window.transfer->dragPreviewLoop = std::make_unique<MidiLoop>();
                window.transfer->dragPreviewLoop->copyFrom(*preview);
                window.transfer->dragPreviewSource = preview;
            }
            songView->dragMidiLoop(local, window.transfer->dragPreviewLoop.get(), true);
        } else {
            moveSymbol();
            if (trackView)
                trackView->invalid();
        }
        return;
    }
    // Elsewhere: the hover targets; each opens once the pointer rested on it.
    moveSymbol();
    auto hover = [&](int32_t action, CView* target, const CPoint& at, bool allowed) {
        const bool over = allowed && target && target->isVisible() && window.editor.frameRectOf(target).pointInside(at);
        window.updatePass->hoverDeferredAction(action, over);
    };
    const bool songwrightHidden = !(window.songArea.songwrightPanel && window.songArea.songwrightPanel->isVisible());
    hover(2, window.songArea.songwrightButton, point,
          songwrightHidden && window.songArea.songwrightButton && window.songArea.songwrightButton->getMouseEnabled());
    hover(1, window.pageViews.pageTabs[MainPageIds::kSearchPage], point, true);
    hover(3, window.pageViews.pageTabs[MainPageIds::kBrowserPage], point, true);
    hover(4, window.pageViews.userMidiToggle, point,
          window.savedState->browserExpanded && window.pageState.currentPage == MainPageIds::kBrowserPage);
    if (trackView)
        trackView->hideDropMarkers();
    // The user MIDI panel's marks.
    if (!window.editor.getModalPage())
        updateUserMidiDragMarks(point);
}

void HostDrag::updateUserMidiDragMarks(const CPoint& point)
{
    BrowserPageViews& views = window.transfer->browserViews;
    if (window.grooveDrop->isShownInFrame(views.userFolderTree)) {
        // Outside the tree the highlight goes (the tree would mark its last row).
        if (window.editor.frameRectOf(views.userFolderTree).pointInside(point))
            views.userFolderTree->highlightAt(point);
        else
            views.userFolderTree->clearHighlight();
    }
    if (!views.treeHoverOverlay)
        return;
    // The list reaches below the panel, which cuts it off.
    CRect files = window.editor.frameRectOf(views.files);
    files.bound(window.editor.frameRectOf(window.pageViews.userMidiPanel));
    const bool overFiles = window.grooveDrop->isShownInFrame(views.files) && files.pointInside(point);
    if (overFiles && !window.transfer->dragFromUserFiles) {
        if (window.pageState.currentPage == MainPageIds::kBrowserPage && !window.savedState->browserExpanded
            && !views.treeHoverOverlay->isVisible()) {
            views.treeHoverOverlay->setVisible(true);
            views.treeHoverOverlay->invalid();
        }
    } else if (views.treeHoverOverlay->isVisible()) {
        views.treeHoverOverlay->invalid();
        views.treeHoverOverlay->setVisible(false);
    }
}

// --- drags to the host ----------------------------------------------------------------------------

bool HostDrag::dragGrooveToHost()
{
    CurrentGroove groove = getCurrentGroove();
    if (!groove.loop)
        return false;
    DragFiles& files = window.transfer->dragFiles;
    const std::string path = files.createNamed(grooveDragName(groove) + ".mid");
    if (path.empty())
        return false;
    logDebug("  Path '%s' Drag attempt\n", path.c_str());
    if (!writeLoopAsMidiFile(*groove.loop, groove.browserPath, groove.tempo, path)) {
        files.discard(path);
        return false;
    }
    logDebug("  Could write the temp file.\n");
    window.transfer->fileDragInProgress = 1;
    window.editor.tempDragFile = path;
    window.editor.dragFileOut(path);
    window.transfer->fileDragInProgress = 0;
    return true;
}

bool HostDrag::dragNumberedFileToHost(const std::function<bool(const std::string&)>& write,
                                      const std::function<void()>& afterDrag)
{
    clearDragFeedback(true);
    DragFiles& files = window.transfer->dragFiles;
    const std::string path = files.createNumbered();
    bool written = false;
    if (!path.empty()) {
        written = write(path);
        if (written) {
            window.transfer->fileDragInProgress = 1;
            window.editor.tempDragFile = path;
            window.editor.dragFileOut(path);
            if (afterDrag)
                afterDrag();
            window.transfer->fileDragInProgress = 0;
        } else {
            files.discard(path);
        }
    }
    // The system's drag loop swallowed the button's release.
    if (auto* songFrame = dynamic_cast<MvSongFrame*>(window.editor.getFrame()))
        songFrame->endPress();
    return written;
}

bool HostDrag::dragSongBlocksToHost()
{
    return dragNumberedFileToHost(
        [this](const std::string& path) { return window.songFiles->writeSongMidi(path, true, false); },
        [this] {
            window.transfer->previewGrooveDragging = false;
            window.transfer->peers->clearSearchListDrag();
        });
}

bool HostDrag::dragKnockseekToHost()
{
    return dragNumberedFileToHost(
        [this](const std::string& path) { return window.transfer->peers->writeKnockseekMidi(path); },
        [this] { window.transfer->peers->clearKnockseekDrag(); });
}

bool HostDrag::dragSongwrightToHost(bool sourceBlock)
{
    GroovePeers& peers = *window.transfer->peers;
    std::string groovePath = peers.songwrightSelectedEntryPath();
    if (groovePath.empty()) {
        groovePath = StringList(peers.songwrightSourcePathParts()).join('/');
    }
    if (window.portablePaths)
        groovePath = window.portablePaths->toPortablePath(groovePath);
    const std::string trackName = window.groovePaths.browserPathForFile(nativePath(groovePath));
    return dragNumberedFileToHost(
        [&](const std::string& path) { return peers.writeSongwrightDragMidi(path, trackName, sourceBlock); }, nullptr);
}
