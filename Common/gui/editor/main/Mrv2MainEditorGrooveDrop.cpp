// A groove dragged from one of the editor's own panels and dropped inside the
// window: on the Knockseek drop zone, the Songwright panel, the song track
// (several selected user files land one after another as one "Add Loops"
// step), a folder of the user MIDI tree or the user MIDI list; and "Add to
// User MIDI" for the held groove.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"

#include <algorithm>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "gui/editor/main/KitNoteListener.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "midi/MidiProvider.h"
#include "midi/MvMidiPlayer.h"
#include "gui/editor/MvSongFrame.h"
#include "foundation/PathUtil.h"
#include "gui/song/SongViewContainer.h"
#include "foundation/StringList.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

bool Mrv2MainEditor::isShownInFrame(CView* view) const
{
    for (CView* at = view; at && at != frame; at = at->getParentView())
        if (!at->isVisible() || at->getAlphaValue() <= 0.f)
            return false;
    return view != nullptr;
}

MRV2SongMidiTrack* Mrv2MainEditor::dropTrack()
{
    if (!transfer->dropTrack && instrument)
        transfer->dropTrack =
            std::make_unique<MRV2SongMidiTrack>(&instrument->sequencerPlug, &songBlockListener(), nullptr);
    if (transfer->dropTrack)
        if (auto* song = dynamic_cast<DrumSongTrack*>(songTrack))
            transfer->dropTrack->setPieceVendor(song->getPieceVendor());
    return transfer->dropTrack.get();
}

bool Mrv2MainEditor::fillDropTrack(const std::string& folder, const std::vector<std::string>& names)
{
    MRV2SongMidiTrack* track = dropTrack();
    if (!track || !services->songwrightTrack)
        return false;
    track->clearAll();
    for (const std::string& name : names) {
        if (!isPlainFileName(name))
            continue;
        const std::string path = folder + "/" + name;
        const double end = track->getTrackEnd();
        if (readTrackInfo(path)) {
            track->insertCopiesFrom(*services->songwrightTrack, end);
            continue;
        }
        std::unique_ptr<MidiLoop> groove;
        double grooveTempo = 0.0;
        if (!readDroppedGroove(path, groove, grooveTempo))
            continue;
        const double length = groove->getRoundedLength();
        auto* playing = groove->copyRange(0.0, length).release();
        auto* edited = groove->copyRange(0.0, length).release();
        auto* block = new MidiDrumContainer(&songBlockListener(), playing, edited, track->getPieceVendor());
        block->setName(fileBaseName(name));
        block->FileName = path;
        block->setBrowserPathParts(StringList(path, '/'));
        block->setOffset(end);
        track->insertBlock(block, 0);
    }
    return track->containerCount() > 0;
}

bool Mrv2MainEditor::insertDraggedBlocksAt(const CPoint& where)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea->songTrackView);
    auto* song = dynamic_cast<MRV2SongMidiTrack*>(songTrack);
    MRV2SongMidiTrack* track = dropTrack();
    if (view && song && track && !song->isRecording()) {
        auto* player = dynamic_cast<MvMidiPlayer*>(previewPlayer());
        track->stretchAllBlocks(previewTempoFactor, player ? player->getVelocityOffset() : 0);
        const double at = view->timeAtFramePoint(where);
        // Where each block will start: the inserted ones are selected there.
        std::vector<double> starts;
        for (int i = 0; i < track->containerCount(); ++i)
            starts.push_back(at + track->containerAt(i)->getStartPosition());
        song->addBlocksFrom(*track, at);
        view->createBlockViews(-1, false);
        view->refreshAllBlocks();
        view->selectBlocksStartingAt(starts);
    }
    if (view) {
        view->hideDropMarkers();   // redraws the view and ends its drag
        view->invalid();
    }
    return true;
}

bool Mrv2MainEditor::dropGroove(const CPoint& given, int32_t)
{
    CPoint where = given;
    const CRect songRect = frameRectOf(songArea->songView);
    // 1. Left of the song area the drop lands at its left edge.
    if (songArea->songView && where.x < songRect.left)
        where.x = songRect.left;
    GroovePeers& peers = groovePeers();
    CurrentGroove groove = getCurrentGroove();
    bool used = false;
    if (peers.overKnockseekDropZone(where)) {
        if (groove.loop)
            peers.searchKnockseekWithLoop(*groove.loop, groove.portablePath, groove.name);
    } else if (peers.overSongwrightDrop(where)
               || (songArea->songwrightButton && frameRectOf(songArea->songwrightButton).pointInside(where))) {
        if (groove.loop) {
            peers.setSongwrightSource(*groove.loop, groove.tempo, groove.portablePath, groove.name);
            used = true;
        }
    } else if (songArea->songView && songArea->songView->isVisible() && songRect.pointInside(where)) {
        used = dropGrooveOnSong(where, groove);
    } else if (TreeCtrl* tree = transfer->browserViews.tree;
               isShownInFrame(tree) && frameRectOf(tree).pointInside(where)) {
        // Written into the folder under the pointer, whatever the list shows.
        dropFileOnUserTree(where, std::string());
    } else if (pageViews->userMidiPanel && pageViews->userMidiPanel->isVisible()
               && frameRectOf(pageViews->userMidiPanel).pointInside(where) && !transfer->dragFromUserFiles
               && !savedState->browserExpanded && groove.loop) {
        addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                            float(groove.tempo));
    }
    clearDragFeedback(true);
    transfer->dragFromUserFiles = false;
    transfer->previewGrooveDragging = false;
    return used;
}

