// The main window's song transport (play, stop, rewind, position), its keys,
// the instrument's pad hits as the idle pass decodes them, and the transport
// bar's tempo, time signature and track commands.
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/editor/kit/PiecePropertyView.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorCrossThread.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/MainPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/KitPieceViews.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/vstgui/view/CFrame.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/song/DrumSongTrackView.h"
#include "plugin/Gorvik.h"
#include "songtrack/MVSongMidiTrack.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoop.h"
#include "gui/widgets/MenuChoice.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/kit/KitLayout.h"
#include "rhythmsearch/Knockseek.h"
#include "foundation/KnownFolders.h"
#include "foundation/Log.h"
#include "midi/MidiProvider.h"
#include "gui/editor/PreviewControl.h"
#include "sampler/MidiTarget.h"
#include "sampler/PadView.h"
#include "foundation/Parse.h"
#include "kit/Position.h"
#include "midi/SongMidiTrack.h"
#include "gui/song/SongTrackView.h"
#include "platform/vst2/VstFileType.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kEscapeKey = 6;  // virtual key of escape
constexpr int32_t kSpaceKey = 7;   // virtual key of the space bar
// The four arrow codes must stay consecutive: onKeyDown turns away every key outside kLeftKey to
// kDownKey with one range test before it looks at the single arrows.
constexpr int32_t kLeftKey = 11;
constexpr int32_t kUpKey = 12;
constexpr int32_t kRightKey = 13;
constexpr int32_t kDownKey = 14;

// A pad hit on the ring: the key in the low 16 bits, the velocity in the
// high ones (serveInstrumentHits reads them back).
uint32_t packInstrumentHit(int32_t key, int32_t velocity)
{
    // The masks keep 16 bits of each number, so a negative velocity survives: -2 is stored as
    // 0xfffe and comes back through the int16_t cast of the reader. Key 38 at velocity 100 packs
    // to 0x00640026.
    return uint32_t(key & 0xffff) | uint32_t(velocity & 0xffff) << 16;
}

// The folder of the last song file dialog: one for every editor of the process.
std::mutex gSongFolderLock;
// Read and written under gSongFolderLock only. It stays empty until lastSongFolder fills in a
// default or a dialog's choice is stored.
std::string gSongFolder;

// The time signature menu's entries, in id order.
struct MenuMeter
{
    int32_t numerator;
    int32_t denominator;
    const char* title;
};
// An entry's index is its menu id, which changeTimeSignature and meterTitle use directly: id 6 is
// 5/8. Inserting an entry in the middle shifts the ids of those after it.
constexpr MenuMeter kMeters[] = {{2, 4, "2/4"}, {3, 4, "3/4"},   {4, 4, "4/4"},   {5, 4, "5/4"},
                                 {6, 4, "6/4"}, {7, 4, "7/4"},   {5, 8, "5/8"},   {6, 8, "6/8"},
                                 {7, 8, "7/8"}, {9, 8, "9/8"},   {11, 8, "11/8"}, {12, 8, "12/8"}};

// One pad with at least one sample layer is enough; pad entries without a view are skipped.
// decodeInstrumentHit uses the answer to choose between the hit key's own position and that of the
// second hit note.
bool positionHasLayers(const Position& position)
{
    for (const PadEntry& entry : position.padEntries)
        if (entry.view && entry.view->sampleLayerCount() > 0)
            return true;
    return false;
}

}  // namespace

// The host interface is owned here, while the cross-thread state, session, views and saved state
// are references that must outlive this object. Methods that may run off the GUI thread leave
// their results in crossThread or in the track; the GUI side picks them up from there.
EditorTransport::EditorTransport(std::unique_ptr<Host> host, EditorCrossThread& crossThread,
                                 EditorUpdateState& updateState, EditorSession& session, EditorTopBar& topBar,
                                 SongArea& songArea, MainPageViews& pageViews, EditorSavedState& savedState)
    : host(std::move(host)), crossThread(crossThread), updateState(updateState), session(session), topBar(topBar),
      songArea(songArea), pageViews(pageViews), savedState(savedState)
{}

EditorTransport::~EditorTransport() = default;

// --- the audio thread's notifications -------------------------------------------------------------

void EditorTransport::onPadHitFromInstrument(int32_t key, int32_t velocity)
{
    // Audio thread: the pieces, views and kit tables are the GUI's; the hit
    // is decoded by the idle pass.
    if (key > 0)
        crossThread.instrumentHits.push(packInstrumentHit(key, velocity));
}

// The stamp is written only while the window is shown and the tap recorder is active; otherwise
// the last value stays in place. The release store makes the tick count visible to a thread that
// loads it with acquire.
void EditorTransport::stampAudioTime()
{
    // Audio thread: two flags read, one integer written.
    if (crossThread.windowShown.load(std::memory_order_acquire)
        && crossThread.tapRecorderActive.load(std::memory_order_acquire))
        crossThread.audioStamp.store(host->currentTicks(), std::memory_order_release);
}

