// Files dropped onto the editor's window. MIDI files of another program's
// drag land where they are dropped: on the song track (with their track
// information when they have one), on the Knockseek drop zone, on the
// Songwright panel or button, or in a user MIDI folder. A drag the editor
// started itself and brought back goes to its internal targets. Dropped
// files are other programs' files: they are read with a size limit, and a
// "temporary" file is deleted only when it is one of our own.
#include "gui/editor/main/FileDrops.h"
#include "gui/editor/SongEditorBase.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/SongwrightHolder.h"
#include "gui/editor/main/BrowserLists.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/GrooveDrop.h"
#include "gui/editor/main/GroovePaths.h"
#include "gui/editor/main/HostDrag.h"
#include "gui/editor/main/KnockseekTapPanel.h"
#include "gui/editor/main/MainPageIds.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/UserMidiPanel.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "platform/vstgui/view/CDragContainer.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/DropItems.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/LoopContainer.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiProvider.h"
#include "gui/widgets/DragSymbol.h"
#include "foundation/PathUtil.h"
#include "gui/song/SongViewContainer.h"
#include "foundation/StringList.h"
#include "foundation/StringUtil.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "gui/editor/main/TransferState.h"
#include "plugin/Gorvik.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/PortablePathConverter.h"

using namespace VSTGUI;

FileDrops::FileDrops(Window window) : window(std::move(window)) {}

bool FileDrops::fileDragInProgress() const
{
    return window.transfer && window.transfer->fileDragInProgress != 0;
}

bool FileDrops::readDroppedGroove(const std::string& path, std::unique_ptr<MidiLoop>& groove, double& grooveTempo)
{
    struct stat info
    {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (uint64_t(info.st_size) > kDroppedMidiLimit) {
        logError("Dropped MIDI file %s: %lld bytes, more than %zu; not read\n", path.c_str(),
                 static_cast<long long>(info.st_size), kDroppedMidiLimit);
        return false;
    }
    groove = readLoopFromMidiFile(path, &grooveTempo);
    return groove != nullptr;
}

void FileDrops::prepareDropFeedback()
{
    if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView))
        view->hideDropMarkers();
    if (window.pageViews.grooveDragSymbol)
        window.pageViews.grooveDragSymbol->setVisible(false);
    window.transfer->frameRedrawRequested = true;
}

bool FileDrops::dropsRefused()
{
    return !window.editor.getFrame() || !window.editor.isBuilt() || window.editor.getModalPage()
           || window.transfer->peers->settingsViewShown() || window.transfer->peers->knockseekRecording();
}

bool FileDrops::onGlobalDrop(CDragContainer* drag, const CPoint& where)
{
    prepareDropFeedback();
    if (dropsRefused())
        return false;
    if (!fileDragInProgress())
        return dropItems(where, readDropItems(drag));
    // Our own drag brought back over the window: the internal targets take it.
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView);
    if (view && view->isDraggingBlocks() && window.songArea.songView) {
        CPoint at = where;
        window.songArea.songView->onMouseUp(at, kLButton);
    } else if (CurrentGroove groove = window.hostDrag.getCurrentGroove(); groove.loop) {
        dropGrooveAt(where, groove);
    }
    window.hostDrag.clearDragFeedback(true);
    return true;
}

bool FileDrops::dropItems(const CPoint& where, const DropItemList& items)
{
    if (dropsRefused())
        return false;
    bool anyMidi = false;
    double nextTime = -1.0;  // after the first block the next ones follow it
    for (const DropItem& item : items) {
        if (isMidiFileName(item.path)) {
            std::vector<const LoopContainer*> before;
            for (int i = 0; window.editor.songTrack && i < window.editor.songTrack->containerCount(); ++i)
                before.push_back(window.editor.songTrack->placementAt(i));
            if (window.songArea.songView)
                window.songArea.songView->nextDropTime = nextTime;
            dropMidiFile(where, item.path, item.kind == DropItem::kDeleteAfterUse);
            for (int i = 0; window.editor.songTrack && i < window.editor.songTrack->containerCount(); ++i)
                if (const LoopContainer* block = window.editor.songTrack->placementAt(i);
                    std::find(before.begin(), before.end(), block) == before.end())
                    nextTime = std::max(nextTime, block->getStartPosition() + block->getLength());
            anyMidi = true;
        }
        releaseDropItem(item);  // only a temporary file of our own goes
    }
    if (window.songArea.songView)
        window.songArea.songView->nextDropTime = -1.0;
    window.hostDrag.clearDragFeedback(true);
    return anyMidi;
}

void FileDrops::onGlobalDragEnter(CDragContainer*, const CPoint&)
{
    // The track view lets go of the earlier drag's groove before it goes.
    if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView))
        view->setDraggedLoop(nullptr);
    window.transfer->externalDragLoop.reset();
}

