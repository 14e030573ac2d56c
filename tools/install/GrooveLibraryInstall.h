// The default groove library of an install: its MIDI files in the MIDI
// library folder and its groove database under "Database" in the shared
// writeable folder, where the instrument's library scan finds and merges it
// when the editor first opens. Built once (a few seconds); an install finds
// a complete copy of the current version and keeps it.
#pragma once

#include <string>

namespace grooveinstall {

struct Places
{
    std::string midiLibraryFolder;   // the "MidiPath" the install sets
    std::string databaseFolder;      // <WriteableComPath>/Database
    std::string scratchFolder;       // where a new copy is put together (same file system)
};

// What installDefaultGrooves did, for the install's report.
struct Outcome
{
    bool built = false;          // false: a complete copy was kept
    std::string libraryFolder;   // <midi library folder>/<library>
    std::string database;        // <database folder>/<library>/midiDB
    std::string summary;         // the builder's report, when built
    std::string songsFolder;     // <database folder>/<library>/Songs: the factory song structures
    int songsWritten = 0;        // 0: a complete set was kept
};

// The folder of the library's factory song structures, beside its database.
constexpr const char* kSongsFolder = "Songs";

// The library folder and database, built again when rebuild is set or when
// the copy there is not the current version or misses grooves. A new copy
// replaces the old one only once it is complete. The factory song
// structures are written from the library's grooves after a build, and
// otherwise when one of them is missing. False, with the reason,
// when rendering or building failed (the old copy is then left as it was).
bool installDefaultGrooves(const Places& places, bool rebuild, Outcome& outcome, std::string& error);

// The install's step: the default groove library for an install whose data
// folder is dataFolder (its MIDI library folder is <dataFolder>/Midi, its
// databases go where the instrument's shared writeable folder is), and the
// setting "MidiPath" that the instrument reads; prints what it did. False
// after printing why it failed.
bool installGrooveLibraryStep(const std::string& dataFolder, bool rebuild);

}  // namespace grooveinstall