// Notes and controllers share one number range for the piece views: a note is passed as 0 to 127,
// a controller as 128 to 255, so controller 4 arrives as 132. Other message kinds are counted but
// not shown.
void EditorTransport::showMidiInput(int32_t status, int32_t data1)
{
    host->countMidiInput(status, data1);
    // Drops the channel from the status byte, so 0x99 and 0x90 both count as a note-on.
    const int32_t kind = status & 0xF0;
    if (kind == 0x90)
        host->pieceViews().setIncomingNote(data1 & 0x7F);
    else if (kind == 0xB0)
        host->pieceViews().setIncomingNote(128 + (data1 & 0x7F));
}

// --- pad hits ----------------------------------------------------------------------------------

void EditorTransport::serveInstrumentHits()
{
    // Both halves are cast to int16_t to restore the sign; without it the special velocity -2
    // would read as 65534 and miss the comparisons in decodeInstrumentHit.
    crossThread.instrumentHits.drain(
        [this](uint32_t entry) { decodeInstrumentHit(int16_t(entry & 0xffff), int16_t(entry >> 16)); });
}

// The trigger pads add three pieces behind the kit's positions, and only when the instrument has
// xpads. With 10 positions the count is 13, and trigger keys 1 to 3 are pieces 10 to 12.
int32_t EditorTransport::pieceCount()
{
    Zod2Idiz* instrument = host->instrument();
    if (!instrument)
        return 0;
    return instrument->positionCount() + (instrument->xpadCount() > 0 ? 3 : 0);
}

// Turns a key into the piece and articulation that flash. Keys 1 to 3 are the trigger pads and end
// in their own branch; other keys are looked up in the pad table. Hits that arrive while the
// window is closed or not yet built are dropped, not kept for later.
void EditorTransport::decodeInstrumentHit(int32_t key, int32_t velocity)
{
    Zod2Idiz* instrument = host->instrument();
    if (!instrument || !host->isBuilt() || !host->isEditorOpen())
        return;
    const int32_t positions = instrument->positionCount();
    if (key >= 1 && key <= 3) {
        // The trigger pads behind the kit's positions; a release of a held
        // trigger fires after as long as it was held.
        const double now = double(host->currentTicks());
        // A negative timer other than -1 holds the negated tick at which the trigger was armed; -1
        // means there is no hold to replay.
        double& timer = updateState.padTriggerTimers[size_t(key - 1)];
        // The pad flashes at once for a real velocity, for a trigger without a hold, or for an
        // audition; only the release of a held trigger takes the delayed way below.
        if (velocity != 0 || timer == -1.0 || session.auditionFlag) {
            showPadHit(positions + key - 1, 0, velocity);
        } else {
            const double armed = -timer;
            // Armed at 1000 and released at 1400, the timer becomes 1800: the hold of 400 ticks is
            // repeated from now. An arming time later than now would give a negative hold, so the
            // timer is then set to now.
            timer = armed > now ? now : now + (now - armed);
        }
        // The audition flag serves one trigger hit and is cleared whichever branch ran.
        session.auditionFlag = false;
        return;
    }
    // Gives null for a note outside 0 to 127, a note without a pad, and a pad whose position lies
    // outside the kit. A pad it does return therefore has a position index below the position
    // count.
    auto padOfKey = [&](int32_t note) -> const PadView* {
        const MidiTarget* target = note >= 0 && note < 128 ? instrument->pads().keyTarget(note) : nullptr;
        const PadView* pad = target ? const_cast<MidiTarget*>(target)->padView() : nullptr;
        return pad && pad->kitPosition() >= 0 && pad->kitPosition() < positions ? pad : nullptr;
    };
    // A key without a pad ends the decoding here, so the second hit note is not looked at either.
    const PadView* pad = padOfKey(key);
    if (!pad)
        return;
    const Position* position = instrument->positionAt(pad->kitPosition());
    int32_t shownPiece = -1;
    // Velocity -2 shows the pad even when its position has no layers, and the test further down
    // keeps it from reaching the second note. Any other velocity on an empty position falls
    // through to that second note.
    if (position && (positionHasLayers(*position) || velocity == -2)) {
        const int index = position->indexOfView(pad);
        if (index < 0)
            return;
        showPadHit(pad->kitPosition(), index, velocity);
        shownPiece = pad->kitPosition();
    }
    // The second hit note's pad flashes along when its position has nothing to play.
    const int32_t second = instrument->secondHitNote();
    // When both notes are the same key the pad has already been dealt with above and must not
    // flash twice.
    if (key != second && velocity != -2) {
        const PadView* secondPad = padOfKey(second);
        const Position* secondPosition = secondPad ? instrument->positionAt(secondPad->kitPosition()) : nullptr;
        // The test is the reverse of the one for the hit key: here only a position without layers
        // is shown.
        if (secondPosition && !positionHasLayers(*secondPosition)) {
            const int secondIndex = secondPosition->indexOfView(secondPad);
            if (secondIndex < 0)
                return;
            showPadHit(secondPad->kitPosition(), secondIndex, velocity);
            // Replaces the first piece, so hiHatNotePlayed hears of the second one when both were
            // shown.
            shownPiece = secondPad->kitPosition();
        }
    }
    // Called at most once per hit, and not at all when neither position passed its layer test.
    if (shownPiece >= 0)
        host->hiHatNotePlayed(shownPiece);
}

