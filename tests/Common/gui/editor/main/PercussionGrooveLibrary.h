// A user groove database with percussion grooves for the editor's tests: the
// program makes the file (schema and default rows), the sqlite3 program
// writes the grooves, and mido writes their MIDI files into a MIDI library
// folder. Shaker grooves of the percussion library in 4/4, straight and
// swung, and one drum groove the database tags as swung.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/PortableMidiPath.h"
#include "database/SQLMidiConnection.h"
#include "tests/support/TestSupport.h"

namespace percussiontest {

// Builds a temporary MIDI library and a matching groove database from one table, so that tests can
// compare listed paths with files that are on the disk. The constructor of PercussionGrooveLibrary
// turns each entry of percussionFiles() into a folder, a MIDI file and a set of linked rows, adds
// the rows of one drum groove, and leaves the database open in user. The steps depend on their
// order: the schema comes before the inserts, the folders before the MIDI files, and the full text
// is rebuilt once the rows are in. percussionPath() joins the same parts again for the expected
// values.
struct PercussionFile
{
    const char* folder;   // below the percussion library folder
    const char* file;
    // Should divide the bar's 1920 ticks, as the script divides in whole numbers: 16 hits are 120
    // ticks apart, 12 are 160 and 6 are 320.
    int hits;             // shaker hits (note 2) spread over one 4/4 bar
    // Sets the expected list order: 10, 20, 30 put the straight files as 4th, 8th, 16th, and 5, 15
    // put 8th_Swing before 16th_Acc_2_4.
    int intensity;
    const char* feel;     // the 'Type' tag: "Straight" or "Swing"
};

// Listed out of intensity order: the database orders them.
inline const std::vector<PercussionFile>& percussionFiles()
{
    static const std::vector<PercussionFile> files = {
        {"STRAIGHT_4#4", "16th.mid", 16, 30, "Straight"},
        {"STRAIGHT_4#4", "4th.mid", 4, 10, "Straight"},
        {"STRAIGHT_4#4", "8th_Acc_2_4.mid", 8, 20, "Straight"},
        {"SWING_4#4", "16th_Acc_2_4.mid", 12, 15, "Swing"},
        {"SWING_4#4", "8th_Swing.mid", 6, 5, "Swing"},
    };
    return files;
}

// Checks in the constructor are EXPECT_ ones, because gtest's ASSERT_ macros return from the
// function and cannot be used in a constructor. A failed step is therefore reported, and the later
// steps still run.
class PercussionGrooveLibrary
{
public:
    // Serves both as the folder name on the disk and as the Path of LIBRARY row 901, so the two
    // agree.
    static constexpr const char* kLibrary = "02_@MAROVIA_2_PERCUSSION";
    static constexpr const char* kGrooveFolder = "01_@GROOVES/Rock";   // the swung drum groove's folder
    static constexpr const char* kGrooveFile = "beat.mid";

