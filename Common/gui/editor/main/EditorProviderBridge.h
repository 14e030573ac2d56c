// What the editor gives the groove database provider: the instrument's
// folders and portable paths, the groove player, the song's tempo and meter,
// the kit's notes for pattern containers, and the session-wide database
// mutex. The provider calls some of these from its worker threads: those
// touch only the instrument's own thread-safe answers, the session mutex or
// this object's atomics; anything that changes a view is left as a notice
// that the editor's periodic update serves on the GUI thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "gui/editor/main/KitNoteListener.h"
#include "foundation/PortableMidiPath.h"
#include "provider/SQLFactoryTagInterface.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SessionDatabaseMutex.h"

class InstalledLibrarySource;
class InstrumentSongLink;
class KitPieceProvider;
class KitPositionQueries;
class MidiFolderPaths;
class MVSongTrackPlug;
class PieceVendor;

// What the bridge hands on to the editor window itself (GUI thread).
class EditorWindowServices
{
public:
    virtual ~EditorWindowServices() = default;
    // Tapping started with the recorder's play loop, or ended (null).
    virtual void showKnockseekTapPanel(MidiLoop* loop) = 0;
    // The search page's menu takes the entry of that id.
    virtual void selectSearchMenuEntry(int id) = 0;
    // The library browser's selected folders, relative to the MIDI library
    // folder, '/' separated.
    virtual std::vector<std::string> selectedBrowserFolders() = 0;
};

class EditorProviderBridge : public SQLMainPageBridge, public SQLFactoryTagInterface
{
public:
    // What the bridge reads of the instrument: its song-track layers (the
    // song, the MIDI output), its song link (the groove player, the tempo),
    // its MIDI folders and its kit's notes. All none for an editor without
    // instrument: paths are then empty and the tempo is the default.
    struct InstrumentParts
    {
        MVSongTrackPlug* songLayer = nullptr;
        InstrumentSongLink* songLink = nullptr;
        MidiFolderPaths* midiPaths = nullptr;
        const KitPositionQueries* kit = nullptr;
    };

    EditorProviderBridge(InstrumentParts instrument, std::string mutexName, bool conveniences);

    // Notices left for the GUI thread (EditorDatabase::Notice bits).
    uint32_t takeNotices() { return notices.exchange(0, std::memory_order_acq_rel); }
    int32_t lastDialogMode() const { return dialogModeShown.load(std::memory_order_acquire); }
    // The time signature a search asked for, packed numerator << 8 | denominator; 0 none.
    uint32_t takeRequestedMeter() { return requestedMeter.exchange(0, std::memory_order_acq_rel); }
    int lastKnockseekGrid() const { return knockseekGrid.load(std::memory_order_acquire); }
    // Whether the editor accepts the meter (x/8 with x in 5..12 but 10, x/4 with x in 2..7).
    static bool acceptedMeter(int numerator, int denominator);
    const std::string& mutexName() const { return mutexName_; }
    // GUI thread: the instrument's MIDI folders are read again (a new
    // library folder); the workers see only this copy.
    void refreshFolders();
    int factoryChanges() const { return changes.load(std::memory_order_acquire); }

    // SQLMidiConnectionHelper
    void decodeLoopVelocities(MidiLoop& loop) override { decodePercussionVelocities(loop); }
    // The three percussion pieces' coded velocities (articulation x 21 + step)
    // back to velocities; any thread.
    static void decodePercussionVelocities(MidiLoop& loop);
    bool isCodedArticulationHit(int note, int velocity) override;

    // SQLMainPageBridge: catalogue, files and paths
    // The editor's kit-piece catalogue, given once before the reader starts
    // (it lives as long as the editor); workers read it.
    KitPieceProvider* getKitPieceProvider() override { return catalogue.load(std::memory_order_acquire); }
    void setKitPieceProvider(KitPieceProvider* provider) { catalogue.store(provider, std::memory_order_release); }
    MidiLoop* loadGrooveFile(std::string& path, double* tempo) override;
    bool isConveniencesOn() override { return conveniences; }
    // The folders the editor limits the searches to (its search scope), as
    // it last gave them; empty: not restricted. Any thread.
    std::vector<std::string> getFolderRestriction() override;
    // GUI thread: the scope the next searches use.
    void setFolderRestriction(std::vector<std::string> folders);
    bool filePartsExist(const std::vector<std::string>& parts) override;
    std::string getMyMidiFilesPath() override;
    std::string getUserMidiPath() override;
    std::string getMidiLibraryPath() override;
    std::string getWriteablePath() override;
    std::string getWriteableComPath() override;
    std::string makePortablePath(const std::string& path) override;
    std::string getResultPath(const MidiEntityInfo& row) override;
    // Every library folder of the MIDI library folder.
    void getMidiLibraryFolders(std::vector<std::string>& folders) override;
    void getSelectedMidiFolders(std::vector<std::string>& folders) override;
    // The library names of the user groove database, as the provider last
    // read them (none before it has loaded); any thread.
    std::vector<std::string> getInstalledLibraryNames() override;
    // The provider whose names getInstalledLibraryNames answers, given once
    // it exists and taken back before it goes.
    void setProvider(const InstalledLibrarySource* provider)
    {
        dataProvider.store(provider, std::memory_order_release);
    }