// The last gate before the flash ring: a hit is queued only if its piece exists, the window is
// built and open, the drums page is visible and the piece has a view. Otherwise it is lost, so
// returning to the drums page does not replay old hits.
void EditorTransport::showPadHit(int32_t piece, int32_t articulation, int32_t velocity)
{
    const int32_t n = pieceCount();
    if (n <= 0)
        return;
    // An index past the end wraps once: with 13 pieces, 14 becomes 1. Whatever is still out of
    // range after that is refused by the next test.
    if (piece >= n)
        piece -= n;
    if (piece >= n || piece < 0)
        return;
    if (!host->isBuilt() || !host->isEditorOpen())
        return;
    CViewContainer* drums = pageViews.pages[EditorIds::kDrumsPage];
    if (!drums || !drums->isVisible())
        return;
    // A kit position or a percussion piece with its view.
    if (!host->pieceViews().getPieceView(piece))
        return;
    // Piece, articulation and velocity take eight bits each from the bottom up: piece 5,
    // articulation 2, velocity 100 gives 0x640205. The velocity -2 is stored as 0xfe.
    crossThread.padHitRing.push(uint32_t(piece & 0xff) | uint32_t(articulation & 0xff) << 8
                                | uint32_t(velocity & 0xff) << 16);
}

// --- transport -----------------------------------------------------------------------------------

void EditorTransport::setSongPlaying(bool play, bool fromTrack)
{
    Zod2Idiz* instrument = host->instrument();
    SongMidiTrack* song = instrument ? instrument->songTrack.get() : nullptr;
    if (!song)
        return;
    if (song->isPlaybackSuspended())
        play = false;  // the track is being rebuilt
    // This method also runs off the GUI thread, where session and updateState must not be touched;
    // each step that belongs to the GUI asks this flag.
    const bool gui = host->onGuiThread();
    if (gui) {
        session.activeGrooveSource = EditorIds::kDefaultGrooveSource;
        updateState.fileSelectionChanged = true;
    }
    // The position is noted before the track starts, because the play head moves once it runs.
    // rewindSong later reads the pair to return to this spot.
    if (play) {
        crossThread.playStartPosition.store(song->getPlayHeadPosition(), std::memory_order_relaxed);
        crossThread.playStartKnown.store(true, std::memory_order_relaxed);
    }
    if (host->isStandaloneHost()) {
        // The track's blocks are the GUI's: the end is checked there only.
        const double end = gui ? host->songEnd() : -1.0;
        // A start at or behind the song's end becomes a stop, since nothing is left to play there.
        // With an active loop the start is allowed.
        if (play && end >= 0.0 && song->getPlayHeadPosition() >= end && !song->isLoopActive())
            play = false;
        // The program owns the transport: 'splp' from the position, or 'stop'.
        instrument->setSongPlaying(play);
        applyPlayState(play, fromTrack);
        // The voice cut follows once the track has been set to stopped, not before.
        if (!play)
            instrument->raiseVoiceCut();
    } else {
        applyPlayState(play, fromTrack);
    }
    if (!gui)
        return;  // the idle pass stops the groove player with the views
    // The groove player is stopped on a start and on a stop of the song alike. Callers that need
    // to know whether it was playing must ask first, as stopAndRewind does.
    PreviewControl(instrument->previewPlayer()).stop();
}

// Sets the track's state and brings recording, undo state and buttons in line with it. Off the GUI
// thread only the track and a pending flag are written. setSongPlaying calls it in the standalone
// program and in a plug-in host.
void EditorTransport::applyPlayState(bool play, bool fromTrack)
{
    Zod2Idiz* instrument = host->instrument();
    SongMidiTrack* song = instrument ? instrument->songTrack.get() : nullptr;
    if (!song)
        return;
    song->setPlaying(play);  // a start also takes back a stop still pending
    if (!host->onGuiThread()) {
        // Host automation: recording, undo state, buttons and the groove player are the
        // GUI's; the idle pass brings them in line with the track.
        crossThread.transportShownPending.store(true, std::memory_order_release);
        // Leaving here keeps the other thread away from the recording state and the views below;
        // the release store above publishes the track change along with the flag.
        return;
    }
    // A stop ends a recording, while a start leaves it running. Both mark the undo state as
    // changed, so that its display is refreshed.
    if (!play && song->isRecording()) {
        song->setRecording(false);
        updateState.undoStateChanged = true;
    } else if (play && song->isRecording()) {
        updateState.undoStateChanged = true;
    }
    if (!play)
        song->setControllerRecorded(false);
    // The track is already up to date at this point; only the display is skipped when there is no
    // window.
    if (!host->isEditorOpen() || !host->isBuilt())
        return;
    updateState.fileSelectionChanged = true;
    // The view keeps where playback started (the first rewind goes there) and
    // lets go of the recorded range on a stop.
    if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView))
        view->onPlayStateChanged(play);
    if (topBar.playButton)
        topBar.playButton->setValue(play ? 1.f : 0.f);
    // A start leaves the record button as it is, so a recording that begins with playback keeps
    // its button lit.
    if (!play && topBar.recordButton)
        topBar.recordButton->setValue(0.f);
    for (CControl* button : {topBar.playButton, topBar.recordButton})
        if (button)
            button->invalid();
    if (!fromTrack && topBar.stopButton) {
        topBar.stopButton->setValue(0.f);
        topBar.stopButton->invalid();
    }
    updateState.playAnimationActive = false;
}

