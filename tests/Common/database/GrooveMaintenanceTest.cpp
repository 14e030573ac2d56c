// Record maintenance checked through the sqlite3 program: favourites marked
// in any number, folder removal and moves on whole folders only, genres whose
// grooves survive, the cleanup of unreferenced names, favourite lists with
// library parents and the exact library path tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/GrooveMaintenance.h"
#include "database/SQLMidiConnection.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// A final newline adds no empty last entry: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The grooves made here all have the file name "1.mid" and differ by folder alone, so in the
// folder tests the number of grooves equals the number of PATHS rows.
class RecordMaintenance : public dbtest::GrooveDatabaseTest
{
protected:

    // One groove per folder (file "<n>.mid") of library lib, header hdr.
    void addGrooves(const std::string& lib, const std::vector<std::string>& folders, const std::string& header)
    {
        // The empty Version makes this a user library in the path tests; a test that needs a
        // versioned one sets the column afterwards. A second call inserts "1.mid" again and must
        // still pass without output.
        std::string text = "INSERT INTO LIBRARY(Name, Path, Version) VALUES('" + lib + "','" + lib + "','');"
                           "INSERT INTO HEADER(Name) VALUES('" + header + "');"
                           "INSERT INTO FILENAMES(Name) VALUES('1.mid');";
        for (const std::string& folder : folders)
        {
            std::string quoted = folder;
            // Doubles each single quote for SQL. In "/Midi/It's Rock/" the quote is at 8; after
            // the insert the pair fills 8 and 9, and the search goes on at 10. Going on at 9 would
            // find the same quote again without end.
            for (size_t at = quoted.find('\''); at != std::string::npos; at = quoted.find('\'', at + 2))
                quoted.insert(at, "'");
            // The groove finds its folder, library and header by name. A lookup that finds nothing
            // yields NULL rather than an error, so the genre 'Any' has to be in the table
            // beforehand.
            text += "INSERT INTO PATHS(Path) VALUES('" + quoted + "');"
                    "INSERT INTO MIDIENTITY(Name, FilenameID, PathID, LibraryID, HeaderID, GenreID) SELECT '1',"
                    " (SELECT ID FROM FILENAMES WHERE Name='1.mid'), (SELECT ID FROM PATHS WHERE Path='" + quoted
                    + "'), (SELECT ID FROM LIBRARY WHERE Path='" + lib + "'), (SELECT ID FROM HEADER WHERE Name='"
                    + header + "'), (SELECT ID FROM GENRE WHERE Name='Any');";
        }
        ASSERT_EQ(sql(text), "");
    }

    std::string paths() const
    {
        // The inner select fixes the order before group_concat joins the paths. It sorts by bytes:
        // "Ro_k" comes before "Rockabilly", and both before "rock". The program's output ends in a
        // newline, which callers add to what they expect.
        return sqliteCli(file, "SELECT group_concat(Path, '|') FROM (SELECT Path FROM PATHS ORDER BY Path)");
    }
};

// Look-alike folders of the one removed: other case, LIKE wildcards as
// letters, a quote, and the same name inside another library's folder.
const std::vector<std::string> kLookAlikeFolders = {"/Midi/Rock/", "/Midi/Rock/Fills/", "/Midi/Rockabilly/",
                                                    "/Midi/rock/", "/Midi/Ro_k/", "/Midi/100%/", "/Midi/It's Rock/",
                                                    "/Other/Midi/Rock/"};

