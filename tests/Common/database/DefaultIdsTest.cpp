// The ids a connection caches (read back with the sqlite3 program from a
// file whose default rows do not sit at the first ids), the percussion
// grooves that fit a groove, library display names and the count of
// inserted grooves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/GrooveSchema.h"
#include "database/LibraryDisplayNames.h"
#include "foundation/Registry.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// Rows written before the default rows, so that no default id is what a
// fresh file would give it, and a first 'Type' group that is not the one.
const char* const kRowsBeforeTheDefaults =
    "INSERT INTO TIMESIGS(Name) VALUES('1/1'), ('13/16');"
    "INSERT INTO RESOLUTION(Name) VALUES('1/64');"
    "INSERT INTO GENRE(Name) VALUES('Rock'), ('Jazz');"
    "INSERT INTO TAGGROUP(Name, IsFactory) VALUES('Mood', 0), ('Play Style', 1), ('Type', 1);"
    "INSERT INTO TAGS(Name, GroupID, IsFactory) VALUES('Beat', 1, 0), ('Swing', 2, 0), ('Shuffle', 3, 0);";

// The decoy rows are in place before the program first opens the file. 'Beat' sits under 'Mood'
// and 'Shuffle' under 'Type', so a lookup by tag name alone could pick the wrong row. Their fixed
// group numbers 1 to 3 rely on the schema script leaving TAGGROUP empty.
class DefaultIds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.file("user.db");
        // The version is set last and marks the file as schema 4, so open meets an existing
        // database and not an empty file.
        ASSERT_EQ(sqliteCli(file, testsupport::readFile(MAROVIA_TEST_DATA_DIR "/groove_schema_v4.sql")
                                      + kRowsBeforeTheDefaults + "PRAGMA user_version=4;"),
                  "");
        connection = std::make_unique<SQLMidiConnection>(file, nullptr);
        ASSERT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
    }
    void TearDown() override { connection->close(); }

    std::string value(const std::string& sql) const { return sqliteValue(file, sql); }
    std::string tagId(const char* group, const char* tag) const
    {
        // The group is part of the lookup because tag names repeat across groups: tagId("Type",
        // "Beat") must not return the 'Beat' under 'Mood'. Both names are pasted into the SQL, so
        // they must not contain a single quote.
        return value(std::string("SELECT T.ID FROM TAGS T JOIN TAGGROUP G ON G.ID=T.GroupID WHERE G.Name='") + group
                     + "' AND T.Name='" + tag + "'");
    }

    testsupport::TempDir dir;
    std::string file;
    std::unique_ptr<SQLMidiConnection> connection;
};

}  // namespace

TEST_F(DefaultIds, OpenFillsEveryCachedIdByName)
{
    EXPECT_EQ(connection->anyGenreId, value("SELECT ID FROM GENRE WHERE Name='Any'"));
    // The order has to match grooveschema::kTypeTags, because the loop pairs the two by index. A
    // member put in the wrong place would be compared with another tag's id.
    const std::string* const typeTags[] = {
        &connection->beatTagId,       &connection->fillTagId,     &connection->endingTagId,
        &connection->straightTagId,   &connection->swingTagId,    &connection->halfTimeTagId,
        &connection->normalTimeTagId, &connection->doubleTimeTagId, &connection->softHitsTagId,
        &connection->mediumHitsTagId, &connection->hardHitsTagId};
    for (size_t i = 0; i < std::size(typeTags); ++i)
    {
        SCOPED_TRACE(grooveschema::kTypeTags[i]);
        EXPECT_EQ(*typeTags[i], tagId("Type", grooveschema::kTypeTags[i]));
        // Needed beside the comparison: if the tag were missing, both sides would be empty and
        // still be equal.
        EXPECT_FALSE(typeTags[i]->empty());
    }
    EXPECT_EQ(connection->shuffleTagId, tagId("Play Style", "Shuffle"));
    // The fixture's own rows took the first ids of this table, so an id worked out from the
    // position i would not match.
    for (size_t i = 0; i < 12; ++i)
    {
        const std::string name = grooveschema::kTimeSignatureNames[i];
        EXPECT_EQ(connection->timeSigIdByName[i], value("SELECT ID FROM TIMESIGS WHERE Name='" + name + "'")) << name;
    }
    for (size_t i = 0; i < 8; ++i)
    {
        const std::string name = grooveschema::kResolutionNames[i];
        EXPECT_EQ(connection->resolutionIdByName[i], value("SELECT ID FROM RESOLUTION WHERE Name='" + name + "'"))
            << name;
    }
    EXPECT_TRUE(connection->defaultGroove.entityId.empty());   // no core library installed
    EXPECT_TRUE(connection->logErrors.load());
}