// The first call after a start goes back to where playback began, the next one to the loop start
// or 0. Started at 16 and stopped at 24 without a loop, the song goes to 16 first, then to 0.
void EditorTransport::rewindSong(bool /*deferDisplay*/)
{
    Zod2Idiz* instrument = host->instrument();
    SongMidiTrack* song = instrument ? instrument->songTrack.get() : nullptr;
    if (!song)
        return;
    // Back to where playback started; standing there, or once the song has already been
    // rewound to it, to the loop start or 0.
    const double start = crossThread.playStartPosition.load(std::memory_order_relaxed);
    double target = song->isLoopActive() ? song->getLoopStart() : 0.0;
    // exchange stands first in the condition so that the known flag is used up even when the play
    // head already stands at the start position; that call then goes straight to the loop start or
    // 0.
    if (crossThread.playStartKnown.exchange(false, std::memory_order_relaxed) && song->getPlayHeadPosition() != start)
        target = start;
    host->moveSongPosition(target);
}

// Stops the song or a groove preview, and rewinds only if no preview was playing: ending a preview
// leaves the song position alone. Returns false when the window is not shown; playback has been
// stopped by then, but nothing is rewound.
bool EditorTransport::stopAndRewind(bool deferDisplay)
{
    Zod2Idiz* instrument = host->instrument();
    // Must be read before setSongPlaying, which stops the groove player on the GUI thread;
    // afterwards the answer would be false and the song would be rewound as well.
    const bool previewPlayed = PreviewControl(instrument ? instrument->previewPlayer() : nullptr).isPlaying();
    setSongPlaying(false, deferDisplay);
    if (!crossThread.windowShown.load(std::memory_order_acquire))
        return false;
    if (!previewPlayed) {
        // The view rewinds on the GUI thread; host automation moves the track only.
        auto* view = host->onGuiThread() && host->isBuilt() ? dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView)
                                                            : nullptr;
        // Without a song track view, or off the GUI thread, rewindSong moves the position through
        // the host interface instead.
        if (view)
            view->returnToStart(deferDisplay);
        else
            rewindSong(deferDisplay);
    }
    if (host->onGuiThread())
        updateState.fileSelectionChanged = true;
    return true;
}

void EditorTransport::setPreviewPlaying(int32_t state)
{
    // The song is stopped only when a preview is really about to start: a player exists, a start
    // is asked for, it is not already playing and a groove is there. This has to happen before
    // playGroovePreview. A state of 0 never stops the song here.
    const PreviewControl preview(host->previewPlayer());
    // The song and a groove never play at once.
    if (preview.hasPlayer() && state != 0 && !preview.isPlaying() && host->hasPreviewGroove())
        stopPlayback();
    host->playGroovePreview(state);
    host->onFileSelectionChanged();
}

// Unlike stopAndRewind, this puts the song at 0 whatever the loop or the last start position. A
// song that is not playing skips the stop but is still moved to 0.
void EditorTransport::stopPlayback()
{
    Zod2Idiz* instrument = host->instrument();
    SongMidiTrack* song = instrument ? instrument->songTrack.get() : nullptr;
    if (song && song->isPlaying()) {
        // In the standalone program the transport belongs to the program, so it is told to stop
        // before the track is.
        if (host->isStandaloneHost()) {
            instrument->sendToStandalone("stop", nullptr, 0.f);
            instrument->raiseVoiceCut();
        }
        song->setPlaying(false);
        if (song->isRecording()) {
            song->setRecording(false);
            updateState.undoStateChanged = true;
        }
        song->setControllerRecorded(false);
        if (host->isEditorOpen() && host->isBuilt()) {
            updateState.fileSelectionChanged = true;
            for (CControl* button : {topBar.playButton, topBar.recordButton, topBar.stopButton})
                if (button) {
                    button->setValue(0.f);
                    button->invalid();
                }
            updateState.playAnimationActive = false;
        }
    }
    if (song)
        song->setPlayHeadPosition(0.0);
    // Runs without an instrument too; the control is then built on a null player.
    PreviewControl(instrument ? instrument->previewPlayer() : nullptr).restartPass();
    session.songPosition = 0.0;
}

