// What the database covers, the progress dialogs and the settings pages ask
// of the groove database provider: whether the database can be used, which
// job runs on it and how far it is, and the cancel of a user MIDI job. GUI
// thread; the answers are read from what the workers publish.
#pragma once

#include <string>

class GrooveDatabaseProgress
{
public:
    virtual ~GrooveDatabaseProgress() = default;

    // The database's state. The status code is one of dbstatus'.
    virtual int getStatus() const = 0;
    virtual bool hasDatabaseFailed() const = 0;
    virtual bool isDatabaseLoading() const = 0;
    virtual bool isDatabaseAvailable() = 0;
    virtual bool isDatabaseLockedElsewhere() = 0;
    // A reopen of the user and online databases waits for the browser's
    // next status poll.
    virtual bool isReopenPending() const = 0;
    // Available, and no user MIDI import or removal runs.
    virtual bool isDatabaseIdle() = 0;
    // Idle with no reopen pending, or its status says a database is corrupt.
    virtual bool canRebuildDatabase() = 0;

    // The user MIDI import and removal jobs; a cancel stops the job in its
    // early phases, after that it rolls its work back.
    virtual bool isUserMidiThreadRunning() const = 0;
    virtual bool isUserMidiRemoveThreadRunning() const = 0;
    virtual void cancelUserMidiImport() = 0;
    virtual void cancelUserMidiRemove() = 0;
    virtual bool isOperationCancelled() const = 0;

    // How far the running job is: its phase, the library scan's libraries,
    // and the files counted and added.
    virtual int getProgressPhase() const = 0;
    virtual bool isScanningForChanges() const = 0;
    virtual int getLibrariesToMerge() const = 0;
    virtual int getLibrariesMerged() const = 0;
    virtual std::string getCurrentLibraryName() const = 0;
    virtual int getCountedFileCount() const = 0;
    virtual int getAddedFileCount() const = 0;
    // The user MIDI job removes a folder's old entries.
    virtual bool isImportRemovingFiles() const = 0;
};
