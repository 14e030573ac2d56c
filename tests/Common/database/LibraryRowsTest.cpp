// Library rows, tag groups, tags and their assignments, the name tables and
// the one-column update: what the queued statements leave in the file, read
// back with the sqlite3 program, and the ids and folder texts they refuse.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLMidiConnection.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// One library with a groove in each of these folders (file "g.mid"); grooves
// 1 to 7 in this order.
const char* const kGrooveFolders[] = {"Rock/", "Rock/Verse/", "Rockabilly/", "rock/", "Other/Rock/", "Ro_k/", "Ro%/"};

// Each test gets its own fixture object, and so its own database file. Statements go in through
// the connection, while checks read the file through the separate sqlite3 program, which sees only
// what has been committed. A statement that is queued but not run therefore never shows up in a
// check.
class LibraryRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.file("user.db");
        connection = std::make_unique<SQLMidiConnection>(file, nullptr);
        // A failed assertion here skips the test body, but TearDown still runs, so the connection
        // has to be created before this line.
        ASSERT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
        // The groove rows below name their file, library and header by the literal id 1, so these
        // rows have to be the first in their tables.
        std::string sql = "INSERT INTO LIBRARY(Name, Path, Version) VALUES('Lib', 'Lib', '1');"
                          "INSERT INTO HEADER(Name) VALUES('H'); INSERT INTO KITPIECES(Name) VALUES('Ride');"
                          "INSERT INTO FILENAMES(Name) VALUES('g.mid');";
        for (const char* folder : kGrooveFolders)
        {
            // max(ID) picks the path inserted just before, which pairs groove n with the n-th
            // folder; the expected lists such as "1,2,6" count on that order. The folder text is
            // pasted between quotes unescaped, so a folder holding an apostrophe would break the
            // seed.
            sql += std::string("INSERT INTO PATHS(Path) VALUES('") + folder + "');"
                   "INSERT INTO MIDIENTITY(Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, TimeSigID,"
                   " ResolutionID, GenreID) VALUES('g', 1, (SELECT max(ID) FROM PATHS), 1, 1, 1, 3, 1, 1);";
        }
        ASSERT_EQ(sqliteCli(file, sql), "");
    }
    void TearDown() override { connection->close(); }

    std::string value(const std::string& sql) const { return sqliteValue(file, sql); }
    int run() { return connection->runPendingSql(false); }
    // The inner ORDER BY fixes the order of the list, so it can be compared as text. With no
    // matching row group_concat yields NULL, which reads back as an empty string.
    std::string taggedGrooves(const std::string& tagId) const
    {
        return value("SELECT group_concat(EntID) FROM (SELECT EntID FROM REL_ENT_TAGS WHERE TagID=" + tagId
                     + " ORDER BY EntID)");
    }

    // Declared first and so destroyed last: the directory outlives the connection that has a file
    // open in it.
    testsupport::TempDir dir;
    std::string file;
    std::unique_ptr<SQLMidiConnection> connection;
};

}  // namespace

TEST_F(LibraryRows, UpsertCreatesOrUpdatesOneRowPerPath)
{
    // Name keeps the raw path, while the display name loses the "03_@" prefix and turns
    // "NEW_GROOVES" into "New Grooves". A new row with an empty version gets "0".
    connection->queueLibraryUpsert("03_@NEW_GROOVES", "");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(value("SELECT Name || '|' || FormattedName || '|' || Version FROM LIBRARY WHERE Path='03_@NEW_GROOVES'"),
              "03_@NEW_GROOVES|New Grooves|0");

    // An empty version keeps the row's own; the display name is renewed.
    ASSERT_EQ(sqliteCli(file, "UPDATE LIBRARY SET FormattedName='stale' WHERE Path='Lib';"), "");
    // The seeded row has version '1', so "Lib|1" shows that the "0" of a new row is not written
    // over an existing one.
    connection->queueLibraryUpsert("Lib", "");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(value("SELECT FormattedName || '|' || Version FROM LIBRARY WHERE Path='Lib'"), "Lib|1");

    // Two upserts before one run: one row, the second's version.
    connection->queueLibraryUpsert("It's Jazz", "1.2");
    // Both calls are queued before either has run, so the second cannot learn from the file that
    // the row will exist; create or update has to be settled when the statements run. The
    // apostrophe checks the quoting as well.
    connection->queueLibraryUpsert("It's Jazz", "1.3");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(value("SELECT count(*) || '|' || Version FROM LIBRARY WHERE Path='It''s Jazz'"), "1|1.3");

    const size_t queued = connection->pendingStatementCount();
    // Without a path there is no row to address, so nothing is queued, even though a version is
    // given.
    connection->queueLibraryUpsert("", "2.0");
    EXPECT_EQ(connection->pendingStatementCount(), queued);
}

