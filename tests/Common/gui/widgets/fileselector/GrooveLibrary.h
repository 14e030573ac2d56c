// A fake groove library in a scratch folder for the browser tests: MIDI
// files written by the MIDI layer, library folders with "@_" codes, the
// user's "MY MIDIFILES", a linked pack outside the library and a link whose
// target is gone. Later browser tests reuse it.
#pragma once

#include <initializer_list>
#include <string>
#include <sys/stat.h>

#include "tools/librarytool/ContainerWriter.h"
#include "foundation/FileSystem.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "gui/widgets/fileselector/PathTree.h"
#include "tests/support/TestSupport.h"

namespace groovelib {

// A one-bar 4/4 groove with a note-on and note-off of each note on every beat
// (MIDI channel 10), at the tempo, written as a standard MIDI file.
inline bool writeGroove(const std::string& path, std::initializer_list<int> notes, double tempo = 120.0)
{
    MidiFile file;
    MidiTrack& track = *file[0];
    track.tempo = tempo;
    MidiLoop loop;
    for (int beat = 0; beat < 4; ++beat)
        for (int note : notes)
            loop.addNote(beat, note, 100, 0.25, 9);
    loop.length = 4.0;
    loop.lengthFinal = 1;
    track.setFromMidiLoop(loop, file.division);
    return file.Write(path.c_str()) == 1;
}

inline void makeFolder(const std::string& path)
{
    makeDirectories(path, 0, 1);
}

// root/
//   00@_MRV_LIBRARIES/        section header
//   10@FUNK_KIT/              "Funk Kit": Verse_1.mid (kick, snare), Verse_2.mid (kick),
//                             Chorus.mid (kick, snare, hat), Fills/ Fill_1.mid, 02@_TOMS/ (hidden)
//   15@JAZZ_SET/              "Jazz Set": Swing.mid (ride)
//   20@_USER_LIBRARIES/       never listed
//   MY MIDIFILES/             empty unless withUserFile (then Mine.mid)
//   .cache/                   never listed
// pack/Pack_Groove.mid        target of the linked folder "Linked Pack"
// archive.bwfs                a container: Grooves/Groove_B.mid (kick, snare), linked as "Archive Pack"
struct Library
{
    explicit Library(bool withUserFile = false)
    {
        root = dir.file("Midi");
        makeFolder(root + "/00@_MRV_LIBRARIES/inside");
        makeFolder(root + "/10@FUNK_KIT/Fills");
        makeFolder(root + "/10@FUNK_KIT/02@_TOMS");
        makeFolder(root + "/15@JAZZ_SET");
        makeFolder(root + "/20@_USER_LIBRARIES/x");
        makeFolder(root + "/MY MIDIFILES");
        makeFolder(root + "/.cache");
        makeFolder(dir.file("pack"));
        writeGroove(root + "/10@FUNK_KIT/Verse_1.mid", {36, 38});
        writeGroove(root + "/10@FUNK_KIT/Verse_2.mid", {36});
        writeGroove(root + "/10@FUNK_KIT/Chorus.mid", {36, 38, 42}, 96.0);
        writeGroove(root + "/10@FUNK_KIT/Fills/Fill_1.mid", {45, 48});
        writeGroove(root + "/15@JAZZ_SET/Swing.mid", {51});
        writeGroove(dir.file("pack/Pack_Groove.mid"), {36});
        if (withUserFile)
            writeGroove(root + "/MY MIDIFILES/Mine.mid", {36});
        const std::string inside = dir.file("inside.mid");
        writeGroove(inside, {36, 38});
        const std::vector<uint8_t> bytes = testsupport::readBytes(inside);
        const uint8_t header[] = {'M', 'I', 'D', 'I', 0};
        ContainerWriter archive(dir.file("archive.bwfs"), header);
        archive.addFile("Grooves/Groove_B.mid", bytes);
        archive.finish();
        links.insert("Archive Pack", ("&" + dir.file("archive.bwfs")).c_str(), &linkPayload, PathTree::kAmongFolders,
                     nullptr);
        links.insert("Linked Pack", dir.file("pack").c_str(), &linkPayload, PathTree::kAmongFolders, nullptr);
        links.insert("Gone Pack", dir.file("nowhere").c_str(), &linkPayload, PathTree::kAmongFolders, nullptr);
    }

    testsupport::TempDir dir;
    std::string root;
    PathTree links;
    int linkPayload = 7;
};

// The kit pieces of the tests' MIDI layout.
inline const char* kVendorText = "Product \"Test Kit\"\n"
                                 "name \"Kick\" {\n note 36\n}\n"
                                 "name \"Snare\" {\n note 38\n}\n"
                                 "name \"Hi-Hat\" {\n note 42\n}\n"
                                 "name \"Ride\" {\n note 51\n}\n";

}  // namespace groovelib
