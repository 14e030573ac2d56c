// Grooves added from MIDI files written by mido: the user add lands whole or
// not at all (a trigger fails each of its statements in turn), a scan of the
// same library refreshes values and hit-strength tags, filter documents are
// registered once and value ranges follow the grooves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "kit/KitPieceProvider.h"
#include "tests/Common/database/PieceJson.h"
#include "midi/MidiFile.h"
#include "kit/PieceVendor.h"
#include "database/SQLMidiConnection.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// One drum hit for writeMidi. Hits may be listed in any order, since the script sorts them by
// time.
struct Hit
{
    // Counted in quarter notes from the start of the file, whatever the meter: beat 1.5 is tick
    // 720 at 480 ticks per beat.
    double beat;
    int note;
    int velocity;
};

// A format 0 file of one track at 480 ticks per beat: meter, tempo, the
// hits (each 0.1 beats long) and the end of the track at lengthBeats.
void writeMidi(const std::string& file, int numerator, int denominator, double bpm, const std::vector<Hit>& hits,
               double lengthBeats)
{
    // Builds the inside of a Python list, such as "(0.500000,42,100),". Python accepts the comma
    // after the last entry.
    std::string list;
    for (const Hit& hit : hits)
        list += "(" + std::to_string(hit.beat) + "," + std::to_string(hit.note) + "," + std::to_string(hit.velocity)
                + "),";
    // MIDI stores the time since the previous event, so the script collects absolute ticks, sorts
    // them and writes differences. At the same tick a note_off (0) sorts before a note_on (1), so
    // that a repeated note is not cut off as it starts. lengthBeats must not lie before the last
    // note_off, or the final difference would be negative: with hits up to beat 7.5 the last
    // note_off is at tick 3648, and a length of 8 beats leaves 3840 - 3648 = 192. Channel 9 counts
    // from 0 and is the drum channel of General MIDI.
    const std::string script =
        "import mido, sys\n"
        "mid = mido.MidiFile(ticks_per_beat=480)\n"
        "track = mido.MidiTrack(); mid.tracks.append(track)\n"
        "track.append(mido.MetaMessage('time_signature', numerator="
        + std::to_string(numerator) + ", denominator=" + std::to_string(denominator)
        + ", time=0))\n"
          "track.append(mido.MetaMessage('set_tempo', tempo=round(60000000 / "
        + std::to_string(bpm)
        + "), time=0))\n"
          "events = []\n"
          "for beat, note, velocity in ["
        + list
        + "]:\n"
          "    events.append((round(beat * 480), 1, mido.Message('note_on', channel=9, note=note, velocity=velocity)))\n"
          "    events.append((round((beat + 0.1) * 480), 0, mido.Message('note_off', channel=9, note=note)))\n"
          "events.sort(key=lambda e: (e[0], e[1]))\n"
          "now = 0\n"
          "for tick, _, message in events:\n"
          "    track.append(message.copy(time=tick - now)); now = tick\n"
          "track.append(mido.MetaMessage('end_of_track', time=round("
        + std::to_string(lengthBeats) + " * 480) - now))\n"
                                        "mid.save(sys.argv[1])\n";
    // Silence from Python means that the file was written; an exception would print its traceback.
    // A failed ASSERT ends this helper, not the test that called it.
    ASSERT_EQ(dbtest::python(script, file), "");
}

// Each 4/4 bar has 12 hits: eight eighths on note 42 (closed hi-hat in General MIDI), note 36 on
// beats 0 and 2 and note 38 on beats 1 and 3. All share one velocity, so a test can change the hit
// strength without touching the rhythm. Two bars end at beat 8, the length that the callers pass
// to writeMidi.
std::vector<Hit> rockBar(int velocity, int bars = 2)
{
    std::vector<Hit> hits;
    for (int bar = 0; bar < bars; ++bar)
    {
        for (int eighth = 0; eighth < 8; ++eighth)
            hits.push_back({bar * 4 + eighth * 0.5, 42, velocity});
        hits.push_back({bar * 4 + 0.0, 36, velocity});
        hits.push_back({bar * 4 + 2.0, 36, velocity});
        hits.push_back({bar * 4 + 1.0, 38, velocity});
        hits.push_back({bar * 4 + 3.0, 38, velocity});
    }
    return hits;
}

