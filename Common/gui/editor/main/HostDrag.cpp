// Grooves dragged out of the editor. Inside the window a drag is internal:
// the song area previews where the groove would land and the page tabs,
// the Songwright button and the user MIDI button open their target once the
// pointer has rested on them (the periodic update's deferred actions). Once
// the pointer leaves the window the groove is written as a Standard MIDI File
// (960 ticks per quarter note, one track with its name, tempo and time
// signature) and handed to the system's file drag, which runs to its end
// inside this handler. Every drag writes a new file of its own (DragFiles).
#include "gui/editor/main/HostDrag.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "foundation/FileSystem.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"

#include <algorithm>

#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/editor/main/EditorUserMidiRows.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiTrack.h"
#include "gui/widgets/MovableViews.h"
#include "gui/editor/MvSongFrame.h"
#include "foundation/PathUtil.h"
#include "foundation/PortableMidiPath.h"
#include "gui/song/SongViewContainer.h"
#include "foundation/StringUtil.h"
#include "gui/widgets/StretchableRect.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "gui/editor/main/TransferState.h"
#include "plugin/Zod2Idiz.h"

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

HostDrag::HostDrag(Mrv2MainEditor& editor, EditorSession& session, EditorPageViews& pageViews, EditorServices& services,
                   EditorUpdateState& updateState, SongArea& songArea)
    : editor(editor), session(session), pageViews(pageViews), services(services), updateState(updateState),
      songArea(songArea)
{}

void HostDrag::finishTransfers()
{
    if (!editor.transfer)
        return;
    // An export still running ends here, and the routing comes back with it.
    if (editor.isExportRunning()) {
        editor.abortExport();
        editor.runExport(true);
    }
    editor.restoreExportRouting();
    editor.transferState().dragFiles.removeAll();
    editor.transferState().dropTrack.reset();  // it plays through the instrument's sequencer
    // The panels and the database they stand for go with the instrument.
    editor.transferState().peers = std::make_unique<GroovePeers>();
    editor.transferState().rows = std::make_unique<UserMidiRows>();
}

CurrentGroove HostDrag::getCurrentGroove()
{
    CurrentGroove groove;
    if (editor.transferState().searchResultAsked && editor.grooveServices
        && editor.grooveServices->heldSearchResult(groove))
        return groove;
    // Song blocks being dragged: the current block, cut to its own length.
    if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView); view && view->isDraggingBlocks())
        if (MidiDrumContainer* block = view->currentBlock()) {
            groove.portablePath = block->browserPathParts.join('/');
            groove.name = block->Name;
            groove.browserPath = editor.browserPathForFile(groove.portablePath);
            groove.browserPathParts = block->browserPathParts.items();
            groove.loop = block->copySection(0.0, block->getLength());
            groove.tempo = editor.instrument ? editor.getInstrument()->getPlaybackTempo() : 120.0;
            return groove;
        }
    const bool browserAsked = editor.transferState().browserGrooveAsked || editor.transferState().dragFromBrowser;
    // The selected user file's groove: asked for, dragged, or the active panel's.
    if (!browserAsked
        && (editor.transferState().userFileGrooveAsked || editor.transferState().dragFromUserFiles
            || session.activeGrooveSource == Mrv2MainEditor::kUserFilesSource)) {
        if (const std::string file = editor.getSelectedUserFile(); !file.empty()) {
            groove.portablePath = nativePath(editor.instrument ? editor.getInstrument()->toPortablePath(file) : file);
            groove.name = fileBaseName(file);
            groove.browserPath = editor.browserPathForFile(groove.portablePath);
            groove.browserPathParts = StringList(groove.portablePath, '/').items();
            groove.tempo = editor.transferState().userFilePreviewTempo;
            if (editor.transferState().userFilePreviewLoop) {
                groove.loop = std::make_unique<MidiLoop>();
                groove.loop->copyFrom(*editor.transferState().userFilePreviewLoop);
            } else {
                float fileTempo = 120.f;
                groove.loop = editor.readMidiLoop(file, &fileTempo);
                groove.tempo = fileTempo;
            }
            groove.tempo = heldGrooveTempo(groove.tempo);
            return groove;
        }
    }
    // A Songwright suggestion or source groove that is held.
    if (!browserAsked && services.songwright
        && (session.activeGrooveSource == Mrv2Songwright::kSourceSongParts
            || session.activeGrooveSource == Mrv2Songwright::kSourceSongwrightGroove)) {
        Mrv2Songwright::HeldGroove held;
        if (services.songwright->heldGroove(held)) {
            groove.portablePath = held.path;
            groove.name = held.name;
            groove.browserPath = editor.browserPathForFile(held.path);
            groove.browserPathParts = StringList(held.path, '/').items();
            groove.loop = std::move(held.loop);
            groove.tempo = held.tempo;
            return groove;
        }
    }
    std::string path = editor.current.path;
    if (editor.instrument && !path.empty())
        path = editor.getInstrument()->toPortablePath(path);
    groove.portablePath = nativePath(path);
    groove.name = editor.current.name;
    if (!groove.portablePath.empty()) {
        groove.browserPath = editor.browserPathForFile(groove.portablePath);
        groove.browserPathParts = StringList(groove.portablePath, '/').items();
    }
    if (editor.loop) {
        groove.loop = std::make_unique<MidiLoop>();
        groove.loop->copyFrom(*editor.loop);
    } else if (editor.midiFile) {
        groove.loop = editor.midiFile->toMidiLoop(false);
    }
    groove.tempo = heldGrooveTempo(editor.tempo);
    return groove;
}

