// Small operations the editor's panels share: where a channel stands in the
// preset builder's channel menu, and a MIDI library's version written to the
// groove database.
#pragma once

#include <cstdint>
#include <string>

class CIdMenu;
class SQLConnection;

// The menu's first entry is "None"; the others carry channel numbers as ids.
// The position is the index of the first entry with the channel's id minus 1,
// or 0 when that index is 0 or 1 or no entry has it.
int32_t builderChannelMenuPosition(const CIdMenu& menu, int32_t channel);

// Queues the update of "Version" in the "LIBRARY" row whose "ID" is the
// identifier; both texts are bound as values, never spliced into the SQL.
void setLibraryVersion(SQLConnection& connection, std::string identifier, std::string version);