    // With portable false the percussion folders are stored as full paths.
    explicit PercussionGrooveLibrary(bool portable = true)
    {
        // Set before the first toPortableMidiPath() or percussionPath() call, since both work from
        // this folder.
        midi.library = dir.path() + "/midi";
        file = dir.file("user.db");
        {
            // Closed again before the sqlite3 program writes to the same file.
            SQLMidiConnection maker(file, nullptr);
            EXPECT_EQ(maker.open(0, 0, true), 0) << maker.lastError();
            maker.close();
        }
        // MIDI times are deltas, so now holds the tick of the last event. With 8 hits the step is
        // 240: a note starts at 240, ends at 270, and the next delta is 210. The end of track
        // lands on tick 1920, which makes the file exactly four beats long.
        std::string script = "import mido,sys\n"
                             "for spec in sys.argv[1:]:\n"
                             "    path, hits = spec.rsplit(':', 1)\n"
                             "    hits = int(hits)\n"
                             "    f = mido.MidiFile(ticks_per_beat=480)\n"
                             "    t = mido.MidiTrack()\n"
                             "    f.tracks.append(t)\n"
                             "    step = 4 * 480 // hits\n"
                             "    now = 0\n"
                             "    for i in range(hits):\n"
                             "        t.append(mido.Message('note_on', channel=9, note=2, velocity=90, time=i * step - now))\n"
                             "        t.append(mido.Message('note_off', channel=9, note=2, velocity=0, time=30))\n"
                             "        now = i * step + 30\n"
                             "    t.append(mido.MetaMessage('end_of_track', time=4 * 480 - now))\n"
                             "    f.save(path)\n";
        std::string command = "mkdir -p";
        std::string files;
        std::string sql = "INSERT INTO LIBRARY(ID, Name, Path) VALUES(901, 'Percussion', '" + std::string(kLibrary) +
                          "'), (902, 'Grooves', '01_@GROOVES');"
                          "INSERT INTO HEADER(ID, Name) VALUES(901, 'H');"
                          "INSERT INTO KITPIECES(ID, Name) VALUES(901, 'Shaker Pad'), (902, 'Hi-Hat Closed');";
        // Raised before use: the percussion grooves get 901 to 905 and the drum groove 906.
        int id = 900;
        for (const PercussionFile& f : percussionFiles()) {
            ++id;
            const std::string folder = midi.library + "/" + kLibrary + "/" + f.folder;
            command += " " + testsupport::shellQuote(folder);
            files += " " + testsupport::shellQuote(folder + "/" + f.file + ":" + std::to_string(f.hits));
            // Both forms end in a slash, so folder and file name can be joined directly.
            const std::string stored = portable ? toPortableMidiPath(folder, midi) + "/" : folder + "/";
            sql += groove(id, stored, f.file, 901, 901, "4/4", f.intensity, f.feel);
        }
        // Stored in portable form whatever the flag says. Only rows are made for this groove; no
        // beat.mid is written to the disk.
        sql += groove(++id, toPortableMidiPath(midi.library + "/" + kGrooveFolder, midi) + "/", kGrooveFile, 902, 902,
                      "4/4", 12, "Swing");
        EXPECT_EQ(testsupport::runCommand(command).exitCode, 0);
        const std::string scriptFile = dir.file("write.py");
        testsupport::writeFile(scriptFile, script);
        EXPECT_EQ(testsupport::runCommand(std::string(testsupport::kPython) + " " + scriptFile + files).exitCode, 0);
        // Inserts print nothing, so any output counts as a failure.
        EXPECT_EQ(testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " " +
                                          testsupport::shellQuote(sql))
                      .output,
                  "");
        user = std::make_unique<SQLMidiConnection>(file, nullptr);
        EXPECT_EQ(user->open(0, 0, true), 0) << user->lastError();
        // The grooves were inserted by another program, so the index is rebuilt here before a test
        // searches.
        EXPECT_EQ(user->rebuildFullText(), 0);
        user->loadDefaultIds(false);
    }
    ~PercussionGrooveLibrary()
    {
        if (user)
            user->close();
    }

    std::string percussionPath(const char* folder, const char* name) const
    {
        return midi.library + "/" + kLibrary + "/" + folder + "/" + name;
    }

    // Declared first and so destroyed last, after the connection to the file inside it.
    testsupport::TempDir dir;
    MidiFolders midi;
    std::string file;
    std::unique_ptr<SQLMidiConnection> user;   // the user database as the provider holds it

private:
    static std::string groove(int id, const std::string& folder, const char* name, int library, int powerHand,
                              const char* meter, int intensity, const char* feel)
    {
        const std::string n = std::to_string(id);
        // Grooves of one folder share a PATHS row: the three straight files insert it once, and
        // the later lookup by Path finds that single ID. The tag is added by a SELECT, so a feel
        // without a matching 'Type' tag adds no row and raises no error.
        return "INSERT INTO PATHS(Path) SELECT '" + folder + "' WHERE NOT EXISTS (SELECT 1 FROM PATHS WHERE Path='" +
               folder + "');"
               "INSERT INTO FILENAMES(ID, Name) VALUES(" + n + ", '" + name + "');"
               "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, TimeSigID,"
               " ResolutionID, GenreID, Intensity) VALUES(" + n + ", 'g', " + n +
               ", (SELECT ID FROM PATHS WHERE Path='" + folder + "'), " + std::to_string(library) + ", 901, " +
               std::to_string(powerHand) + ", (SELECT ID FROM TIMESIGS WHERE Name='" + meter +
               "'), (SELECT MIN(ID) FROM RESOLUTION), (SELECT MIN(ID) FROM GENRE), " + std::to_string(intensity) +
               ");"
               "INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) SELECT " + n +
               ", T.ID, 1 FROM TAGS T JOIN TAGGROUP G ON G.ID=T.GroupID WHERE G.Name='Type' AND T.Name='" + feel +
               "';";
    }
};

}  // namespace percussiontest