// Changes only what the button shows; the metronome itself is switched in transportCommand.
void EditorTransport::setMetronomeButton(bool on)
{
    if (!host->isEditorOpen() || !topBar.metronomeButton)
        return;
    topBar.metronomeButton->setValue(on ? 1.f : 0.f);
    topBar.metronomeButton->invalid();
}

// The button's value is the state that is asked for, so without the button the answer is false.
bool EditorTransport::isMetronomeOn()
{
    return host->isOpened() && topBar.metronomeButton && topBar.metronomeButton->getValue() > 0.f;
}

// Tool 0 is the arrow and 1 the split tool; the two buttons work as a pair, one lit at most. The
// session keeps the choice even when the buttons do not exist.
void EditorTransport::setEditTool(int32_t tool)
{
    session.editTool = tool;
    if (CControl* arrow = songArea.arrowToolButton) {
        arrow->setValue(tool == 0 ? 1.f : 0.f);
        arrow->invalid();
    }
    if (CControl* split = songArea.splitToolButton) {
        split->setValue(tool == 1 ? 1.f : 0.f);
        split->invalid();
    }
}

// --- keys ------------------------------------------------------------------------------------------

bool EditorTransport::onKeyDown(int32_t character, int32_t virtualKey)
{
    // The result tells whether the key was used here. The focus test comes before all others, so
    // that spaces and arrows typed into a text field do not drive the transport.
    Zod2Idiz* instrument = host->instrument();
    if (host->textFieldHasFocus())
        return false;  // a text field types the key
    if (virtualKey == kEscapeKey) {
        PiecePropertyView* properties = host->pieceViews().propertiesView;
        // Escape only closes the piece properties. Under a modal page, or with no properties
        // visible, it is reported as unused.
        if (host->hasModalPage() || !properties || !properties->isVisible())
            return false;
        host->closePieceProperties();
        return true;
    }
    // The space bar works in the standalone program only, and not while a modal page is open or
    // the tap recorder is active. onKeyUp repeats the same conditions, and the two must be kept in
    // step.
    if (character == ' ' || virtualKey == kSpaceKey) {
        if (!host->isStandaloneHost() || host->hasModalPage()
            || crossThread.tapRecorderActive.load(std::memory_order_acquire))
            return false;
        SongMidiTrack* song = instrument->songTrack.get();
        if (instrument->songSequencer && instrument->songSequencer->isPlaying()) {
            if (topBar.stopButton) {
                // Stopping goes through the stop button itself, as a mouse press one pixel inside
                // its corner; onKeyUp sends the matching release at the same point.
                CPoint where(topBar.stopButton->getViewSize().left + 1, topBar.stopButton->getViewSize().top + 1);
                topBar.stopButton->onMouseDown(where, CButtonState(2));
            }
        } else if (song && (!song->isPlaying() || song->isStopPending())) {
            setSongPlaying(true, false);
        }
        return host->isEditorOpen();
    }
    if (virtualKey < kLeftKey || virtualKey > kDownKey)
        return false;
    // On the browser page all four arrows are taken, even when left or right does nothing or no
    // list was clicked yet. The list is the one clicked last: 1 is the library browser, 2 the user
    // file selector.
    if (session.currentPage == EditorIds::kBrowserPage) {
        FileSelectorBase* list = session.lastClickedKind == 1   ? session.libraryBrowser
                                 : session.lastClickedKind == 2 ? session.userFileSelector
                                                                : nullptr;
        if (list && virtualKey == kUpKey)
            list->selectPrevious();
        else if (list && virtualKey == kDownKey)
            list->selectNext();
        return true;
    }
    // The piece pressed last moves one pixel per key press. This needs the conveniences switched
    // on and a piece that has been pressed.
    if (session.currentPage == EditorIds::kDrumsPage && host->conveniencesOn()
        && host->pieceViews().lastPressedPieceView) {
        const int dx = virtualKey == kLeftKey ? -1 : virtualKey == kRightKey ? 1 : 0;
        const int dy = virtualKey == kUpKey ? -1 : virtualKey == kDownKey ? 1 : 0;
        CView* piece = host->pieceViews().lastPressedPieceView;
        piece->invalid();  // the old place
        CRect size = piece->getViewSize();
        size.offset(dx, dy);
        piece->setViewSize(size);
        // The mouse area is kept apart from the view's size and must move by the same offset, or
        // clicks would still land on the old place.
        CRect mouse = piece->getMouseableArea();
        mouse.offset(dx, dy);
        piece->setMouseableArea(mouse);
        // Invalidated a second time because the first call covered the old rectangle only.
        piece->invalid();
        return true;
    }
    return false;
}

// The counterpart to the space bar in onKeyDown; no other key is used on release.
bool EditorTransport::onKeyUp(int32_t character, int32_t virtualKey)
{
    if (host->textFieldHasFocus())
        return false;
    if ((character == ' ' || virtualKey == kSpaceKey) && host->isStandaloneHost() && !host->hasModalPage()
        && !crossThread.tapRecorderActive.load(std::memory_order_acquire)) {
        if (topBar.stopButton) {
            CPoint where(topBar.stopButton->getViewSize().left + 1, topBar.stopButton->getViewSize().top + 1);
            topBar.stopButton->onMouseUp(where, CButtonState(2));
        }
        return true;
    }
    return false;
}