// Removal must compare whole folder names exactly. LIKE ignores the case of ASCII letters and
// reads "_" and "%" as wildcards, so a plain pattern for "/Midi/Ro_k/" would also take
// "/Midi/rock/", and a bare prefix "/Midi/Rock" would take "/Midi/Rockabilly/".
TEST_F(RecordMaintenance, FolderRemovalTakesTheFolderAndWhatLiesBelowItOnly)
{
    addGrooves("/Midi", kLookAlikeFolders, "H");
    // The cases build on each other: each starts from the folders the one before it left, so their
    // order matters. The first removes two of the eight, "/Midi/Rock/" and its "Fills/". The last
    // names a mere beginning of "Rockabilly" and removes nothing.
    const struct
    {
        const char* removed;
        const char* left;
    } cases[] = {
        {"/Midi/Rock", "/Midi/100%/|/Midi/It's Rock/|/Midi/Ro_k/|/Midi/Rockabilly/|/Midi/rock/|/Other/Midi/Rock/"},
        {"\\Midi\\Ro_k\\", "/Midi/100%/|/Midi/It's Rock/|/Midi/Rockabilly/|/Midi/rock/|/Other/Midi/Rock/"},
        {"/Midi/100%/", "/Midi/It's Rock/|/Midi/Rockabilly/|/Midi/rock/|/Other/Midi/Rock/"},
        {"/Midi/It's Rock/", "/Midi/Rockabilly/|/Midi/rock/|/Other/Midi/Rock/"},
        {"/Midi/R", "/Midi/Rockabilly/|/Midi/rock/|/Other/Midi/Rock/"},   // no folder "R"
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.removed);
        // This call only queues the removal; executeQueue() carries it out. The queue outlives the
        // temporary GrooveMaintenance object because the connection runs it afterwards.
        GrooveMaintenance(*connection).queueRemovePathsLike(c.removed);
        ASSERT_EQ(connection->executeQueue(), 0);
        EXPECT_EQ(paths(), std::string(c.left) + "\n");
        // The grooves of the removed folders went with them, no others.
        EXPECT_EQ(value("SELECT count(*) FROM MIDIENTITY"), value("SELECT count(*) FROM PATHS"));
    }
}

TEST_F(RecordMaintenance, FolderMoveRewritesTheFolderAndItsSubfoldersAndRenamesTheirHeader)
{
    // The look-alikes carry the header "Rock" as well, so a header change that went by the name
    // and not by the folder would show on them.
    addGrooves("C:/Midi", {"C:/Midi/Rock/", "C:/Midi/Rockabilly/", "C:/Midi/rock/", "C:/Midi/Ro_k/"}, "Rock");
    // This subfolder belongs to a second library, yet it has to move with its parent: the move
    // goes by folder path, not by library.
    addGrooves("C:/Midi/Rock/Fills", {"C:/Midi/Rock/Fills/"}, "Fills");
    const std::string before = paths();
    // The ids are kept to show that a move rewrites the PATHS rows in place. Deleting and
    // inserting them again could leave the same paths under new ids.
    const std::string idsBefore = value("SELECT group_concat(ID) FROM (SELECT ID FROM PATHS ORDER BY ID)");

    // Backslashes and no final slash read like the database's own form.
    for (const auto& [from, to] : {std::pair {"C:/Midi/Rock/", "C:/Midi/Pop Rock/"},
                                   std::pair {"C:\\Midi\\Pop Rock", "C:\\Midi\\Rock"}})
    {
        SCOPED_TRACE(from);
        ASSERT_TRUE(GrooveMaintenance(*connection).moveFolder(from, to));
        // The first move ends at "Pop Rock" and the second returns to "Rock". The second needs the
        // first to have worked, and after both the paths must equal the starting list.
        const std::string moved = std::string(to).find("Pop") != std::string::npos ? "Pop Rock" : "Rock";
        // Grooves directly in the folder take its name as header, those in
        // Fills keep theirs, the look-alikes keep "Rock".
        std::vector<std::string> expected = {"C:/Midi/" + moved + "/=" + moved, "C:/Midi/" + moved + "/Fills/=Fills",
                                             "C:/Midi/Ro_k/=Rock", "C:/Midi/Rockabilly/=Rock", "C:/Midi/rock/=Rock"};
        // The place of the moved folder changes with its name: "Pop Rock" sorts before "Ro_k",
        // while "Rock" sorts after it. Sorting the finished lines agrees with ORDER BY P.Path,
        // since "=" comes before the "F" of "Fills".
        std::sort(expected.begin(), expected.end());
        std::string listing;
        for (const std::string& line : expected)
            listing += line + "\n";
        EXPECT_EQ(sqliteCli(file, "SELECT P.Path || '=' || H.Name FROM MIDIENTITY M JOIN PATHS P ON P.ID = M.PathID"
                                  " JOIN HEADER H ON H.ID = M.HeaderID ORDER BY P.Path"),
                  listing);
        // Rows keep their ids, and no folder row is added or lost.
        EXPECT_EQ(value("SELECT group_concat(ID) FROM (SELECT ID FROM PATHS ORDER BY ID)"), idsBefore);
    }
    EXPECT_EQ(paths(), before);

    // A move onto a folder that exists is refused as a whole.
    LogCapture log;
    // The two names differ in case alone and are separate folders here. Carrying on would put two
    // folders on one path.
    EXPECT_FALSE(GrooveMaintenance(*connection).moveFolder("C:/Midi/Rock/", "C:/Midi/rock/"));
    EXPECT_NE(log.errors().find("C:/Midi/rock/ exists already"), std::string::npos) << log.errors();
    EXPECT_EQ(paths(), before);
    // A folder cannot move below itself. "Deeper/" does not exist, so this refusal does not rest
    // on the rule for existing folders.
    EXPECT_FALSE(GrooveMaintenance(*connection).moveFolder("C:/Midi/Rock/", "C:/Midi/Rock/Deeper/"));
    EXPECT_EQ(paths(), before);
}

