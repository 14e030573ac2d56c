// Files dropped onto the editor's window. MIDI files of another program's
// drag land where they are dropped: on the song track (with their track
// information when they have one), on the Knockseek drop zone, on the
// Songwright panel or button, or in a user MIDI folder. A drag the editor
// started itself and brought back goes to its internal targets. Dropped
// files are other programs' files: they are read with a size limit, and a
// "temporary" file is deleted only when it is one of our own.
#include "gui/editor/main/FileDrops.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/vstgui/view/CDragContainer.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/DropItems.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/MidiContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiProvider.h"
#include "gui/widgets/MovableViews.h"
#include "foundation/PathUtil.h"
#include "gui/song/SongViewContainer.h"
#include "foundation/StringList.h"
#include "foundation/StringUtil.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "gui/editor/main/TransferState.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

FileDrops::FileDrops(Mrv2MainEditor& editor, EditorSession& session, EditorPageViews& pageViews,
                     EditorServices& services, SongArea& songArea)
    : editor(editor), session(session), pageViews(pageViews), services(services), songArea(songArea)
{}

bool FileDrops::readDroppedGroove(const std::string& path, std::unique_ptr<MidiLoop>& groove, double& grooveTempo)
{
    struct stat info
    {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (uint64_t(info.st_size) > Mrv2MainEditor::kDroppedMidiLimit) {
        logError("Dropped MIDI file %s: %lld bytes, more than %zu; not read\n", path.c_str(),
                 static_cast<long long>(info.st_size), Mrv2MainEditor::kDroppedMidiLimit);
        return false;
    }
    MidiFile file;
    if (file.Read(path.c_str()) != 1 || file.trackCount < 1)
        return false;
    groove = file.toMidiLoop(false);
    grooveTempo = (*file[file.trackCount - 1]).tempo;
    return groove != nullptr;
}

void FileDrops::prepareDropFeedback()
{
    if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView))
        view->hideDropMarkers();
    if (pageViews.grooveDragSymbol)
        pageViews.grooveDragSymbol->setVisible(false);
    editor.transferState().frameRedrawRequested = true;
}

bool FileDrops::dropsRefused()
{
    return !editor.getFrame() || !editor.isBuilt() || editor.getModalPage() || editor.groovePeers().settingsViewShown()
           || editor.groovePeers().knockseekRecording();
}

bool FileDrops::onGlobalDrop(CDragContainer* drag, const CPoint& where)
{
    prepareDropFeedback();
    if (dropsRefused())
        return false;
    if (!editor.isFileDragInProgress())
        return dropItems(where, readDropItems(drag));
    // Our own drag brought back over the window: the internal targets take it.
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    if (view && view->isDraggingBlocks() && songArea.songView) {
        CPoint at = where;
        songArea.songView->onMouseUp(at, kLButton);
    } else if (CurrentGroove groove = editor.getCurrentGroove(); groove.loop) {
        dropGrooveAt(where, groove);
    }
    editor.clearDragFeedback(true);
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
            std::vector<const MidiContainer*> before;
            for (int i = 0; editor.songTrack && i < editor.songTrack->containerCount(); ++i)
                before.push_back(editor.songTrack->containerAt(i));
            if (songArea.songView)
                songArea.songView->nextDropTime = nextTime;
            editor.dropMidiFile(where, item.path, item.kind == DropItem::kDeleteAfterUse);
            for (int i = 0; editor.songTrack && i < editor.songTrack->containerCount(); ++i)
                if (const MidiContainer* block = editor.songTrack->containerAt(i);
                    std::find(before.begin(), before.end(), block) == before.end())
                    nextTime = std::max(nextTime, block->getStartPosition() + block->getLength());
            anyMidi = true;
        }
        releaseDropItem(item);  // only a temporary file of our own goes
    }
    if (songArea.songView)
        songArea.songView->nextDropTime = -1.0;
    editor.clearDragFeedback(true);
    return anyMidi;
}

void FileDrops::onGlobalDragEnter(CDragContainer*, const CPoint&)
{
    // The track view lets go of the earlier drag's groove before it goes.
    if (auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView))
        view->setDraggedLoop(nullptr);
    editor.transferState().externalDragLoop.reset();
}