// --- tempo, time signature and track commands ----------------------------------------------------

int32_t EditorTransport::tapTempo()
{
    // Shifts every tap one slot towards the older end; the oldest wraps round to slot 0 and is
    // overwritten by the new tap.
    std::rotate(session.tapTimes.rbegin(), session.tapTimes.rbegin() + 1, session.tapTimes.rend());
    session.tapTimes[0] = host->clock();
    uint32_t sum = 0;
    uint32_t count = 0;
    // Intervals are read from the newest backwards, so a long pause cuts off the taps before it
    // and a new series starts on its own.
    for (size_t i = 0; i + 1 < session.tapTimes.size(); ++i) {
        const uint32_t interval = session.tapTimes[i] - session.tapTimes[i + 1];
        // One unsigned comparison tests both ends: 6999 gives 6988 and passes, 7000 gives 6989 and
        // fails, and an interval of 5 wraps to a huge number and fails too.
        if (interval - 11u > 6988u)  // below 11 ms or above 6999 ms ends the series
            break;
        sum += interval;
        ++count;
    }
    // A first tap, or the first after a pause, has no interval yet: the tempo stays as it is and 0
    // is returned. The return also prevents a division by zero below.
    if (count == 0)
        return 0;
    // An average of 500 ms gives 120 beats per minute. Both divisions drop their fraction, and
    // very quick taps are held at 999: 11 ms would give 5454.
    const int32_t tempo = std::clamp(int32_t(60000u / (sum / count)), 1, 999);
    host->setSongTempo(tempo);
    return tempo;
}

// Sets the song's meter and passes it on to the standalone program, the tap recorder and the view.
// An id outside the table leaves the meter unchanged, but the remaining steps still run with the
// present one.
void EditorTransport::changeTimeSignature(int32_t id)
{
    Zod2Idiz* instrument = host->instrument();
    SongMidiTrack* song = instrument ? instrument->songTrack.get() : nullptr;
    if (!song)
        return;
    // The undo step has to come before the new numbers are written, while the song still holds the
    // old meter.
    song->addUndoStep(3, false, "");
    if (id >= 0 && id < meterCount()) {
        song->numerator = kMeters[id].numerator;
        song->denominator = kMeters[id].denominator;
    }
    if (host->isStandaloneHost()) {
        instrument->sendToStandalone("tsnm", nullptr, float(song->numerator));
        instrument->sendToStandalone("tsdn", nullptr, float(song->denominator));
    }
    // Taps are placed in the song's meter (a recording under way goes on in
    // it, a new take starts in it).
    if (Knockseek* recorder = host->tapRecorder()) {
        recorder->setMeter(song->numerator, song->denominator);
        recorder->setDefaultMeter(song->numerator, song->denominator);
    }
    if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView))
        view->updateTimeSignature();
}

int32_t EditorTransport::meterCount()
{
    return int32_t(std::size(kMeters));
}

// An id outside the table gives an empty title, never null. The titles are string literals, so the
// pointer stays valid.
const char* EditorTransport::meterTitle(int32_t id)
{
    return id >= 0 && id < meterCount() ? kMeters[id].title : "";
}

double EditorTransport::barsToBeats(double bars)
{
    Zod2Idiz* instrument = host->instrument();
    const SongMidiTrack* song = instrument ? instrument->songTrack.get() : nullptr;
    if (!song || song->denominator <= 0)
        return 0.0;
    // Beats are quarter notes: 4 bars of 6/8 make 4 * 6 * 4 / 8 = 12. The product starts with a
    // double, so no step is an integer division.
    return bars * song->numerator * 4.0 / song->denominator;
}

