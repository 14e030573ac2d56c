// What the provider's user-MIDI files part asks of a groove database: the
// running work stopped before the user's files change, a file the user adds
// stored as a groove with its library row, its search document and its
// filter document, the queued statements run, and the search data of changed
// grooves refreshed. The part's own lookups and record changes run on the
// connection itself, which it holds beside this face (UserGrooveDatabase).
#pragma once

#include <string>
#include <vector>

#include "database/FullTextRefresh.h"
#include "database/QueuedUpdates.h"

class KitPieceProvider;
class MidiFile;
class PieceVendor;
class SQLConnection;

class UserGrooveFiles : public virtual QueuedUpdates
{
public:
    // Interrupts the running statement and waits until the running batch or
    // run has ended; the queued statements are dropped.
    virtual int abortAndWait() = 0;
    // Queues the library row (Name and Path both the library text), or the
    // update of its version (unless empty) and its display name.
    virtual void queueLibraryUpsert(std::string library, std::string version) = 0;
    // Analyses the file and stores it at once, with its kit pieces, tags and
    // pattern row, in one savepoint: on any failure everything is rolled
    // back and the result is empty. libraryVersion, tagIdsToRemove and
    // isFactory are not used.
    virtual std::string addUserGroove(std::string name, std::string path, std::string fileName,
                                      std::string libraryPath, std::string libraryVersion, std::string header,
                                      std::string genreId, const MidiFile& file, const PieceVendor& mapping,
                                      const KitPieceProvider& catalogue, bool analyseWords,
                                      std::vector<std::string> tagIdsToAdd, std::vector<std::string> tagIdsToRemove,
                                      bool isFactory, std::string extraInfo, std::string prio) = 0;
    // The full-text document and, when it has kit pieces, the kit count of
    // a user groove.
    virtual void addUserGrooveDocument(std::string path, std::string fileName, std::string libraryPath) = 0;
    // Adds the groove's document to rel_fts unless an equal one is there.
    virtual void registerEntityFilterDocument(std::string fileName, std::string folderPath,
                                              std::string libraryPath) = 0;
    // The documents of the named grooves written again, with the value
    // ranges, kit counts and distinct documents; the run's result.
    virtual int refreshFullText(FullTextRefresh changes) = 0;

protected:
    ~UserGrooveFiles() = default;
};

// One groove database as the user-MIDI files part works on it: the
// connection, for the statements the part runs itself, and the same
// connection's user-file face.
struct UserGrooveDatabase
{
    SQLConnection& connection;
    UserGrooveFiles& files;
};