TEST_F(DefaultIds, LookupsThatFindNothingKeepTheEarlierValues)
{
    // Names are compared exactly: "4/4 " is not "4/4".
    ASSERT_EQ(sqliteCli(file, "UPDATE TIMESIGS SET Name='4/4 ' WHERE Name='4/4';"
                              "UPDATE GENRE SET Name='Every' WHERE Name='Any';"
                              "UPDATE TAGS SET Name='Walk' WHERE Name='Shuffle' AND GroupID=(SELECT ID FROM TAGGROUP"
                              " WHERE Name='Play Style');"),
              "");
    // Entry 2 belongs to '4/4'. It is emptied by hand, so that staying empty proves '4/4 ' was not
    // accepted; the id left by open would say nothing.
    connection->timeSigIdByName[2].clear();
    // The markers are no ids, so a lookup that wrote anything at all would show.
    connection->anyGenreId = "kept";
    connection->shuffleTagId = "kept too";
    connection->loadDefaultIds(false);
    EXPECT_EQ(connection->timeSigIdByName[2], "");
    // One name without a row does not stop the loading of the next.
    EXPECT_EQ(connection->timeSigIdByName[3], value("SELECT ID FROM TIMESIGS WHERE Name='5/4'"));
    EXPECT_EQ(connection->anyGenreId, "kept");
    // Only the 'Shuffle' under 'Play Style' was renamed. The fixture's 'Shuffle' under 'Type' is
    // still there and must not be taken in its place.
    EXPECT_EQ(connection->shuffleTagId, "kept too");

    // The libraries-only form reads the library list and nothing else.
    ASSERT_EQ(sqliteCli(file, "INSERT INTO LIBRARY(Name, FormattedName, Path, Version)"
                              " VALUES('Late', 'Late', 'Late', '1');"),
              "");
    connection->beatTagId = "stale";
    // Switched off first, so that finding it on afterwards shows that the call itself turned it
    // on.
    connection->logErrors = false;
    connection->loadDefaultIds(true);
    ASSERT_EQ(connection->libraries.size(), 1u);
    EXPECT_EQ(connection->libraries[0].path, "Late");
    EXPECT_EQ(connection->beatTagId, "stale");
    // The file has a library now, but the filter ids still come from the full load above, when
    // there was none.
    EXPECT_TRUE(connection->allFilterIds.libraryIds.empty());
    EXPECT_TRUE(connection->logErrors.load());
}

TEST_F(DefaultIds, DefaultEndingGrooveIsTheCoreLibrarysFirstStraightEnding)
{
    // The groove hangs on the folder and file names of the class constants, and mostly on rows
    // numbered 1, the first of their tables. Its own id is 41, so another column's id cannot pass
    // for it.
    ASSERT_EQ(sqliteCli(file, std::string("INSERT INTO LIBRARY(Name, Path, Version)"
                                          " VALUES('Core', '01_@MAROVIA_2_GROOVES', '2');"
                                          " INSERT INTO PATHS(Path) VALUES('")
                                  + SQLMidiConnection::kDefaultEndingFolder
                                  + "'); INSERT INTO FILENAMES(Name) VALUES('" + SQLMidiConnection::kDefaultEndingFile
                                  + "');"
                                    "INSERT INTO HEADER(Name) VALUES('Endings'); INSERT INTO KITPIECES(Name)"
                                    " VALUES('Ride');"
                                    "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, HeaderID,"
                                    " PowerHandID, TimeSigID, ResolutionID, GenreID) VALUES(41, 'Ending 1', 1, 1, 1,"
                                    " 1, 1, 3, 1, 1);"),
              "");
    // The connection was opened before these rows existed, so the ids have to be loaded again.
    connection->loadDefaultIds(false);
    EXPECT_EQ(connection->defaultGroove.entityId, "41");
    EXPECT_EQ(connection->defaultGroove.path, SQLMidiConnection::kDefaultEndingFolder);
    // The full form also renews the filter ids: kit piece 1 is the one power hand in use.
    EXPECT_EQ(connection->allFilterIds.powerHandIds, std::vector<std::string> {"1"});
    EXPECT_EQ(connection->allFilterIds.libraryIds, std::vector<std::string> {"1"});
}

