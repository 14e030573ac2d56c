// Grooves dragged out of the editor. Inside the window a drag is internal:
// the song area previews where the groove would land and the page tabs,
// the Songwright button and the user MIDI button open their target once the
// pointer has rested on them (the periodic update's deferred actions). Once
// the pointer leaves the window the groove is written as a Standard MIDI File
// (960 ticks per quarter note, one track with its name, tempo and time
// signature) and handed to the system's file drag, which runs to its end
// inside this handler. Every drag writes a new file of its own (DragFiles).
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

void Mrv2MainEditor::setGroovePeers(std::unique_ptr<GroovePeers> given)
{
    transfer->peers = given ? std::move(given) : std::make_unique<GroovePeers>();
}

void Mrv2MainEditor::setUserMidiRows(std::unique_ptr<UserMidiRows> given)
{
    transfer->rows = given ? std::move(given) : std::make_unique<EditorUserMidiRows>(*this);
}

GroovePeers& Mrv2MainEditor::groovePeers()
{
    return *transfer->peers;
}

UserMidiRows& Mrv2MainEditor::userMidiRows()
{
    return *transfer->rows;
}

bool Mrv2MainEditor::isFileDragInProgress() const
{
    return transfer && transfer->fileDragInProgress != 0;
}

void Mrv2MainEditor::finishTransfers()
{
    if (!transfer)
        return;
    // An export still running ends here, and the routing comes back with it.
    if (isExportRunning()) {
        abortExport();
        runExport(true);
    }
    restoreExportRouting();
    transfer->dragFiles.removeAll();
    transfer->dropTrack.reset();   // it plays through the instrument's sequencer
    // The panels and the database they stand for go with the instrument.
    transfer->peers = std::make_unique<GroovePeers>();
    transfer->rows = std::make_unique<UserMidiRows>();
}

CurrentGroove Mrv2MainEditor::getCurrentGroove()
{
    CurrentGroove groove;
    if (transfer->searchResultAsked && grooveServices && grooveServices->heldSearchResult(groove))
        return groove;
    // Song blocks being dragged: the current block, cut to its own length.
    if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea->songTrackView); view && view->isDraggingBlocks())
        if (MidiDrumContainer* block = view->currentBlock()) {
            groove.portablePath = block->browserPathParts.join('/');
            groove.name = block->Name;
            groove.browserPath = browserPathForFile(groove.portablePath);
            groove.browserPathParts = block->browserPathParts.items();
            groove.loop = block->copySection(0.0, block->getLength());
            groove.tempo = instrument ? instrument->getPlaybackTempo() : 120.0;
            return groove;
        }
    const bool browserAsked = transfer->browserGrooveAsked || transfer->dragFromBrowser;
    // The selected user file's groove: asked for, dragged, or the active panel's.
    if (!browserAsked && (transfer->userFileGrooveAsked || transfer->dragFromUserFiles ||
                          session->activeGrooveSource == kUserFilesSource)) {
        if (const std::string file = getSelectedUserFile(); !file.empty()) {
            groove.portablePath = nativePath(instrument ? instrument->toPortablePath(file) : file);
            groove.name = fileBaseName(file);
            groove.browserPath = browserPathForFile(groove.portablePath);
            groove.browserPathParts = StringList(groove.portablePath, '/').items();
            groove.tempo = transfer->userPreviewTempo;
            if (transfer->userPreviewLoop) {
                groove.loop = std::make_unique<MidiLoop>();
                groove.loop->copyFrom(*transfer->userPreviewLoop);
            } else {
                float fileTempo = 120.f;
                groove.loop = readMidiLoop(file, &fileTempo);
                groove.tempo = fileTempo;
            }
            groove.tempo = heldGrooveTempo(groove.tempo);
            return groove;
        }
    }
    // A Songwright suggestion or source groove that is held.
    if (!browserAsked && services->songwright && (session->activeGrooveSource == Mrv2Songwright::kSourceSongParts ||
                                        session->activeGrooveSource == Mrv2Songwright::kSourceSongwrightGroove)) {
        Mrv2Songwright::HeldGroove held;
        if (services->songwright->heldGroove(held)) {
            groove.portablePath = held.path;
            groove.name = held.name;
            groove.browserPath = browserPathForFile(held.path);
            groove.browserPathParts = StringList(held.path, '/').items();
            groove.loop = std::move(held.loop);
            groove.tempo = held.tempo;
            return groove;
        }
    }
    std::string path = current.path;
    if (instrument && !path.empty())
        path = instrument->toPortablePath(path);
    groove.portablePath = nativePath(path);
    groove.name = current.name;
    if (!groove.portablePath.empty()) {
        groove.browserPath = browserPathForFile(groove.portablePath);
        groove.browserPathParts = StringList(groove.portablePath, '/').items();
    }
    if (loop) {
        groove.loop = std::make_unique<MidiLoop>();
        groove.loop->copyFrom(*loop);
    } else if (midiFile) {
        groove.loop = midiFile->toMidiLoop(false);
    }
    groove.tempo = heldGrooveTempo(tempo);
    return groove;
}