TEST_F(LibraryRows, TagGroupsAndTagsKeepTheirNamesExactly)
{
    connection->addTagGroupWithTag("Drummer's Feel", "Laid 'Back'", true);
    // A missing group is not a failure: the run still returns 0 and the tag is simply not stored.
    connection->queueInsertTag("Orphan", "No Such Group", false);
    connection->queueInsertTagGroup("", true);
    connection->queueInsertTag("", "Drummer's Feel", true);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(value("SELECT T.Name || '|' || T.IsFactory || '|' || G.Name || '|' || G.IsFactory FROM TAGS T"
                    " JOIN TAGGROUP G ON G.ID=T.GroupID WHERE G.Name='Drummer''s Feel'"),
              "Laid 'Back'|1|Drummer's Feel|1");
    // No tag without its group (it would belong to no group and never be unique).
    EXPECT_EQ(value("SELECT count(*) FROM TAGS WHERE GroupID IS NULL OR Name IN ('Orphan', '')"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM TAGGROUP WHERE Name=''"), "0");
}

TEST_F(LibraryRows, TagsOfOneGrooveTakeIdsOnly)
{
    // The id is read from the file, but the log texts expected below spell it as 1, so they depend
    // on Beat keeping that id.
    const std::string beat = value("SELECT ID FROM TAGS WHERE Name='Beat'");
    connection->queueAddTagToGroove("2", beat, "1");
    connection->queueAddTagToGroove("3", beat, "0");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(value("SELECT group_concat(EntID || ':' || IsFactory) FROM REL_ENT_TAGS"), "2:1,3:0");

    // The ids are std::string because the tag id is known only at run time. The logged text is
    // searched for as a fragment, so a row may give just the start of the message.
    struct Refused
    {
        std::string entity;
        std::string tag;
        std::string factory;
        const char* logged;
    };
    // Empty ids and ids that are not numbers get different messages. Each bad row spoils one
    // argument and leaves the others valid, so a refusal can be traced to that argument.
    const Refused refused[] = {
        {"", beat, "1", "Trying to insert to REL_ENT_TAGS with EntID:  and TagID: 1 \n"},
        {"2", "", "1", "Trying to insert to REL_ENT_TAGS with EntID: 2 and TagID:  \n"},
        {"2 OR 1=1", beat, "1", "Not a groove id, tag id and factory flag: '2 OR 1=1', '1', '1'\n"},
        {"4", "1);DELETE FROM TAGS;--", "1", "Not a groove id"},
        {"4", beat, "1);DELETE FROM TAGS;--", "Not a groove id"},
    };
    for (const Refused& r : refused)
    {
        SCOPED_TRACE(r.entity + " " + r.tag + " " + r.factory);
        // A new capture for each row, so that a message logged for an earlier row cannot satisfy
        // this one's search.
        LogCapture log;
        connection->queueAddTagToGroove(r.entity, r.tag, r.factory);
        EXPECT_EQ(connection->pendingStatementCount(), 0u);
        EXPECT_NE(log.errors().find(r.logged), std::string::npos) << log.errors();
    }

    LogCapture log;
    // Taken as SQL, this id would match every groove with the tag. It is refused, and the valid
    // call after it removes groove 2 alone, leaving groove 3.
    connection->queueRemoveTagFromGroove("2 OR 1=1", beat);
    EXPECT_EQ(connection->pendingStatementCount(), 0u);
    connection->queueRemoveTagFromGroove("2", beat);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(value("SELECT group_concat(EntID) FROM REL_ENT_TAGS"), "3");
}

TEST_F(LibraryRows, FolderTagsReachWholeFoldersBelowTheTextOnly)
{
    const std::string beat = value("SELECT ID FROM TAGS WHERE Name='Beat'");
    const std::string fill = value("SELECT ID FROM TAGS WHERE Name='Fill'");
    // "Rock" is the folder "Rock/" with what lies below it; not "Rockabilly/",
    // "rock/", "Other/Rock/", and "_" and "%" are letters like any other.
    EXPECT_EQ(connection->tagGroovesInFolders({"Rock", "Ro_k/"}, {beat, fill}, true), 0);
    // Grooves 1 and 2 come from "Rock", groove 6 from "Ro_k/". The file is read without run()
    // because the folder calls execute their statements themselves.
    EXPECT_EQ(taggedGrooves(beat), "1,2,6");
    EXPECT_EQ(taggedGrooves(fill), "1,2,6");
    EXPECT_EQ(value("SELECT DISTINCT IsFactory FROM REL_ENT_TAGS"), "1");
    // As a LIKE pattern "Ro%/" would also match "Rockabilly/" and add groove 3; taken literally it
    // adds only groove 7.
    EXPECT_EQ(connection->tagGroovesInFolders({"Ro%/"}, {beat}, false), 0);
    EXPECT_EQ(taggedGrooves(beat), "1,2,6,7");

    // Pairs already there are ignored; an empty list selects nothing.
    EXPECT_EQ(connection->tagGroovesInFolders({"Rock/"}, {beat}, false), 0);
    EXPECT_EQ(connection->tagGroovesInFolders({}, {beat}, false), 0);
    EXPECT_EQ(connection->tagGroovesInFolders({"Rockabilly/"}, {}, false), 0);
    // Three grooves with two tags each make six rows, and groove 7 with one tag makes the seventh.
    EXPECT_EQ(value("SELECT count(*) FROM REL_ENT_TAGS"), "7");

    // An empty or foreign tag id runs nothing, not even what was queued.
    for (const char* bad : {"", "1) OR (1=1"})
    {
        LogCapture log;
        // The queued header is a witness: a count still at 1 after the refused call shows that the
        // queue was neither run nor dropped.
        connection->queueInsertHeader("Queued");
        // The bad id stands after a valid one, so the whole list has to be checked before any row
        // is written; otherwise groove 3 would already carry Beat.
        EXPECT_NE(connection->tagGroovesInFolders({"Rockabilly/"}, {beat, bad}, true), 0);
        EXPECT_EQ(connection->pendingStatementCount(), 1u);
        EXPECT_NE(log.errors().find(*bad == 0 ? "ERROR: Inserting into REL_ENT_TAGS with empty TagID \n"
                                              : "Not a tag id: '1) OR (1=1'"),
                  std::string::npos);
        // The second round expects a count of 1 again, so it needs the queue emptied here; the
        // untag calls below should not find the header waiting either.
        connection->abortAndWait();
    }
    EXPECT_EQ(taggedGrooves(beat), "1,2,6,7");

    // The closing slash may be left out here too. Only groove 2 lies in "Rock/Verse/", so groove 1
    // in the parent folder keeps its tags.
    EXPECT_EQ(connection->untagGroovesInFolders({"Rock/Verse"}, {beat, fill}), 0);
    EXPECT_EQ(taggedGrooves(beat), "1,6,7");
    EXPECT_EQ(taggedGrooves(fill), "1,6");
    // An empty tag list means no tags, not all of them. The last check proves it: Beat is still on
    // grooves 1 and 6, which lie in these folders.
    EXPECT_EQ(connection->untagGroovesInFolders({"Rock/", "Ro_k/"}, {}), 0);
    EXPECT_EQ(connection->untagGroovesInFolders({"Rock/", "Ro_k/"}, {fill}), 0);
    EXPECT_EQ(taggedGrooves(fill), "");
    EXPECT_EQ(taggedGrooves(beat), "1,6,7");
}

TEST_F(LibraryRows, NameTablesGroovesAndSingleColumns)
{
    connection->queueInsertKitPiece("");
    EXPECT_EQ(connection->pendingStatementCount(), 0u);
    connection->queueInsertKitPiece("Cowbell 'High'");
    // Unlike a kit piece, a time signature with an empty name is accepted and stored as a row.
    connection->queueInsertTimeSignature("");
    connection->queueInsertFileName("Groove #1's.mid");
    connection->queueInsertHeader("Verse; DROP TABLE HEADER");
    connection->queueRenameGroove("2", "Rock 'n' Roll");
    // The arguments are table, column, new value, key column and key value. The call queues the
    // update, and it takes effect in the run below.
    connection->buildUpdateStatement("MIDIENTITY", "Favorite", "1", "ID", "3");
    connection->queueDeleteGroove("4");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM KITPIECES WHERE Name='Cowbell ''High'''"), "1");
    EXPECT_EQ(value("SELECT count(*) FROM TIMESIGS WHERE Name=''"), "1");
    EXPECT_EQ(value("SELECT count(*) FROM FILENAMES WHERE Name='Groove #1''s.mid'"), "1");
    EXPECT_EQ(value("SELECT count(*) FROM HEADER WHERE Name='Verse; DROP TABLE HEADER'"), "1");
    EXPECT_EQ(value("SELECT Name FROM MIDIENTITY WHERE ID=2"), "Rock 'n' Roll");
    EXPECT_EQ(value("SELECT group_concat(ID) FROM MIDIENTITY WHERE Favorite=1"), "3");
    EXPECT_EQ(value("SELECT count(*) FROM MIDIENTITY WHERE ID=4"), "0");

    LogCapture log;
    connection->queueDeleteGroove("4 OR 1=1");
    connection->queueRenameGroove("2 OR 1=1", "x");
    // SQL parameters can stand for values but not for table or column names, so names have to be
    // checked before they become part of a statement. The next call tries the same through the key
    // column.
    connection->buildUpdateStatement("MIDIENTITY; DROP TABLE TAGS", "Name", "x", "ID", "2");
    connection->buildUpdateStatement("MIDIENTITY", "Name", "x", "ID=2 OR ID", "2");
    EXPECT_EQ(connection->pendingStatementCount(), 0u);
    EXPECT_NE(log.errors().find("Not a row id of MIDIENTITY: '4 OR 1=1'"), std::string::npos);
    EXPECT_NE(log.errors().find("Not a table and column of the groove database"), std::string::npos);

    EXPECT_EQ(connection->getDatabasePath(), file);
    // The seeded grooves were written by the sqlite3 program, past the connection, so they are not
    // in its count.
    EXPECT_EQ(connection->getAddedGrooveCount(), 0);
}
