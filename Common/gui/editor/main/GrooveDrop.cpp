// A groove dragged from one of the editor's own panels and dropped inside the
// window: on the Knockseek drop zone, the Songwright panel, the song track
// (several selected user files land one after another as one "Add Loops"
// step), a folder of the user MIDI tree or the user MIDI list; and "Add to
// User MIDI" for the held groove.
#include "gui/editor/main/GrooveDrop.h"
#include "gui/editor/main/FileDrops.h"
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

GrooveDrop::GrooveDrop(Mrv2MainEditor& editor, EditorSession& session, EditorPageViews& pageViews,
                       EditorServices& services, SongArea& songArea)
    : editor(editor), session(session), pageViews(pageViews), services(services), songArea(songArea)
{}

bool GrooveDrop::isShownInFrame(CView* view) const
{
    for (CView* at = view; at && at != editor.getFrame(); at = at->getParentView())
        if (!at->isVisible() || at->getAlphaValue() <= 0.f)
            return false;
    return view != nullptr;
}

MRV2SongMidiTrack* GrooveDrop::dropTrack()
{
    if (!editor.transferState().dropTrack && editor.instrument)
        editor.transferState().dropTrack = std::make_unique<MRV2SongMidiTrack>(&editor.getInstrument()->sequencerPlug,
                                                                               &editor.songBlockListener(), nullptr);
    if (editor.transferState().dropTrack)
        if (auto* song = dynamic_cast<DrumSongTrack*>(editor.songTrack))
            editor.transferState().dropTrack->setPieceVendor(song->getPieceVendor());
    return editor.transferState().dropTrack.get();
}

bool GrooveDrop::fillDropTrack(const std::string& folder, const std::vector<std::string>& names)
{
    MRV2SongMidiTrack* track = dropTrack();
    if (!track || !services.songwrightTrack)
        return false;
    track->clearAll();
    for (const std::string& name : names) {
        if (!editor.isPlainFileName(name))
            continue;
        const std::string path = folder + "/" + name;
        const double end = track->getTrackEnd();
        if (editor.readTrackInfo(path)) {
            track->insertCopiesFrom(*services.songwrightTrack, end);
            continue;
        }
        std::unique_ptr<MidiLoop> groove;
        double grooveTempo = 0.0;
        if (!FileDrops::readDroppedGroove(path, groove, grooveTempo))
            continue;
        const double length = groove->getRoundedLength();
        auto* playing = groove->copyRange(0.0, length).release();
        auto* edited = groove->copyRange(0.0, length).release();
        auto* block = new MidiDrumContainer(&editor.songBlockListener(), playing, edited, track->getPieceVendor());
        block->setName(fileBaseName(name));
        block->FileName = path;
        block->setBrowserPathParts(StringList(path, '/'));
        block->setOffset(end);
        track->insertBlock(block, 0);
    }
    return track->containerCount() > 0;
}

bool GrooveDrop::insertDraggedBlocksAt(const CPoint& where)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    auto* song = dynamic_cast<MRV2SongMidiTrack*>(editor.songTrack);
    MRV2SongMidiTrack* track = dropTrack();
    if (view && song && track && !song->isRecording()) {
        auto* player = dynamic_cast<MvMidiPlayer*>(editor.previewPlayer());
        track->stretchAllBlocks(editor.previewTempoFactor, player ? player->getVelocityOffset() : 0);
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
        view->hideDropMarkers();  // redraws the view and ends its drag
        view->invalid();
    }
    return true;
}

bool GrooveDrop::dropGroove(const CPoint& given, int32_t)
{
    CPoint where = given;
    const CRect songRect = editor.frameRectOf(songArea.songView);
    // Left of the song area the drop lands at its left edge.
    if (songArea.songView && where.x < songRect.left)
        where.x = songRect.left;
    GroovePeers& peers = editor.groovePeers();
    CurrentGroove groove = editor.getCurrentGroove();
    bool used = false;
    if (peers.overKnockseekDropZone(where)) {
        if (groove.loop)
            peers.searchKnockseekWithLoop(*groove.loop, groove.portablePath, groove.name);
    } else if (peers.overSongwrightDrop(where)
               || (songArea.songwrightButton && editor.frameRectOf(songArea.songwrightButton).pointInside(where))) {
        if (groove.loop) {
            peers.setSongwrightSource(*groove.loop, groove.tempo, groove.portablePath, groove.name);
            used = true;
        }
    } else if (songArea.songView && songArea.songView->isVisible() && songRect.pointInside(where)) {
        used = dropGrooveOnSong(where, groove);
    } else if (TreeCtrl* tree = editor.transferState().browserViews.userFolderTree;
               isShownInFrame(tree) && editor.frameRectOf(tree).pointInside(where)) {
        // Written into the folder under the pointer, whatever the list shows.
        editor.dropFileOnUserTree(where, std::string());
    } else if (pageViews.userMidiPanel && pageViews.userMidiPanel->isVisible()
               && editor.frameRectOf(pageViews.userMidiPanel).pointInside(where)
               && !editor.transferState().dragFromUserFiles && !editor.savedState->browserExpanded && groove.loop) {
        editor.addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                                   float(groove.tempo));
    }
    editor.clearDragFeedback(true);
    editor.transferState().dragFromUserFiles = false;
    editor.transferState().previewGrooveDragging = false;
    return used;
}

