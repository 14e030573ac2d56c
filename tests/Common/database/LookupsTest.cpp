// Questions about one groove: its id by file (a rebound prepared query), and
// its values by id, with ids that are empty or not numbers answered without
// a statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLMidiConnection.h"

using dbtest::sqliteCli;

namespace {

// Groove 1 (library 1, folder A/, a.mid) with tags, kit pieces and a header;
// groove 2 shares folder and file in library 2, a user folder; groove 3 is
// a.mid in folder B/, without kit pieces, and tagged "Ending" (tag 3).
const char* const kGrooves =
    "INSERT INTO LIBRARY(ID, Name, FormattedName, Version, Path) VALUES(1, 'Lib', 'Lib', '1.2', 'L'),"
    "(2, 'Mine', 'Mine', '', '/home/u/midi');"
    "INSERT INTO PATHS(ID, Path) VALUES(1, 'A/'), (2, 'B/');"
    "INSERT INTO FILENAMES(ID, Name) VALUES(1, 'a.mid'), (2, 'it''s.mid');"
    "INSERT INTO HEADER(ID, Name) VALUES(7, 'INTRO COUNT INS'), (8, 'SNARE ROLLS 4/4');"
    "INSERT INTO GENRE(ID, Name) VALUES(2, 'Funk');"
    "INSERT INTO KITPIECES(ID, Name) VALUES(1, 'Kick'), (2, 'Ride');"
    "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, Tempo, Intensity, "
    "Intensity2, TimeSigID, Length, ResolutionID, GenreID) VALUES"
    "(1, 'one', 1, 1, 1, 7, 2, 96, 12.5, 10, 3, 8, 3, 2), (2, 'two', 1, 1, 2, 8, 1, 120, 3, 3, 8, 4, 2, 1),"
    "(3, 'three', 1, 2, 1, 8, 1, 100, 4, 4, 3, 4, 3, 1), (4, 'four', 2, 2, 1, 7, 1, 100, 4, 4, 3, 4, 3, 1);"
    "INSERT INTO REL_ENT_TAGS VALUES(1, 1, 1), (1, 4, 1), (3, 3, 1), (4, 3, 1), (2, 2, 1);"
    "INSERT INTO REL_ENT_KITS VALUES(1, 1), (1, 2), (2, 2);";

// The seed uses fixed ids, so the tests can state results as literals. The connection is already
// open when the rows are written from outside, and the lookups have to see them.
class Lookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.file("lookups.db");
        connection = std::make_unique<SQLMidiConnection>(file, nullptr);
        ASSERT_EQ(connection->open(0, 0, true), 0);
        // The seed follows the open because it needs the tables to exist. It also leans on rows it
        // does not insert: time signature 3 reads back as "4/4" and resolution 3 as "1/16".
        ASSERT_EQ(sqliteCli(file, kGrooves), "");
    }
    void TearDown() override { connection->close(); }

    testsupport::TempDir dir;
    std::string file;
    std::unique_ptr<SQLMidiConnection> connection;
};

}  // namespace

TEST_F(Lookups, GrooveIdByFolderAndFile)
{
    EXPECT_EQ(connection->findEntityIdByFile("A/", "a.mid"), "1");   // in two libraries: the first row
    EXPECT_EQ(connection->findEntityIdByFile("B/", "a.mid"), "3");   // rebound, not the old values
    // The apostrophe is passed as it is; a bound value needs no doubling, unlike the literal in
    // the seed.
    EXPECT_EQ(connection->findEntityIdByFile("B/", "it's.mid"), "4");
    EXPECT_EQ(connection->findEntityIdByFile("A/", "it's.mid"), "");   // the file, but in another folder
    EXPECT_EQ(connection->findEntityIdByFile("", ""), "");
    EXPECT_EQ(connection->getTagIdsByFile("B/", "a.mid"), std::vector<std::string> {"3"});
    // The tag lookup covers every groove with this folder and file, where the id lookup stops at
    // the first: tags 1 and 4 come from groove 1, tag 2 from groove 2.
    EXPECT_EQ(connection->getTagIdsByFile("A/", "a.mid").size(), 3u);
    EXPECT_TRUE(connection->getTagIdsByFile("C/", "a.mid").empty());

    // Closed and opened again: the cached queries are prepared on the new handle.
    // SQLite refuses to close a handle with a statement still prepared.
    EXPECT_EQ(connection->close(), 0);
    // A prepared statement belongs to the handle it was made on, so a pointer kept past the close
    // could not be used after reopening. Null is what tells the lookups to prepare again.
    EXPECT_EQ(connection->entityIdByFileQuery, nullptr);
    EXPECT_EQ(connection->tagIdsByFileQuery, nullptr);
    // Opening an existing file has to keep its rows: the checks below still find groove 4 and its
    // tag.
    ASSERT_EQ(connection->open(0, 0, true), 0);
    EXPECT_EQ(connection->findEntityIdByFile("B/", "it's.mid"), "4");
    EXPECT_EQ(connection->getTagIdsByFile("B/", "it's.mid"), std::vector<std::string> {"3"});
}