TEST_F(DefaultIds, PercussionGroovesOfOneFeelComeLowestIntensityFirst)
{
    // Grooves of the percussion library, of two look-alike libraries ("_"
    // and letter case matter), of another power hand and of 3/4.
    std::string sql =
        "INSERT INTO LIBRARY(ID, Name, Path) VALUES(1, 'P', '02_@MAROVIA_2_PERCUSSION'),"
        " (2, 'X', '02X@MAROVIA_2_PERCUSSION'), (3, 'L', '02_@marovia_2_percussion');"
        "INSERT INTO HEADER(ID, Name) VALUES(1, 'H'); INSERT INTO PATHS(ID, Path) VALUES(1, 'Shakers/');"
        "INSERT INTO KITPIECES(ID, Name) VALUES(1, 'Shaker Pad'), (2, 'Tambourine Pad');";
    struct Groove
    {
        int id, library, powerHand;
        const char* timeSignature;
        const char* feel;
        double intensity;
    };
    // For 4/4, power hand 1 and Swing only grooves 1, 2 and 3 fit, in the order 2 (3.25), 3 (5.0),
    // 1 (7.5). The others each miss by one property: 4 by feel, 5 and 6 by library, 7 by power
    // hand, 8 by time signature. Grooves 5 to 8 have intensities below 1, so one that slipped in
    // would come first.
    const Groove grooves[] = {
        {1, 1, 1, "4/4", "Swing", 7.5},    {2, 1, 1, "4/4", "Swing", 3.25}, {3, 1, 1, "4/4", "Swing", 5.0},
        {4, 1, 1, "4/4", "Straight", 1.0}, {5, 2, 1, "4/4", "Swing", 0.5},  {6, 3, 1, "4/4", "Swing", 0.25},
        {7, 1, 2, "4/4", "Swing", 0.75},   {8, 1, 1, "3/4", "Swing", 0.1},
    };
    for (const Groove& g : grooves)
    {
        const std::string id = std::to_string(g.id);
        // Time signature and feel are looked up by name, since the fixture shifted the default
        // ids. The feel needs its group as well, because 'Swing' also exists under 'Play Style'.
        sql += "INSERT INTO FILENAMES(ID, Name) VALUES(" + id + ", 'p" + id + ".mid');"
               "INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, TimeSigID,"
               " ResolutionID, GenreID, Intensity) VALUES(" + id + ", 'p', " + id + ", 1, "
               + std::to_string(g.library) + ", 1, " + std::to_string(g.powerHand)
               + ", (SELECT ID FROM TIMESIGS WHERE Name='" + g.timeSignature + "'), 1, 1, "
               + std::to_string(g.intensity) + ");"
               "INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) SELECT " + id
               + ", T.ID, 1 FROM TAGS T JOIN TAGGROUP G ON G.ID=T.GroupID WHERE G.Name='Type' AND T.Name='"
               + g.feel + "';";
    }
    ASSERT_EQ(sqliteCli(file, sql), "");
    // The grooves were written by another process, so the full-text index has to be built before
    // the search can find them.
    ASSERT_EQ(connection->rebuildFullText(), 0);
    const std::string fourFour = value("SELECT ID FROM TIMESIGS WHERE Name='4/4'");

    // The base tables' answer, without the full-text index.
    auto expected = [&](const char* feel) {
        // Compares the library path with =, where LIKE would take "_" for any character and ignore
        // letter case, and so let in libraries 2 and 3.
        return sqliteCli(file, std::string("SELECT M.ID, P.Path, F.Name, M.Intensity FROM MIDIENTITY M"
                                           " JOIN PATHS P ON P.ID=M.PathID JOIN FILENAMES F ON F.ID=M.FilenameID"
                                           " JOIN LIBRARY L ON L.ID=M.LibraryID JOIN REL_ENT_TAGS A ON A.EntID=M.ID"
                                           " JOIN TAGS T ON T.ID=A.TagID JOIN TAGGROUP G ON G.ID=T.GroupID"
                                           " WHERE L.Path='02_@MAROVIA_2_PERCUSSION' AND M.PowerHandID=1"
                                           " AND M.TimeSigID=")
                                   + fourFour + " AND G.Name='Type' AND T.Name='" + feel + "' ORDER BY M.Intensity");
    };
    auto rows = [&] {
        std::string text;
        // Copies the list format of the sqlite3 program, so both answers compare as text; groove 2
        // reads "2|Shakers/|p2.mid|3.25" and a line end.
        for (const ResultRow& row : connection->resultRows)
            text += row.values.at(0) + "|" + row.values.at(1) + "|" + row.values.at(2) + "|" + row.values.at(3) + "\n";
        return text;
    };
    connection->findPercussionGrooves("1", fourFour, true);
    EXPECT_EQ(rows(), expected("Swing"));
    // Pins a known id, because two empty answers would also be equal.
    EXPECT_EQ(rows().substr(0, 2), "2|");
    // The last argument chooses the feel: true asks for Swing, false for Straight, which only
    // groove 4 has.
    connection->findPercussionGrooves("1", fourFour, false);
    EXPECT_EQ(rows(), expected("Straight"));

    LogCapture log;
    connection->findPercussionGrooves("1 OR 1=1", fourFour, true);
    // The Straight search before left a row here, so an empty list shows that a refused power hand
    // also clears the old result.
    EXPECT_TRUE(connection->resultRows.empty());
    EXPECT_NE(log.errors().find("No percussion grooves for power hand '1 OR 1=1'"), std::string::npos);
}