// Ties the provider to the one mapping used by all tests here, its first vendor. readVendorList()
// has to run before mapping() is asked.
struct VendorList
{
    KitPieceProvider provider;
    const PieceVendor* mapping() const { return provider.getVendor(0); }
};

// Gives each test a new database with the libraries "User" and "Lib" and a loaded kit mapping. Kit
// pieces are not stored here, because what an add does depends on which of them are known; a test
// calls storeKitPieces() when it wants them.
class GrooveAdd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kitPieces.provider.readVendorList());
        ASSERT_NE(kitPieces.mapping(), nullptr);
        file = dir.file("user.db");
        connection = std::make_unique<SQLMidiConnection>(file, nullptr);
        ASSERT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
        // The upserts are merely queued; runPendingSql() writes them. Both libraries therefore
        // exist before the first groove refers to one by name.
        connection->queueLibraryUpsert("User", "");
        connection->queueLibraryUpsert("Lib", "1");
        ASSERT_EQ(connection->runPendingSql(false), 0);
        connection->loadDefaultIds(false);
    }
    void TearDown() override { connection->close(); }

    // Kit pieces named like the mapping's pieces, all but those left out.
    void storeKitPieces(const std::vector<std::string>& leftOut)
    {
        std::string sql;
        const PieceVendor& mapping = *kitPieces.mapping();
        // The name is pasted between single quotes, so this works for piece names without a quote
        // of their own.
        auto add = [&](const std::string& name) {
            if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end())
                sql += "INSERT INTO KITPIECES(Name) VALUES('" + name + "');";
        };
        // A mapping has pieces with one level of children below them, and both kinds are stored as
        // kit pieces of equal rank.
        for (size_t i = 0; i < mapping.pieceCount(); ++i)
        {
            add(mapping.getPiece(static_cast<int64_t>(i))->name());
            for (size_t c = 0; c < mapping.getPiece(static_cast<int64_t>(i))->childCount(); ++c)
                add(mapping.getPiece(static_cast<int64_t>(i))->child(c)->name());
        }
        ASSERT_EQ(sqliteCli(file, sql), "");
        // The rows were written by the sqlite3 program, past the connection, so the connection has
        // to load them before an add can refer to them.
        connection->loadKitPieces(kitPieces.mapping());
    }

    // Read() answers 1 on success. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value; after a failed read the test goes on with the object as it
    // is.
    MidiFile read(const std::string& path)
    {
        MidiFile midi;
        EXPECT_EQ(midi.Read(path.c_str()), 1) << path;
        return midi;
    }

    // Returns an empty string when the groove was not added. The stored file name comes from name
    // and not from the file that was read, so one MIDI file on disk can be added under several
    // names.
    std::string addUser(const std::string& folder, const std::string& name, const MidiFile& midi,
                        std::vector<std::string> tags = {})
    {
        return connection->addUserGroove(name, folder, name + ".mid", "User", "", "H", "", midi,
                                         *kitPieces.mapping(), kitPieces.provider, true, std::move(tags), {}, false,
                                         "", "0");
    }

    // The library counterpart of addUser(), with extra information and a prio. The tests call
    // runPendingSql() after it and before they look at the tables.
    std::string addLibrary(const std::string& folder, const std::string& name, const MidiFile& midi,
                           const std::string& extraInfo, const std::string& prio = "")
    {
        return connection->addLibraryGroove(name, folder, name + ".mid", "Lib", "1", "Header", "", midi,
                                            *kitPieces.mapping(), kitPieces.provider, true, {}, {}, true, extraInfo,
                                            prio);
    }

    // Five row counts on one line, so that a single comparison shows whether an add left a row in
    // one of these tables.
    std::string counts() const
    {
        return sqliteCli(file, "SELECT (SELECT count(*) FROM MIDIENTITY), (SELECT count(*) FROM REL_ENT_KITS),"
                               " (SELECT count(*) FROM REL_ENT_TAGS), (SELECT count(*) FROM MIDINOW_MAT),"
                               " (SELECT count(*) FROM KITPIECES)");
    }

    std::string value(const std::string& sql) const { return sqliteValue(file, sql); }

    // The connection is declared last and so destroyed first, before the provider it worked with
    // and the folder that holds its file.
    testsupport::TempDir dir;
    std::string file;
    VendorList kitPieces;
    std::unique_ptr<SQLMidiConnection> connection;
};