double HostDrag::heldGrooveTempo(double ownTempo) const
{
    // A held groove carries the tempo it was previewed at.
    if (editor.getOrgTempoPreview() != 0 && ownTempo > 0.0)
        return ownTempo;
    return editor.instrument ? float(editor.getInstrument()->songTempo()) : 120.0;
}

// --- the internal drag ---------------------------------------------------------------------------

bool HostDrag::onBlockDragMove(const CPoint& framePoint)
{
    if (editor.getFrame() && editor.getFrame()->getViewSize().pointInside(framePoint)) {
        onInternalDragMove(framePoint);
        return false;
    }
    dragSongBlocksToHost();
    return true;
}

void HostDrag::clearDragFeedback(bool withTrackMarkers)
{
    if (editor.transferState().peers)
        editor.transferState().peers->hideDropMarks();
    BrowserPageViews& views = editor.transferState().browserViews;
    if (views.treeHoverOverlay && views.treeHoverOverlay->isVisible()) {
        views.treeHoverOverlay->invalid();
        views.treeHoverOverlay->setVisible(false);
    }
    if (views.userFolderTree)
        views.userFolderTree->clearHighlight();
    for (DragSymbol* symbol : {pageViews.grooveDragSymbol, pageViews.kitPieceDragSymbol})
        if (symbol && symbol->isVisible()) {
            symbol->setVisible(false);
            symbol->invalid();
        }
    if (withTrackMarkers)
        if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView))
            view->hideDropMarkers();
}

void HostDrag::onInternalDragMove(const CPoint& given)
{
    CPoint point = given;
    GroovePeers& peers = *editor.transferState().peers;
    MRV2SongViewContainer* songView = songArea.songView;
    auto* trackView = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    const CRect songRect = editor.frameRectOf(songView);
    // Left of the song area the point keeps to its edge.
    if (!editor.transferState().fileDragInProgress && songView && point.x < songRect.left)
        point.x = songRect.left;
    // The panels' drop marks follow the point; the Songwright panel's drop
    //    area hides both drag symbols.
    peers.updateDropMarks(point);
    if (peers.overSongwrightDrop(point))
        for (DragSymbol* symbol : {pageViews.grooveDragSymbol, pageViews.kitPieceDragSymbol})
            if (symbol)
                symbol->setVisible(false);
    DragSymbol* symbol =
        editor.transferState().kitPieceDragging ? pageViews.kitPieceDragSymbol : pageViews.grooveDragSymbol;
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
        if (!preview && editor.transferState().previewGrooveDragging)
            preview = editor.loop.get();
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
            if (editor.transferState().dragPreviewSource != preview || !editor.transferState().dragPreviewLoop) {
                editor.transferState().dragPreviewLoop = std::make_unique<MidiLoop>();
                editor.transferState().dragPreviewLoop->copyFrom(*preview);
                editor.transferState().dragPreviewSource = preview;
            }
            songView->dragMidiLoop(local, editor.transferState().dragPreviewLoop.get(), true);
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
        const bool over = allowed && target && target->isVisible() && editor.frameRectOf(target).pointInside(at);
        if (over && !updateState.isDeferredArmed(action))
            editor.armDeferredAction(action);
        else if (!over)
            updateState.cancelDeferred(action);
    };
    const bool songwrightHidden = !(songArea.songwrightPanel && songArea.songwrightPanel->isVisible());
    hover(2, songArea.songwrightButton, point,
          songwrightHidden && songArea.songwrightButton && songArea.songwrightButton->getMouseEnabled());
    hover(1, pageViews.pageTabs[Mrv2MainEditor::kSearchPage], point, true);
    hover(3, pageViews.pageTabs[Mrv2MainEditor::kBrowserPage], point, true);
    hover(4, pageViews.userMidiToggle, point,
          editor.savedState->browserExpanded && session.currentPage == Mrv2MainEditor::kBrowserPage);
    if (trackView)
        trackView->hideDropMarkers();
    // The user MIDI panel's marks.
    if (!editor.getModalPage())
        updateUserMidiDragMarks(point);
}

