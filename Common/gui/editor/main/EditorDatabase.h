// The editor's side of the groove database: the state queries the window
// reads at every opening and in its periodic update (failed, loading,
// available, locked by another instance, a user MIDI import or removal
// running), the error state shown in place of results, and the notices the
// provider's threads leave for the GUI thread. The editor sees the database
// only through this seam: the real one wraps the groove database provider
// (ProviderDatabase), tests put in one whose state they set.
#pragma once

#include <cstdint>
#include <string>

class BrowserColumnLayout;
class BrowserPanelState;
class BrowserStateText;
class EditorProviderBridge;
class SQLMidiConnection;
class EditorWindowServices;
class GrooveDatabaseProgress;
class GrooveSearchRequests;
class GrooveTagEditing;
class KnockseekTapControls;
class KitPieceProvider;
class PieceVendor;
class QueryAbort;
class ResultSortOrder;
class SQLConnection;
class SQLMidiDataProvider;
class UserMidiLibrary;

class EditorDatabase
{
public:
    // Error state 11: the MIDI library folder holds no library.
    static constexpr int32_t kNoLibraryError = 11;
    static constexpr const char* kNoLibraryMessage = "No MIDI library was found.\nContact support for help.";

    // What the provider's threads asked of the window since the last call.
    enum Notice : uint32_t
    {
        kNoticeShowBrowser = 1u << 0,      // a search result wants the browser page
        kNoticeDatabaseLoaded = 1u << 1,   // the views show the database again
        kNoticeMountsChanged = 1u << 2,    // a user MIDI sync stored a new mount list
        kNoticeReaderRestart = 1u << 3,    // the reader starts over: views drop their rows
        kNoticeDialog = 1u << 4,           // a user MIDI job wants its progress dialog
        kNoticeMidiOutput = 1u << 5,       // the MIDI output lamp's hint follows the output's state
    };

    virtual ~EditorDatabase() = default;

    virtual void startReader() = 0;
    virtual bool isReaderStarted() const = 0;
    // Stops every worker; the database answers "loading" afterwards.
    virtual void stop() = 0;
    virtual void setErrorState(int32_t error) = 0;
    virtual int32_t getErrorState() const = 0;
    // The text shown in place of results, empty without an error.
    virtual std::string errorText() const = 0;

    virtual bool hasDatabaseFailed() const = 0;
    virtual bool isDatabaseLoading() const = 0;
    virtual bool isDatabaseLockedElsewhere() const = 0;
    virtual bool isDatabaseAvailable() const = 0;
    // The database is being rebuilt (an older layout, or the user asked).
    virtual bool mustRebuild() const = 0;
    // A library's database needs a newer program than this one.
    virtual bool requiresNewerProgram() const = 0;
    virtual bool isUserMidiThreadRunning() const = 0;
    virtual bool isUserMidiRemovalRunning() const = 0;
    // The window asks its views to show the database again.
    virtual void refreshViews() = 0;
    // The database's own periodic step, at every idle of the editor.
    virtual void idleStep() = 0;
    // The notices raised since the last call (Notice bits), cleared.
    virtual uint32_t takeNotices() = 0;
    // The mode of the last dialog notice: 1 user MIDI installation, 2 removal.
    virtual int32_t dialogMode() const { return 0; }
    // A meter a search asked the song to take (numerator << 8 | denominator),
    // cleared; 0 for none.
    virtual uint32_t takeRequestedMeter() { return 0; }
    // GUI thread: the MIDI folders changed (a new sound-library folder).
    virtual void foldersChanged() {}
    // The name of the session-wide database mutex.
    virtual const std::string& mutexName() const = 0;
    // The provider behind this database; none for a stand-in.
    virtual SQLMidiDataProvider* provider() const { return nullptr; }
    // The provider's sides its callers use apart: the tap panel's controls,
    // the database and job state the covers and dialogs show, the user MIDI
    // files' edits, the browser's saved-state lines, what the pages lay its
    // panel out by, the searches other parts start, the tag editing page's
    // work and the browser's columns; none for a stand-in.
    virtual KnockseekTapControls* tapControls() const { return nullptr; }
    virtual GrooveDatabaseProgress* databaseProgress() const { return nullptr; }
    virtual UserMidiLibrary* userMidiLibrary() const { return nullptr; }
    virtual BrowserStateText* browserStateText() const { return nullptr; }
    virtual BrowserPanelState* browserPanel() const { return nullptr; }
    virtual GrooveSearchRequests* grooveSearches() const { return nullptr; }
    virtual GrooveTagEditing* grooveTagEditing() const { return nullptr; }
    virtual BrowserColumnLayout* columnLayout() const { return nullptr; }
    // The connection the provider's searches read (GUI thread); none without one.
    virtual SQLMidiConnection* activeConnection() const { return nullptr; }
    // The window's bridge the provider asks (GUI thread); none for a stand-in.
    virtual EditorProviderBridge* providerBridge() { return nullptr; }
    // The user groove database's connection (GUI thread); none without one.
    virtual SQLMidiConnection* userConnection() const { return nullptr; }
    // The same connections for the parts that use no more of them: the
    // result order of the user groove database, the active connection as a
    // plain database that statements run on, and the stop of its work.
    virtual ResultSortOrder* userSortOrder() const { return nullptr; }
    virtual SQLConnection* activeDatabase() const { return nullptr; }
    virtual QueryAbort* activeQueryAbort() const { return nullptr; }

    // How far the database's jobs are: the grooves a user MIDI job inserts
    // and how many of them it has inserted, what the library scan works on
    // and how many files it found.
    struct Progress
    {
        int32_t toInsert = 0;
        int32_t inserting = 0;
        std::string scanText;
        int32_t scanCounter = 0;
        bool scanning = false;   // a scan of the installed libraries for changes runs
        bool operator==(const Progress&) const = default;
    };
    virtual Progress progress() const { return {}; }
    // The user database exists and no job writes to it.
    virtual bool isUserDatabaseIdle() const
    {
        return isDatabaseAvailable() && !isUserMidiThreadRunning() && !isUserMidiRemovalRunning();
    }
    // What the provider's bridge gets of the editor: the kit-piece catalogue
    // (before the reader starts), the song's current kit-piece mapping and
    // the window's own services.
    virtual void setKitCatalogue(KitPieceProvider* /*catalogue*/) {}
    virtual void setSongPieceVendor(PieceVendor* /*vendor*/) {}
    virtual void setWindowServices(EditorWindowServices* /*services*/) {}
};