TEST_F(Lookups, ValuesOfAGrooveById)
{
    using Lookup = std::function<std::string(SQLMidiConnection&, const std::string&)>;
    // Every value is followed by ";", so an empty list becomes an empty string and looks like any
    // other empty answer.
    auto joined = [](const std::vector<std::string>& values) {
        std::string text;
        for (const std::string& value : values)
            text += value + ";";
        return text;
    };
    // One row per lookup. Each lambda flattens its result to text, so plain strings, pairs, lists
    // and structs can share one loop and one set of checks.
    struct Case
    {
        const char* name;
        Lookup lookup;
        const char* groove1;
    };
    const Case cases[] = {
        {"tag ids", [&](SQLMidiConnection& c, const std::string& id) { return joined(c.getEntityTagIds(id)); },
         "1;4;"},
        {"time signature id", [](SQLMidiConnection& c, const std::string& id) { return c.getEntityTimeSigId(id); },
         "3"},
        {"time signature name",
         [](SQLMidiConnection& c, const std::string& id) { return c.getEntityTimeSigName(id); }, "4/4"},
        {"resolution",
         [](SQLMidiConnection& c, const std::string& id) {
             const IdNamePair pair = c.getEntityResolution(id);
             return pair.first + "|" + pair.second;
         },
         "3|1/16"},
        {"tempo", [](SQLMidiConnection& c, const std::string& id) { return c.getEntityTempo(id); }, "96"},
        {"intensity", [](SQLMidiConnection& c, const std::string& id) { return c.getEntityIntensity(id); }, "12.5"},
        {"kit pieces",
         [](SQLMidiConnection& c, const std::string& id) {
             std::string text;
             for (const KitPieceInfo& piece : c.getEntityKitPieces(id))
                 text += piece.id + "|" + piece.name + "|" + std::to_string(piece.prio) + ";";
             return text;
         },
         "1|Kick|-1;2|Ride|-1;"},
        {"power hand", [](SQLMidiConnection& c, const std::string& id) { return c.getEntityPowerHandId(id); }, "2"},
        {"library",
         [](SQLMidiConnection& c, const std::string& id) {
             // The two flags print as digits at the end. hasGrooves is 0 although library 1 holds
             // grooves, so this lookup's result does not answer that question.
             const MidiLibraryInfo library = c.getEntityLibrary(id);
             return library.id + "|" + library.name + "|" + library.formattedName + "|" + library.path + "|"
                    + library.version + "|" + std::to_string(library.noVersion) + std::to_string(library.hasGrooves);
         },
         "1|Lib|Lib|L|1.2|00"},
        {"genre",
         [](SQLMidiConnection& c, const std::string& id) {
             const IdNamePair pair = c.getEntityGenre(id);
             return pair.first + "|" + pair.second;
         },
         "2|Funk"},
        {"header", [](SQLMidiConnection& c, const std::string& id) { return c.getEntityHeaderId(id); }, "7"},
    };
    // The shapes of an empty answer: "" for strings and lists, "|" for a pair, and five bars with
    // two false flags for a library. A library that was not found thus has noVersion false,
    // although its version text is empty.
    const std::vector<std::string> empties = {"", "|", "|||||00"};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.lookup(*connection, "1"), c.groove1) << c.name;
        // Created after the successful lookup, so it holds only what the ids without a groove
        // cause.
        LogCapture log;
        const std::string none = c.lookup(*connection, "");
        EXPECT_NE(std::find(empties.begin(), empties.end(), none), empties.end()) << c.name << ": " << none;
        // Run as SQL, this condition would be true for groove 1 and return its value; equality
        // with the empty answer shows it was not.
        EXPECT_EQ(c.lookup(*connection, "1 OR 1=1"), none) << c.name;
        // 99 is a well-formed id without a groove, so it passes the number check and has to come
        // back empty from the query itself.
        EXPECT_EQ(c.lookup(*connection, "99"), none) << c.name;
        // The empty id is quiet; the other is refused with a line, and no
        // statement fails.
        const std::string errors = log.errors();
        EXPECT_NE(errors.find("Not a groove id: '1 OR 1=1'"), std::string::npos) << c.name;
        EXPECT_EQ(errors.find("SQL_ERROR"), std::string::npos) << c.name;
    }
    // Groove 3 exists but has no row in REL_ENT_KITS, which gives an empty list just as an unknown
    // groove does.
    EXPECT_TRUE(connection->getEntityKitPieces("3").empty());
    const MidiLibraryInfo user = connection->getEntityLibrary("2");
    // Library 2 was seeded with an empty version, so the flag is set here, while version "1.2"
    // left it clear for groove 1.
    EXPECT_TRUE(user.noVersion);
    EXPECT_FALSE(user.hasGrooves);
}

TEST_F(Lookups, HeadersByNameAndOfEndingGrooves)
{
    EXPECT_EQ(connection->findHeaderIdByName("SNARE ROLLS 4/4"), "8");
    // The name has to match in case as well; nothing is folded.
    EXPECT_EQ(connection->findHeaderIdByName("snare rolls 4/4"), "");
    EXPECT_EQ(connection->endingTagId, "3");   // loaded by the open
    // Tag 3 is on groove 3 with header 8 and on groove 4 with header 7. The result is sorted first
    // because the test does not rely on the order of the ids.
    std::vector<std::string> headers = connection->getEndingHeaderIds();
    std::sort(headers.begin(), headers.end());
    EXPECT_EQ(headers, (std::vector<std::string> {"7", "8"}));
    // The assignments are deleted behind the connection's back. The empty result shows that the
    // headers are read from the file on each call, even though the tag id is kept from the open.
    ASSERT_EQ(sqliteCli(file, "DELETE FROM REL_ENT_TAGS WHERE TagID = 3;"), "");
    EXPECT_TRUE(connection->getEndingHeaderIds().empty());
}