void HostDrag::updateUserMidiDragMarks(const CPoint& point)
{
    BrowserPageViews& views = editor.transferState().browserViews;
    if (editor.isShownInFrame(views.userFolderTree)) {
        // Outside the tree the highlight goes (the tree would mark its last row).
        if (editor.frameRectOf(views.userFolderTree).pointInside(point))
            views.userFolderTree->highlightAt(point);
        else
            views.userFolderTree->clearHighlight();
    }
    if (!views.treeHoverOverlay)
        return;
    // The list reaches below the panel, which cuts it off.
    CRect files = editor.frameRectOf(views.files);
    files.bound(editor.frameRectOf(pageViews.userMidiPanel));
    const bool overFiles = editor.isShownInFrame(views.files) && files.pointInside(point);
    if (overFiles && !editor.transferState().dragFromUserFiles) {
        if (session.currentPage == Mrv2MainEditor::kBrowserPage && !editor.savedState->browserExpanded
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
    MidiFile file(MidiFile::kNewFileDivision);
    MidiTrack& track = *file[0];
    track.setName(groove.browserPath);
    track.tempo = groove.tempo;
    track.numerator = groove.loop->numerator;
    track.denominator = groove.loop->denominator;
    track.setFromMidiLoop(*groove.loop, file.division);

    DragFiles& files = editor.transferState().dragFiles;
    const std::string path = files.createNamed(grooveDragName(groove) + ".mid");
    if (path.empty())
        return false;
    logDebug("  Path '%s' Drag attempt\n", path.c_str());
    if (file.Write(path.c_str()) != 1) {
        files.discard(path);
        return false;
    }
    logDebug("  Could write the temp file.\n");
    editor.transferState().fileDragInProgress = 1;
    editor.tempDragFile = path;
    editor.dragFileOut(path);
    editor.transferState().fileDragInProgress = 0;
    return true;
}

bool HostDrag::dragNumberedFileToHost(const std::function<bool(const std::string&)>& write,
                                      const std::function<void()>& afterDrag)
{
    clearDragFeedback(true);
    DragFiles& files = editor.transferState().dragFiles;
    const std::string path = files.createNumbered();
    bool written = false;
    if (!path.empty()) {
        written = write(path);
        if (written) {
            editor.transferState().fileDragInProgress = 1;
            editor.tempDragFile = path;
            editor.dragFileOut(path);
            if (afterDrag)
                afterDrag();
            editor.transferState().fileDragInProgress = 0;
        } else {
            files.discard(path);
        }
    }
    // The system's drag loop swallowed the button's release.
    if (auto* songFrame = dynamic_cast<MvSongFrame*>(editor.getFrame()))
        songFrame->endPress();
    return written;
}

bool HostDrag::dragSongBlocksToHost()
{
    return dragNumberedFileToHost([this](const std::string& path) { return editor.writeSongMidi(path, true, false); },
                                  [this] {
                                      editor.transferState().previewGrooveDragging = false;
                                      editor.groovePeers().clearSearchListDrag();
                                  });
}

bool HostDrag::dragKnockseekToHost()
{
    return dragNumberedFileToHost(
        [this](const std::string& path) { return editor.groovePeers().writeKnockseekMidi(path); },
        [this] { editor.groovePeers().clearKnockseekDrag(); });
}

bool HostDrag::dragSongwrightToHost(bool sourceBlock)
{
    GroovePeers& peers = editor.groovePeers();
    std::string groovePath = peers.songwrightSelectedEntryPath();
    if (groovePath.empty()) {
        groovePath = StringList(peers.songwrightSourcePathParts()).join('/');
    }
    if (editor.instrument)
        groovePath = editor.getInstrument()->toPortablePath(groovePath);
    const std::string trackName = editor.browserPathForFile(nativePath(groovePath));
    return dragNumberedFileToHost(
        [&](const std::string& path) { return peers.writeSongwrightDragMidi(path, trackName, sourceBlock); }, nullptr);
}