TEST_F(RecordMaintenance, GrooveFilesRenamedMovedAndDeleted)
{
    addGrooves("/Midi", {"/Midi/Rock/", "/Midi/Jazz/"}, "Rock");
    const std::string id = value("SELECT M.ID FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID WHERE P.Path='/Midi/Rock/'");

    // A rename is a move within the same folder. The empty last argument leaves the header at
    // "Rock", and the groove's own name follows the file name without its extension. Both grooves
    // refer to the same "1.mid" row, so the new name must not be written into that shared row.
    ASSERT_TRUE(GrooveMaintenance(*connection).moveGrooveFile("/Midi/Rock/", "/Midi/Rock/",
                                                              "1.mid", "Verse.mid", "/Midi", ""));
    EXPECT_EQ(sqliteCli(file, "SELECT M.ID, M.Name, F.Name, P.Path, H.Name FROM MIDIENTITY M JOIN PATHS P ON"
                              " P.ID=M.PathID JOIN FILENAMES F ON F.ID=M.FilenameID JOIN HEADER H ON H.ID=M.HeaderID"
                              " WHERE M.ID=" + id),
              id + "|Verse|Verse.mid|/Midi/Rock/|Rock\n");
    // Neither the folder "/Midi/New/" nor the header "New" is in the tables yet, so the move has
    // to add both. The groove keeps its id, by which the next query finds it.
    ASSERT_TRUE(GrooveMaintenance(*connection).moveGrooveFile("/Midi/Rock/", "/Midi/New/",
                                                              "Verse.mid", "Verse.mid", "/Midi", "New"));
    EXPECT_EQ(sqliteCli(file, "SELECT P.Path, H.Name FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID"
                              " JOIN HEADER H ON H.ID=M.HeaderID WHERE M.ID=" + id),
              "/Midi/New/|New\n");
    // Unknown groove, and a place another groove holds.
    EXPECT_FALSE(GrooveMaintenance(*connection).moveGrooveFile("/Midi/Rock/", "/Midi/X/",
                                                               "Verse.mid", "X.mid", "/Midi", ""));
    {
        LogCapture log;
        // The Jazz groove still has the name "1.mid", so the destination is taken.
        EXPECT_FALSE(GrooveMaintenance(*connection).moveGrooveFile("/Midi/New/", "/Midi/Jazz/",
                                                                   "Verse.mid", "1.mid", "/Midi", ""));
    }
    // Neither refusal may leave the groove half moved.
    EXPECT_EQ(value("SELECT P.Path FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID WHERE M.ID=" + id), "/Midi/New/");

    // The folder is given with backslashes and must still match the stored "/Midi/New/". The Jazz
    // groove is the one that remains.
    EXPECT_EQ(GrooveMaintenance(*connection).deleteGrooveByFile("\\Midi\\New\\", "Verse.mid", "/Midi"), 0);
    EXPECT_EQ(value("SELECT count(*) FROM MIDIENTITY"), "1");
}