bool Mrv2MainEditor::dropGrooveOnSong(const CPoint& where, CurrentGroove& groove)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea->songTrackView);
    if (!groove.loop) {
        if (view)
            view->hideDropMarkers();
        return false;
    }
    const bool givesTempo = instrument && (instrument->hostIsStandalone ||
                                           (instrument->songSequencer && instrument->songSequencer->getFixedTempo() != 0.0));
    if (givesTempo && songTrack && songTrack->containerCount() == 0) {
        if (savedState->orgTempoPreview)
            setSongTempo(groove.tempo);
        setSongTimeSignature(groove.loop->denominator, groove.loop->numerator);
    }
    // Several selected user files: one after another, as one step.
    const std::vector<std::string> selected = transfer->dragFromUserFiles ? selectedUserFileNames()
                                                                          : std::vector<std::string> {};
    if (selected.size() > 1) {
        if (fillDropTrack(openUserFolder(), selected))
            return insertDraggedBlocksAt(where);
        return false;
    }
    if (!groove.portablePath.empty()) {
        const std::string real = instrument ? instrument->fromPortablePath(groove.portablePath) : groove.portablePath;
        if (readTrackInfo(real)) {
            MRV2SongMidiTrack* track = dropTrack();
            if (track && services->songwrightTrack) {
                track->clearAll();
                track->insertCopiesFrom(*services->songwrightTrack, 0.0);
                return insertDraggedBlocksAt(where);
            }
        }
    }
    const CRect songRect = frameRectOf(songArea->songView);
    const CPoint local(where.x - songRect.left, where.y - songRect.top);
    StringList parts;
    for (const std::string& part : groove.browserPathParts)
        parts.insertBack(part);
    std::unique_ptr<MidiLoop> copy = groove.loop->copyRange(0.0, groove.loop->getRoundedLength());
    return songArea->songView->dropLoopAt(local, copy.release(), groove.portablePath, groove.name, parts, true, 8);
}

void Mrv2MainEditor::onBlockDragDrop(const CPoint& framePoint, int32_t)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea->songTrackView);
    if (!view || !view->isDraggingOut())
        return;
    GroovePeers& peers = groovePeers();
    const bool overlay = isBlockEditOverlayShown();
    // Released on the Songwright button: the panel opens and takes the block.
    bool opened = false;
    if (CControl* button = songArea->songwrightButton;
        button && button->isVisible() && frameRectOf(button).pointInside(framePoint) && !overlay) {
        showSongwrightArea(true, true);
        opened = true;
    }
    CurrentGroove groove = getCurrentGroove();
    MidiDrumContainer* block = view->currentBlock();
    const BrowserPageViews& v = transfer->browserViews;
    auto shown = [this](CView* target) { return isShownInFrame(target); };
    if (peers.overKnockseekDropZone(framePoint) && groove.loop) {
        peers.searchKnockseekWithLoop(*groove.loop, groove.portablePath, groove.name);
    } else if (block && (peers.overSongwrightDrop(framePoint) || opened)) {
        if (std::unique_ptr<MidiLoop> copy = block->copySection(0.0, block->getLength()))
            peers.setSongwrightSource(*copy, -1.0, block->browserPathParts.join('/'), block->Name);
    } else if (shown(v.tree) && frameRectOf(v.tree).pointInside(framePoint) && !overlay) {
        dropFileOnUserTree(framePoint, std::string());
    } else if (block && groove.loop && shown(session->userFileSelector ? v.files : nullptr) && !savedState->browserExpanded
               && frameRectOf(v.files).pointInside(framePoint)) {
        addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                            float(groove.tempo));
    }
    peers.endSongwrightDropFeedback();
}

void Mrv2MainEditor::moveGrooveDrag(const CPoint& where, int32_t)
{
    if (frame && frame->getViewSize().pointInside(where)) {
        onInternalDragMove(where);
        return;
    }
    clearDragFeedback(true);
    dragGrooveToHost();
    if (auto* songFrame = dynamic_cast<MvSongFrame*>(frame))
        songFrame->endPress();
}

void Mrv2MainEditor::addHeldGrooveToUserMidi()
{
    CurrentGroove groove = getCurrentGroove();
    if (!groove.loop || !userMidiRows().canAddUserMidi())
        return;
    addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                        float(groove.tempo));
}