    // Preview and groove player
    void stopPreview() override;
    void startPreview(int mode, int flags) override;
    void restartPreview() override;
    bool isPreviewRunning() override;
    void stopPatternPreview() override { stopPreview(); }
    bool isPatternPreviewing() override { return isPreviewRunning(); }
    MidiPlayer* getGroovePlayer() override;
    void haltPreview() override { stopPreview(); }
    // Whether the browser's grooves may go to MIDI output (not while the
    // online catalogue is searched): the instrument's own filter follows.
    void setMidiOutputAllowed(bool allowed) override;
    // The user's MIDI output setting.
    bool isMidiOutputEnabled() override;
    // Any thread: the lamp's hint is set by the editor's next periodic update.
    void updateMidiOutputIndicator(bool enabled) override;
    bool midiOutputIndicator() const { return outputIndicator.load(std::memory_order_acquire); }
    bool prefersSecondIntensity() override { return false; }
    double getSongPosition() override;
    // The search preview's stretch (a factor of the groove's length), the editor's.
    double getPreviewTempoFactor() override { return previewStretch.load(std::memory_order_acquire); }
    void setPreviewTempoFactor(double factor) { previewStretch.store(factor, std::memory_order_release); }

    // Song tempo and meter
    int getTimeSignatureNumerator() override;
    int getTimeSignatureDenominator() override;
    void setTimeSignature(int denominator, int numerator) override;
    double getCurrentTempo() override;
    // The song track's kit-piece mapping as the editor last gave it.
    PieceVendor* getCurrentPieceVendor() override { return songVendor.load(std::memory_order_acquire); }
    void setSongPieceVendor(PieceVendor* vendor) { songVendor.store(vendor, std::memory_order_release); }

    // Session-wide database mutex. A take gives up (false, a log line) when
    // the calling thread or the waiter is asked to stop, or after the wait limit.
    static constexpr std::chrono::milliseconds kMutexWaitLimit {std::chrono::minutes(2)};
    bool takeDatabaseMutex(SQLDataProvider& waiter, const Thread* caller) override;
    void setMutexWaitLimit(std::chrono::milliseconds limit) { mutexWaitLimit = limit; }
    void releaseDatabaseMutex() override { mutex.release(); }
    bool testDatabaseMutex(bool& heldHere) override { return mutex.test(heldHere); }

    // Editor views: notices for the periodic update
    void prepareReaderRestart() override;
    void onUserMidiFolderRemoved(const std::string& folder) override;
    void showBrowserPage() override;
    void onDatabaseLoaded() override;
    void showDatabaseDialog(int mode, bool flag) override;
    void applyUserMidiMounts(const std::vector<MountInfo>& mounts) override;

    // Knockseek tap loop: the recorder's loop plays on the groove player,
    // handed over by the player's own swap; the editor's tap panel opens and
    // closes with the recording.
    void setTapPlayLoop(MidiLoop* loop) override;
    void tapRecordingChanged(MidiLoop* loop) override;
    void setKnockseekState(int gridCode) override { knockseekGrid.store(gridCode, std::memory_order_release); }
    void selectSearchMenuEntry(int id) override
    {
        if (window)
            window->selectSearchMenuEntry(id);
    }
    void* getTapLoopLock() override { return nullptr; }   // the recorder hands its loops over instead
    void setWindowServices(EditorWindowServices* services) { window = services; }
    bool isTapLoopPlaying() const { return tapLoopPlaying.load(std::memory_order_acquire); }

    // MidiDrumContainerListener: the kit's answers
    int matchingNoteInInstrument(int note, int targetNote) override;
    std::string noteDisplayName(int note, bool useKeyLookup, bool withInstrumentName) override;
    std::string articulationOfNote(int note) override;
    int noteOfArticulation(int instrument, const std::string& name) override;
    int instrumentOfNote(int note) override;
    std::vector<bool> instrumentsPlayedIn(const MidiLoop& loop, float from, float to) override;
    void notesOfInstrument(int instrument, std::vector<int>& notes, bool all) override;
    int noteOfPad(int instrument, int index) override;
    int instrumentCount() override;
    int instrumentIndexByName(const std::string& name) override;
    std::string instrumentName(int index) override;
    int adjustVelocity(int delta, int velocity, bool stepped) override;
    bool hasMultipleArticulationVelocities(int note, int velocity) override;
    bool pieceSettingUnused(int instrument, double blockStart) override;

    // SQLFactoryTagInterface: imports write no factory tag values here.
    std::string getPrio() override { return {}; }
    std::string getGenreId() override { return {}; }
    bool getFlag() override { return false; }
    void markChanged() override;

private:
    void raise(uint32_t notice) { notices.fetch_or(notice, std::memory_order_acq_rel); }
    MidiFolders currentFolders() const;

    InstrumentParts instrument;
    std::string mutexName_;
    bool conveniences;
    SessionDatabaseMutex mutex;
    KitNoteListener kit;
    mutable std::mutex folderLock;   // guards folders: read by workers, replaced on the GUI thread
    MidiFolders folders;
    std::atomic<uint32_t> notices {0};
    std::atomic<int32_t> dialogModeShown {0};
    std::atomic<uint32_t> requestedMeter {0};
    std::atomic<int> knockseekGrid {0};
    std::atomic<int> changes {0};
    std::atomic<double> previewStretch {1.0};
    std::atomic<bool> outputIndicator {false};
    std::atomic<KitPieceProvider*> catalogue {nullptr};
    std::atomic<PieceVendor*> songVendor {nullptr};
    std::atomic<const InstalledLibrarySource*> dataProvider {nullptr};
    std::atomic<bool> tapLoopPlaying {false};
    EditorWindowServices* window = nullptr;   // GUI thread
    std::chrono::milliseconds mutexWaitLimit {kMutexWaitLimit};
    mutable std::mutex restrictionLock;
    std::vector<std::string> folderRestriction;   // under restrictionLock
};
