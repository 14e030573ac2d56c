// A groove dragged from one of the editor's own panels and dropped inside the
// window: on the Knockseek drop zone, the Songwright panel, the song track
// (several selected user files land one after another as one "Add Loops"
// step), a folder of the user MIDI tree or the user MIDI list; and "Add to
// User MIDI" for the held groove.
#include "gui/editor/main/GrooveDrop.h"
#include "gui/editor/SongEditorBase.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/BrowserAreaViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/SongwrightHolder.h"
#include "gui/editor/main/BrowserLists.h"
#include "gui/editor/main/FileDrops.h"
#include "gui/editor/main/HostDrag.h"
#include "gui/editor/main/KnockseekTapPanel.h"
#include "gui/editor/main/MainPages.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/UserMidiPanel.h"

#include <algorithm>
#include <utility>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "gui/editor/main/KitNoteListener.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/BlockOrigin.h"
#include "midi/DrumBlockMaking.h"
#include "midi/DrumBlockQuery.h"
#include "midi/MidiLoop.h"
#include "midi/MidiProvider.h"
#include "gui/editor/PreviewControl.h"
#include "gui/editor/MvSongFrame.h"
#include "foundation/PathUtil.h"
#include "gui/song/SongViewContainer.h"
#include "foundation/StringList.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/PortablePathConverter.h"

using namespace VSTGUI;

// Takes the groove that hostDrag currently holds and gives it to the first target under the
// pointer, testing the targets in a fixed order. moveGrooveDrag follows the pointer until it
// leaves the window, dropGroove ends a drag inside it, and onBlockDragDrop does the same for a
// block pulled out of the song track. Drops that bring several blocks go through a scratch track
// kept in window.transfer: it is cleared and filled first, then insertDraggedBlocksAt copies it
// into the song. The drag flags in window.transfer are shared too, so they have to stay set until
// the drop has been dispatched.
GrooveDrop::GrooveDrop(Window window) : window(std::move(window)) {}

// Visibility is checked on the view and on each parent below the frame, because a view can be
// visible itself while the page around it is hidden or fully transparent. A null view skips the
// loop and counts as not shown, so callers may pass a target that does not exist.
bool GrooveDrop::isShownInFrame(CView* view) const
{
    for (CView* at = view; at && at != window.editor.getFrame(); at = at->getParentView())
        if (!at->isVisible() || at->getAlphaValue() <= 0.f)
            return false;
    return view != nullptr;
}

MRV2SongMidiTrack* GrooveDrop::dropTrack()
{
    // Made on first use, since it needs the song link's sequencer, and then reused for later
    // drops. Without a song link there is no track and the result is null, which the callers test
    // for.
    if (!window.transfer->dropTrack && window.songLink)
        window.transfer->dropTrack = std::make_unique<MRV2SongMidiTrack>(&window.songLink->songSequencerPlug(),
                                                                         &window.blockListener(), nullptr);
    // The piece vendor is taken from the current song track on every call, not just at creation,
    // so a kept drop track does not go on using the vendor of an earlier song.
    if (window.transfer->dropTrack)
        if (auto* song = dynamic_cast<DrumSongTrack*>(window.editor.songTrack))
            window.transfer->dropTrack->setPieceVendor(song->getPieceVendor());
    return window.transfer->dropTrack.get();
}

// Lays the named files end to end in the drop track. Names that are not plain file names and files
// that cannot be read are skipped without leaving a gap; the result is false only when no block
// came out at all or a needed track is absent.
bool GrooveDrop::fillDropTrack(const std::string& folder, const std::vector<std::string>& names)
{
    MRV2SongMidiTrack* track = dropTrack();
    if (!track || !window.songwrightHolder.songwrightTrack)
        return false;
    // The track is reused between drops, so blocks left from the last one must go before the end
    // position is read.
    track->clearAll();
    for (const std::string& name : names) {
        if (!UserMidiPanel::isPlainFileName(name))
            continue;
        const std::string path = folder + "/" + name;
        // Read anew for each file, so that each one starts where the previous one stopped: if the
        // first file fills 0 to 4, the second gets 4 as its offset, and a skipped file leaves the
        // offset at 4.
        const double end = track->getTrackEnd();
        // A file that reads as track info brings a whole arrangement: its blocks are copied from
        // the Songwright track, shifted by the current end. Other files are tried as a single
        // groove below.
        if (window.userMidi->readTrackInfo(path)) {
            track->insertCopiesFrom(*window.songwrightHolder.songwrightTrack, end);
            continue;
        }
        std::unique_ptr<MidiLoop> groove;
        double grooveTempo = 0.0;
        if (!FileDrops::readDroppedGroove(path, groove, grooveTempo))
            continue;
        const double length = groove->getRoundedLength();
        // The block gets two separate copies of the same range, one to play and one to edit. Both
        // are released here because makeDrumBlock receives raw pointers; the groove read from the
        // file is still freed at the end of the pass.
        auto* playing = groove->copyRange(0.0, length).release();
        auto* edited = groove->copyRange(0.0, length).release();
        DrumBlockSetup setup;
        setup.listener = &window.blockListener();
        setup.vendor = track->getPieceVendor();
        setup.name = fileBaseName(name);
        setup.fileName = path;
        setup.browserPathParts = StringList(path, '/');
        setup.offset = end;
        track->insertBlock(makeDrumBlock(playing, edited, setup).release(), 0);
    }
    return track->containerCount() > 0;
}

