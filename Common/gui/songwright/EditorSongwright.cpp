// The editor's side of the Songwright.
#include "gui/songwright/EditorSongwright.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "songwright/SongwrightLoops.h"
#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/DrumBlockQuery.h"
#include "midi/LoopContainer.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"
#include "midi/MidiPlayer.h"
#include "foundation/PathUtil.h"
#include "songwright/SongLoopReplace.h"
#include "songwright/SongStructureFill.h"
#include "gui/song/SongViewContainer.h"
#include "songwright/SongwrightDatabase.h"
#include "gui/songwright/SongwrightGUI.h"
#include "gui/songwright/SongwrightLists.h"

using namespace VSTGUI;

namespace {

// A default-constructed id equals that of no running thread, so it marks the GUI thread's id as
// not yet set.
const std::thread::id kNoThread;

// Reads a groove file from disk: the loader thread's way (no archive).
MidiLoop* readFromDisk(const std::string& path, double* tempo)
{
    // The caller owns the result; an empty path gives null without touching the disk.
    return path.empty() ? nullptr : readLoopFromMidiFile(path, tempo).release();
}

// The player takes the next loop between two audio blocks; only then is the
// one it played freed.
void swapPreviewLoop(MidiPlayer* player, std::unique_ptr<MidiLoop>& current, std::unique_ptr<MidiLoop> next)
{
    // Without a player the loop is still replaced, so playerLoop and the length reported by
    // previewLoopLength stay up to date. A null next leaves the player without a loop.
    if (player)
        player->SetMidiLoop(next.get());
    current = std::move(next);
}

// One id for the whole process, shared by all editors in it.
std::thread::id& guiThreadId()
{
    static std::thread::id id;
    return id;
}

}  // namespace

// Must run on the GUI thread: the first editor built records its own thread as that one, later
// editors leave the record alone, and loadGrooveFile chooses its way of reading by it.
EditorSongwright::EditorSongwright(std::string writeablePath, std::string factoryFolder)
    : structures(std::move(writeablePath), std::move(factoryFolder)), generator(0x5eed)
{
    if (guiThreadId() == kNoThread)
        guiThreadId() = std::this_thread::get_id();
    // The mask keeps the low 31 bits, so the number handed out is never negative. The function
    // draws from this object's generator and is valid only as long as the object lives.
    randomSource = [this] { return static_cast<int>(generator() & 0x7fffffff); };
}

EditorSongwright::~EditorSongwright()
{
    // The editor's destructor already ran shutdown (the loader calls hooks).
    model.stopLoaderThread();
}

// Taking the panel away also takes it from the model; a new panel is not passed on to the model
// here.
void EditorSongwright::setPanel(SongwrightGUI* newPanel)
{
    panel = newPanel;
    if (!panel)
        model.setPanel(nullptr);
}

void EditorSongwright::update()
{
    // The model goes first, so the panel refreshes after the model's own update.
    model.update();
    if (panel)
        panel->update();
}

void EditorSongwright::shutdown()
{
    // The loader thread ends first because it calls back into this object. Then the player lets go
    // of playerLoop, which is owned here, if a Songwright preview is the active source.
    model.stopLoaderThread();
    if (MidiPlayer* p = player(); p && (activeSource() == kSourceSongParts || activeSource() == kSourceSongwrightGroove))
        swapPreviewLoop(p, playerLoop, nullptr);
}

// --- the model's services ----------------------------------------------------------------------

MidiLoop* EditorSongwright::loadGrooveFile(const std::string& path, double* tempo)
{
    // The GUI thread reads through readMidiLoop, any other thread straight from disk. The caller
    // owns the loop either way, and null means it could not be read.
    if (std::this_thread::get_id() == guiThreadId()) {
        std::string expanded = path;
        // readMidiLoop reports the tempo as a float, so it goes through a local; the caller's
        // value stays as it was when nothing was loaded.
        float fileTempo = 0.f;
        MidiLoop* loop = readMidiLoop(expanded, tempo ? &fileTempo : nullptr);
        if (loop && tempo)
            *tempo = fileTempo;
        return loop;
    }
    return readFromDisk(fromPortable(path), tempo);
}

