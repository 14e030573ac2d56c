/*
 * Answers the groove database's questions about folders, the song, the preview player and the kit,
 * and passes its notices on to the editor. The folders and the folder restriction are kept under a
 * lock each and handed out as copies, while single values such as the requested meter and the
 * dialog mode are atomics. A notice that carries a value stores it first and raises its flag
 * afterwards. Where a part of the instrument is absent, the methods that need it give a neutral
 * answer, such as an empty path, 4/4 or 120 for the tempo.
 */
#include "gui/editor/main/EditorProviderBridge.h"

#include <filesystem>
#include <memory>

#include "gui/editor/main/EditorDatabase.h"
#include "plugin/ProductFolders.h"
#include "foundation/Log.h"
#include "midi/LoopFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiProvider.h"
#include "midi/MidiPlayer.h"
#include "midi/SongTrack.h"
#include "foundation/PathUtil.h"
#include "provider/SQLDataProvider.h"
#include "provider/InstalledLibrarySource.h"
#include "foundation/Thread.h"
#include "plugin/ArticulationPads.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/MidiFolderPaths.h"
#include "plugin/SongTrackPlug.h"

// The mutex is built from the member mutexName_, because the parameter has already been moved
// from. Members are initialised in the order of their declaration, so mutexName_ must stay
// declared before mutex. The folders are read here once so that path queries work from the start.
EditorProviderBridge::EditorProviderBridge(InstrumentParts instrument, std::string mutexName, bool conveniences)
    : instrument(instrument), mutexName_(std::move(mutexName)), conveniences(conveniences), mutex(mutexName_),
      kit(instrument.kit)
{
    refreshFolders();
}

// The paths are collected before the lock is taken, so the lock is held only for the move and
// readers don't wait for the path calls. Without midiPaths all folders become empty. A changed
// folder is seen by the path methods only after this has run again.
void EditorProviderBridge::refreshFolders()
{
    MidiFolders now;
    if (MidiFolderPaths* paths = instrument.midiPaths)
        now = {paths->getMidiLibraryPath(), paths->getMyMidiFilesPath(), paths->getUserMidiPath()};
    std::lock_guard<std::mutex> guard(folderLock);
    folders = std::move(now);
}

// Returns a copy, so a caller works on a consistent set of the three folders even when
// refreshFolders replaces them meanwhile.
MidiFolders EditorProviderBridge::currentFolders() const
{
    std::lock_guard<std::mutex> guard(folderLock);
    return folders;
}

std::vector<std::string> EditorProviderBridge::getFolderRestriction()
{
    std::lock_guard<std::mutex> guard(restrictionLock);
    return folderRestriction;
}

void EditorProviderBridge::setFolderRestriction(std::vector<std::string> given)
{
    std::lock_guard<std::mutex> guard(restrictionLock);
    folderRestriction = std::move(given);
}

// Eighth meters pass with 5 to 9, 11 or 12 beats and quarter meters with 2 to 7: 6/8 and 7/4 are
// taken, 10/8, 8/4 and 3/2 are not.
bool EditorProviderBridge::acceptedMeter(int numerator, int denominator)
{
    if (denominator == 8)
        return numerator >= 5 && numerator <= 12 && numerator != 10;
    if (denominator == 4)
        return numerator >= 2 && numerator <= 7;
    return false;
}

// --- connection helper ---------------------------------------------------------------------

void EditorProviderBridge::decodePercussionVelocities(MidiLoop& loop)
{
    // Only note-ons of the notes 0, 2 and 3 are decoded, and the result overwrites the velocity in
    // the event. A second run over the same loop would decode values that are already decoded.
    for (MidiMessage& event : loop.events)
        if (event.isNoteOn() && (event.data1 == 0 || event.data1 == 2 || event.data1 == 3))
            event.data2 = uint8_t(ArticulationPads::decodePadVelocity(event.data2, true, nullptr));
}

bool EditorProviderBridge::isCodedArticulationHit(int note, int velocity)
{
    return instrument.kit && kit.hasMultipleArticulationVelocities(note, velocity);
}

// --- files and paths -------------------------------------------------------------------------