TEST(LibraryDisplayName, FolderNamesBecomeTitlesAndLegacyNamesAreRenamed)
{
    // The setting is a flat list of pairs, old name then new name: "Old Kit" becomes "New Kit".
    registryWrite(1, LibraryDisplayNames::kLegacyNamesSetting, "Marovia 2 Percussion|Marovia Percussion|Old Kit|New Kit");
    // Never opened: the display name is worked out without the database file.
    SQLMidiConnection connection("unused.db", nullptr);
    struct Case
    {
        const char* name;
        bool formatted;
        const char* shown;
    };
    // An unformatted name loses its "03_@" prefix and gets title case before the renaming:
    // "02_@MAROVIA_2_PERCUSSION" becomes "Marovia 2 Percussion", which the list turns into
    // "Marovia Percussion". A formatted name skips the first step, so "ROCK_Grooves" keeps its
    // underscore. The renaming is exact in letter case, which leaves "old kit" alone.
    const Case cases[] = {
        {"03_@NEW_GROOVES", false, "New Grooves"},
        {"02_@MAROVIA_2_PERCUSSION", false, "Marovia Percussion"},
        {"Old Kit", true, "New Kit"},
        {"old kit", true, "old kit"},
        {"ROCK_Grooves", true, "ROCK_Grooves"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(connection.libraryDisplayName(c.name, c.formatted), c.shown) << c.name;
    // Written again with null so that the two renamings do not outlast this test.
    registryWrite(1, LibraryDisplayNames::kLegacyNamesSetting, nullptr);
}

TEST_F(DefaultIds, InsertedGroovesAreCountedOtherInsertsAreNot)
{
    // The connection listens to its own row changes; that is how the count below moves.
    connection->setUpdateListener(connection.get());
    // SQLite reports changes only to the connection that makes them, so these rows from another
    // process do not touch the count.
    ASSERT_EQ(sqliteCli(file, "INSERT INTO LIBRARY(Name, Path) VALUES('L', 'L'); INSERT INTO HEADER(Name) VALUES('H');"
                              "INSERT INTO PATHS(Path) VALUES('F/'); INSERT INTO FILENAMES(Name) VALUES('f.mid');"
                              "INSERT INTO KITPIECES(Name) VALUES('Ride');"),
              "");
    SQLQuery groove("INSERT INTO MIDIENTITY(ID, Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, TimeSigID,"
                    " ResolutionID, GenreID) VALUES(7, 'g', 1, 1, 1, 1, 1, 1, 1, 1)");
    // Refers to groove 7, so it has to run after the groove's insert.
    SQLQuery tag("INSERT INTO REL_ENT_TAGS(EntID, TagID, IsFactory) VALUES(7, 1, 0)");
    EXPECT_EQ(groove.execute(connection.get(), nullptr, nullptr), 0);
    EXPECT_EQ(connection->insertedEntities.load(), 1);
    EXPECT_EQ(tag.execute(connection.get(), nullptr, nullptr), 0);
    // The tag row was inserted through the same connection, yet the count stays at 1, since only
    // grooves are counted.
    EXPECT_EQ(connection->insertedEntities.load(), 1);
}