// Routes a control's tag and value to its action. Press buttons act only on a value other than 0,
// so the value 0 of their release does nothing, while on/off buttons use both values.
void EditorTransport::transportCommand(CControl* control, int32_t command, float value)
{
    Zod2Idiz* instrument = host->instrument();
    if (!instrument)
        return;
    MVMidiProvider* sequencer = instrument->songSequencer.get();
    SongMidiTrack* song = instrument->songTrack.get();
    switch (command) {
    case EditorIds::kTagTempoSlider:
        // The slider's share of the maximum tempo is rounded to a whole number, and the far left
        // end gives 1 instead of 0.
        host->setSongTempo(std::max(1.0, std::round(double(value) * MVSongEditor::kMaxTempo)));
        break;
    case EditorIds::kTagTempoField:
        if (auto* field = dynamic_cast<CTextEdit*>(control)) {
            // Held as a float, as the field's number always was.
            const float typed = float(parseDouble(field->getText()));
            // Text that parses to 0 or less leaves the song's tempo untouched and is only logged.
            if (typed > 0.f)
                host->setSongTempo(double(typed));
            else
                logDebug("Tempo \"%s\" ignored\n", field->getText());
        }
        break;
    case EditorIds::kTagFollowHost:  // follow the host's timeline
        if (!sequencer)
            break;
        if (value > 0.f) {
            // A fixed tempo of 0 means that the host's tempo is followed. The tempo field takes no
            // mouse input during that time.
            sequencer->setFixedTempo(0.0);
            if (savedState.orgTempoPreview == 0)
                PreviewControl(instrument->previewPlayer()).followSongTempo();
            if (CTextEdit* field = host->tempoField())
                field->setMouseEnabled(false);
        } else {
            // Leaving the host's timeline fixes the tempo that is playing at this moment, so the
            // song goes on without a jump.
            sequencer->setFixedTempo(instrument->getPlaybackTempo());
            if (CTextEdit* field = host->tempoField())
                field->setMouseEnabled(true);
        }
        // Comes after the sequencer's change, so that the forced update shows the new state.
        host->updateTempoDisplay(true, false);
        break;
    case EditorIds::kTagTapTempo:
        // In a plug-in host taps count only with a fixed tempo; while the host's timeline is
        // followed they are ignored. The standalone program takes them in either case.
        if (value != 0.f && (host->isStandaloneHost() || (sequencer && sequencer->getFixedTempo() != 0.0)))
            tapTempo();
        break;
    case EditorIds::kTagMetronome:
        // The standalone program's metronome, or in a plug-in host the instrument's own.
        if (host->isStandaloneHost())
            instrument->sendToStandalone("metr", nullptr, value > 0.f ? 1.f : 0.f);
        else
            instrument->setClickEnabled(value > 0.f);
        break;
    case EditorIds::kTagAudioInactive:
        if (value != 0.f)
            instrument->sendToStandalone("aset", nullptr, 1.f);
        break;
    case EditorIds::kTagTimeSignatureButton:
        if (value != 0.f) {
            host->openTimeSignatureMenu();
            host->resetReportingControl(control);
        }
        break;
    case EditorIds::kTagTimeSignature:
        // A menu that reports no chosen entry leaves the meter alone.
        if (const std::optional<int32_t> id = chosenMenuId(control))
            changeTimeSignature(*id);
        break;
    case SongArea::kTagTrackSubmenu:
        if (const auto* menu = dynamic_cast<const COptionMenu*>(control))
            if (const std::optional<int32_t> id = chosenMenuId(control))
                trackMenuCommand(control, *id, menu->isCheckEntry(menu->getCurrentIndex()));
        break;
    case SongArea::kTagSplitTool:
        setEditTool(1);
        break;
    case SongArea::kTagArrowTool:
        setEditTool(0);
        break;
    case SongArea::kTagUndo:
    case SongArea::kTagRedo:
        // Block editing keeps its pieces and panel across the step.
        if (value != 0.f && song && song->editDepthNow() == 0)
            host->blockEditing().undoRedoKeepingEditState(command == SongArea::kTagUndo);
        break;
    case SongArea::kTagTrackLengthOk:
        if (CTextEdit* field = host->songLengthField())
            if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView))
                view->setTrackLength(barsToBeats(parseDouble(field->getText())));
        // The field is hidden even when there was no view to take the new length.
        host->hideSongLengthField();
        break;
    case SongArea::kTagTrackLengthCancel:
        host->hideSongLengthField();
        break;
    case SongArea::kTagSongwright:
        // While block editing covers the kit, the Songwright stays as it is.
        if (host->isBlockEditOverlayShown())
            host->resetReportingControl(control);
        else
            host->showSongwrightArea(value > 0.f, true);
        break;
    default:
        break;
    }
}

