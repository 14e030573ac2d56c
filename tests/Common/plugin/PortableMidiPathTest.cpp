// Portable MIDI paths: each placeholder both ways, folders that only look
// alike, letter case, and stored rests that would climb out of their folder.
#include "foundation/PortableMidiPath.h"

#include <gtest/gtest.h>

namespace {

const MidiFolders kHere{"C:/Lib/Midi", "C:/Lib/Midi/MY MIDIFILES", "/home/ann/Documents/Brantwick/User MIDI"};
// The machine that reads the stored paths back.
const MidiFolders kThere{"/opt/Brantwick/Marovia/Midi", "/opt/Brantwick/Marovia/Midi/MY MIDIFILES",
                         "/home/bob/Docs/User MIDI"};

}  // namespace

TEST(PortableMidiPath, PathsInsideTheFoldersTravelToAnotherMachine)
{
    struct Row
    {
        const char* path;
        const char* portable;
        const char* there;   // read back on the other machine
    };
    const Row rows[] = {
        {"C:\\Lib\\Midi\\Rock\\a.mid", "_MRV2MIDI_Rock\\a.mid", "/opt/Brantwick/Marovia/Midi/Rock/a.mid"},
        {"C:/Lib/Midi/Rock/a.mid", "_MRV2MIDI_Rock/a.mid", "/opt/Brantwick/Marovia/Midi/Rock/a.mid"},
        {"C:/Lib/Midi", "_MRV2MIDI_", "/opt/Brantwick/Marovia/Midi/"},
        // "MY MIDIFILES" lies inside the library: its own form wins.
        {"C:/Lib/Midi/MY MIDIFILES/x.mid", "_MRV2MYMIDIFILES_/x.mid", "/opt/Brantwick/Marovia/Midi/MY MIDIFILES/x.mid"},
        {"C:/Lib/Midi/MY MIDIFILES", "_MRV2MYMIDIFILES_/", "/opt/Brantwick/Marovia/Midi/MY MIDIFILES/"},
        {"/home/ann/Documents/Brantwick/User MIDI/Fav/b.mid", "MRV2_FAVORITES/Fav/b.mid",
         "/home/bob/Docs/User MIDI/Fav/b.mid"},
        {"/home/ann/Documents/Brantwick/User MIDI", "MRV2_FAVORITES/", "/home/bob/Docs/User MIDI/"},
        // Only alike: the next character is no separator, or the case differs.
        {"C:/Lib/Midifiles/a.mid", "C:/Lib/Midifiles/a.mid", "C:/Lib/Midifiles/a.mid"},
        {"c:/lib/midi/a.mid", "c:/lib/midi/a.mid", "c:/lib/midi/a.mid"},
        {"/elsewhere/a.mid", "/elsewhere/a.mid", "/elsewhere/a.mid"},
        // Inside the folder only as text: left as it is.
        {"C:/Lib/Midi/../Secret/a.mid", "C:/Lib/Midi/../Secret/a.mid", "C:/Lib/Midi/../Secret/a.mid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const std::string portable = toPortableMidiPath(row.path, kHere);
        EXPECT_EQ(portable, row.portable);
        EXPECT_EQ(fromPortableMidiPath(portable, kThere), row.there);
    }
    EXPECT_EQ(fromPortableMidiPath("_MRV2MIDI_Rock\\a.mid", kHere), "C:/Lib/Midi/Rock/a.mid");
}

TEST(PortableMidiPath, StoredRestsAreNormalisedAndNeverLeaveTheirFolder)
{
    struct Row
    {
        const char* stored;
        const char* path;   // empty: refused
    };
    const Row rows[] = {
        {"_MRV2MIDI_../../x", ""},
        {"_MRV2MIDI_Rock/../../x.mid", ""},
        {"_MRV2MYMIDIFILES_/..\\x.mid", ""},
        {"MRV2_FAVORITES/a/../../b", ""},
        {"MRV2_FAVORITES/..", ""},
        {"_MRV2MIDI_/etc//passwd", "/opt/Brantwick/Marovia/Midi/etc/passwd"},
        {"_MRV2MIDI_./Rock/./a.mid", "/opt/Brantwick/Marovia/Midi/Rock/a.mid"},
        {"_MRV2MIDI_..hidden/a.mid", "/opt/Brantwick/Marovia/Midi/..hidden/a.mid"},
        {"MRV2_FAVORITES\\Fav\\", "/home/bob/Docs/User MIDI/Fav/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(fromPortableMidiPath(row.stored, kThere), row.path);
    }
}