TEST_F(RecordMaintenance, GenresKeepTheirGroovesAndReportWhatTheyRefuse)
{
    addGrooves("/Midi", {"/Midi/A/", "/Midi/B/"}, "H");
    ASSERT_EQ(GrooveMaintenance(*connection).addGenre("Metal"), 0);
    // Adding a genre that exists counts as success and adds no second row.
    ASSERT_EQ(GrooveMaintenance(*connection).addGenre("Metal"), 0);
    EXPECT_EQ(value("SELECT count(*) FROM GENRE WHERE Name='Metal'"), "1");
    const std::string metal = value("SELECT ID FROM GENRE WHERE Name='Metal'");
    const std::string any = value("SELECT ID FROM GENRE WHERE Name='Any'");
    ASSERT_EQ(GrooveMaintenance(*connection).addGenre("Punk"), 0);
    const std::string punk = value("SELECT ID FROM GENRE WHERE Name='Punk'");

    // Both changes wait in the queue until runPendingSql() below, so nothing reaches the table
    // yet.
    GrooveMaintenance(*connection).queueSetGenre(value("SELECT min(ID) FROM MIDIENTITY"), metal);
    GrooveMaintenance(*connection).queueSetPriority(value("SELECT min(ID) FROM MIDIENTITY"), "7");
    {
        LogCapture log;
        // Bad values are refused when they are queued, not when the queue runs. Had "high" been
        // queued, it would follow the 7 and replace it; "1 OR 1=1" as a groove id would match both
        // grooves.
        GrooveMaintenance(*connection).queueSetPriority(value("SELECT min(ID) FROM MIDIENTITY"), "high");
        GrooveMaintenance(*connection).queueSetGenre("1 OR 1=1", metal);
        EXPECT_NE(log.errors().find("Not a priority: 'high'"), std::string::npos);
    }
    ASSERT_EQ(connection->runPendingSql(false), 0);
    // The genre changed in the base table, so the documents are rebuilt here. The searches at the
    // end run without another rebuild and so show what deleteGenre() itself updates.
    ASSERT_EQ(connection->rebuildFullText(), 0);
    EXPECT_EQ(value("SELECT GenreID || ' ' || Prio FROM MIDIENTITY ORDER BY ID LIMIT 1"), metal + " 7");

    LogCapture log;
    // Two genres under one name could not be told apart, so the rename is refused while "Punk"
    // exists.
    EXPECT_FALSE(GrooveMaintenance(*connection).renameGenre(metal, "Punk"));
    EXPECT_NE(log.errors().find("another genre has that name"), std::string::npos);
    EXPECT_TRUE(GrooveMaintenance(*connection).renameGenre(metal, "Heavy Metal"));
    EXPECT_EQ(value("SELECT Name FROM GENRE WHERE ID=" + metal), "Heavy Metal");

    // 'Any' is where the grooves of a deleted genre go, so it cannot be deleted itself.
    EXPECT_FALSE(GrooveMaintenance(*connection).deleteGenre(any));
    EXPECT_TRUE(GrooveMaintenance(*connection).deleteGenre(punk));   // unused
    EXPECT_TRUE(GrooveMaintenance(*connection).deleteGenre(metal));  // used: its groove moves to 'Any'
    // The id is gone by now, and deleting it a second time reports failure.
    EXPECT_FALSE(GrooveMaintenance(*connection).deleteGenre(metal));
    // The sum counts grooves whose genre is 'Any'. A groove deleted along with its genre would
    // give "1 1", and one left with a NULL genre "2 1".
    EXPECT_EQ(value("SELECT count(*) || ' ' || sum(GenreID = " + any + ") FROM MIDIENTITY"), "2 2");
    EXPECT_EQ(value("SELECT count(*) FROM GENRE"), "1");
    // The moved groove's search document names its new genre.
    EXPECT_EQ(value("SELECT count(*) FROM ent_fts WHERE content MATCH 'g" + any + "'"), "2");
    EXPECT_EQ(value("SELECT count(*) FROM ent_fts WHERE content MATCH 'g" + metal + "'"), "0");
}

// In SQL, x NOT IN (1, NULL) is NULL, not true, for any x other than 1. A cleanup that compared
// ids with a list holding one NULL would therefore remove nothing, which is what the NULL HeaderID
// set below provokes.
TEST_F(RecordMaintenance, CleanupRemovesUnreferencedNamesDespiteNullReferences)
{
    addGrooves("LibA", {"LibA/1/", "LibA/2/"}, "HA");
    addGrooves("LibB", {"LibB/1/"}, "HB");
    ASSERT_EQ(sql("INSERT INTO HEADER(Name) VALUES('unused');"
                  "INSERT INTO LIBRARY(Name, Path) VALUES('empty', 'empty');"
                  "UPDATE MIDIENTITY SET HeaderID = NULL WHERE PathID = (SELECT ID FROM PATHS WHERE Path='LibA/2/');"),
              "");
    // Removing a library is the first of two steps: its grooves go now, while the names they used
    // stay until cleanupUnreferencedRows().
    ASSERT_EQ(GrooveMaintenance(*connection).removeLibraryByPath("LibB"), 0);
    // Its grooves went at once; its folder and header only with the cleanup.
    EXPECT_EQ(value("SELECT count(*) FROM MIDIENTITY"), "2");
    EXPECT_EQ(value("SELECT count(*) FROM PATHS WHERE Path='LibB/1/'"), "1");

    ASSERT_EQ(GrooveMaintenance(*connection).cleanupUnreferencedRows(), 0);
    // "HA" survives through the one groove that still refers to it; "HB" and "unused" go. The file
    // name "1.mid" was shared with LibB and stays because LibA's grooves use it.
    EXPECT_EQ(sqliteCli(file, "SELECT group_concat(Name) FROM (SELECT Name FROM HEADER ORDER BY Name);"
                              "SELECT group_concat(Path) FROM (SELECT Path FROM LIBRARY ORDER BY Path);"
                              "SELECT group_concat(Path) FROM (SELECT Path FROM PATHS ORDER BY Path);"
                              "SELECT count(*) FROM FILENAMES;"),
              "HA\nLibA\nLibA/1/,LibA/2/\n1\n");
}

