// The groove database provider's connections part: the online catalogue
// database's connection, the last open error of the user database, and one
// read-only connection for each worker that only reads the library (the tag
// reader on the user and on the online database, the rhythm ranking on both,
// the missing-file list), kept from run to run. The user database's write
// path is its own connection (TagInfoProvider::userConnection); the
// user-MIDI jobs write through connections of their own (ProviderWorkerSlots).
//
// Thread rule: a worker connection serves one worker at a time. The GUI
// thread aims it (opens it, or copies the source's state into it) when it
// starts the worker, after the previous worker of that slot was stopped and
// joined, and closes it only once every worker is joined (stopThreads); the
// worker uses only the connection it was handed, until it is joined. No lock
// guards them. The online connection belongs to the GUI thread, except while
// the online refresh runs: it writes through it, and the GUI thread only
// interrupts it then.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/GrooveQuery.h"

class SQLMidiConnection;

// One worker's read-only connection on a groove database file.
class WorkerConnection
{
public:
    WorkerConnection();
    ~WorkerConnection();
    WorkerConnection(const WorkerConnection&) = delete;
    WorkerConnection& operator=(const WorkerConnection&) = delete;

    // A connection on source's file, read-only, with source's state (as a
    // clone has it): the one kept from the last run while it is on the same
    // file, else a new one; a file that a rebuild replaced is a new file.
    // Null (logged) when none can be opened.
    SQLMidiConnection* aimAt(const SQLMidiConnection& source);
    SQLMidiConnection* get() const { return connection_.get(); }
    void close();

private:
    std::unique_ptr<SQLMidiConnection> connection_;
    std::string path_;
    // The file the connection was opened on (device and inode numbers).
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
};

struct ProviderConnections
{
    ProviderConnections();
    ~ProviderConnections();

    std::unique_ptr<SQLMidiConnection> onlineConnection;
    // The last open error of the user database or its favourites file,
    // kept after the failed connection is deleted; written and read by the
    // thread that opens or reopens the user database, within that step, which
    // hands it on as the status text.
    std::string lastOpenError;

    WorkerConnection tagReaderOnUser;
    WorkerConnection tagReaderOnOnline;
    WorkerConnection rankingOnUser;
    WorkerConnection rankingOnOnline;
    WorkerConnection missingFiles;

    // The tag reader's connection for a reader on source.
    WorkerConnection& tagReaderFor(const SQLMidiConnection& source)
    {
        return &source == onlineConnection.get() ? tagReaderOnOnline : tagReaderOnUser;
    }
    // Every worker connection closed; the GUI thread, with no worker running.
    void closeWorkerConnections();
    // The online connection's running statement interrupted and its run
    // ended; nothing without an online connection.
    void interruptOnline();
    // The query's libraries without the catalogue's libraries installed in
    // userConnection's database; {"-1"} when that leaves none of a non-empty
    // list. GUI thread: the connections' cached library lists.
    GrooveQuery withoutInstalledLibraries(GrooveQuery query, const SQLMidiConnection* userConnection) const;
};