bool EditorSongwright::isFileReadable(const std::string& path)
{
    // Asks the system whether this process may read the path; an empty path counts as unreadable.
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

// The player gets a copy kept in playerLoop, so the model can change or free its own loop while
// the preview sounds. Null takes the loop away from the player.
void EditorSongwright::playLoop(const MidiLoop* loop)
{
    MidiPlayer* p = player();
    std::unique_ptr<MidiLoop> copy;
    if (loop) {
        copy = std::make_unique<MidiLoop>(loop->numerator, loop->denominator);
        copy->copyFrom(*loop);
    }
    swapPreviewLoop(p, playerLoop, std::move(copy));
}

// Does nothing while another source is active, so a song or browser preview is not cut off from
// here. The player is stopped before its loop is taken away.
void EditorSongwright::stopSongwrightPreview()
{
    const int32_t source = activeSource();
    if (source != kSourceSongParts && source != kSourceSongwrightGroove)
        return;
    if (MidiPlayer* p = player())
        p->setPlaying(MidiPlayer::kStopped);
    playLoop(nullptr);
    setActiveSource(kNoSource);
}

void EditorSongwright::adoptLoopTempoAndMeter(const MidiLoop& loop, double tempo)
{
    MRV2SongMidiTrack* track = song();
    // A song that already holds blocks keeps its tempo and meter; only an empty one takes over the
    // groove's, and only with a tempo above zero.
    if (!track || track->containerCount() != 0 || tempo <= 0.0)
        return;
    adoptTempoAndMeter(tempo, loop.numerator, loop.denominator);
}

void EditorSongwright::stopPreviewAndClearLists()
{
    // A preview of the source groove goes on playing; just the song parts' preview is ended along
    // with the lists.
    if (activeSource() == kSourceSongParts)
        stopSongwrightPreview();
    if (panel)
        panel->clearLists();
}

void EditorSongwright::refreshSongwrightPreview()
{
    if (activeSource() != kSourceSongParts)
        return;
    MidiPlayer* p = player();
    // While playing, the model's current loop is swapped in. While stopped, the player's loop is
    // dropped instead, and previewSongPart fetches the current one at the next start.
    const bool playing = p && p->getPlayState() != MidiPlayer::kStopped;
    playLoop(playing ? model.getPreviewLoop() : nullptr);
}

MidiLoop* EditorSongwright::structureAsLoop()
{
    MRV2SongMidiTrack* track = structure();
    if (!track)
        return nullptr;
    std::unique_ptr<MidiLoopL> whole = track->buildTrackLoop(-1, false);
    // The track's loop is converted into a new MidiLoop, which the caller must delete; no
    // structure or nothing built gives null.
    return whole ? new MidiLoop(*whole) : nullptr;
}

// --- previews ----------------------------------------------------------------------------------

void EditorSongwright::previewSongwrightGroove(bool play)
{
    MidiPlayer* p = player();
    if (play) {
        // Checked before anything is stopped, so a missing player or source leaves the current
        // playback alone.
        const MidiLoop* loop = model.getSourceBlockLoop();
        if (!p || !loop)
            return;
        if (p->getPlayState() != MidiPlayer::kStopped)
            p->setPlaying(MidiPlayer::kStopped);
        // The song and any running preview are halted before the loop is exchanged, and the source
        // is recorded once the player has started.
        stopSong();
        playLoop(loop);
        p->setPlaying(MidiPlayer::kPlaying);
        setActiveSource(kSourceSongwrightGroove);
    } else {
        if (p)
            p->setPlaying(MidiPlayer::kStopped);
        // Stopping drops the loop and resets the panel's button but does not change the active
        // source.
        playLoop(nullptr);
        if (panel)
            panel->resetSourcePlay();
    }
}

// Unlike the source groove's preview, stopping keeps the loop in the player, and the active source
// becomes the song parts whether starting or stopping.
void EditorSongwright::previewSongPart(bool play)
{
    // A structure of grooves of its own previews without a source.
    if (!model.getSourceBlock() && !model.getPreviewLoop())
        return;
    MidiPlayer* p = player();
    if (play) {
        stopSong();
        playLoop(model.getPreviewLoop());
        if (p)
            p->setPlaying(MidiPlayer::kPlaying);
    } else if (p) {
        p->setPlaying(MidiPlayer::kStopped);
    }
    setActiveSource(kSourceSongParts);
}

bool EditorSongwright::isPreviewingSongParts()
{
    // Both conditions matter: the source stays set to the song parts after a stop, and the player
    // may be running for another source.
    MidiPlayer* p = player();
    return p && p->getPlayState() != MidiPlayer::kStopped && activeSource() == kSourceSongParts;
}

void EditorSongwright::setPreviewPendingPosition(double beats)
{
    if (auto* p = player())
        p->setPendingPosition(beats);
}

double EditorSongwright::previewLoopLength()
{
    // Measures the copy the player holds, which can differ from the model's current preview loop
    // until the next refresh.
    return playerLoop ? playerLoop->length : 0.0;
}

// --- song track --------------------------------------------------------------------------------

PieceVendor* EditorSongwright::songPieceVendor()
{
    MRV2SongMidiTrack* track = song();
    return track ? track->getPieceVendor() : nullptr;
}

int EditorSongwright::songBlockCount()
{
    MRV2SongMidiTrack* track = song();
    return track ? track->containerCount() : 0;
}

int EditorSongwright::selectedSongBlockCount()
{
    MRV2SongMidiTrack* track = song();
    // No song track counts as nothing selected.
    if (!track)
        return 0;
    int n = 0;
    for (int i = 0; i < track->containerCount(); ++i)
        n += track->containerAt(i)->isSelected() ? 1 : 0;
    return n;
}

bool EditorSongwright::isSongRecording()
{
    MRV2SongMidiTrack* track = song();
    return track && track->isRecording();
}

void EditorSongwright::replaceLoops(int partType, const MidiLoop& loop, const StringList& pathParts,
                                    const std::string& name, bool selectedOnly)
{
    MRV2SongMidiTrack* track = song();
    if (!track)
        return;
    // The leading :: picks the free function, which this member of the same name would otherwise
    // hide. When it reports no change, the views are left as they are.
    if (!::replaceLoops(*track, partType, loop, pathParts, name, selectedOnly,
                        [this](const std::string& p) { return fromPortable(p); }))
        return;
    if (MRV2SongViewContainer* box = songContainer()) {
        if (MRV2SongMidiTrackView* view = box->songView()) {
            // The block views are built anew before their images are updated, since both steps
            // concern the blocks just replaced.
            view->createBlockViews(-1, false);
            view->updateBlockImages();
            // A looping song keeps looping over the blocks that were replaced.
            if (track->isLoopActive())
                view->loopSelection();
        }
    }
}

void EditorSongwright::copyBlockToClipboard(const MidiDrumContainer& block)
{
    MRV2SongMidiTrack* track = song();
    if (!track)
        return;
    // The clipboard keeps a copy of its own.
    track->clearClipboard();
    track->appendToClipboard(const_cast<MidiDrumContainer&>(block), false);
}

MidiDrumContainer* EditorSongwright::clipboardBlock()
{
    MRV2SongMidiTrack* track = song();
    // The clipboard owns the block; the pointer is no longer good once the clipboard is cleared,
    // as copyBlockToClipboard does.
    return track && !track->clipboard.empty() ? track->clipboard.front().get() : nullptr;
}

// --- structures --------------------------------------------------------------------------------

const SongTrack* EditorSongwright::structureTrack()
{
    return structure();
}

// Starts from the meter of the source's loop and lets the database entry for its file override it.
// False means there is no source loop and leaves both numbers untouched; a failed lookup still
// returns true with the loop's meter.
bool EditorSongwright::sourceMeter(int& numerator, int& denominator)
{
    const MidiLoop* loop = model.getSourceBlockLoop();
    if (!loop)
        return false;
    numerator = loop->numerator;
    denominator = loop->denominator;
    std::string path = queryOf(*model.getSourceBlock()).placement().browserPathParts.join('/');
    std::replace(path.begin(), path.end(), '\\', '/');
    path = fromPortable(path);
    // The lookup takes folder and file apart, with a slash ending the folder: a/b/c.mid is looked
    // up as a/b/ and c.mid. The favourites folder is the exception and goes without a slash.
    std::string folder = toPortable(parentPath(path));
    const std::string file = fileNameOf(path);
    if (folder != "MRV2_FAVORITES" && !folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    std::unique_ptr<SongwrightDatabase> db = openReadOnlyDatabase();
    if (!db)
        return true;
    const std::string id = db->findEntityIdByFile(folder, file);
    if (id.empty())
        return true;
    const std::string meter = db->entityDetails(id).info.timeSigName;
    const size_t slash = meter.find('/');
    if (slash == std::string::npos)
        return true;
    // A meter of 6/8 gives 6 and 8. Text that is not a number reads as 0 and fails the test below,
    // so the loop's meter stays.
    const int n = std::atoi(meter.substr(0, slash).c_str());
    const int d = std::atoi(meter.substr(slash + 1).c_str());
    if (n > 0 && d > 0) {
        numerator = n;
        denominator = d;
    }
    return true;
}

// List -1 is the user's own list, 0 and up are the factory groups. An index out of range finds no
// path and leaves the structure alone. The entry passed in comes back in every case, so it does
// not tell whether anything was loaded.
int EditorSongwright::loadSongStructure(int list, int entry)
{
    MRV2SongMidiTrack* track = structure();
    if (entry < 0 || !track)
        return entry;
    std::string path;
    if (list == -1) {
        if (static_cast<size_t>(entry) < structures.userList().size())
            path = structures.userList()[static_cast<size_t>(entry)].path;
    } else if (list >= 0 && static_cast<size_t>(list) < structures.factoryGroups().size()) {
        const SongStructureGroup& group = structures.factoryGroups()[static_cast<size_t>(list)];
        if (static_cast<size_t>(entry) < group.items.size())
            path = group.items[static_cast<size_t>(entry)].path;
    }
    if (path.empty())
        return entry;
    int numerator = 4;
    int denominator = 4;
    const bool withSource = sourceMeter(numerator, denominator);
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Covers a file that would not open as well as an empty one, before the present structure is
    // touched.
    if (!file || text.str().empty()) {
        logError("Songwright: the structure %s has no text\n", path.c_str());
        return entry;
    }
    if (!track->readFromText(text.str()))
        return entry;
    // Only with a source are the meter set and the blocks filled. The prepared flag then lets
    // applySongStructure use this structure without loading it again.
    if (withSource) {
        track->numerator = numerator;
        track->denominator = denominator;
        fillSongStructure();
        structures.structurePrepared = true;
    }
    return entry;
}

void EditorSongwright::fillSongStructure()
{
    MRV2SongMidiTrack* track = structure();
    if (!track || track->containerCount() == 0)
        return;
    StructureFillInput input;
    input.source = model.getSourceBlock();
    // Paths and labels are handed over by kind, under the same index the model uses.
    for (int k = 0; k < SongwrightModel::kKindCount; ++k) {
        input.pathParts[static_cast<size_t>(k)] = model.getPathParts(k);
        input.labels[static_cast<size_t>(k)] = model.getLabels(k);
    }
    input.readLoop = [this](const std::string& path) {
        std::string expanded = path;
        return std::unique_ptr<MidiLoop>(readMidiLoop(expanded, nullptr));
    };
    // The same numbers on every run of one editor.
    generator.seed(0x5eed);
    // randomSource as built by the constructor draws from the generator just seeded, so the
    // choices repeat with it.
    input.random = randomSource;
    ::fillSongStructure(*track, input);
}

void EditorSongwright::selectSongStructure(int list, int entry)
{
    if (entry < 0 || list < -1)
        return;
    loadSongStructure(list, entry);
    // The model hears of the new structure before the preview is refreshed, because the refresh
    // asks the model for its loop.
    model.structureLoaded();
    if (activeSource() == kSourceSongParts)
        refreshSongwrightPreview();
}

// Replaces the whole song by the structure, loading it first if it has not been prepared.
void EditorSongwright::applySongStructure(int list, int entry)
{
    MRV2SongMidiTrack* track = song();
    MRV2SongMidiTrack* from = structure();
    if (!track || !from)
        return;
    if (!structures.structurePrepared)
        loadSongStructure(list, entry);
    // The undo step has to be taken before the track is cleared, or the old song could not be
    // brought back.
    track->addUndoStep(0, false, kAddLoopsUndo);
    track->clearAll();
    // Copies go in from time 0, so the structure track itself stays as it was; the views are
    // rebuilt once the blocks are in place.
    track->insertCopiesFrom(*from, 0.0);
    if (MRV2SongViewContainer* box = songContainer())
        if (MRV2SongMidiTrackView* view = box->songView())
            view->createBlockViews(-1, false);
}

void EditorSongwright::saveTrackAsStructure()
{
    MRV2SongMidiTrack* track = song();
    if (!track || track->containerCount() == 0)
        return;
    std::string saved = structures.saveTrackAsStructure(*track);
    if (saved.empty())
        return;
    // Both sides of the comparison below get forward slashes, so a\b and a/b count as the same
    // file.
    std::replace(saved.begin(), saved.end(), '\\', '/');
    // The panel's list must contain the new entry before that entry can be selected by its index.
    if (panel)
        panel->rebuildStructureList();
    for (size_t i = 0; i < structures.userList().size(); ++i) {
        std::string path = structures.userList()[i].path;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (path != saved)
            continue;
        // Selecting through the panel keeps its list in step; without one the structure is loaded
        // directly. The rename is requested last, when the new entry is the selected one.
        if (panel)
            panel->selectStructure(-1, static_cast<int>(i));
        else
            selectSongStructure(-1, static_cast<int>(i));
        if (panel) {
            panel->setStructuresEnabled(true);
            panel->requestRename();
        }
        break;
    }
}

bool EditorSongwright::renameUserSongStructure(int index, const std::string& name)
{
    MRV2SongMidiTrack* track = structure();
    // Negative means no selection; the cast below would turn -1 into a huge index.
    if (index < 0 || !track)
        return false;
    return structures.renameUser(static_cast<size_t>(index), name, *track,
                                 [this](const std::string& p) { return toPortable(p); });
}

bool EditorSongwright::removeUserSongStructure(int index)
{
    // The sign is tested before the cast for the same reason as in renameUserSongStructure.
    return index >= 0 && structures.removeUser(static_cast<size_t>(index));
}

// --- drags and drops ---------------------------------------------------------------------------

CRect EditorSongwright::containerRect() const
{
    // Gives the song area in frame coordinates, or an empty rectangle without a container, which
    // dropOnSong tests for. The cast is there because songContainer is not a const method.
    MRV2SongViewContainer* box = const_cast<EditorSongwright*>(this)->songContainer();
    if (!box)
        return CRect();
    CRect r = box->getViewSize();
    // Only the corner is converted and the size is kept: a corner landing at 20, 500 with a size
    // of 800 by 100 gives 20, 500, 820, 600.
    CPoint corner = r.getTopLeft();
    box->localToFrame(corner);
    return CRect(corner.x, corner.y, corner.x + r.width(), corner.y + r.height());
}

// Serves the moves of a drag: inside the window it just shows feedback and keeps the drag going;
// outside, the groove is handed to the host and the drag ends here. Nothing starts while the model
// is loading.
void EditorSongwright::dragSongwrightItem(const CPoint& framePoint, int32_t kind, CButtonState)
{
    if (model.isLoading())
        return;
    if (kind == SongWizardView::kDragKind) {
        // A structure can be dragged without a source if its blocks carry grooves, but not during
        // recording; a suggestion needs a source in any case.
        const MRV2SongMidiTrack* from = structure();
        if (isSongRecording() || !from ||
            (!model.getSourceBlock() && !from->carriesGrooves()))
            return;
    } else if (!model.getSourceBlock()) {
        return;
    }
    dragKind = kind;
    dragging = true;
    // heldGroove relies on this flag and on dragKind to know that a suggestion is being dragged,
    // so both are set before any drop or host drag.
    if (panel)
        panel->setSuggestionHeld(kind >= 0 && kind < SongwrightModel::kKindCount);
    if (insideWindow(framePoint)) {
        showDragFeedback(framePoint);
        return;
    }
    restoreCursor();
    // A running preview of the song parts plays on during the host drag; other playback is
    // stopped.
    if (activeSource() != kSourceSongParts)
        if (MidiPlayer* p = player())
            p->setPlaying(MidiPlayer::kStopped);
    // The drag state is cleared only after this call, so heldGroove can still answer while it
    // runs.
    dragGrooveToHost(false);
    dragKind = -1;
    dragging = false;
    if (panel)
        panel->setSuggestionHeld(false);
}

void EditorSongwright::dropSongwrightItem(const CPoint& framePoint)
{
    // A release without a drag begun by dragSongwrightItem is ignored, and endDrop is not called
    // for it.
    if (!dragging)
        return;
    if (dragKind == SongWizardView::kDragKind)
        dropStructure(framePoint);
    else if (dragKind >= 0)
        dropSuggestion(framePoint);
    // Reset after the drop, because dropSuggestion still needs dragKind and the held flag to find
    // its groove.
    restoreCursor();
    dragging = false;
    dragKind = -1;
    if (panel)
        panel->setSuggestionHeld(false);
    endDrop();
}

bool EditorSongwright::dropOnSong(const CPoint& framePoint, const MidiLoop& loop, const std::string& name,
                                  const std::string& path, int type)
{
    const CRect box = containerRect();
    CPoint at = framePoint;
    // A point left of the area is moved to its left edge, so the drop still counts; above, below
    // or to the right it is refused.
    if (!box.isEmpty() && at.x < box.left)
        at.x = box.left;
    if (box.isEmpty() || !box.pointInside(at) || songViewDragsOwnBlocks())
        return false;
    MRV2SongViewContainer* container = songContainer();
    // From frame back to the container's own coordinates: with the area at 20 in the frame and the
    // view's left at 5, a point at 120 becomes 105.
    const CPoint local(at.x - box.left + container->getViewSize().left, at.y - box.top + container->getViewSize().top);
    // The container takes over the copied loop, hence the release. True is returned whether or not
    // a block came of it, so callers do not try further targets.
    container->dropLoopAt(local, copyOverRoundedLength(loop).release(), fileNameOf(path), name, StringList(path, '/'),
                          true, type);
    return true;
}

void EditorSongwright::dropSuggestion(const CPoint& framePoint)
{
    HeldGroove held;
    // heldGroove can succeed without a loop, so the loop is tested on its own.
    if (!heldGroove(held) || !held.loop || !panel)
        return;
    if (dropOnSong(framePoint, *held.loop, held.name, held.path, panel->getSelectedKindType()))
        return;
    if (dropOnOtherPanels(framePoint, *held.loop, held.name, held.path))
        return;
    // The last choice, after the song and the other panels: the suggestion's file becomes the
    // pending new source.
    if (panel->isOverDropArea(framePoint))
        model.setPendingSourceFile(fromPortable(held.path), held.name);
}

void EditorSongwright::dropStructure(const CPoint& framePoint)
{
    MRV2SongMidiTrack* track = song();
    MRV2SongMidiTrack* from = structure();
    if (!track || !from)
        return;
    const CRect box = containerRect();
    MRV2SongViewContainer* container = songContainer();
    MRV2SongMidiTrackView* view = container ? container->songView() : nullptr;
    if (view && box.pointInside(framePoint)) {
        // A point before the song's start inserts at 0.
        const double time = std::max(0.0, view->timeAtFramePoint(framePoint));
        track->addUndoStep(0, false, kAddLoopsUndo);
        std::vector<double> starts;
        // Remembers where the copies will start, so they can be selected after the views are
        // rebuilt: a block at 8 dropped at 16 is looked for at 24.
        for (int i = 0; i < from->containerCount(); ++i)
            starts.push_back(from->containerAt(i)->getStartPosition() + time);
        track->insertCopiesFrom(*from, time);
        view->createBlockViews(-1, false);
        view->selectBlocksStartingAt(starts);
        view->invalid();
        return;
    }
    // Dropped on the panel, the structure offers the groove of its first block as the new source.
    if (panel && panel->isOverDropArea(framePoint) && from->containerCount() > 0) {
        const MidiDrumContainer* head = from->drumBlockAt(0);
        if (!head)
            return;
        const DrumBlockQuery& first = queryOf(*head);
        if (first.placement().browserPathParts.empty() || !first.getPlayingLoop())
            return;
        StringList folder = first.placement().browserPathParts;
        std::vector<std::string> parts = folder.items();
        // The file name goes separately, so the last part is cut off: a/b/c.mid leaves a/b. The
        // test above has made sure there is a part to remove.
        parts.pop_back();
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i)
            joined += (i ? "/" : "") + parts[i];
        model.setSourceGroove(first.getPlayingLoop(), hostTempo(), joined, first.placement().FileName, true);
    }
}

// --- held grooves, preview sources and groove commands ---------------------------------------

bool EditorSongwright::heldGroove(HeldGroove& out)
{
    // Describes what is being dragged: a suggestion first, else the source block. True can come
    // with a null loop, and the tempo is filled in even when the answer is false.
    const MidiDrumContainer* source = model.getSourceBlock();
    if (panel && panel->isSuggestionHeld() && dragKind >= 0 && dragKind < SongwrightModel::kKindCount) {
        std::string path = panel->getSelectedEntryPath();
        // An entry without a path of its own goes by the source's path.
        if (path.empty() && source)
            path = queryOf(*source).placement().browserPathParts.join('/');
        path = toPortable(path);
        std::replace(path.begin(), path.end(), '\\', '/');
        out.path = path;
        out.browserPath = path;
        out.name = panel->getSelectedEntryName();
        // The held groove gets its own copy, so it does not depend on the model keeping its
        // preview loop.
        out.loop = model.getPreviewLoop() ? copyOverRoundedLength(*model.getPreviewLoop()) : nullptr;
        out.tempo = hostTempo();
        return true;
    }
    if (sourceHeld && source) {
        const DrumBlockQuery& held = queryOf(*source);
        out.name = held.placement().Name;
        out.path = held.placement().browserPathParts.join('/');
        out.browserPath = out.path;
        out.loop = held.getPlayingLoop() ? copyOverRoundedLength(*held.getPlayingLoop()) : nullptr;
        out.tempo = hostTempo();
        return true;
    }
    out.tempo = hostTempo();
    return false;
}

void EditorSongwright::previewSourceChanged(int32_t source)
{
    // Only a change to a source outside the Songwright resets the panel's play buttons.
    if (!panel || source == kSourceSongParts || source == kSourceSongwrightGroove)
        return;
    panel->resetSourcePlay();
    panel->clearPlayStates();
}

void EditorSongwright::followPreviewPosition(double fraction)
{
    // Positions reported for other sources are ignored, so the song's playback does not move the
    // panel's display.
    const int32_t source = activeSource();
    if (panel && (source == kSourceSongParts || source == kSourceSongwrightGroove))
        panel->setPlayPosition(static_cast<float>(fraction));
}

void EditorSongwright::showPreviewPlayState(bool playing, int32_t source)
{
    if (panel && (source == kSourceSongParts || source == kSourceSongwrightGroove))
        panel->showPlayState(playing, source == kSourceSongwrightGroove);
}

void EditorSongwright::searchFromBlock(int kind, MidiDrumContainer& source)
{
    const DrumBlockQuery& query = queryOf(source);
    const LoopContainer& block = query.placement();
    // The favourites path takes precedence over the browser path when the block has one.
    const StringList& parts = block.favoritePathParts.empty() ? block.browserPathParts : block.favoritePathParts;
    const std::string path = parts.join('/');
    switch (kind) {
    case 0: {
        showSearchPage();
        // The search spans 0.8 to 1.3 times the groove's intensity: 50 looks from 40 to 65.
        // Without a loop both limits are 0.
        const int intensity = query.getPlayingLoop() ? static_cast<int>(query.getPlayingLoop()->computeIntensity()) : 0;
        searchWithTagsOf(path, query.getPlayingLoop(), static_cast<int>(intensity * 0.8),
                         static_cast<int>(intensity * 1.3));
        break;
    }
    case 1: {
        // A running search is cancelled even if the block turns out to have no loop to search
        // with.
        cancelKnockseekSearch();
        const MidiLoop* playing = query.getPlayingLoop();
        if (!playing)
            break;
        // Searches with the part between the block's start and end times, not with the whole loop.
        std::unique_ptr<MidiLoop> shown = playing->copyRange(block.StartTime, block.EndTime);
        if (shown)
            searchKnockseekWithLoop(*shown, path, block.Name);
        break;
    }
    case 2: {
        StringList browser = block.browserPathParts;
        // Without a browser path the file name is split at its backslashes to make one.
        if (browser.empty() && !block.FileName.empty())
            browser = StringList(block.FileName, '\\');
        if (!browser.empty())
            showInBrowser(browser, block.FileName);
        // Comes second, so for a block with both paths the favourites entry is the one requested
        // last.
        if (!block.favoritePathParts.empty())
            showInBrowser(block.favoritePathParts, std::string());
        break;
    }
    default: break;
    }
}

bool EditorSongwright::dropKnockseekPattern(const CPoint& framePoint, const MidiLoop& loop, const std::string& name,
                                            const StringList& pathParts)
{
    const std::string shown = name.empty() ? std::string(kKnockseekName) : name;
    const std::string path = pathParts.join('/');
    // Tries the song first, then the panel's drop area, then the other panels. A suggestion, by
    // contrast, is offered to the other panels before the drop area.
    if (dropOnSong(framePoint, loop, shown, path, 1))
        return true;
    if (panel && panel->isOverDropArea(framePoint)) {
        model.setSourceGroove(&loop, hostTempo(), path, shown, true);
        return true;
    }
    return dropOnOtherPanels(framePoint, loop, shown, path);
}

// --- the source block's drag rectangle -------------------------------------------------------

void EditorSongwright::dragRectMouseDown(const CPoint& where, const CButtonState& buttons, int32_t)
{
    if (panel)
        panel->sourceBlockMouseDown(where, buttons);
}

void EditorSongwright::dragRectMouseMoved(const CPoint& where, const CButtonState&, int32_t)
{
    if (!model.getSourceBlock())
        return;
    // Set by the first move with a source present, which turns the press into a drag;
    // dragRectMouseUp tells a click from a drop by it, and heldGroove reports the source block.
    sourceHeld = true;
    if (insideWindow(where)) {
        showDragFeedback(where);
        return;
    }
    if (panel)
        panel->sourceDragEnded();
    // The flag is cleared after the call, so heldGroove still finds the source while the host drag
    // is set up.
    dragGrooveToHost(true);
    sourceHeld = false;
}

void EditorSongwright::dragRectMouseUp(const CPoint& where, const CButtonState&, int32_t)
{
    // No move has marked the source as held, so this is a click, passed on only while the source
    // groove is the active preview.
    if (!sourceHeld) {
        if (panel && insideWindow(where) && activeSource() == kSourceSongwrightGroove)
            panel->sourceBlockClicked(where);
        return;
    }
    HeldGroove held;
    if (model.getSourceBlock() && heldGroove(held) && held.loop) {
        // Each target is tried only if the one before refused. What nobody took goes to the host
        // if the release was outside the window, and is dropped without effect inside it.
        if (!dropOnSong(where, *held.loop, held.name, held.path, model.getSourceBlock()->type) &&
            !dropOnOtherPanels(where, *held.loop, held.name, held.path) && !insideWindow(where))
            dragGrooveToHost(true);
    }
    sourceHeld = false;
    if (panel)
        panel->sourceDragEnded();
}