TEST_F(RecordMaintenance, FavouritesOfAnyNumberAreMarkedExactly)
{
    ASSERT_TRUE(dbtest::makeGrooveDatabase(dir.file("many.db"), 10400, 2, 6, 5));
    reopen("many.db");
    const std::vector<std::string> keys = lines(sqliteCli(
        file, "SELECT M.ID || '|' || P.Path || '|' || F.Name || '|' || L.Path FROM MIDIENTITY M JOIN PATHS P ON"
              " P.ID=M.PathID JOIN FILENAMES F ON F.ID=M.FilenameID JOIN LIBRARY L ON L.ID=M.LibraryID ORDER BY M.ID"));
    // The loop below reads keys[keys.size() - 1 - i] for up to 10000 entries. With fewer keys the
    // unsigned index would wrap round.
    ASSERT_GE(keys.size(), 10000u);

    for (const size_t count : {size_t {0}, size_t {1}, size_t {494}, size_t {495}, size_t {10000}})
    {
        SCOPED_TRACE(count);
        // Marks from the previous count would otherwise add to this one. With count 0 the list is
        // empty, and the call must succeed and mark nothing.
        ASSERT_EQ(sql("UPDATE MIDIENTITY SET Favorite = 0;"), "");
        std::vector<FavoriteEntry> entries;
        std::vector<long> ids;
        // From the last groove backwards.
        for (size_t i = 0; entries.size() < count; ++i)
        {
            // A key such as "5|Lib/A/|1.mid|Lib" splits into id, folder, file and library. The id
            // is kept for the expected result alone; the entry names its groove by the other
            // three.
            std::vector<std::string> part;
            std::istringstream in(keys[keys.size() - 1 - i]);
            for (std::string piece; std::getline(in, piece, '|');)
                part.push_back(piece);
            ids.push_back(std::stol(part[0]));
            entries.push_back({part[1], part[2], part[3], 0});
        }
        // An entry without a groove must neither fail the call nor mark anything. It makes the
        // list one longer than count, so 494 passes 495 entries.
        if (count > 0)
            entries.push_back({"_MRV2MIDI_1/nowhere/", "Groove 1.mid", "_MRV2MIDI_1", 0});   // names no groove
        ASSERT_EQ(connection->markFavorites(entries), 0);
        // Exactly the named grooves carry the mark.
        std::sort(ids.begin(), ids.end());
        std::string expected;
        for (const long id : ids)
            expected += (expected.empty() ? "" : ",") + std::to_string(id);
        EXPECT_EQ(value("SELECT group_concat(ID) FROM (SELECT ID FROM MIDIENTITY WHERE Favorite = 1 ORDER BY ID)"),
                  expected);
    }
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_temp_master"), "0");
}