// Expects the drop track to be filled already. Nothing is inserted while the song is recording,
// but the drop markers are removed in either case.
bool GrooveDrop::insertDraggedBlocksAt(const CPoint& where)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView);
    auto* song = dynamic_cast<MRV2SongMidiTrack*>(window.editor.songTrack);
    MRV2SongMidiTrack* track = dropTrack();
    if (view && song && track && !song->isRecording()) {
        const PreviewControl preview(window.editor.previewPlayer());
        // The stretch comes before the start positions are read and the blocks are copied, so that
        // both use the same, already stretched positions.
        track->stretchAllBlocks(window.previewTempoFactor, preview.velocityOffset());
        const double at = view->timeAtFramePoint(where);
        // Where each block will start: the inserted ones are selected there.
        std::vector<double> starts;
        // Positions in the drop track are relative to the drop point: with a drop at 8 and blocks
        // at 0 and 4, the starts are 8 and 12.
        for (int i = 0; i < track->containerCount(); ++i)
            starts.push_back(at + track->containerAt(i)->getStartPosition());
        song->addBlocksFrom(*track, at);
        // The new blocks need their views before they can be selected by start position.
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
    // A working copy, because the point may be moved below; every target is then tested against
    // the moved point. With the song area's left edge at 120, a release at x 40 is treated as x
    // 120.
    CPoint where = given;
    const CRect songRect = window.editor.frameRectOf(window.songArea.songView);
    // Left of the song area the drop lands at its left edge.
    if (window.songArea.songView && where.x < songRect.left)
        where.x = songRect.left;
    GroovePeers& peers = *window.transfer->peers;
    CurrentGroove groove = window.hostDrag.getCurrentGroove();
    // Becomes true only for a Songwright drop with a loop or a successful song drop. The search
    // and the user MIDI targets leave it false even when they take the groove.
    bool used = false;
    if (peers.overKnockseekDropZone(where)) {
        if (groove.loop)
            peers.searchKnockseekWithLoop(*groove.loop, groove.portablePath, groove.name);
    } else if (peers.overSongwrightDrop(where)
               || (window.songArea.songwrightButton
                   && window.editor.frameRectOf(window.songArea.songwrightButton).pointInside(where))) {
        if (groove.loop) {
            peers.setSongwrightSource(*groove.loop, groove.tempo, groove.portablePath, groove.name);
            used = true;
        }
    } else if (window.songArea.songView && window.songArea.songView->isVisible() && songRect.pointInside(where)) {
        // The groove is passed on even without a loop, since the song view's drop markers have to
        // be hidden in that case as well.
        used = dropGrooveOnSong(where, groove);
    } else if (TreeCtrl* tree = window.transfer->browserViews.userFolderTree;
               isShownInFrame(tree) && window.editor.frameRectOf(tree).pointInside(where)) {
        // Written into the folder under the pointer, whatever the list shows.
        window.fileDrops.dropFileOnUserTree(where, std::string());
    } else if (window.browserArea.userMidiPanel && window.browserArea.userMidiPanel->isVisible()
               && window.editor.frameRectOf(window.browserArea.userMidiPanel).pointInside(where)
               && !window.transfer->dragFromUserFiles && !window.savedState->browserExpanded && groove.loop) {
        // Reached only for grooves from elsewhere: a drag that began in the user files would add a
        // file to the list it came from.
        window.userMidi->addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath,
                                             groove.loop.get(), float(groove.tempo));
    }
    window.hostDrag.clearDragFeedback(true);
    // Reset after the dispatch, because both the user list test and dropGrooveOnSong read this
    // flag.
    window.transfer->dragFromUserFiles = false;
    window.transfer->previewGrooveDragging = false;
    return used;
}

