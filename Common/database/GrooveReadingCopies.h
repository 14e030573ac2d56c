// Read-only copies of a groove database for readers on threads of their
// own, made by the connection's file: each a new connection on the source's
// file with the source's cached state (SQLMidiConnection::cloneForReading),
// without the listener the source keeps for its own next run, handed out as
// what its reader asks of it.
#pragma once

#include <memory>
#include <string>

#include "database/SongPartTagIds.h"

class GrooveSuggestionSource;
class PercussionGrooveLookup;
class SQLConnection;
class SQLMidiConnection;

namespace groovedb {

// A connection that is never opened, on the source's file with the source's
// cached ids and without its services: what a reader keeps between its
// copies, taken on the source's thread. Deleted with its holder.
struct ReadingStateDelete
{
    void operator()(SQLMidiConnection* state) const;
};
using ReadingState = std::unique_ptr<SQLMidiConnection, ReadingStateDelete>;
ReadingState takeReadingState(const SQLMidiConnection& source);

// A read-only copy of state for the percussion variations' lookups; null
// when it cannot be opened (the opener logs the path and the code).
std::unique_ptr<PercussionGrooveLookup> openPercussionLookup(const SQLMidiConnection& state);

// A read-only copy of source for the Songwright's suggestions, taken on the
// thread that owns source.
struct SuggestionCopy
{
    // The source's file.
    std::string path;
    // Null when the copy cannot be opened (the opener logs the code).
    std::unique_ptr<GrooveSuggestionSource> source;
    // The same copy as a plain database, for statements run once on it.
    SQLConnection* database = nullptr;
    // The copy's cached tag ids.
    SongPartTagIds tags;
};
SuggestionCopy openSuggestionCopy(const SQLMidiConnection& source);

}  // namespace groovedb