double Mrv2MainEditor::heldGrooveTempo(double ownTempo) const
{
    // A held groove carries the tempo it was previewed at.
    if (getOrgTempoPreview() != 0 && ownTempo > 0.0)
        return ownTempo;
    return instrument ? float(instrument->songTempo()) : 120.0;
}

// --- the internal drag ---------------------------------------------------------------------------

bool Mrv2MainEditor::onBlockDragMove(const CPoint& framePoint)
{
    if (frame && frame->getViewSize().pointInside(framePoint)) {
        onInternalDragMove(framePoint);
        return false;
    }
    dragSongBlocksToHost();
    return true;
}

void Mrv2MainEditor::clearDragFeedback(bool withTrackMarkers)
{
    if (transfer->peers)
        transfer->peers->hideDropMarks();
    BrowserPageViews& views = transfer->browserViews;
    if (views.hover && views.hover->isVisible()) {
        views.hover->invalid();
        views.hover->setVisible(false);
    }
    if (views.tree)
        views.tree->clearHighlight();
    for (DragSymbol* symbol : {pageViews->grooveDragSymbol, pageViews->kitPieceDragSymbol})
        if (symbol && symbol->isVisible()) {
            symbol->setVisible(false);
            symbol->invalid();
        }
    if (withTrackMarkers)
        if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea->songTrackView))
            view->hideDropMarkers();
}

void Mrv2MainEditor::onInternalDragMove(const CPoint& given)
{
    CPoint point = given;
    GroovePeers& peers = *transfer->peers;
    MRV2SongViewContainer* songView = songArea->songView;
    auto* trackView = dynamic_cast<MRV2SongMidiTrackView*>(songArea->songTrackView);
    const CRect songRect = frameRectOf(songView);
    // 1. Left of the song area the point keeps to its edge.
    if (!transfer->fileDragInProgress && songView && point.x < songRect.left)
        point.x = songRect.left;
    // 3. The panels' drop marks follow the point; the Songwright panel's drop
    //    area hides both drag symbols.
    peers.updateDropMarks(point);
    if (peers.overSongwrightDrop(point))
        for (DragSymbol* symbol : {pageViews->grooveDragSymbol, pageViews->kitPieceDragSymbol})
            if (symbol)
                symbol->setVisible(false);
    DragSymbol* symbol = transfer->kitPieceDragging ? pageViews->kitPieceDragSymbol : pageViews->grooveDragSymbol;
    auto moveSymbol = [&] {
        if (symbol && symbol->isVisible()) {
            CPoint at = point;
            symbol->onMouseMoved(at, kLButton);
        }
    };
    // 4. Over the song area: the song previews the groove at the point.
    if (songView && songView->isVisible() && songRect.pointInside(point)) {
        clearDragFeedback(false);
        const CPoint local(point.x - songRect.left, point.y - songRect.top);
        if (trackView && trackView->isDraggingBlocks())
            return;   // the view follows its own blocks
        const MidiLoop* preview = nullptr;
        if (peers.knockseekDragging())
            preview = peers.knockseekPattern();
        if (!preview && transfer->previewGrooveDragging)
            preview = loop.get();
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
            if (transfer->dragPreviewSource != preview || !transfer->dragPreviewLoop) {
                transfer->dragPreviewLoop = std::make_unique<MidiLoop>();
                transfer->dragPreviewLoop->copyFrom(*preview);
                transfer->dragPreviewSource = preview;
            }
            songView->dragMidiLoop(local, transfer->dragPreviewLoop.get(), true);
        } else {
            moveSymbol();
            if (trackView)
                trackView->invalid();
        }
        return;
    }
    // 5. Elsewhere: the hover targets; each opens once the pointer rested on it.
    moveSymbol();
    auto hover = [&](int32_t action, CView* target, const CPoint& at, bool allowed) {
        const bool over = allowed && target && target->isVisible() && frameRectOf(target).pointInside(at);
        if (over && !updateState->isDeferredArmed(action))
            armDeferredAction(action);
        else if (!over)
            updateState->cancelDeferred(action);
    };
    const bool songwrightHidden = !(songArea->songwrightPanel && songArea->songwrightPanel->isVisible());
    hover(2, songArea->songwrightButton, point,
          songwrightHidden && songArea->songwrightButton && songArea->songwrightButton->getMouseEnabled());
    hover(1, pageViews->pageTabs[kSearchPage], point, true);
    hover(3, pageViews->pageTabs[kBrowserPage], point, true);
    hover(4, pageViews->userMidiToggle, point, savedState->browserExpanded && session->currentPage == kBrowserPage);
    if (trackView)
        trackView->hideDropMarkers();
    // 6. The user MIDI panel's marks.
    if (!getModalPage())
        updateUserMidiDragMarks(point);
}

