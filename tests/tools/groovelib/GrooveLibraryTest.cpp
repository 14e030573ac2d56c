// The groove library builder: the default library rendered from Debian's
// mma and hydrogen-data and built into its database, checked against its
// MIDI files by mido and the sqlite3 shell (check_library.py); files that do
// not fit the layout left out with their reason; a built database current
// for its library at its version only; a failed build leaving the target as
// it was; and the feel judged from the notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/groovelib/GrooveFeel.h"
#include "tools/groovelib/GrooveLibrary.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "database/SQLMidiConnection.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::shellQuote;

// Queries go through the sqlite3 program, a reader independent of the code under test. Only
// trailing newlines are cut, so a single value compares with a bare string, while several rows
// would keep the newlines between them. The exit code is dropped, so the comparison of the text is
// what catches a failed query.
std::string sqlite(const std::string& database, const std::string& sql)
{
    std::string out = testsupport::runCommand("sqlite3 " + shellQuote(database) + " " + shellQuote(sql)).output;
    // back() on an empty string is undefined, so emptiness is tested first; a query without rows
    // then answers "".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Builds the library folder into the database at version "2.0".
bool buildAtVersionTwo(const fs::path& library, const std::string& database, groovelib::BuildReport& report,
                       std::string& error)
{
    groovelib::BuildOptions options;
    options.libraryFolder = library.string();
    options.databasePath = database;
    options.version = "2.0";
    return groovelib::buildLibraryDatabase(options, report, error);
}

// A groove file of one track: the loop's notes at the tempo and meter.
void writeGroove(const fs::path& path, const MidiLoop& loop, double tempo = 120.0)
{
    // Makes the genre, type and song part folders as needed, so a caller only names the path;
    // folders that are already there are no error.
    fs::create_directories(path.parent_path());
    MidiFile file;
    MidiTrack& track = *file[0];
    // The default of 120 comes back from the database in the layout test, whose SELECT ends in
    // "|120".
    track.tempo = tempo;
    track.numerator = loop.numerator;
    track.denominator = loop.denominator;
    track.setFromMidiLoop(loop, file.division);
    // ASSERT_EQ needs a function returning void, and it leaves only this helper: the calling test
    // is marked failed but runs on.
    ASSERT_EQ(file.Write(path.c_str()), 1) << path;
}

// Eighths on the hi-hat, kick on 1 and 3, snare on 2 and 4, over bars of 4/4;
// the off-beat eighths at offBeat within their beat.
std::unique_ptr<MidiLoop> rockBars(int bars, double offBeat = 0.5)
{
    auto loop = std::make_unique<MidiLoop>(4, 4);
    // Positions and lengths count in quarter notes from 0, so even beats are 1 and 3 of the bar.
    // rockBars(1) puts the kick (36) at 0 and 2, the snare (38) at 1 and 3, and ends at 4.0 with
    // 12 notes.
    for (int beat = 0; beat < bars * 4; ++beat) {
        loop->addNote(beat, 42, 90, 0.1, 0);
        loop->addNote(beat + offBeat, 42, 70, 0.1, 0);
        // Added after the off-beat eighth although it sounds before it, so the notes are not added
        // in time order. The feel test calls sortEvents() before it compares the cases.
        loop->addNote(beat, beat % 2 == 0 ? 36 : 38, 100, 0.1, 0);
    }
    loop->length = bars * 4.0;
    loop->lengthFinal = 1;
    return loop;
}

TEST(DefaultGrooveLibrary, EveryRenderedFileIsAGrooveOfItsGenreTypeAndSign)
{
    testsupport::TempDir dir;
    const std::string library = dir.file(groovelib::kDefaultLibraryName);
    std::string error;
    // Rendering has to succeed before the build, which takes the same folder as its input; a
    // failure of either ends the test with the error text.
    ASSERT_TRUE(groovelib::renderDefaultGrooves(MAROVIA_GROOVE_RENDERER, library, error)) << error;
    groovelib::BuildOptions options;
    options.libraryFolder = library;
    options.databasePath = dir.file("Database/01_@MAROVIA_2_GROOVES/midiDB");
    groovelib::BuildReport report;
    ASSERT_TRUE(groovelib::buildLibraryDatabase(options, report, error)) << error;
    // Together with the equal counts below, this shows that each file became a groove: none was
    // refused, and none went missing without being reported.
    EXPECT_TRUE(report.leftOut.empty()) << groovelib::describe(report);
    // A lower bound, as is the one for the genres, so the library can grow without a change here.
    EXPECT_GT(report.grooves, 400);
    EXPECT_EQ(report.grooves, report.files);
    EXPECT_GE(report.genres.size(), 15u);

    // A database of this build's schema, whole, with its one library.
    EXPECT_EQ(sqlite(options.databasePath, "PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(sqlite(options.databasePath, "PRAGMA user_version;"), std::to_string(SQLConnection::kSchemaVersion));
    // The sqlite3 shell puts "|" between columns. Name and Path are both the library's name, and a
    // second library would add a line and fail the comparison.
    EXPECT_EQ(sqlite(options.databasePath, "SELECT Name, Path, Version FROM LIBRARY;"),
              std::string(groovelib::kDefaultLibraryName) + "|" + groovelib::kDefaultLibraryName + "|" +
                  groovelib::kDefaultLibraryVersion);
    // The favourites are a database file of their own beside the main one, at the same path plus
    // the suffix. FAVORITES must be its only table.
    EXPECT_EQ(sqlite(options.databasePath + groovelib::kFavouritesSuffix,
                     "SELECT name FROM sqlite_master WHERE type = 'table';"),
              "FAVORITES");
    // The ending the editor falls back to is one of the library's.
    EXPECT_EQ(sqlite(options.databasePath,
                     "SELECT count(*) FROM MIDIENTITY JOIN PATHS ON PATHS.ID = MIDIENTITY.PathID JOIN FILENAMES ON "
                     "FILENAMES.ID = MIDIENTITY.FilenameID WHERE PATHS.Path = '" +
                         std::string(SQLMidiConnection::kDefaultEndingFolder) + "' AND FILENAMES.Name = '" +
                         SQLMidiConnection::kDefaultEndingFile + "';"),
              "1");

    const auto check = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                               shellQuote(std::string(MAROVIA_TEST_DATA_DIR) + "/check_library.py") +
                                               " " + shellQuote(library) + " " + shellQuote(options.databasePath));
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST(GrooveLibraryBuild, FilesOutsideTheLayoutAreLeftOutWithTheirReason)
{
    testsupport::TempDir dir;
    const fs::path library = dir.file("Test Library");
    // The layout is genre, type, song part, file: here Rock, Plain, 2@VERSE, Plain.mid. This is
    // the one file of the four that becomes a groove, and it is enough for the build to succeed.
    writeGroove(library / "Rock" / "Plain" / "2@VERSE" / "Plain.mid", *rockBars(2));
    writeGroove(library / "Rock" / "Plain" / "Riffs" / "Riff.mid", *rockBars(1));   // no song part
    fs::create_directories(library / "Rock" / "Plain" / "5@FILL");
    // Starts with the four letters of a MIDI header but has no valid header after them, so a check
    // of the letters alone would let it pass.
    testsupport::writeFile((library / "Rock" / "Plain" / "5@FILL" / "Broken.mid").string(), "MThd, but no more");
    // A valid file of one 4/4 bar without a note: it can be read and lies in a song part folder,
    // so only the analysis can turn it down.
    MidiLoop silent(4, 4);
    silent.length = 4.0;
    writeGroove(library / "Rock" / "Plain" / "6@ENDING" / "Silent.mid", silent);

    const std::string database = dir.file("midiDB");
    groovelib::BuildReport report;
    std::string error;
    ASSERT_TRUE(buildAtVersionTwo(library, database, report, error)) << error;
    EXPECT_EQ(report.grooves, 1);
    ASSERT_EQ(report.leftOut.size(), 3u) << groovelib::describe(report);
    const std::string why = groovelib::describe(report);
    // The reasons are looked for one by one in the whole text, so the order in which the folder is
    // walked does not matter.
    EXPECT_NE(why.find("Riffs: no song part folder"), std::string::npos) << why;
    EXPECT_NE(why.find("Broken.mid: not a readable MIDI file"), std::string::npos) << why;
    EXPECT_NE(why.find("Silent.mid: the groove analysis found no groove in it"), std::string::npos) << why;
    // The groove's name loses its ".mid", and the stored path is the library's folder name behind
    // a prefix, with the genre, type and song part after it and a slash at the end.
    EXPECT_EQ(sqlite(database,
                     "SELECT MIDIENTITY.Name, HEADER.Name, GENRE.Name, PATHS.Path, Tempo FROM MIDIENTITY JOIN HEADER "
                     "ON HEADER.ID = HeaderID JOIN GENRE ON GENRE.ID = GenreID JOIN PATHS ON PATHS.ID = PathID;"),
              "Plain|Plain|Rock|_MRV2MIDI_Test Library/Rock/Plain/2@VERSE/|120");
    EXPECT_EQ(sqlite(database, "SELECT Version FROM LIBRARY;"), "2.0");
}

TEST(GrooveLibraryBuild, ABuiltDatabaseIsCurrentForItsLibraryAtItsVersionOnly)
{
    testsupport::TempDir dir;
    const fs::path library = dir.file("Test Library");
    writeGroove(library / "Rock" / "Plain" / "2@VERSE" / "Plain.mid", *rockBars(2));
    writeGroove(library / "Rock" / "Plain" / "5@FILL" / "Fill.mid", *rockBars(1));
    const std::string database = dir.file("midiDB");
    groovelib::BuildReport report;
    std::string error;
    ASSERT_TRUE(buildAtVersionTwo(library, database, report, error)) << error;
    // Taken from the database rather than spelled out, so the lookups below use the path exactly
    // as the build stored it.
    const std::string path = sqlite(database, "SELECT Path FROM LIBRARY;");
    const int grooves = std::stoi(sqlite(database, "SELECT count(*) FROM MIDIENTITY;"));
    ASSERT_EQ(grooves, 2);

    // The first row matches in full and expects the count of 2. Each later row changes just one of
    // file, library and version, so a wrong answer points at the argument that was not checked.
    const struct
    {
        std::string file, library, version;
        int expected;
    } cases[] = {
        {database, path, "2.0", grooves},
        {database, path, "1.0.0", -1},
        {database, "Other Library", "2.0", -1},
        {dir.file("missing"), path, "2.0", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groovelib::currentLibraryGrooves(c.file, c.library, c.version), c.expected)
            << c.file << " " << c.library << " " << c.version;
    // Changes nothing but the schema number: the arguments that gave 2 above must now give -1.
    sqlite(database, "PRAGMA user_version = 3;");
    EXPECT_EQ(groovelib::currentLibraryGrooves(database, path, "2.0"), -1);
}

TEST(GrooveLibraryBuild, AFailedBuildLeavesTheTargetAsItWas)
{
    testsupport::TempDir dir;
    const std::string target = dir.file("midiDB");
    // Plain text stands in for the database, so a build that opened, emptied or replaced the
    // target would change what is read back at the end.
    testsupport::writeFile(target, "the installed database");
    groovelib::BuildOptions options;
    options.databasePath = target;
    groovelib::BuildReport report;
    std::string error;

    options.libraryFolder = dir.file("missing");
    EXPECT_FALSE(groovelib::buildLibraryDatabase(options, report, error));
    EXPECT_NE(error.find("is no library folder"), std::string::npos) << error;

    // A library folder whose grooves lie outside the layout holds none.
    options.libraryFolder = dir.file("Flat");
    writeGroove(fs::path(options.libraryFolder) / "Loose.mid", *rockBars(1));
    // Emptied so that the message checked next cannot be left over from the first failure.
    error.clear();
    EXPECT_FALSE(groovelib::buildLibraryDatabase(options, report, error));
    EXPECT_NE(error.find("holds no groove"), std::string::npos) << error;
    // Read once after both failures, so it covers the missing folder as well as the folder that
    // was searched in vain.
    EXPECT_EQ(testsupport::readFile(target), "the installed database");
}

TEST(GrooveFeel, SwingShuffleAndPlayStylesFollowTheNotes)
{
    // The loop is a unique_ptr, so a Case can be moved but not copied; loops built in a local
    // variable are handed over with std::move.
    struct Case
    {
        const char* what;
        std::unique_ptr<MidiLoop> loop;
        bool swing, shuffle, crossStick, ghostNotes;
    };
    std::vector<Case> cases;
    cases.push_back({"straight eighths", rockBars(2), false, false, false, false});
    // The off-beats fall at 0.667, 1.667 and so on, in every beat. That regularity is what sets
    // this case and the dotted one apart from the ride below.
    cases.push_back({"eighths on the triplet", rockBars(2, 2.0 / 3.0), true, true, false, false});
    cases.push_back({"dotted eighths", rockBars(2, 0.75), true, true, false, false});
    {
        // A ride's swung 2 and 4 (spang-a-lang): swing, but no shuffle.
        auto ride = std::make_unique<MidiLoop>(4, 4);
        for (int beat = 0; beat < 8; ++beat) {
            ride->addNote(beat, 51, 90, 0.1, 0);
            // Only beats 1, 3, 5 and 7 get a second note (1.667, 3.667 and so on), so half of the
            // beats stay undivided.
            if (beat % 2 == 1)
                ride->addNote(beat + 2.0 / 3.0, 51, 70, 0.1, 0);
        }
        ride->length = 8.0;
        cases.push_back({"a swung ride", std::move(ride), true, false, false, false});
    }
    {
        auto sticks = rockBars(1);
        sticks->addNote(1.0, 37, 80, 0.1, 0);
        sticks->addNote(3.0, 37, 80, 0.1, 0);
        // Quiet hits on both snare keys, 38 and 40, against the backbeat at velocity 100 that
        // rockBars() has put at 1.0 and 3.0.
        sticks->addNote(2.75, 38, 30, 0.1, 0);
        sticks->addNote(3.75, 40, 40, 0.1, 0);
        cases.push_back({"side stick and quiet snares", std::move(sticks), false, false, true, true});
    }
    {
        // Quiet snares alone are soft playing, not ghost notes; one side
        // stick hit is no cross-stick groove.
        auto soft = std::make_unique<MidiLoop>(4, 4);
        // Velocity 40 is also that of a ghost note in the case above. Here no louder snare stands
        // beside it, so the level alone must not decide.
        for (int beat = 0; beat < 4; ++beat)
            soft->addNote(beat, 38, 40, 0.1, 0);
        soft->addNote(0.0, 37, 80, 0.1, 0);
        soft->length = 4.0;
        cases.push_back({"soft snares", std::move(soft), false, false, false, false});
    }
    {
        // In 6/8 the triplet is the beat's own division.
        auto compound = std::make_unique<MidiLoop>(6, 8);
        // Odd steps come a sixth late: 0, 0.667, 1.0, 1.667. In 4/4 these are the places of the
        // swung eighths above, so the meter has to make the difference. Twelve steps fill two bars
        // of 3.0 each.
        for (int i = 0; i < 12; ++i)
            compound->addNote(i * 0.5 + (i % 2 ? 1.0 / 6.0 : 0.0), 42, 80, 0.1, 0);
        compound->length = 6.0;
        cases.push_back({"6/8", std::move(compound), false, false, false, false});
    }
    for (Case& c : cases) {
        c.loop->sortEvents();
        const groovelib::GrooveFeel feel = groovelib::judgeFeel(*c.loop, false);
        EXPECT_EQ(feel.swing, c.swing) << c.what;
        EXPECT_EQ(feel.shuffle, c.shuffle) << c.what;
        EXPECT_EQ(feel.crossStick, c.crossStick) << c.what;
        EXPECT_EQ(feel.ghostNotes, c.ghostNotes) << c.what;
        EXPECT_FALSE(feel.brushes) << c.what;
    }
    // The notes are plain rock bars, which are not brushes in the cases above; the second argument
    // alone turns the answer.
    EXPECT_TRUE(groovelib::judgeFeel(*rockBars(1), true).brushes);
}

}  // namespace
