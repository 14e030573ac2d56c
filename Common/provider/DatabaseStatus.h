// The groove database status codes of the provider and what the database
// dialog shows for each.
#pragma once

namespace dbstatus {

enum Code : int
{
    kNoError = 0,
    kUserDatabaseCorrupt = 1,       // schema unreadable, integrity check failed, reopen failed
    kOnlineDatabaseCorrupt = 2,
    kNoDatabaseInstalled = 3,       // the filter columns found no library
    kUserDatabaseNewer = 4,         // schema newer than this build
    kCoreDatabaseMissing = 5,
    kCoreDatabaseUnreadable = 6,    // no readable schema version
    kCoreDatabaseOlder = 7,
    kCoreDatabaseNewer = 8,
    kUserDatabaseNotOpened = 9,     // the user database or its favourites file
    kOnlineDatabaseNotOpened = 10,
    kNoMidiLibrary = 11,
};

inline constexpr const char* kNoDatabaseInstalledText = "No database has been installed.\nContact support for help.\n";
inline constexpr const char* kNoMidiLibraryText = "No MIDI library was found.\nContact support for help.";

// The database dialog's title, message and (possibly empty) hint.
struct DialogText
{
    const char* title;
    const char* message;
    const char* hint;
};

// The dialog text of a failure code; null for 0 and unknown codes.
const DialogText* dialogTextFor(int code);

} // namespace dbstatus