void Mrv2MainEditor::updateUserMidiDragMarks(const CPoint& point)
{
    BrowserPageViews& views = transfer->browserViews;
    if (isShownInFrame(views.tree)) {
        // Outside the tree the highlight goes (the tree would mark its last row).
        if (frameRectOf(views.tree).pointInside(point))
            views.tree->highlightAt(point);
        else
            views.tree->clearHighlight();
    }
    if (!views.hover)
        return;
    // The list reaches below the panel, which cuts it off.
    CRect files = frameRectOf(views.files);
    files.bound(frameRectOf(pageViews->userMidiPanel));
    const bool overFiles = isShownInFrame(views.files) && files.pointInside(point);
    if (overFiles && !transfer->dragFromUserFiles) {
        if (session->currentPage == kBrowserPage && !savedState->browserExpanded && !views.hover->isVisible()) {
            views.hover->setVisible(true);
            views.hover->invalid();
        }
    } else if (views.hover->isVisible()) {
        views.hover->invalid();
        views.hover->setVisible(false);
    }
}

// --- drags to the host ----------------------------------------------------------------------------

bool Mrv2MainEditor::dragGrooveToHost()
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

    DragFiles& files = transfer->dragFiles;
    const std::string path = files.createNamed(grooveDragName(groove) + ".mid");
    if (path.empty())
        return false;
    logDebug("  Path '%s' Drag attempt\n", path.c_str());
    if (file.Write(path.c_str()) != 1) {
        files.discard(path);
        return false;
    }
    logDebug("  Could write the temp file.\n");
    transfer->fileDragInProgress = 1;
    tempDragFile = path;
    dragFileOut(path);
    transfer->fileDragInProgress = 0;
    return true;
}

bool Mrv2MainEditor::dragNumberedFileToHost(const std::function<bool(const std::string&)>& write,
                                            const std::function<void()>& afterDrag)
{
    clearDragFeedback(true);
    DragFiles& files = transfer->dragFiles;
    const std::string path = files.createNumbered();
    bool written = false;
    if (!path.empty()) {
        written = write(path);
        if (written) {
            transfer->fileDragInProgress = 1;
            tempDragFile = path;
            dragFileOut(path);
            if (afterDrag)
                afterDrag();
            transfer->fileDragInProgress = 0;
        } else {
            files.discard(path);
        }
    }
    // The system's drag loop swallowed the button's release.
    if (auto* songFrame = dynamic_cast<MvSongFrame*>(frame))
        songFrame->endPress();
    return written;
}

bool Mrv2MainEditor::dragSongBlocksToHost()
{
    return dragNumberedFileToHost([this](const std::string& path) { return writeSongMidi(path, true, false); },
                                  [this] {
                                      transfer->previewGrooveDragging = false;
                                      groovePeers().clearSearchListDrag();
                                  });
}

bool Mrv2MainEditor::dragKnockseekToHost()
{
    return dragNumberedFileToHost([this](const std::string& path) { return groovePeers().writeKnockseekMidi(path); },
                                  [this] { groovePeers().clearKnockseekDrag(); });
}

bool Mrv2MainEditor::dragSongwrightToHost(bool sourceBlock)
{
    GroovePeers& peers = groovePeers();
    std::string groovePath = peers.songwrightSelectedEntryPath();
    if (groovePath.empty()) {
        StringList parts;
        for (const std::string& part : peers.songwrightSourcePathParts())
            parts.insertBack(part);
        groovePath = parts.join('/');
    }
    if (instrument)
        groovePath = instrument->toPortablePath(groovePath);
    const std::string trackName = browserPathForFile(nativePath(groovePath));
    return dragNumberedFileToHost(
        [&](const std::string& path) { return peers.writeSongwrightDragMidi(path, trackName, sourceBlock); }, nullptr);
}
