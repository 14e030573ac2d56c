// The file format of a sounds database: a catalogue of single drum sounds
// (one row per drum of a library's kit, playing tool and snare setting) with
// their lookups, tags and a full-text document per sound.
#pragma once

#include <string>
#include <vector>

#include "database/GrooveSchema.h"
#include "database/LibraryDatabaseCheck.h"

struct sqlite3;

namespace soundsschema {

// The schema version every sounds database is written with.
inline constexpr int kSchemaVersion = 1;

// The eleven tables in creation order (TAGGROUP first).
const std::vector<grooveschema::TableDefinition>& soundsTables();

// Deleting a sound deletes its full-text document.
inline constexpr const char* kDeleteTriggerName = "trig_delete_FTS4entity";
std::string deleteTriggerSql();
// The same trigger as sqlite_master keeps its text.
std::string storedDeleteTriggerSql();

// The factory rows, as the eight texts inserted one run each, in order. The
// tags find their group by its name.
const std::vector<std::string>& defaultRowRuns();

// The names of the factory rows, in insertion order.
inline constexpr const char* kTagGroupNames[] = {"Type", "Instrument Specific"};
inline constexpr const char* kTypeTags[] = {"NOT TAGGED", "Fat", "Ringy", "Electronic", "Acoustic", "Large", "Small"};
inline constexpr const char* kInstrumentTags[] = {"Snares On", "Snares Off"};
inline constexpr const char* kGenres[] = {"Any"};
inline constexpr const char* kKitPieces[] = {"Kick", "Snare", "Tom", "Hi-Hat", "Crash", "Ride", "Cowbell", "Other"};
inline constexpr const char* kTools[] = {"Drumstick", "Felt Beater", "Plastic Beater", "Hands", "Other"};
inline constexpr const char* kManufacturers[] = {
    "Unknown", "Ludwig", "Slingerland", "Rogers", "Sabian",      "Tama",   "Zildjian", "Premier",
    "Pearl",   "Yamaha", "Istanbul",    "Paiste", "Sonor",       "Gretsch", "Meinl",   "Byzance",
    "Truth",   "Mapex",  "Brady Jarrah", "Dunett", "Fibes",      "GMS",    "FMP",      "DW"};

// The rows sounds fall back on when their lookup row is deleted; these
// names themselves cannot be deleted.
inline constexpr const char* kFallbackGenre = "Any";
inline constexpr const char* kFallbackManufacturer = "Unknown";
inline constexpr const char* kFallbackTool = "Other";
inline constexpr const char* kFallbackKitPiece = "Other";

// "insert into ent_fts (rowid, content) select ..." writing the document of
// every sound: "all", then "l", "k", "g", "m" with its library, kit piece,
// genre and manufacturer ids, then "t" with each tag id ("all l3 k1 g1 m7
// t2 t9"). A missing id or an empty tag list leaves its words out, so every
// sound has a document that holds at least "all".
std::string documentInsertSql();

// What a sounds database file from outside must be (version 1, the tables
// above, no views, no trigger but the delete trigger).
const groovedb::DatabaseShape& shape();
groovedb::LibraryDatabaseCheck checkSoundsDatabase(const std::string& path, const std::string* expectedLibraryPath,
                                                   double timeLimitSeconds);
groovedb::LibraryDatabaseCheck inspectSoundsSchema(sqlite3* db, const std::string& schema,
                                                   const std::string* expectedLibraryPath);

}  // namespace soundsschema
