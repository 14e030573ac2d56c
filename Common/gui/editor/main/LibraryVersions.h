// The versions of the installed MIDI libraries, copied into the groove
// database's LIBRARY table (the library manager's button): every folder and
// every MIDI library container below the MIDI library folder gives its
// "Aversion" text, and each LIBRARY row whose Name equals an entry's name
// takes it; one library's version written by its id.
#pragma once

#include <string>
#include <utility>
#include <vector>

class SQLConnection;

// (entry name, version) in listing order; entries beginning with "." are
// skipped, files only when they are MIDI library containers. An "Aversion"
// that cannot be used gives an empty version.
std::vector<std::pair<std::string, std::string>> scanMidiLibraryVersions(const std::string& midiLibraryFolder);

// Writes the versions into the connection's LIBRARY rows (bound values);
// answers how many row updates ran. An empty version keeps the stored one
// (logged).
int applyMidiLibraryVersions(SQLConnection& connection,
                             const std::vector<std::pair<std::string, std::string>>& versions);

// The versions below the MIDI library folder written through a connection of
// its own on the user database's file (a clone: the provider's searches run
// on and cancel the user connection from their threads); 0, with nothing
// scanned, when the clone cannot be opened.
int applyInstalledLibraryVersions(SQLConnection& userDatabase, const std::string& midiLibraryFolder);

// Queues the update of "Version" in the "LIBRARY" row whose "ID" is the
// identifier; both texts are bound as values, never spliced into the SQL.
void setLibraryVersion(SQLConnection& connection, std::string identifier, std::string version);