MidiLoop* EditorProviderBridge::loadGrooveFile(std::string& path, double* tempo)
{
    // The caller's path is overwritten with the resolved one and keeps that value even when
    // reading fails.
    path = fromPortableMidiPath(path, currentFolders());
    if (path.empty())
        return nullptr;
    std::unique_ptr<MidiLoop> loop = readLoopFromMidiFile(path, tempo);
    if (!loop)
        logDebug("Groove file %s could not be read\n", path.c_str());
    // Ownership passes to the caller, who must delete the loop; null means that the path was empty
    // or the file couldn't be read.
    return loop.release();
}

bool EditorProviderBridge::filePartsExist(const std::vector<std::string>& parts)
{
    // An absolute path's parts start with the empty text before its first '/'.
    std::string joined;
    // The separator goes before every part but the first, so "", "music" and "a.mid" become
    // "/music/a.mid", while "music" and "a.mid" become "music/a.mid".
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i > 0 ? "/" : "") + parts[i];
    const std::string path = fromPortableMidiPath(joined, currentFolders());
    std::error_code error;
    // The error_code form reports a missing or unreadable path as false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string EditorProviderBridge::getMyMidiFilesPath()
{
    return currentFolders().myMidiFiles;
}

std::string EditorProviderBridge::getUserMidiPath()
{
    return currentFolders().userMidi;
}

std::string EditorProviderBridge::getMidiLibraryPath()
{
    return currentFolders().library;
}

std::string EditorProviderBridge::getWriteablePath()
{
    // The folder itself comes from ProductFolders; midiPaths serves only as the condition, and
    // without it the answer is empty.
    return instrument.midiPaths ? ProductFolders::writeablePath() : std::string();
}

std::string EditorProviderBridge::getWriteableComPath()
{
    return instrument.midiPaths ? ProductFolders::writeableComPath() : std::string();
}

std::string EditorProviderBridge::makePortablePath(const std::string& path)
{
    return toPortableMidiPath(path, currentFolders());
}

std::string EditorProviderBridge::getResultPath(const MidiEntityInfo& row)
{
    // PATHS.Path is the portable folder of the file.
    return fromPortableMidiPath(appendPathComponent(row.path, row.fileName), currentFolders());
}

void EditorProviderBridge::getMidiLibraryFolders(std::vector<std::string>& out)
{
    out.clear();
    const std::string library = getMidiLibraryPath();
    std::error_code error;
    // When the library folder can't be opened, the iterator starts at its end and the list stays
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(library, error)) {
        const std::string name = entry.path().filename().string();
        // Plain files are left out, as are the folder "MY MIDIFILES" and the version control
        // folder, so the list holds only the other direct subfolders.
        if (name != "MY MIDIFILES" && name != ".svn" && entry.is_directory(error))
            out.push_back(appendPathComponent(library, name));
    }
}

void EditorProviderBridge::getSelectedMidiFolders(std::vector<std::string>& out)
{
    out = window ? window->selectedBrowserFolders() : std::vector<std::string>();
}

std::vector<std::string> EditorProviderBridge::getInstalledLibraryNames()
{
    // The pointer is loaded once into a local, so the test and the call use the same provider even
    // if another thread replaces it between them. The acquire order pairs with a release store to
    // make the provider's contents visible.
    const InstalledLibrarySource* provider = dataProvider.load(std::memory_order_acquire);
    return provider ? provider->getInstalledLibraryNames() : std::vector<std::string>();
}

// --- preview and groove player ------------------------------------------------------------------

MidiPlayer* EditorProviderBridge::getGroovePlayer()
{
    return instrument.songLink ? instrument.songLink->previewPlayer() : nullptr;
}

void EditorProviderBridge::stopPreview()
{
    if (MidiPlayer* player = getGroovePlayer())
        player->setPlaying(MidiPlayer::kStopped);
}

void EditorProviderBridge::startPreview(int, int)
{
    MidiPlayer* player = getGroovePlayer();
    // Without a loop in the player the request is dropped, and the play state stays as it is.
    if (player && player->currentLoop())
        player->setPlaying(MidiPlayer::kPlaying);
}

void EditorProviderBridge::restartPreview()
{
    MidiPlayer* player = getGroovePlayer();
    // Only a player that isn't stopped begins its pass again, so this call never starts a silent
    // preview.
    if (player && player->getPlayState() != MidiPlayer::kStopped)
        player->restartPass();
}

bool EditorProviderBridge::isPreviewRunning()
{
    MidiPlayer* player = getGroovePlayer();
    return player && player->getPlayState() != MidiPlayer::kStopped;
}

