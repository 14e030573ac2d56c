// The groove database provider's workers besides the database reader: the
// tag reader, the two user-MIDI jobs, the online catalogue refresh and the
// rhythm ranking. Each runs once; the provider replaces it for the next run.
// The writers hold the session-wide database mutex for their whole run, and
// a stop while they wait for it ends the run without work.
#pragma once

#include <string>
#include <vector>

#include "kit/MountInfo.h"
#include "foundation/Thread.h"
#include "provider/ProviderUserMidiJobs.h"

class SQLDataProvider;
class SQLMidiConnection;
class SQLMidiDataProvider;

// Computes which filter values are still available, on a read-only
// connection of its own (on the active database, with its state), which its
// owner keeps for the next reader and touches only after this one is joined;
// takes no mutex.
class TagReaderThread : public Thread
{
public:
    TagReaderThread(SQLDataProvider& provider, SQLMidiConnection* connection);
    ~TagReaderThread() override;

protected:
    int run() override;

private:
    SQLDataProvider& provider_;
    SQLMidiConnection* connection_;
};

// Adds one user MIDI folder (folder form), or brings the user MIDI folders in
// step with the settings' lists (list form), through its own connection.
class UserMIDIThread : public Thread
{
public:
    UserMIDIThread(SQLMidiDataProvider& provider, JobConnection connection, std::string folder,
                   std::string libraryName);
    UserMIDIThread(SQLMidiDataProvider& provider, JobConnection connection, std::vector<MountInfo> mounts,
                   std::vector<MountInfo> allMounts);
    ~UserMIDIThread() override;

protected:
    int run() override;

private:
    SQLMidiDataProvider& provider_;
    JobConnection connection_;
    bool listForm_;
    std::string folder_;
    std::string libraryName_;
    std::vector<MountInfo> mounts_;
    std::vector<MountInfo> allMounts_;
};

// Removes one user MIDI folder's grooves through its own connection.
class UserMIDIRemoveThread : public Thread
{
public:
    UserMIDIRemoveThread(SQLMidiDataProvider& provider, JobConnection connection, std::string folder);
    ~UserMIDIRemoveThread() override;

protected:
    int run() override;

private:
    SQLMidiDataProvider& provider_;
    JobConnection connection_;
    std::string folder_;
};

// Brings the online catalogue database in step with the catalogue.
class OnlineDatabaseThread : public Thread
{
public:
    explicit OnlineDatabaseThread(SQLMidiDataProvider& provider);
    ~OnlineDatabaseThread() override;

protected:
    int run() override;

private:
    SQLMidiDataProvider& provider_;
};

// Ranks the grooves by the tapped or chosen rhythm on read-only connections
// of its own to the user and the online databases (either may be null),
// which its owner keeps for the next ranking and touches only after this one
// is joined; takes no mutex.
class MidiNowExportThread : public Thread
{
public:
    MidiNowExportThread(SQLMidiDataProvider& provider, SQLMidiConnection* userCopy, SQLMidiConnection* onlineCopy,
                        bool rankOnUser);
    ~MidiNowExportThread() override;

protected:
    int run() override;

private:
    SQLMidiDataProvider& provider_;
    SQLMidiConnection* userCopy_;
    SQLMidiConnection* onlineCopy_;
    bool rankOnUser_;
};
