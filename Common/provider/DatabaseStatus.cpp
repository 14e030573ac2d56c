/*
 * Turns a database status code into the fixed dialog text for it by indexing one constant table,
 * where several codes share a text.
 */
#include "provider/DatabaseStatus.h"

namespace dbstatus {

namespace {

constexpr DialogText kCorrupt {"MIDI Database Error", "The database containing search MIDI information is corrupt.",
                               "Restoring the factory database may solve the problem."};
constexpr DialogText kUnexpected {"Unexpected Error",
                                  "Please close all instances of Marovia running on your computer and try again.", ""};
constexpr DialogText kNotLatest {"MIDI Database Error", "This Marovia is not the latest installed on this system.", ""};
constexpr DialogText kMissingFiles {"MIDI Database Error", "Installation files are missing or unreadable.", ""};
constexpr DialogText kMismatch {"MIDI Database Error", "Mismatch of versions between database and plugin.", ""};
constexpr DialogText kNoMidi {"MIDI Files Error", "The folder containing Marovia 2 MIDI cannot be found.", ""};

// Indexed by code; 0 has no dialog.
constexpr const DialogText* kTable[] = {
    nullptr,         &kCorrupt,      &kCorrupt, &kUnexpected, &kNotLatest,  &kMissingFiles,
    &kMissingFiles,  &kMismatch,     &kMismatch, &kUnexpected, &kUnexpected, &kNoMidi,
};

} // namespace

const DialogText* dialogTextFor(int code)
{
    // The bound follows the table's size, here 12, so -1 and 12 both answer null; a new code needs
    // its row at the index equal to its value.
    if (code < 0 || code >= static_cast<int>(sizeof(kTable) / sizeof(kTable[0])))
        return nullptr;
    // Code 0 passes the check and gets its null from the table. Other results point to static
    // constants, so callers never free them.
    return kTable[code];
}

} // namespace dbstatus