void EditorProviderBridge::setMidiOutputAllowed(bool allowed)
{
    if (instrument.songLayer)
        instrument.songLayer->setMidiOutAllowed(allowed);
}

bool EditorProviderBridge::isMidiOutputEnabled()
{
    return instrument.songLayer && instrument.songLayer->isMidiOutEnabled();
}

void EditorProviderBridge::updateMidiOutputIndicator(bool enabled)
{
    // Stored before the notice is raised, so whoever handles the notice reads the new state.
    outputIndicator.store(enabled, std::memory_order_release);
    raise(EditorDatabase::kNoticeMidiOutput);
}

// Has two sources: the pass position of the preview player while a tap loop plays, otherwise the
// play head of the song. If the tap flag is set but there is no player, it falls through to the
// song, and without a song the answer is 0.
double EditorProviderBridge::getSongPosition()
{
    // While the tap loop plays, taps are placed in its pass (any thread:
    // the player publishes the position with every block).
    if (tapLoopPlaying.load(std::memory_order_acquire))
        if (auto* player = instrument.songLink ? instrument.songLink->previewPlayer() : nullptr)
            return player->publishedPassPosition();
    const SongTrack* song = instrument.songLayer ? instrument.songLayer->songArrangement() : nullptr;
    return song ? song->getPlayHeadPosition() : 0.0;
}

void EditorProviderBridge::setTapPlayLoop(MidiLoop* loop)
{
    // The player lets go of the loop it played before SetMidiLoop returns.
    if (MidiPlayer* player = getGroovePlayer())
        player->SetMidiLoop(loop);
}

void EditorProviderBridge::tapRecordingChanged(MidiLoop* loop)
{
    // A null loop means that tapping has ended, which switches getSongPosition back to the song.
    // The flag changes before the panel is told.
    tapLoopPlaying.store(loop != nullptr, std::memory_order_release);
    if (window)
        window->showKnockseekTapPanel(loop);
}

// --- tempo and meter --------------------------------------------------------------------------

int EditorProviderBridge::getTimeSignatureNumerator()
{
    const SongTrack* song = instrument.songLayer ? instrument.songLayer->songArrangement() : nullptr;
    return song ? song->numerator : 4;
}

int EditorProviderBridge::getTimeSignatureDenominator()
{
    const SongTrack* song = instrument.songLayer ? instrument.songLayer->songArrangement() : nullptr;
    return song ? song->denominator : 4;
}

// Only leaves a request behind. Both numbers are packed into one atomic value, so a reader can't
// see the numerator of one request with the denominator of another: 6/8 is stored as 6 * 256 + 8 =
// 1544. A second request made before the first is read replaces it.
void EditorProviderBridge::setTimeSignature(int denominator, int numerator)
{
    // Besides refusing odd meters, this keeps both numbers in the range that the packing needs: at
    // most 12 and 8, well within one byte each.
    if (!acceptedMeter(numerator, denominator)) {
        logDebug("Time signature %d/%d not taken\n", numerator, denominator);
        return;
    }
    // The song track changes on the GUI thread, in the periodic update.
    requestedMeter.store(uint32_t(numerator) << 8 | uint32_t(denominator), std::memory_order_release);
}

double EditorProviderBridge::getCurrentTempo()
{
    return instrument.songLink ? instrument.songLink->playbackTempo() : 120.0;
}

// --- session mutex -------------------------------------------------------------------------------

