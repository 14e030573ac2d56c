// Small operations the editor's panels share: a MIDI library's version
// written to the groove database.
#pragma once

#include <cstdint>
#include <string>

class SQLConnection;

// Queues the update of "Version" in the "LIBRARY" row whose "ID" is the
// identifier; both texts are bound as values, never spliced into the SQL.
void setLibraryVersion(SQLConnection& connection, std::string identifier, std::string version);