// Runs one entry of the track menu. Entries that hold a state use the check passed in; entries
// that start an action take their own check off again. Nothing happens without a song track, and
// several entries also work without the track view.
void EditorTransport::trackMenuCommand(CControl* control, int32_t id, bool checked)
{
    Zod2Idiz* instrument = host->instrument();
    SongMidiTrack* song = instrument ? instrument->songTrack.get() : nullptr;
    auto* menu = dynamic_cast<COptionMenu*>(control);
    auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView);
    if (!song)
        return;
    const auto clearCheck = [menu] {
        if (menu)
            menu->checkEntry(menu->getCurrentIndex(), false);
    };
    // The two grid entries exclude each other: the other one loses its check and the chosen one
    // gets it, even if it was checked already. Without a view the resolution is written straight
    // into the song.
    const auto showGrid = [&](int32_t entry, int32_t other, int32_t grid) {
        checkMenuEntryById(control, other, false);
        checkMenuEntryById(control, entry, true);
        if (view)
            view->setGridResolution(grid);
        else
            song->gridResolution = grid;
    };
    switch (id) {
    case SongArea::kShowStraight:
        showGrid(SongArea::kShowStraight, SongArea::kShowTriplets, 32);
        break;
    case SongArea::kShowTriplets:
        showGrid(SongArea::kShowTriplets, SongArea::kShowStraight, 24);
        break;
    case SongArea::kStartAtBarZero:
        // With the entry checked the bar numbers begin at 0, otherwise at 1.
        if (view)
            view->setStartNumber(checked ? 0 : 1);
        else
            song->startNumber = checked ? 0 : 1;
        break;
    case SongArea::kSetLength:
        clearCheck();
        // At the corner of the menu that the "Track options" button pops up.
        if (songArea.blockMenu)
            host->showSongLengthField(songArea.blockMenuCorner());
        break;
    case SongArea::kAlwaysLoopSelected:
        // The choice is kept in three places that must agree: the session, the track and the
        // instrument's setting.
        session.alwaysLoopSelected = checked;
        if (auto* own = dynamic_cast<MVSongMidiTrack*>(song))
            own->loopSelectedBlocks = checked;
        // Switching on loops the present selection at once; switching off leaves an existing loop
        // as it is.
        if (checked && view)
            view->loopSelection();
        if (instrument)
            instrument->setSetting("alwaysLoopSelected", checked ? "1" : "0");
        break;
    case SongArea::kExportWave:
        // The export form; the export it starts is the song export's own.
        clearCheck();
        if (host->isEditorOpen() && host->isBuilt())
            host->openExportWaveDialog();
        break;
    case SongArea::kImportMidi:
        clearCheck();
        importSongMidi();
        break;
    case SongArea::kExportMidi:
        clearCheck();
        exportSongMidi();
        break;
    default:
        break;
    }
}

// Returns a copy made under the lock, so that callers can hold the path through a dialog while
// another editor changes the shared folder.
std::string EditorTransport::lastSongFolder()
{
    std::lock_guard<std::mutex> hold(gSongFolderLock);
    // Until the user picks a folder the song's dialogs open where people keep
    // their files, not in the instrument's data folder.
    if (gSongFolder.empty())
        gSongFolder = userFilesFolder();
    return gSongFolder;
}

void EditorTransport::setLastSongFolder(std::string folder)
{
    std::lock_guard<std::mutex> hold(gSongFolderLock);
    gSongFolder = std::move(folder);
}

// Returns false when there is nothing to write or the dialog was cancelled, otherwise the result
// of the write.
bool EditorTransport::exportSongMidi()
{
    SongMidiTrack* songTrack = host->shownSongTrack();
    if (!songTrack || songTrack->containerCount() == 0)
        return false;  // nothing to write: no dialog
    const VstFileType type("MIDI file", "", "mid", "mid");
    const std::string start = lastSongFolder();
    const std::vector<std::string> chosen =
        host->runFileSelector("Save As", 1, &type, 1, start.empty() ? nullptr : start.c_str());
    if (chosen.empty() || chosen.front().empty())
        return false;
    // The folder is stored before the write, so it is remembered even if the write fails.
    setLastSongFolder(std::filesystem::path(chosen.front()).parent_path().string());
    return host->writeSongMidi(chosen.front(), false, false);
}

// Asks for a MIDI file, reads it as one loop and inserts it at the play head. Returns true only
// when the loop was handed to the track view; a cancelled dialog ends without a log entry, the
// other failures are logged.
bool EditorTransport::importSongMidi()
{
    const VstFileType types[] = {
        VstFileType("MIDI file", "", "mid", "mid"),
        VstFileType("MIDI file", "", "midi", "midi"),
        VstFileType("SMF file", "", "smf", "smf"),
    };
    const std::string start = lastSongFolder();
    const std::vector<std::string> chosen =
        host->runFileSelector("Import MIDI", 0, types, 3, start.empty() ? nullptr : start.c_str());
    if (chosen.empty() || chosen.front().empty())
        return false;
    const std::filesystem::path path(chosen.front());
    std::string extension = path.extension().string();
    // Lower case lets "BEAT.MID" pass the test below. The cast to unsigned char is needed because
    // tolower is undefined for negative values, which a plain char can hold.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The chosen name is checked again here, so a file with another extension is refused before it
    // is read.
    if (extension != ".mid" && extension != ".midi" && extension != ".smf") {
        logError("Import MIDI: '%s' is not a MIDI file\n", chosen.front().c_str());
        return false;
    }
    // Remembered before the file is read: a file without a groove still sets the folder for the
    // next dialog.
    setLastSongFolder(path.parent_path().string());
    std::unique_ptr<MidiLoop> loop = readLoopFromMidiFile(chosen.front());
    auto* view = dynamic_cast<DrumSongTrackView*>(songArea.songTrackView);
    // A file that cannot be read, a loop without events and a missing drum track view all end
    // here, and the unique_ptr frees any loop that was read.
    if (!loop || loop->events.empty() || !view) {
        logError("Import MIDI: '%s' gave no groove\n", chosen.front().c_str());
        return false;
    }
    const std::string fileName = path.filename().string();
    // release() gives up ownership, so this method no longer frees the loop. For "beat.mid" the
    // two names passed are "beat.mid" and "beat".
    view->insertLoopAtPlayHead(loop.release(), fileName, path.stem().string());
    return true;
}