bool EditorProviderBridge::takeDatabaseMutex(SQLDataProvider& waiter, const Thread* caller)
{
    // A steady clock is used, so a change of the system time neither shortens nor lengthens the
    // wait.
    const auto until = std::chrono::steady_clock::now() + mutexWaitLimit;
    bool timedOut = false;
    // The first function tells the mutex when to give up: on a stop request from the calling
    // thread or the waiter, or once the deadline has passed. The second reports to the waiter that
    // it is waiting. The caller may be null, in which case only the waiter's own stop request
    // counts.
    const bool taken = mutex.take(
        [&] {
            // Stop requests are tested before the deadline and leave timedOut false, so a wait
            // ended by a stop isn't logged as a timeout.
            if ((caller != nullptr && caller->stopRequested()) || waiter.isStopRequested())
                return true;
            timedOut = std::chrono::steady_clock::now() >= until;
            return timedOut;
        },
        [&] { waiter.noteDatabaseMutexWait(); });
    if (timedOut)
        logError("The groove database stayed locked by another instance for %lld s; the wait was given up\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(mutexWaitLimit).count()));
    return taken;
}

// --- notices ----------------------------------------------------------------------------------

void EditorProviderBridge::prepareReaderRestart()
{
    raise(EditorDatabase::kNoticeReaderRestart);
}

void EditorProviderBridge::onUserMidiFolderRemoved(const std::string& folder)
{
    logDebug("User MIDI folder removed from the database: %s\n", folder.c_str());
    // Raises the same notice as applyUserMidiMounts, so a removed folder and a finished sync lead
    // to the same handling.
    raise(EditorDatabase::kNoticeMountsChanged);
}

void EditorProviderBridge::showBrowserPage()
{
    raise(EditorDatabase::kNoticeShowBrowser);
}

void EditorProviderBridge::onDatabaseLoaded()
{
    raise(EditorDatabase::kNoticeDatabaseLoaded);
}

void EditorProviderBridge::showDatabaseDialog(int mode, bool)
{
    // One value holds the mode, so of two dialogs requested before the notice is handled only the
    // later mode remains. The second parameter isn't used.
    dialogModeShown.store(mode, std::memory_order_release);
    raise(EditorDatabase::kNoticeDialog);
}

void EditorProviderBridge::applyUserMidiMounts(const std::vector<MountInfo>& mounts)
{
    // The job stored the whole list in the "Mounts" folder; the editor reads it again.
    logDebug("User MIDI sync ended with %d mounts\n", int(mounts.size()));
    raise(EditorDatabase::kNoticeMountsChanged);
}

void EditorProviderBridge::markChanged()
{
    // An atomic increment, so marks made by several threads at once are all counted and none is
    // lost.
    changes.fetch_add(1, std::memory_order_acq_rel);
}

// --- the kit's answers ------------------------------------------------------------------------

int EditorProviderBridge::matchingNoteInInstrument(int note, int targetNote)
{
    // From here on the questions go straight to kit, which was set up with instrument.kit in the
    // constructor. Notes, indexes and names are passed on unchanged, so the rules for unknown ones
    // belong to kit and not to this class.
    return kit.matchingNoteInInstrument(note, targetNote);
}

std::string EditorProviderBridge::noteDisplayName(int note, bool useKeyLookup, bool withInstrumentName)
{
    return kit.noteDisplayName(note, useKeyLookup, withInstrumentName);
}

std::string EditorProviderBridge::articulationOfNote(int note)
{
    return kit.articulationOfNote(note);
}

int EditorProviderBridge::noteOfArticulation(int instrumentIndex, const std::string& name)
{
    return kit.noteOfArticulation(instrumentIndex, name);
}

int EditorProviderBridge::instrumentOfNote(int note)
{
    return kit.instrumentOfNote(note);
}

std::vector<bool> EditorProviderBridge::instrumentsPlayedIn(const MidiLoop& loop, float from, float to)
{
    return kit.instrumentsPlayedIn(loop, from, to);
}

void EditorProviderBridge::notesOfInstrument(int instrumentIndex, std::vector<int>& notes, bool all)
{
    kit.notesOfInstrument(instrumentIndex, notes, all);
}

int EditorProviderBridge::noteOfPad(int instrumentIndex, int index)
{
    return kit.noteOfPad(instrumentIndex, index);
}

int EditorProviderBridge::instrumentCount()
{
    return kit.instrumentCount();
}

int EditorProviderBridge::instrumentIndexByName(const std::string& name)
{
    return kit.instrumentIndexByName(name);
}

std::string EditorProviderBridge::instrumentName(int index)
{
    return kit.instrumentName(index);
}

int EditorProviderBridge::adjustVelocity(int delta, int velocity, bool stepped)
{
    return kit.adjustVelocity(delta, velocity, stepped);
}

bool EditorProviderBridge::hasMultipleArticulationVelocities(int note, int velocity)
{
    return kit.hasMultipleArticulationVelocities(note, velocity);
}

bool EditorProviderBridge::pieceSettingUnused(int instrumentIndex, double blockStart)
{
    return kit.pieceSettingUnused(instrumentIndex, blockStart);
}
