// The services the editor supplies to the groove database provider: the
// library's folders (GrooveLibraryFolders), settings, tempo and meter, the
// preview and groove player, the folder selector, the database dialog, the
// session-wide database mutex and the tap loop. The provider never calls the
// GUI kit itself; everything goes through here. The bridge is also the helper
// every groove database connection receives, and the piece-mapping listener
// of pattern containers.
#pragma once

#include <string>
#include <vector>

#include "midi/MidiDrumContainerListener.h"
#include "kit/MountInfo.h"
#include "database/SQLMidiConnectionHelper.h"
#include "provider/GrooveLibraryFolders.h"

class KitPieceProvider;
class MidiLoop;
class MidiPlayer;
class PieceVendor;
class SQLDataProvider;
class Thread;

class SQLMainPageBridge : public SQLMidiConnectionHelper, public MidiDrumContainerListener, public GrooveLibraryFolders
{
public:
    ~SQLMainPageBridge() override = default;

    // Catalogue and files -------------------------------------------------
    // The editor's catalogue; vendor 0 is the default MIDI layout. May be null.
    virtual KitPieceProvider* getKitPieceProvider() = 0;
    // Maps the path (portable form accepted) and writes the mapped path back;
    // a new loop owned by the caller with the file's tempo, or null.
    virtual MidiLoop* loadGrooveFile(std::string& path, double* tempo) = 0;
    // The instrument's "Conveniences" setting.
    virtual bool isConveniencesOn() = 0;

    // Preview and groove player ---------------------------------------------
    virtual void stopPreview() = 0;
    virtual void startPreview(int mode, int flags) = 0;
    virtual void restartPreview() = 0;
    virtual bool isPreviewRunning() = 0;
    virtual void stopPatternPreview() = 0;
    virtual bool isPatternPreviewing() = 0;
    virtual MidiPlayer* getGroovePlayer() = 0;
    virtual void haltPreview() = 0;
    virtual void setMidiOutputAllowed(bool allowed) = 0;
    virtual bool isMidiOutputEnabled() = 0;
    virtual void updateMidiOutputIndicator(bool enabled) = 0;
    virtual bool prefersSecondIntensity() = 0;
    virtual double getSongPosition() = 0;
    virtual double getPreviewTempoFactor() = 0;

    // Song tempo and meter --------------------------------------------------
    virtual int getTimeSignatureNumerator() = 0;
    virtual int getTimeSignatureDenominator() = 0;
    // Accepted only for x/8 with x in 5..12 except 10, or x/4 with x in 2..7.
    virtual void setTimeSignature(int denominator, int numerator) = 0;
    virtual double getCurrentTempo() = 0;
    // The mapping of the loaded kit, or null.
    virtual PieceVendor* getCurrentPieceVendor() = 0;

    // Session-wide database mutex -------------------------------------------
    // Returns true only when this instance holds the mutex. While another
    // instance holds it the take retries every 100 ms and calls
    // waiter.noteDatabaseMutexWait(); it gives up (false) as soon as the
    // calling thread's stop flag or the waiter's stop request is set.
    virtual bool takeDatabaseMutex(SQLDataProvider& waiter, const Thread* caller) = 0;
    virtual void releaseDatabaseMutex() = 0;
    // Whether the mutex exists anywhere; heldHere tells whether this instance
    // holds it. Cached for 50 ms.
    virtual bool testDatabaseMutex(bool& heldHere) = 0;

    // Editor views ------------------------------------------------------------
    virtual void prepareReaderRestart() = 0;
    virtual void onUserMidiFolderRemoved(const std::string& folder) = 0;
    virtual void showBrowserPage() = 0;
    virtual void onDatabaseLoaded() = 0;
    // mode 1: user-MIDI installation, 2: removal of a user MIDI folder.
    virtual void showDatabaseDialog(int mode, bool flag) = 0;
    virtual void applyUserMidiMounts(const std::vector<MountInfo>& mounts) = 0;

    // Knockseek tap loop -----------------------------------------------------
    virtual void setTapPlayLoop(MidiLoop* loop) = 0;
    virtual void tapRecordingChanged(MidiLoop* loop) = 0;
    virtual void setKnockseekState(int gridCode) = 0;
    // The search page's menu shows the search kind: 0 while a Knockseek
    // search runs, 2 once it ended.
    virtual void selectSearchMenuEntry(int) {}
    // The container that plays the tap loop (its lock guards loop changes).
    virtual void* getTapLoopLock() = 0;

    // The rhythm engine's questions, passed on by the provider unchanged.
    // Without an editor behind them: never stopped, no instruments.
    virtual bool midiNowStopRequested() { return false; }
    virtual void midiNowMarkBusy(bool) {}
    virtual int midiNowInstrumentOfNote(int) { return -1; }
    virtual int midiNowMainNoteOfInstrument(int) { return -1; }
};