bool GrooveDrop::dropGrooveOnSong(const CPoint& where, CurrentGroove& groove)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView);
    if (!groove.loop) {
        if (view)
            view->hideDropMarkers();
        return false;
    }
    // The first groove may set up an empty song, but only where the song's tempo is its own: in
    // the standalone host or with a fixed song tempo. This has to run before any block is
    // inserted, as it depends on the block count being zero.
    const bool givesTempo =
        window.songLink && (window.songLink->standaloneHost() || window.songLink->fixedSongTempo() != 0.0);
    if (givesTempo && window.editor.songTrack && window.editor.songTrack->containerCount() == 0) {
        if (window.savedState->orgTempoPreview)
            window.tapPanel->setSongTempo(groove.tempo);
        window.tapPanel->setSongTimeSignature(groove.loop->denominator, groove.loop->numerator);
    }
    // Several selected user files: one after another, as one step.
    const std::vector<std::string> selected =
        window.transfer->dragFromUserFiles ? window.userMidi->selectedUserFileNames() : std::vector<std::string>{};
    // One selected file, or a drag from another list, goes on to the single-groove path. If none
    // of several files can be used, the drop ends here instead of falling back to the held groove.
    if (selected.size() > 1) {
        if (fillDropTrack(window.userMidi->openUserFolder(), selected))
            return insertDraggedBlocksAt(where);
        return false;
    }
    if (!groove.portablePath.empty()) {
        const std::string real =
            window.portablePaths ? window.portablePaths->fromPortablePath(groove.portablePath) : groove.portablePath;
        // A file holding track info is inserted as its separate blocks; when it is not one, or the
        // tracks are absent, the held loop is dropped as one block below.
        if (window.userMidi->readTrackInfo(real)) {
            MRV2SongMidiTrack* track = dropTrack();
            if (track && window.songwrightHolder.songwrightTrack) {
                track->clearAll();
                track->insertCopiesFrom(*window.songwrightHolder.songwrightTrack, 0.0);
                return insertDraggedBlocksAt(where);
            }
        }
    }
    const CRect songRect = window.editor.frameRectOf(window.songArea.songView);
    // The song view expects its own coordinates: a drop at (500, 300) with the view's corner at
    // (120, 200) becomes (380, 100).
    const CPoint local(where.x - songRect.left, where.y - songRect.top);
    // A copy is handed over, so the loop held by the drag is untouched.
    std::unique_ptr<MidiLoop> copy = groove.loop->copyRange(0.0, groove.loop->getRoundedLength());
    return window.songArea.songView->dropLoopAt(local, copy.release(), groove.portablePath, groove.name,
                                                StringList(groove.browserPathParts), true, 8);
}

void GrooveDrop::onBlockDragDrop(const CPoint& framePoint, int32_t)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView);
    if (!view || !view->isDraggingOut())
        return;
    GroovePeers& peers = *window.transfer->peers;
    const bool overlay = (window.blockEdits && window.blockEdits->isOverlayShown());
    // Released on the Songwright button: the panel opens and takes the block.
    bool opened = false;
    if (CControl* button = window.songArea.songwrightButton;
        button && button->isVisible() && window.editor.frameRectOf(button).pointInside(framePoint) && !overlay) {
        window.mainPages->showSongwrightArea(true, true);
        // Remembered because the pointer is over the button, not over the panel that has just
        // opened, so the panel's own hit test could miss the drop.
        opened = true;
    }
    CurrentGroove groove = window.hostDrag.getCurrentGroove();
    const MidiDrumContainer* block = view->currentBlock();
    const BrowserPageViews& v = window.transfer->browserViews;
    auto shown = [this](CView* target) { return isShownInFrame(target); };
    if (peers.overKnockseekDropZone(framePoint) && groove.loop) {
        peers.searchKnockseekWithLoop(*groove.loop, groove.portablePath, groove.name);
    } else if (block && (peers.overSongwrightDrop(framePoint) || opened)) {
        const DrumBlockQuery& source = queryOf(*block);
        // The loop is taken from the block itself, not from the held groove, so this target works
        // without groove.loop. The block's origin supplies the path, its parts joined with
        // slashes, such as "A/B", and the name.
        if (std::unique_ptr<MidiLoop> copy = source.visibleSection()) {
            const BlockOrigin& from = source.origin();
            peers.setSongwrightSource(*copy, -1.0, from.browserPathParts.join('/'), from.Name);
        }
    } else if (shown(v.userFolderTree) && window.editor.frameRectOf(v.userFolderTree).pointInside(framePoint)
               && !overlay) {
        window.fileDrops.dropFileOnUserTree(framePoint, std::string());
    } else if (block && groove.loop && shown(window.lists.userFileSelector ? v.files : nullptr)
               && !window.savedState->browserExpanded && window.editor.frameRectOf(v.files).pointInside(framePoint)) {
        window.userMidi->addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath,
                                             groove.loop.get(), float(groove.tempo));
    }
    peers.endSongwrightDropFeedback();
}

void GrooveDrop::moveGrooveDrag(const CPoint& where, int32_t)
{
    // While the pointer is inside the frame, only the drop feedback follows it. Once outside, that
    // feedback is cleared before the groove is offered to the host, and the window's press is then
    // ended.
    if (window.editor.getFrame() && window.editor.getFrame()->getViewSize().pointInside(where)) {
        window.hostDrag.onInternalDragMove(where);
        return;
    }
    window.hostDrag.clearDragFeedback(true);
    window.hostDrag.dragGrooveToHost();
    if (auto* songFrame = dynamic_cast<MvSongFrame*>(window.editor.getFrame()))
        songFrame->endPress();
}

void GrooveDrop::addHeldGrooveToUserMidi()
{
    CurrentGroove groove = window.hostDrag.getCurrentGroove();
    // Needs a held loop and the rows' consent; otherwise the command does nothing.
    if (!groove.loop || !window.transfer->rows->canAddUserMidi())
        return;
    window.userMidi->addGrooveToUserMidi(groove.name, groove.browserPathParts, groove.browserPath, groove.loop.get(),
                                         float(groove.tempo));
}
