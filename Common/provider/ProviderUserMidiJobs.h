// The groove database provider's user-MIDI jobs part: the bodies of the add,
// sync and removal jobs of the user's own MIDI folders (their phases, the
// savepoints that make each one unit, the favourite marks they keep), the
// job connection they write through, and the removal of the ticked folders'
// grooves.
//
// Thread rule: the job bodies run on their job's thread (UserMIDIThread,
// UserMIDIRemoveThread) with the job's own connection and the database mutex
// held; openJobConnection and removeFoldersFromDatabase on the GUI thread.
// The job state is read and written through atomics; the hooks are set at
// construction and never replaced (setProgressPhase is the provider's
// virtual hook).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/MountInfo.h"

class ProviderImportWalk;
class SQLMainPageBridge;
class SQLMidiConnection;
struct ProviderScanProgress;
struct ProviderWorkerSlots;

// A job's own connection as its thread holds it: closed, then deleted, when
// the holder lets it go. A plain std::unique_ptr of a connection converts to
// one.
struct JobConnectionClose
{
    JobConnectionClose() = default;
    JobConnectionClose(std::default_delete<SQLMidiConnection>) {}
    void operator()(SQLMidiConnection* connection) const;
};
using JobConnection = std::unique_ptr<SQLMidiConnection, JobConnectionClose>;

class ProviderUserMidiJobs
{
public:
    struct References
    {
        const std::unique_ptr<SQLMidiConnection>& userConnection;
        SQLMainPageBridge* bridge;
        ProviderImportWalk& importWalk;
        ProviderScanProgress& scanProgress;
        // The job machinery's state.
        std::atomic<int>& importedFileCount;
        std::atomic<int>& countedFileCount;
        std::atomic<bool>& userDataChanged;
        // The job threads, their published connections and the removal flag.
        ProviderWorkerSlots& workers;
        std::atomic<int>& progressPhase;
        std::atomic<bool>& searchFlag;
    };
    struct Hooks
    {
        std::function<void(int)> setProgressPhase;
        std::function<void(bool)> setOperationRunning;
        std::function<bool()> operationCancelled;
    };
    // Savepoints of the user-MIDI add and removal jobs.
    static constexpr const char* kUserAddSavepoint = "USER_ADD";
    static constexpr const char* kRemoveUserSavepoint = "REMOVE_USER";
    // An import is interrupted only before this phase; a removal only up to
    // kLastInterruptibleRemovePhase.
    static constexpr int kFirstUninterruptibleImportPhase = 5;
    static constexpr int kLastInterruptibleRemovePhase = 3;

    ProviderUserMidiJobs(const References& references, Hooks hooks);

    // A connection of the job's own on the user database, or null (logged).
    JobConnection openJobConnection();
    // The job bodies (connection null: the user connection); true when the
    // job's work is stored.
    bool importUserMidiFolderJob(const std::string& folder, const std::string& libraryName,
                                 SQLMidiConnection* connection);
    bool syncUserMidiFoldersJob(std::vector<MountInfo>& mounts, const std::vector<MountInfo>& allMounts,
                                SQLMidiConnection* connection);
    bool removeUserMidiFolderJob(const std::string& folder, SQLMidiConnection* connection);
    // Removes the grooves below the ticked folders, then the file names and
    // libraries left without grooves, as one unit; false (nothing removed) on
    // a failure.
    bool removeFoldersFromDatabase();

    // Prepares a job for its stop: clears the operation and interrupts the
    // connection it writes through, in the early phases only (GUI thread).
    void prepareUserMidiStop();
    void prepareUserMidiRemoveStop();
    // Stops an import in its early phases; the thread is not joined.
    void cancelUserMidiImport();
    // After a failed job: its savepoint rolled back and released, the
    // operation no longer cancelled, the database marked changed (the job's
    // thread).
    void rollbackUserMidiAdd(SQLMidiConnection& connection);
    void rollbackUserMidiRemove(SQLMidiConnection* connection);

private:
    // Interrupts the published import connection, if any; whether there was one.
    bool interruptUserMidiConnection();
    bool insertUserLibrary(SQLMidiConnection& connection, const std::string& name, const std::string& path);
    // Phase 0 of an add: its savepoint taken, the operation running, the file
    // counts at 0.
    void beginUserMidiAdd(SQLMidiConnection& connection);
    // The next phase of a user-MIDI job; false (no phase) once cancelled.
    bool enterPhaseUnlessCancelled(int phase);
    // Phases 2 to 5 of an add; false when a cancel came first.
    bool finishUserMidiAdd(SQLMidiConnection& connection, const std::vector<MountInfo>* allMounts);

    const std::unique_ptr<SQLMidiConnection>& userConnection_;
    SQLMainPageBridge* bridge_;
    ProviderImportWalk& importWalk_;
    ProviderScanProgress& scanProgress_;
    std::atomic<int>& importedFileCount_;
    std::atomic<int>& countedFileCount_;
    std::atomic<bool>& userDataChanged_;
    ProviderWorkerSlots& workers_;
    std::atomic<int>& progressPhase_;
    std::atomic<bool>& searchFlag_;
    Hooks hooks_;
};