void FileDrops::onGlobalDragMove(CDragContainer* drag, const CPoint& where)
{
    if (window.editor.getModalPage() || window.transfer->peers->settingsViewShown()
        || window.transfer->peers->knockseekRecording())
        return;
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView);
    const CRect songRect = window.editor.frameRectOf(window.songArea.songView);
    const CRect trackRect = window.editor.frameRectOf(view);
    if (view && trackRect.pointInside(where) && drag && !fileDragInProgress()) {
        for (DragSymbol* symbol : {window.pageViews.grooveDragSymbol, window.pageViews.kitPieceDragSymbol})
            if (symbol)
                symbol->setVisible(false);
        if (!window.transfer->externalDragLoop) {
            // The first readable MIDI file of the drag; later moves reuse it.
            for (const DropItem& item : readDropItems(drag)) {
                std::unique_ptr<MidiLoop> groove;
                double grooveTempo = 0.0;
                if (isMidiFileName(item.path) && readDroppedGroove(item.path, groove, grooveTempo)) {
                    window.transfer->externalDragLoop = std::move(groove);
                    break;
                }
            }
            if (!window.transfer->externalDragLoop)
                return;
        }
        const CPoint local(where.x - songRect.left, where.y - songRect.top);
        window.songArea.songView->dragMidiLoop(local, window.transfer->externalDragLoop.get(), true);
        return;
    }
    if (view)
        view->hideDropMarkers();
    window.hostDrag.onInternalDragMove(where);
}

bool FileDrops::dropMidiFile(const CPoint& where, const std::string& path, bool temporary)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(window.songArea.songTrackView);
    auto* track = dynamic_cast<MRV2SongMidiTrack*>(window.editor.songTrack);
    const CRect songRect = window.editor.frameRectOf(window.songArea.songView);
    const bool onSong = window.songArea.songView && songRect.pointInside(where) && !(view && view->isDraggingBlocks());
    // Track information first: the blocks as they were, the MIDI data unread.
    if (onSong && view && track && window.userMidi->readTrackInfo(path)) {
        if (!track->isRecording() && window.songwrightHolder.songwrightTrack)
            track->addBlocksFrom(*window.songwrightHolder.songwrightTrack, view->timeAtFramePoint(where));
        view->invalid();
        view->hideDropMarkers();
        return true;
    }
    // The groove itself.
    std::unique_ptr<MidiLoop> groove;
    double grooveTempo = 120.0;
    if (!readDroppedGroove(path, groove, grooveTempo))
        return false;
    const std::string name = fileBaseName(path);
    if (const std::string product = hostProductName(); product.compare(0, 8, "Cakewalk") == 0) {
        groove->recalcLength(true);
        groove->lengthFinal = 1;  // whole bars: the block ends there
    }
    // The song track.
    if (onSong && track) {
        const bool standalone = window.songLink && window.songLink->standaloneHost();
        const double songTempo = window.songLink ? window.songLink->fixedSongTempo() : 0.0;
        if ((standalone || songTempo != 0.0) && track->containerCount() == 1) {
            if (window.savedState->orgTempoPreview)
                window.tapPanel->setSongTempo(double(float(grooveTempo)));
            window.tapPanel->setSongTimeSignature(groove->denominator, groove->numerator);
        }
        window.transfer->frameRedrawRequested = true;
        const CPoint local(where.x - songRect.left, where.y - songRect.top);
        return window.songArea.songView->dropLoopAt(local, groove.release(), temporary ? std::string() : path, name,
                                                    StringList(), true, 8);
    }
    // The other targets; each takes its own copy of the groove.
    GroovePeers& peers = *window.transfer->peers;
    if (peers.overKnockseekDropZone(where)) {
        peers.searchKnockseekWithLoop(*groove, path, name);
        return true;
    }
    if (peers.overSongwrightDrop(where)
        || (window.songArea.songwrightButton
            && window.editor.frameRectOf(window.songArea.songwrightButton).pointInside(where))) {
        peers.setSongwrightSource(*groove, grooveTempo, path, name);
        return true;
    }
    // A folder of the user MIDI tree takes the file itself; below the tree,
    // the list writes it into the folder it shows.
    const BrowserPageViews& v = window.transfer->browserViews;
    if (window.grooveDrop->isShownInFrame(v.userFolderTree)
        && window.editor.frameRectOf(v.userFolderTree).pointInside(where)) {
        dropFileOnUserTree(where, path);
        return false;
    }
    if (window.lists.userFileSelector && window.grooveDrop->isShownInFrame(v.files)
        && window.editor.frameRectOf(v.files).pointInside(where)) {
        const std::string portable = window.portablePaths ? window.portablePaths->toPortablePath(path) : path;
        if (window.pageState.currentPage == MainPageIds::kBrowserPage && !window.savedState->browserExpanded
            && !window.transfer->dragFromUserFiles)
            window.userMidi->addGrooveToUserMidi(name, StringList(path, '/').items(),
                                                 window.groovePaths.browserPathForFile(portable), groove.get(),
                                                 float(grooveTempo));
    }
    return false;
}

void FileDrops::dropFileOnUserTree(const CPoint& framePoint, const std::string& path)
{
    TreeCtrl* tree = window.transfer->browserViews.userFolderTree;
    if (!tree)
        return;
    const CRect place = window.editor.frameRectOf(tree);
    const CPoint onTree(framePoint.x - place.left, framePoint.y - place.top);
    tree->handleDrop(path, onTree, 0, 0, 0, nullptr);
    tree->clearHighlight();
}

std::string FileDrops::hostProductName()
{
    char text[256] = {};
    if (window.plug && window.plug->getHostProductString(text))
        return text;
    return {};
}

void FileDrops::dropGrooveAt(const CPoint& where, CurrentGroove& groove)
{
    if (!window.songArea.songView || !groove.loop)
        return;
    const CRect songRect = window.editor.frameRectOf(window.songArea.songView);
    if (!songRect.pointInside(where))
        return;
    const CPoint local(where.x - songRect.left, where.y - songRect.top);
    window.songArea.songView->dropLoopAt(local, groove.loop.release(), groove.portablePath, groove.name,
                                         StringList(groove.browserPathParts), true, 8);
}