TEST_F(RecordMaintenance, FavouriteListsAndLibraryPathTests)
{
    // The favourite in "Elsewhere/" belongs to Child but lies outside its path, so there is no
    // library part to exchange for the parent's. "Child/A/" does get a copy, "Parent/A/", whose
    // library stays Child.
    addGrooves("Lib", {"Lib/A/", "Lib/B/"}, "H");
    addGrooves("Child", {"Child/A/", "Elsewhere/"}, "H");
    addGrooves("User", {"User/A/"}, "H");
    ASSERT_EQ(sql("UPDATE LIBRARY SET Version='2' WHERE Path IN('Lib','Child');"
                  "UPDATE MIDIENTITY SET Favorite = 1 WHERE PathID IN(SELECT ID FROM PATHS WHERE Path IN"
                  "('Lib/A/','Child/A/','Elsewhere/'));"
                  "INSERT INTO LIBRARY_PARENTS(LibraryID, ParentKey) SELECT ID, 'Parent' FROM LIBRARY WHERE Path='Child';"
                  "INSERT INTO LIBRARY_PARENTS(LibraryID, ParentKey) VALUES(NULL, 'stray');"),
              "");
    // Sorted: the lists come in the order SQLite returns the rows.
    auto text = [](const std::vector<FavoriteEntry>& entries) {
        std::vector<std::string> items;
        for (const FavoriteEntry& e : entries)
            items.push_back(e.path + "," + e.fileName + "," + e.libraryPath + ";");
        std::sort(items.begin(), items.end());
        std::string out;
        for (const std::string& item : items)
            out += item;
        return out;
    };
    // An empty library id means the favourites of all libraries.
    EXPECT_EQ(text(connection->getFavoriteFiles("")), "Child/A/,1.mid,Child;Elsewhere/,1.mid,Child;Lib/A/,1.mid,Lib;");
    const std::string child = value("SELECT ID FROM LIBRARY WHERE Path='Child'");
    EXPECT_EQ(text(connection->getFavoriteFilesByLibraryName(child)), "Child/A/,1.mid,Child;Elsewhere/,1.mid,Child;");
    EXPECT_EQ(text(connection->getFavoriteFiles(value("SELECT ID FROM LIBRARY WHERE Path='User'"))), "");
    // A parent's copy only where the folder holds the library path; the
    // stray NULL parent row hides no library without parents.
    EXPECT_EQ(text(connection->getFavoriteFilesWithParents()),
              "Child/A/,1.mid,Child;Elsewhere/,1.mid,Child;Lib/A/,1.mid,Lib;Parent/A/,1.mid,Child;");

    // Toggled one by one, as the browser does.
    ASSERT_EQ(connection->setFavoriteByFile("Lib/B/", "1.mid", "1"), 0);
    EXPECT_EQ(connection->setFavoriteByFile("Lib/C/", "1.mid", "1"), 0);   // no such groove: nothing
    // This takes back the mark of "Lib/A/", so that "Lib/B/", set just before, is the one left in
    // Lib's list.
    ASSERT_EQ(connection->setFavorite(value("SELECT M.ID FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID"
                                            " WHERE P.Path='Lib/A/'"), "0"), 0);
    {
        LogCapture log;
        // Both arguments are checked: a mark or a groove id that is more than a number gives a
        // result other than 0, and the list read next is unchanged by it.
        EXPECT_NE(connection->setFavorite("1", "1; DROP TABLE GENRE"), 0);
        EXPECT_NE(connection->setFavorite("1 OR 1=1", "1"), 0);
    }
    EXPECT_EQ(text(connection->getFavoriteFiles(value("SELECT ID FROM LIBRARY WHERE Path='Lib'"))), "Lib/B/,1.mid,Lib;");

    connection->loadDefaultIds(true);
    // Paths must match exactly: another case, a final slash or backslash and the empty path are
    // all unknown. A known path is either a user or a versioned one, so the row for "Lib" has true
    // for has and versioned and false for user.
    const struct
    {
        const char* path;
        bool has, user, versioned;
    } cases[] = {
        {"Lib", true, false, true},   {"User", true, true, false}, {"lib", false, false, false},
        {"Lib/", false, false, false}, {"User\\", false, false, false}, {"", false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(connection->hasLibraryPath(c.path), c.has);
        EXPECT_EQ(connection->isUserLibraryPath(c.path), c.user);
        EXPECT_EQ(connection->isVersionedLibraryPath(c.path), c.versioned);
    }

    // The path lists, sorted: every LIBRARY row's, and those of the rows
    // without a version.
    auto joined = [](std::vector<std::string> list) {
        std::sort(list.begin(), list.end());
        std::string out;
        for (const std::string& item : list)
            out += (out.empty() ? "" : "|") + item;
        return out;
    };
    // The expected lists are read from the table instead of written out, so they also cover
    // LIBRARY rows this test did not add. The sort in joined() matches SQLite's byte order.
    EXPECT_EQ(joined(connection->libraryPaths()),
              sqliteValue(file, "SELECT group_concat(Path, '|') FROM (SELECT Path FROM LIBRARY ORDER BY Path)"));
    // IFNULL makes a NULL version count like an empty one. A plain comparison with '' would drop
    // such rows.
    EXPECT_EQ(joined(connection->userLibraryPaths()),
              sqliteValue(file, "SELECT group_concat(Path, '|') FROM (SELECT Path FROM LIBRARY"
                                " WHERE IFNULL(Version, '') = '' ORDER BY Path)"));
}

}  // namespace