bool GrooveDrop::dropGrooveOnSong(const CPoint& where, CurrentGroove& groove)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    if (!groove.loop) {
        if (view)
            view->hideDropMarkers();
        return false;
    }
    const bool givesTempo = editor.instrument
                            && (editor.getInstrument()->hostIsStandalone
                                || (editor.getInstrument()->songSequencer
                                    && editor.getInstrument()->songSequencer->getFixedTempo() != 0.0));
    if (givesTempo && editor.songTrack && editor.songTrack->containerCount() == 0) {
        if (editor.savedState->orgTempoPreview)
            editor.setSongTempo(groove.tempo);
        editor.setSongTimeSignature(groove.loop->denominator, groove.loop->numerator);
    }
    // Several selected user files: one after another, as one step.
    const std::vector<std::string> selected =
        editor.transferState().dragFromUserFiles ? editor.selectedUserFileNames() : std::vector<std::string>{};
    if (selected.size() > 1) {
        if (fillDropTrack(editor.openUserFolder(), selected))
            return insertDraggedBlocksAt(where);
        return false;
    }
    if (!groove.portablePath.empty()) {
        const std::string real =
            editor.instrument ? editor.getInstrument()->fromPortablePath(groove.portablePath) : groove.portablePath;
        if (editor.readTrackInfo(real)) {
            MRV2SongMidiTrack* track = dropTrack();
            if (track && services.songwrightTrack) {
                track->clearAll();
                track->insertCopiesFrom(*services.songwrightTrack, 0.0);
                return insertDraggedBlocksAt(where);
            }
        }
    }
    const CRect songRect = editor.frameRectOf(songArea.songView);
    const CPoint local(where.x - songRect.left, where.y - songRect.top);
    std::unique_ptr<MidiLoop> copy = groove.loop->copyRange(0.0, groove.loop->getRoundedLength());
    return songArea.songView->dropLoopAt(local, copy.release(), groove.portablePath, groove.name,
                                         StringList(groove.browserPathParts), true, 8);
}

void GrooveDrop::onBlockDragDrop(const CPoint& framePoint, int32_t)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    if (!view || !view->isDraggingOut())
        return;
    GroovePeers& peers = editor.groovePeers();
    const bool overlay = editor.isBlockEditOverlayShown();
    // Released on the Songwright button: the panel opens and takes the block.
    bool opened = false;
    if (CControl* button = songArea.songwrightButton;
        button && button->isVisible() && editor.frameRectOf(button).pointInside(framePoint) && !overlay) {
        editor.showSongwrightArea(true, true);
        opened = true;
    }
    CurrentGroove groove = editor.getCurrentGroove();
    MidiDrumContainer* block = view->currentBlock();
    const BrowserPageViews& v = editor.transferState().browserViews;
    auto shown = [this](CView* target) { return isShownInFrame(target); };
    if (peers.overKnockseekDropZone(framePoint) && groove.loop) {
        peers.searchKnockseekWithLoop(*groove.loop, groove.portablePath, groove.name);
    } else if (block && (peers.overSongwrightDrop(framePoint) || opened)) {
        if (std::unique_ptr<MidiLoop> copy = block->copySection(0.0, block->getLength()))
            peers.setSongwrightSource(*copy, -1.0, block->browserPathParts.join('/'), block->Name);
    } else if (shown(v.userFolderTree) && editor.frameRectOf(v.userFolderTree).pointInside(framePoint) && !overlay) {
        editor.dropFileOnUserTree(framePoint, std::string());
    } else if (block && groove.loop && shown(session.userFileSelector ? v.files : nullptr)
               && !editor.savedState->browserExpanded && editor.frameRectOf(v.files).pointInside(framePoint)) {
        editor.addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                                   float(groove.tempo));
    }
    peers.endSongwrightDropFeedback();
}

void GrooveDrop::moveGrooveDrag(const CPoint& where, int32_t)
{
    if (editor.getFrame() && editor.getFrame()->getViewSize().pointInside(where)) {
        editor.onInternalDragMove(where);
        return;
    }
    editor.clearDragFeedback(true);
    editor.dragGrooveToHost();
    if (auto* songFrame = dynamic_cast<MvSongFrame*>(editor.getFrame()))
        songFrame->endPress();
}

void GrooveDrop::addHeldGrooveToUserMidi()
{
    CurrentGroove groove = editor.getCurrentGroove();
    if (!groove.loop || !editor.userMidiRows().canAddUserMidi())
        return;
    editor.addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                               float(groove.tempo));
}