// Splits at line ends and drops empty lines: "a\n\nb\n" gives a and b.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// Runs SQL on the connection's own handle and returns the SQLite result code. The sqlite3 program
// could not do this job, since temporary tables and triggers exist just for the connection that
// created them.
int exec(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace

// Repeats the same add and lets its first, second, third insert fail and so on, until one add gets
// through. After each failure the tables must look as they did before.
TEST_F(GrooveAdd, UserAddFailingAtAnyStatementLeavesNothingBehind)
{
    // The hi-hat is no kit piece yet: the add inserts it, refers to it and
    // stores the groove's kit pieces, tags and pattern row.
    storeKitPieces({"Hi-Hat Closed"});
    const std::string midiFile = dir.file("beat.mid");
    writeMidi(midiFile, 4, 4, 100, rockBar(100), 8.0);
    const MidiFile midi = read(midiFile);

    sqlite3* db = connection->handle();
    // One row: n counts the inserts into the watched tables and failAt says which of them fails.
    // The count is at least 1 when it is compared, so a failAt of 0 lets everything pass.
    ASSERT_EQ(exec(db, "CREATE TEMP TABLE hook(n, failAt); INSERT INTO hook VALUES(0, 0);"), SQLITE_OK);
    for (const char* table :
         {"HEADER", "PATHS", "FILENAMES", "KITPIECES", "MIDIENTITY", "REL_ENT_KITS", "REL_ENT_TAGS", "MIDINOW_MAT"})
        ASSERT_EQ(exec(db, std::string("CREATE TEMP TRIGGER hook_") + table + " BEFORE INSERT ON main." + table
                               + " BEGIN UPDATE hook SET n = n + 1;"
                                 " SELECT RAISE(ABORT, 'hook') WHERE (SELECT n = failAt FROM hook); END;"),
                  SQLITE_OK)
            << table;

    const std::string before = counts();
    int failures = 0;
    std::string result;
    // The loop ends at the first add that succeeds, which is when k is larger than the number of
    // inserts: with 12 inserts, k = 1 to 12 fail and k = 13 gets through. The limit of 40 ends the
    // loop if no add ever succeeds.
    for (int k = 1; k < 40 && result.empty(); ++k)
    {
        // The count starts again at 0 for each round, otherwise failAt would not mean the k-th
        // insert of this add.
        ASSERT_EQ(exec(db, "UPDATE hook SET n = 0, failAt = " + std::to_string(k)), SQLITE_OK);
        LogCapture log;
        result = addUser("Rock/", "beat", midi);
        if (result.empty())
        {
            ++failures;
            EXPECT_EQ(counts(), before) << "statement " << k;
            // HEADER is not among the tables that counts() covers, so it is asked for separately.
            EXPECT_EQ(value("SELECT count(*) FROM HEADER WHERE Name = 'H'"), "0") << "statement " << k;
        }
    }
    // Power hand, header, path, file name, groove, its kit pieces, the
    // pattern row and two word tags.
    EXPECT_GE(failures, 9);
    // Shows that the loop ended with a groove added and not at its limit. The checks that follow
    // look at this groove.
    ASSERT_FALSE(result.empty());
    // The hi-hat has 8 of the 12 hits in a bar. It was left out of the stored kit pieces, so the
    // add itself must have created the row that the power hand refers to.
    EXPECT_EQ(value("SELECT KITPIECES.Name FROM MIDIENTITY JOIN KITPIECES ON KITPIECES.ID = PowerHandID"),
              "Hi-Hat Closed");
    EXPECT_EQ(value("SELECT count(*) FROM MIDINOW_MAT"), "1");
    // The inner query sorts the names first, which gives the joined text a fixed order.
    EXPECT_EQ(value("SELECT group_concat(Name) FROM (SELECT TAGS.Name FROM REL_ENT_TAGS JOIN TAGS ON TAGS.ID = TagID"
                    " ORDER BY TAGS.Name)"),
              "Beat,Straight");
    // The failed rounds must not have been counted.
    EXPECT_EQ(connection->getAddedGrooveCount(), 1);
}

// A tempo word of one microsecond a beat (60,000,000 BPM) or a stray event
// half a million beats out is no groove: it is not added, and the tempo
// filter's range stays that of the real grooves.
TEST_F(GrooveAdd, AbsurdTemposAndLengthsAreNotAdded)
{
    storeKitPieces({});
    const std::string good = dir.file("good.mid"), fast = dir.file("fast.mid"), long_ = dir.file("long.mid");
    writeMidi(good, 4, 4, 96.0, rockBar(90), 8.0);
    // round(60000000 / 60000000) = 1, so the file holds a tempo of one microsecond per beat.
    writeMidi(fast, 4, 4, 60000000.0, rockBar(90), 8.0);
    std::vector<Hit> stray = rockBar(90);
    // A single hit at beat 559240 stretches an otherwise normal two-bar groove; the track ends one
    // beat later, far above the limit of 40000.
    stray.push_back({559240.0, 36, 90});
    writeMidi(long_, 4, 4, 120.0, stray, 559241.0);
    LogCapture log;
    EXPECT_NE(addUser("Mine/", "good", read(good)), "");
    EXPECT_EQ(addUser("Mine/", "fast", read(fast)), "");
    EXPECT_EQ(addUser("Mine/", "long", read(long_)), "");
    // The message joins folder and file name with a slash of its own, hence the two slashes after
    // "Mine".
    EXPECT_NE(log.errors().find("tempo 6e+07 BPM of Mine//fast.mid is outside 0..1000; not added"), std::string::npos)
        << log.errors();
    EXPECT_NE(log.errors().find("beats long, longer than a song's 40000; not added"), std::string::npos);
    connection->refreshValueRanges();
    EXPECT_EQ(value("SELECT count(*) FROM MIDIENTITY"), "1");
    // 96 BPM is 625000 microseconds per beat, a whole number, so the tempo comes back from the
    // file unrounded. Equal minimum and maximum show that neither rejected file touched the range.
    EXPECT_EQ(value("SELECT minTempo || ' ' || maxTempo FROM RANGES"), "96 96");
}

// A format 1 file keeps its tempo map in its first track: a later track that
// opens with a tempo of its own does not change the groove's tempo.
TEST_F(GrooveAdd, TheTempoOfAFormatOneFileIsItsFirstTracks)
{
    storeKitPieces({});
    const std::string twoTracks = dir.file("two.mid");
    // The first track holds 600000 microseconds per beat, which is 100 BPM, and the drum track
    // 400000, which is 150 BPM. Each note lasts 48 ticks and is followed by a pause of 432, which
    // makes one hit per beat of 480. The assert at the end of the script makes sure that the file
    // itself says 100, so a wrong result below must come from the reading.
    ASSERT_EQ(dbtest::python("import mido, sys\n"
                             "mid = mido.MidiFile(type=1, ticks_per_beat=480)\n"
                             "mid.tracks.append(mido.MidiTrack([mido.MetaMessage('set_tempo', tempo=600000)]))\n"
                             "drums = mido.MidiTrack([mido.MetaMessage('set_tempo', tempo=400000)])\n"
                             "for beat in range(8):\n"
                             "    drums.append(mido.Message('note_on', channel=9, note=36 + 2 * (beat % 2), velocity=100,"
                             " time=0 if beat == 0 else 432))\n"
                             "    drums.append(mido.Message('note_off', channel=9, note=36 + 2 * (beat % 2), time=48))\n"
                             "mid.tracks.append(drums)\n"
                             "mid.save(sys.argv[1])\n"
                             "assert mido.tempo2bpm(mido.MidiFile(sys.argv[1]).tracks[0][0].tempo) == 100\n",
                             twoTracks),
              "");
    ASSERT_NE(addUser("Mine/", "two", read(twoTracks)), "");
    // 150 here would mean that the tempo of the later track had won.
    EXPECT_EQ(value("SELECT Tempo FROM MIDIENTITY"), "100");
}

TEST_F(GrooveAdd, UserGrooveWithoutTagsOrKitPiecesIsFoundByItsDocument)
{
    // No kit piece is known: none is stored, and the power hand becomes one.
    const std::string midiFile = dir.file("plain.mid");
    // A 7/8 bar is 7 x 4 / 8 = 3.5 quarter notes long, so the file is exactly one bar.
    writeMidi(midiFile, 7, 8, 90, {{0.0, 36, 80}, {1.5, 38, 80}}, 3.5);
    const MidiFile midi = read(midiFile);
    LogCapture log;
    // Called directly because one flag and the last argument differ from what addUser() passes.
    const std::string selection = connection->addUserGroove("plain", "Mine/", "plain.mid", "User", "", "H", "", midi,
                                                            *kitPieces.mapping(), kitPieces.provider, false, {}, {},
                                                            false, "", "");
    ASSERT_FALSE(selection.empty());
    // The missing power hand is logged, but it does not stop the add: the selection above is not
    // empty.
    EXPECT_NE(log.errors().find("No PowerhandID found when adding user file"), std::string::npos);
    // The add does not write the search document; this second call does, and finds the groove by
    // folder, file name and library.
    connection->addUserGrooveDocument("Mine/", "plain.mid", "User");
    EXPECT_EQ(log.errors().find("FOREIGN KEY"), std::string::npos) << log.errors();
    EXPECT_EQ(value("SELECT count(*) FROM KITCOUNT"), "0");
    EXPECT_EQ(value("SELECT TIMESIGS.Name FROM MIDIENTITY JOIN TIMESIGS ON TIMESIGS.ID = TimeSigID"), "7/8");
    const std::string libraryId = value("SELECT ID FROM LIBRARY WHERE Path = 'User'");
    // The ids depend on the rows the database already holds, so the expected text is built from
    // the stored groove. It ends after the genre word because there are neither tags nor kit
    // pieces.
    EXPECT_EQ(value("SELECT content FROM ent_fts"), "all l" + libraryId + " p" + value("SELECT PowerHandID FROM MIDIENTITY")
                                                        + " s" + value("SELECT TimeSigID FROM MIDIENTITY") + " r"
                                                        + value("SELECT ResolutionID FROM MIDIENTITY") + " g"
                                                        + value("SELECT GenreID FROM MIDIENTITY"));
    GrooveQuery byLibrary;
    byLibrary.libraryIds = {libraryId};
    // The groove must turn up both without a filter and when filtered by its library, although it
    // has no tag or kit piece to be matched by.
    EXPECT_EQ(connection->searchGrooveRows({}, 10).size(), 1u);
    EXPECT_EQ(connection->searchGrooveRows(byLibrary, 10).size(), 1u);
}

TEST_F(GrooveAdd, ScanningAgainRefreshesValuesAndHitStrength)
{
    storeKitPieces({});
    const std::string midiFile = dir.file("verse.mid");
    writeMidi(midiFile, 4, 4, 100, rockBar(60), 8.0);
    ASSERT_FALSE(addLibrary("Rock/Fills/", "verse", read(midiFile), "Swing Feel", "3").empty());
    ASSERT_EQ(connection->runPendingSql(false), 0);
    const std::string firstPattern = value("SELECT firstPatt4 FROM MIDINOW_MAT");
    // Written past the connection, so that a second scan which stored extra information again
    // would replace the word and be noticed.
    ASSERT_EQ(sqliteCli(file, "UPDATE MIDIENTITY SET ExtraInfo = 'kept'"), "");

    // Louder and faster: Hard Hits replace Soft Hits; name, tempo and
    // intensity are refreshed, library, extra information and prio stay.
    writeMidi(midiFile, 4, 4, 140, rockBar(120), 8.0);
    // Same library, folder and file name as before, but other extra information and an empty prio.
    // Neither may replace what is stored.
    ASSERT_FALSE(addLibrary("Rock/Fills/", "verse", read(midiFile), "Straight Shuffle").empty());
    ASSERT_EQ(connection->runPendingSql(false), 0);
    EXPECT_EQ(sqliteCli(file, "SELECT MIDIENTITY.Name, Tempo, ExtraInfo, Prio, LIBRARY.Path FROM MIDIENTITY"
                              " JOIN LIBRARY ON LIBRARY.ID = LibraryID"),
              "verse|140|kept|3|Lib\n");
    // Hard Hits without Soft Hits shows that the tag for hit strength was exchanged and not added
    // beside the old one.
    EXPECT_EQ(value("SELECT group_concat(Name) FROM (SELECT TAGS.Name FROM REL_ENT_TAGS JOIN TAGS ON TAGS.ID = TagID"
                    " ORDER BY TAGS.Name)"),
              "Fill,Hard Hits,Straight,Swing");
    // The second file differs in tempo and velocity but not in rhythm, so the pattern stays the
    // same.
    EXPECT_EQ(value("SELECT firstPatt4 FROM MIDINOW_MAT"), firstPattern);
    EXPECT_EQ(value("SELECT count(*) FROM MIDIENTITY"), "1");
}

TEST_F(GrooveAdd, LibraryGroovesSharingFolderAndFileKeepTheirOwnRows)
{
    storeKitPieces({});
    const std::string midiFile = dir.file("a.mid");
    writeMidi(midiFile, 4, 4, 100, rockBar(100), 8.0);
    // The foreign groove refers to path 1 and file name 1, which are the first rows of those
    // tables. This has to run before any add fills them.
    ASSERT_EQ(sqliteCli(file, "INSERT INTO LIBRARY(Name, Path, Version) VALUES('Other', 'Other', '1');"
                              "INSERT INTO PATHS(Path) VALUES('Rock/'); INSERT INTO FILENAMES(Name) VALUES('a.mid');"
                              "INSERT INTO MIDIENTITY(Name, FilenameID, PathID, LibraryID, Tempo) VALUES('other', 1, 1,"
                              " (SELECT ID FROM LIBRARY WHERE Path = 'Other'), 77);"),
              "");
    ASSERT_FALSE(addLibrary("Rock/", "a", read(midiFile), "").empty());
    ASSERT_EQ(connection->runPendingSql(false), 0);
    // A lookup by folder and file name alone would have found the row of the other library and
    // overwritten it. That row keeps its tempo of 77 and gets no tags or pattern row; the new
    // groove has its own.
    EXPECT_EQ(sqliteCli(file, "SELECT Name, Tempo, (SELECT count(*) FROM REL_ENT_TAGS WHERE EntID = MIDIENTITY.ID),"
                              " (SELECT count(*) FROM MIDINOW_MAT WHERE EntID = MIDIENTITY.ID) FROM MIDIENTITY"
                              " ORDER BY ID"),
              "other|77|0|0\na|100|3|1\n");
}

TEST_F(GrooveAdd, FilterDocumentsRegisterOnceAndRangesFollowTheGrooves)
{
    connection->refreshValueRanges();
    // quote() prints NULL as a word, where sqlite3 by default prints nothing. Without grooves
    // there is still one row, with no values in it.
    EXPECT_EQ(sqliteCli(file, "SELECT count(*), quote(minIntensity), quote(maxTempo) FROM RANGES"), "1|NULL|NULL\n");

    storeKitPieces({});
    const std::string midiFile = dir.file("g.mid");
    writeMidi(midiFile, 4, 4, 100, rockBar(100), 8.0);
    ASSERT_FALSE(addUser("Mine/", "g", read(midiFile)).empty());
    connection->addUserGrooveDocument("Mine/", "g.mid", "User");
    connection->registerEntityFilterDocument("g.mid", "Mine/", "User");
    // The second call for the same groove must not add a row, and the next one, for an unknown
    // file, must not either.
    connection->registerEntityFilterDocument("g.mid", "Mine/", "User");
    connection->registerEntityFilterDocument("nothing.mid", "Mine/", "User");
    EXPECT_EQ(value("SELECT count(*) FROM rel_fts"), "1");
    EXPECT_EQ(value("SELECT content FROM rel_fts"), value("SELECT content FROM ent_fts"));
    EXPECT_EQ(value("SELECT KitCount FROM KITCOUNT"), value("SELECT count(*) FROM REL_ENT_KITS"));

    // Overwrites the file with a faster, softer version. It is added as "h", so the database then
    // holds two grooves, one at 100 and one at 150 BPM.
    writeMidi(midiFile, 4, 4, 150, rockBar(40), 8.0);
    ASSERT_FALSE(addUser("Mine/", "h", read(midiFile)).empty());
    connection->refreshValueRanges();
    // The intensities are compared inside SQL, where true prints as 1, so the test does not depend
    // on how they are calculated.
    EXPECT_EQ(sqliteCli(file, "SELECT minTempo, maxTempo, minIntensity = (SELECT min(Intensity) FROM MIDIENTITY),"
                              " maxIntensity2 = (SELECT max(Intensity2) FROM MIDIENTITY) FROM RANGES"),
              "100|150|1|1\n");

    // rel_fts again from scratch holds the distinct documents.
    connection->addUserGrooveDocument("Mine/", "h.mid", "User");
    EXPECT_TRUE(connection->rebuildRelFts());
    EXPECT_EQ(value("SELECT count(*) FROM rel_fts"), value("SELECT count(DISTINCT content) FROM ent_fts"));

    // A refill that cannot read its documents leaves rel_fts as it was, not empty.
    const std::string kept = value("SELECT count(*) FROM rel_fts");
    // With no rows to begin with, a table left alone could not be told from an emptied one.
    ASSERT_NE(kept, "0");
    // Takes away the source of the refill, so that it fails after it was asked to replace the rows
    // of rel_fts.
    ASSERT_EQ(sqliteCli(file, "DROP TABLE ent_fts;"), "");
    EXPECT_FALSE(connection->rebuildRelFts());
    EXPECT_EQ(sqliteCli(file, "SELECT count(*) FROM rel_fts"), kept + "\n");
    // BEGIN IMMEDIATE asks for the write lock at once. If the failed refill had left its
    // transaction open, sqlite3 would print an error that the database is locked.
    EXPECT_EQ(sqliteCli(file, "BEGIN IMMEDIATE; COMMIT;"), "") << "no transaction left open";
}

// Every stored value of the analysis (tempo, meter, length, intensities,
// tags, resolution, power hand, kit pieces, pattern row) against the
// oracle's reading of the same files with mido: the mma grooves and
// fixtures for meters, tempo, hit strengths, words, bars and resolution.
TEST_F(GrooveAdd, StoredAnalysisEqualsThePythonReading)
{
    storeKitPieces({});
    const PieceVendor& mapping = *kitPieces.mapping();
    const std::string mappingFile = dir.file("mapping.json");
    // The oracle gets the kit mapping as JSON, so that both sides assign notes to the same pieces.
    testsupport::writeFile(mappingFile, piecejson::layoutJson(mapping));

    const std::string oracle = std::string(testsupport::kPython) + " "
                               + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/groove_analysis_oracle.py");
    // "make" writes the fixtures into the given folder and prints one line for each, the path and
    // the extra information with a bar between them. The same list later tells "check" which files
    // to read.
    const auto made = testsupport::runCommand(oracle + " make " + testsupport::shellQuote(dir.file("fixtures")));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::string list = made.output;
    // dpkg -L lists the files that the mma package installed. The bar added to each path stands
    // for empty extra information.
    for (const std::string& path : splitLines(testsupport::runCommand("dpkg -L mma | grep '\\.mid$'").output))
        list += path + "|\n";
    const std::string listFile = dir.file("list.txt");
    testsupport::writeFile(listFile, list);

    int powerHandErrors = 0;
    for (const std::string& line : splitLines(list))
    {
        // The line is split at its first bar: "x/verse.mid|Swing" gives the path "x/verse.mid" and
        // the extra information "Swing".
        const std::string path = line.substr(0, line.find('|'));
        const std::string extra = line.substr(line.find('|') + 1);
        MidiFile midi;
        ASSERT_EQ(midi.Read(path.c_str()), 1) << path;
        const std::string fileName = path.substr(path.rfind('/') + 1);
        // The folder keeps its slash at the end: "/x/y/verse.mid" becomes "/x/y/" and "verse.mid".
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        // A new capture for each file, so that a message is counted for the file that caused it.
        LogCapture log;
        // Called directly because addLibrary() would append another ".mid" to the name.
        connection->addLibraryGroove(fileName, folder, fileName, "Lib", "1", "H", "", midi, mapping,
                                     kitPieces.provider, true, {}, {}, true, extra, "");
        if (log.errors().find("ERROR could not determine power hand for " + folder + "/" + fileName)
            != std::string::npos)
            ++powerHandErrors;
    }
    // Writes what the adds of the whole loop have queued; the oracle reads the database after
    // this.
    ASSERT_EQ(connection->runPendingSql(false), 0);
    // At least one file must be without a clear power hand, so that this case is part of the
    // comparison too.
    EXPECT_GE(powerHandErrors, 1);
    const std::string verdict =
        testsupport::runCommand(oracle + " check " + testsupport::shellQuote(file) + " "
                                + testsupport::shellQuote(mappingFile) + " " + testsupport::shellQuote(listFile))
            .output;
    // The verdict starts with "ok " when all values agree; otherwise the whole text is printed to
    // show the differences.
    EXPECT_EQ(verdict.substr(0, 3), "ok ") << verdict;
}