void FileDrops::onGlobalDragMove(CDragContainer* drag, const CPoint& where)
{
    if (editor.getModalPage() || editor.groovePeers().settingsViewShown() || editor.groovePeers().knockseekRecording())
        return;
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    const CRect songRect = editor.frameRectOf(songArea.songView);
    const CRect trackRect = editor.frameRectOf(view);
    if (view && trackRect.pointInside(where) && drag && !editor.isFileDragInProgress()) {
        for (DragSymbol* symbol : {pageViews.grooveDragSymbol, pageViews.kitPieceDragSymbol})
            if (symbol)
                symbol->setVisible(false);
        if (!editor.transferState().externalDragLoop) {
            // The first readable MIDI file of the drag; later moves reuse it.
            for (const DropItem& item : readDropItems(drag)) {
                std::unique_ptr<MidiLoop> groove;
                double grooveTempo = 0.0;
                if (isMidiFileName(item.path) && readDroppedGroove(item.path, groove, grooveTempo)) {
                    editor.transferState().externalDragLoop = std::move(groove);
                    break;
                }
            }
            if (!editor.transferState().externalDragLoop)
                return;
        }
        const CPoint local(where.x - songRect.left, where.y - songRect.top);
        songArea.songView->dragMidiLoop(local, editor.transferState().externalDragLoop.get(), true);
        return;
    }
    if (view)
        view->hideDropMarkers();
    editor.onInternalDragMove(where);
}

bool FileDrops::dropMidiFile(const CPoint& where, const std::string& path, bool temporary)
{
    auto* view = dynamic_cast<MRV2SongMidiTrackView*>(songArea.songTrackView);
    auto* track = dynamic_cast<MRV2SongMidiTrack*>(editor.songTrack);
    const CRect songRect = editor.frameRectOf(songArea.songView);
    const bool onSong = songArea.songView && songRect.pointInside(where) && !(view && view->isDraggingBlocks());
    // Track information first: the blocks as they were, the MIDI data unread.
    if (onSong && view && track && editor.readTrackInfo(path)) {
        if (!track->isRecording() && services.songwrightTrack)
            track->addBlocksFrom(*services.songwrightTrack, view->timeAtFramePoint(where));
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
        const bool standalone = editor.isStandaloneHost();
        const double songTempo = editor.instrument && editor.getInstrument()->songSequencer
                                     ? editor.getInstrument()->songSequencer->getFixedTempo()
                                     : 0.0;
        if ((standalone || songTempo != 0.0) && track->containerCount() == 1) {
            if (editor.savedState->orgTempoPreview)
                editor.setSongTempo(double(float(grooveTempo)));
            editor.setSongTimeSignature(groove->denominator, groove->numerator);
        }
        editor.transferState().frameRedrawRequested = true;
        const CPoint local(where.x - songRect.left, where.y - songRect.top);
        return songArea.songView->dropLoopAt(local, groove.release(), temporary ? std::string() : path, name,
                                             StringList(), true, 8);
    }
    // The other targets; each takes its own copy of the groove.
    GroovePeers& peers = editor.groovePeers();
    if (peers.overKnockseekDropZone(where)) {
        peers.searchKnockseekWithLoop(*groove, path, name);
        return true;
    }
    if (peers.overSongwrightDrop(where)
        || (songArea.songwrightButton && editor.frameRectOf(songArea.songwrightButton).pointInside(where))) {
        peers.setSongwrightSource(*groove, grooveTempo, path, name);
        return true;
    }
    // A folder of the user MIDI tree takes the file itself; below the tree,
    // the list writes it into the folder it shows.
    const BrowserPageViews& v = editor.transferState().browserViews;
    if (editor.isShownInFrame(v.userFolderTree) && editor.frameRectOf(v.userFolderTree).pointInside(where)) {
        dropFileOnUserTree(where, path);
        return false;
    }
    if (session.userFileSelector && editor.isShownInFrame(v.files) && editor.frameRectOf(v.files).pointInside(where)) {
        const std::string portable = editor.instrument ? editor.getInstrument()->toPortablePath(path) : path;
        if (session.currentPage == Mrv2MainEditor::kBrowserPage && !editor.savedState->browserExpanded
            && !editor.transferState().dragFromUserFiles)
            editor.addGrooveToUserMidi(name, StringList(path, '/').items(), editor.browserPathForFile(portable),
                                       groove.get(), float(grooveTempo));
    }
    return false;
}

void FileDrops::dropFileOnUserTree(const CPoint& framePoint, const std::string& path)
{
    TreeCtrl* tree = editor.transferState().browserViews.userFolderTree;
    if (!tree)
        return;
    const CRect place = editor.frameRectOf(tree);
    const CPoint onTree(framePoint.x - place.left, framePoint.y - place.top);
    tree->handleDrop(path, onTree, 0, 0, 0, nullptr);
    tree->clearHighlight();
}

std::string FileDrops::hostProductName()
{
    char text[256] = {};
    if (editor.plug && editor.plug->getHostProductString(text))
        return text;
    return {};
}

void FileDrops::dropGrooveAt(const CPoint& where, CurrentGroove& groove)
{
    if (!songArea.songView || !groove.loop)
        return;
    const CRect songRect = editor.frameRectOf(songArea.songView);
    if (!songRect.pointInside(where))
        return;
    const CPoint local(where.x - songRect.left, where.y - songRect.top);
    songArea.songView->dropLoopAt(local, groove.loop.release(), groove.portablePath, groove.name,
                                  StringList(groove.browserPathParts), true, 8);
}
