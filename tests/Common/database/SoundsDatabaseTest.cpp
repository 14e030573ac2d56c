// The sounds database: its file format against a hand-written schema read by
// the sqlite3 program, merges against a Python projection on natural keys,
// all-or-nothing merges and exports, the search and filter lists against a
// Python set-logic oracle, and the tag and lookup edits.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <sqlite3.h>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "database/SQLQuery.h"
#include "database/SQLSoundsConnection.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

// All helper scripts and the reference schema are found through this one macro, so a test names
// only the bare file.
std::string dataFile(const char* name)
{
    return std::string(MAROVIA_TEST_DATA_DIR) + "/" + name;
}

// data/make_sounds_db.py: libraries x positions x drums x 4 tools x 2 snare
// settings, lookups and tags inserted in a shuffled order.
bool makeSounds(const std::string& file, int libraries, int firstLibrary, int positions, int drums, int seed,
                int broken = 0)
{
    // The file name goes through shell quoting because some tests use names with quotes and
    // blanks. A count follows from the arguments: 1 library x 5 positions x 3 drums x 8 gives 120
    // sounds. Only the exit code is looked at, so callers wrap the call in ASSERT_TRUE.
    return testsupport::runCommand(std::string(testsupport::kPython) + " "
                                   + testsupport::shellQuote(dataFile("make_sounds_db.py")) + " "
                                   + testsupport::shellQuote(file) + " --libraries " + std::to_string(libraries)
                                   + " --first-library " + std::to_string(firstLibrary) + " --positions "
                                   + std::to_string(positions) + " --drums " + std::to_string(drums) + " --seed "
                                   + std::to_string(seed) + " --broken " + std::to_string(broken))
               .exitCode
           == 0;
}

// data/sounds_oracle.py; "ok\n" or its findings.
std::string soundsOracle(const std::string& arguments)
{
    // The arguments are pasted in as they come, so callers quote each path with shellArg first.
    // The text is returned instead of the exit code, so that a failed comparison prints the
    // oracle's findings. A script that dies early fails too, since its output is not "ok\n".
    return testsupport::runCommand(std::string(testsupport::kPython) + " "
                                   + testsupport::shellQuote(dataFile("sounds_oracle.py")) + " " + arguments)
        .output;
}

std::string shellArg(const std::string& file)
{
    return testsupport::shellQuote(file);
}

// The sounds of one library on natural keys with their kept values, lookup
// names and tags, as the sqlite3 program reads them.
std::string libraryProjection(const std::string& file, const std::string& libId)
{
    // No row ids are printed, because a merge may give the same sound another id in each file.
    // Sorting the tag names inside the subquery and the rows by the first five columns makes the
    // text independent of insertion order. The joins are inner ones, so a sound lacking a lookup
    // row would drop out of the text. The key is pasted into an SQL literal and must hold no
    // single quote.
    return sqliteCli(file, "SELECT L.LibID, S.PosIx, S.DrumIx, S.ToolIx, S.SnareOn, S.Name, S.Height, S.Width,"
                           " S.NrArticulations, K.Name, G.Name, T.Name, M.Name, (SELECT group_concat(n, ',') FROM"
                           " (SELECT TG.Name || '/' || TA.Name AS n FROM REL_ENT_TAGS R JOIN TAGS TA ON TA.ID=R.TagID"
                           " JOIN TAGGROUP TG ON TG.ID=TA.GroupID WHERE R.EntID=S.ID ORDER BY n))"
                           " FROM SOUNDENTITY S JOIN LIBRARY L ON L.ID=S.LibraryID JOIN KITPIECES K ON"
                           " K.ID=S.KitpieceID JOIN GENRE G ON G.ID=S.GenreID JOIN TOOLS T ON T.ID=S.ToolID"
                           " JOIN MANUFACTURER M ON M.ID=S.ManufacturerID WHERE L.LibID='"
                               + libId + "' ORDER BY 1,2,3,4,5;");
}

std::string jsonList(const std::vector<std::string>& ids)
{
    // The ids are not escaped, so this serves plain numeric ids only. {"3", "4"} becomes
    // ["3","4"], and an empty list becomes [].
    std::string json = "[";
    for (size_t i = 0; i < ids.size(); ++i)
        json += (i > 0 ? ",\"" : "\"") + ids[i] + "\"";
    return json + "]";
}

std::string filterJson(const SoundQuery& q)
{
    // All ten lists are written, even empty ones, so every filter object has the same keys.
    return "{\"tagIds\":" + jsonList(q.tagIds) + ",\"excludedTagIds\":" + jsonList(q.excludedTagIds)
           + ",\"libraryIds\":" + jsonList(q.libraryIds) + ",\"excludedLibraryIds\":" + jsonList(q.excludedLibraryIds)
           + ",\"kitPieceIds\":" + jsonList(q.kitPieceIds) + ",\"excludedKitPieceIds\":"
           + jsonList(q.excludedKitPieceIds) + ",\"genreIds\":" + jsonList(q.genreIds) + ",\"excludedGenreIds\":"
           + jsonList(q.excludedGenreIds) + ",\"manufacturerIds\":" + jsonList(q.manufacturerIds)
           + ",\"excludedManufacturerIds\":" + jsonList(q.excludedManufacturerIds) + "}";
}

using dbtest::InsertDenier;

// Each test gets its own file in its own directory. The connection stays open while the sqlite3
// program reads the same file, so the checks see only what has been committed. The directory is
// declared before the connection and therefore outlives it on destruction.
class SoundsDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target = dir.file("sounds.db");
        connection = std::make_unique<SQLSoundsConnection>(target);
        ASSERT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
    }
    void TearDown() override { connection->close(); }

    // The whole content as SQL text. Two equal dumps mean equal rows with equal ids, which is how
    // the tests show that nothing changed.
    std::string dump() const { return sqliteCli(target, ".dump"); }

    // A sound of a new library with every lookup set to the first row.
    std::string addSound(const std::string& libId, int posIx)
    {
        // The library must have been added before, since a sound for an unknown key adds no row.
        // The new id is then looked up by library key, position and the same 0, 0, 1 the sound was
        // added with.
        connection->addSound("snare " + std::to_string(posIx), posIx, 0, libId, 0, 1, 4);
        const std::string id = connection->findSoundId(libId, posIx, 0, 0, 1);
        // The ids set here are genre 1, kit piece 2, tool 1 and manufacturer 3. The index test
        // expects them literally as "k2 g1 m3", so changing one means changing that text.
        connection->setSoundGenreId(id, "1");
        connection->setSoundKitPieceId(id, "2");
        connection->setSoundToolId(id, "1");
        connection->setSoundManufacturerId(id, "3");
        return id;
    }

    testsupport::TempDir dir;
    std::string target;
    std::unique_ptr<SQLSoundsConnection> connection;
};

}  // namespace

TEST(SoundsSchema, NewFileMatchesTheWrittenSchemaWithItsFactoryRows)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("sounds.db");
    {
        // The inner block ends the connection before the sqlite3 program looks at the file.
        SQLSoundsConnection connection(file);
        ASSERT_EQ(connection.open(0, 0, false), 0) << connection.lastError();
        connection.close();
    }
    // This compares text, so the order of the statements and their white space count as well as
    // their meaning.
    EXPECT_EQ(sqliteCli(file, ".schema"), testsupport::readFile(dataFile("sounds_schema_v1.sql")));
    EXPECT_EQ(sqliteValue(file, "PRAGMA user_version"), "1");
    EXPECT_EQ(sqliteValue(file, "SELECT group_concat(ID || '=' || Name, ',') FROM (SELECT * FROM TAGGROUP ORDER BY ID)"),
              "1=Type,2=Instrument Specific");
    // Read in order: 7 type tags, 2 instrument tags, 1 genre, 8 kit pieces, 5 tools and 24
    // manufacturers.
    EXPECT_EQ(sqliteValue(file, "SELECT (SELECT count(*) FROM TAGS WHERE GroupID=1 AND IsFactory=1) || ' ' ||"
                                " (SELECT count(*) FROM TAGS WHERE GroupID=2 AND IsFactory=1) || ' ' ||"
                                " (SELECT count(*) FROM GENRE) || ' ' || (SELECT count(*) FROM KITPIECES) || ' ' ||"
                                " (SELECT count(*) FROM TOOLS) || ' ' || (SELECT count(*) FROM MANUFACTURER)"),
              "7 2 1 8 5 24");
}

TEST(SoundsSchema, ReopenAddsNothingAndRestoresDeletedFactoryRowsUnderTheirGroupNames)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("sounds.db");
    SQLSoundsConnection connection(file);
    ASSERT_EQ(connection.open(0, 0, false), 0);
    connection.close();
    // Opening an existing file runs the setup again. The dump taken here shows afterwards whether
    // that doubled or renumbered any row.
    const std::string first = sqliteCli(file, ".dump");
    ASSERT_EQ(connection.open(0, 0, false), 0);
    connection.close();
    EXPECT_EQ(sqliteCli(file, ".dump"), first);

    // The groups get other ids; the tags still land in the group of their name.
    ASSERT_EQ(sqliteCli(file, "PRAGMA foreign_keys=ON; DELETE FROM TAGGROUP; DELETE FROM TOOLS WHERE Name='Hands';"
                              "INSERT INTO TAGGROUP(ID, Name, IsFactory) VALUES(7, 'Instrument Specific', 1);"),
              "");
    // The file now has no "Type" group, and "Instrument Specific" sits at 7 instead of 2. Setup
    // that relied on the group ids 1 and 2 would go wrong here.
    ASSERT_EQ(connection.open(0, 0, false), 0);
    connection.close();
    // The group that is already there by name keeps its 7, and the missing one gets the next id,
    // 8.
    EXPECT_EQ(sqliteValue(file, "SELECT group_concat(ID || '=' || Name, ',') FROM (SELECT * FROM TAGGROUP ORDER BY ID)"),
              "7=Instrument Specific,8=Type");
    EXPECT_EQ(sqliteValue(file, "SELECT group_concat(Name, ',') FROM (SELECT T.Name FROM TAGS T JOIN TAGGROUP G ON"
                                " G.ID=T.GroupID WHERE G.Name='Instrument Specific' ORDER BY T.ID)"),
              "Snares On,Snares Off");
    // 7 type tags and 2 instrument tags, so restoring them left no duplicates.
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM TAGS"), "9");
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM TOOLS WHERE Name='Hands'"), "1");
}

TEST_F(SoundsDatabase, EverySoundHasADocumentAndADeletedSoundTakesItAndItsTagsAlong)
{
    connection->addLibrary("my_kit", "KIT-1", "1.0");
    connection->refreshLibraries();
    const std::string tagged = addSound("KIT-1", 0);
    const std::string untagged = addSound("KIT-1", 1);
    // Queued edits wait until executeNow, so the index is rebuilt only after that call. Otherwise
    // the expected t2 and t9 could not be in it.
    connection->queueAddEntityTag(tagged, "2", "1");
    connection->queueAddEntityTag(tagged, "9", "0");
    ASSERT_EQ(connection->executeNow(), 0);
    ASSERT_EQ(connection->rebuildFullTextIndex(), 0);
    // A document is the word "all" followed by one letter-and-id term per property: l for library,
    // k for kit piece, g for genre, m for manufacturer and t for each tag. "all" stands in both
    // documents, so a search with nothing but exclusions still has a term to start from.
    EXPECT_EQ(sqliteCli(target, "SELECT rowid, content FROM ent_fts ORDER BY rowid;"),
              tagged + "|all l1 k2 g1 m3 t2 t9\n" + untagged + "|all l1 k2 g1 m3\n");
    // The untagged sound is found and listed.
    connection->pageSize = 10;
    // An empty query matches through "all", so a sound without tags must turn up just like the
    // tagged one.
    connection->search(SoundQuery {}, false);
    EXPECT_EQ(connection->resultRows.size(), 2u);
    EXPECT_EQ(connection->getFilterLists(SoundQuery {}).libraryIds, std::vector<std::string> {"1"});

    ASSERT_EQ(sqliteCli(target, "PRAGMA foreign_keys=ON; DELETE FROM SOUNDENTITY WHERE ID=" + tagged + ";"), "");
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM ent_fts WHERE rowid=" + tagged), "0");
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM REL_ENT_TAGS"), "0");
    const LibraryEntry* library = connection->findLibraryByKey("KIT-1");
    ASSERT_NE(library, nullptr);
    // The display name is derived from the raw one: the underscore becomes a blank and each word
    // gets a capital.
    EXPECT_EQ(library->formattedName, "My Kit");
    // Keys are compared with regard to case.
    EXPECT_EQ(connection->findLibraryByKey("kit-1"), nullptr);
}

TEST_F(SoundsDatabase, MergedLibrariesEqualTheirSourcesOnNaturalKeysAndASecondMergeChangesNothing)
{
    const std::string a = dir.file("a.db");
    const std::string b = dir.file("b.db");
    // Same positions in both, with their own tags; a holds broken sounds.
    ASSERT_TRUE(makeSounds(a, 1, 1, 5, 3, 11, 8));
    // The other library number keeps the two sources apart although their positions and drums
    // coincide. A merge that matched sounds without their library would mix them up.
    ASSERT_TRUE(makeSounds(b, 1, 2, 5, 3, 12));
    ASSERT_TRUE(connection->mergeLibraryDatabase(a, false));
    ASSERT_TRUE(connection->mergeLibraryDatabase(b, false));
    EXPECT_EQ(soundsOracle("merge " + shellArg(target) + " " + shellArg(a) + " " + shellArg(b)), "ok\n");
    // The merge refreshes the library list itself; no refreshLibraries call is needed here.
    EXPECT_EQ(connection->libraries.size(), 2u);
    // The second round of merges must find every row by its natural key. Comparing dumps also
    // catches rows that were deleted and added again under new ids.
    const std::string once = dump();
    ASSERT_TRUE(connection->mergeLibraryDatabase(a, false));
    ASSERT_TRUE(connection->mergeLibraryDatabase(b, false));
    EXPECT_EQ(dump(), once);
}

TEST_F(SoundsDatabase, MergeWithoutTagsAddsNoTagRows)
{
    const std::string a = dir.file("a.db");
    ASSERT_TRUE(makeSounds(a, 2, 1, 3, 2, 5));
    // The factory tags are there from the start, so the check compares the tables before and after
    // instead of expecting them empty.
    const std::string tags = sqliteCli(target, "SELECT * FROM TAGGROUP; SELECT * FROM TAGS;");
    // The second argument set to true leaves the tags out; the sounds themselves still arrive.
    ASSERT_TRUE(connection->mergeLibraryDatabase(a, true));
    EXPECT_EQ(soundsOracle("merge " + shellArg(target) + " " + shellArg(a) + " --without-tags"), "ok\n");
    EXPECT_EQ(sqliteCli(target, "SELECT * FROM TAGGROUP; SELECT * FROM TAGS;"), tags);
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM REL_ENT_TAGS"), "0");
}

TEST_F(SoundsDatabase, FailureAtAnyMergeStepLeavesTheDatabaseAsItWas)
{
    const std::string a = dir.file("a.db");
    const std::string b = dir.file("b.db");
    ASSERT_TRUE(makeSounds(a, 1, 1, 3, 2, 21));
    ASSERT_TRUE(makeSounds(b, 1, 2, 3, 2, 22));
    // With a library already installed, a rollback has existing rows to preserve, not just an
    // empty database to return to.
    ASSERT_TRUE(connection->mergeLibraryDatabase(b, false));   // an installed library with tags
    const std::string before = dump();
    // Nine statements insert rows; creating the merge's index inserts its
    // schema row too.
    constexpr int kInserts = 10;
    // Each round refuses a different INSERT, so the merge breaks off at each stage in turn. If the
    // merge came to need fewer inserts than kInserts, the last round would succeed and fail the
    // test; if it needed more, the later ones would go untried, so the constant has to follow the
    // code.
    for (int k = 1; k <= kInserts; ++k)
    {
        SCOPED_TRACE("INSERT " + std::to_string(k) + " denied");
        LogCapture log;
        InsertDenier denier {k};
        // SQLite asks the authorizer while it compiles a statement, so the denied INSERT fails on
        // being prepared. The denier is a local of this round and must be unregistered before it
        // goes out of scope.
        sqlite3_set_authorizer(connection->handle(), &InsertDenier::authorize, &denier);
        EXPECT_FALSE(connection->mergeLibraryDatabase(a, false));
        sqlite3_set_authorizer(connection->handle(), nullptr, nullptr);
        EXPECT_EQ(dump(), before);
        // Nonzero means that no transaction is open. An unfinished one would also spoil the next
        // round, which uses the same connection.
        EXPECT_NE(sqlite3_get_autocommit(connection->handle()), 0);
        EXPECT_NE(log.errors().find("nothing of it was kept"), std::string::npos);
    }
    // The same connection must still be able to merge after ten failures, so nothing left over
    // from them may stand in the way.
    EXPECT_TRUE(connection->mergeLibraryDatabase(a, false));
    EXPECT_EQ(soundsOracle("merge " + shellArg(target) + " " + shellArg(a) + " " + shellArg(b)), "ok\n");
}

TEST_F(SoundsDatabase, HostileSourcesAreRefused)
{
    const std::string text = dir.file("text.db");
    // SQLite reads a file only when it is first used, so opening this one can seem to work and the
    // refusal may have to come later.
    testsupport::writeFile(text, "not a database at all, just some text that is long enough to be read");
    const std::string view = dir.file("view.db");
    ASSERT_TRUE(makeSounds(view, 1, 1, 2, 2, 3));
    // The view answers the same SELECT as the table it replaces, so querying it would not reveal
    // the difference. The merge has to look at what kind of object carries the name.
    ASSERT_EQ(sqliteCli(view, "ALTER TABLE SOUNDENTITY RENAME TO S2; CREATE VIEW SOUNDENTITY AS SELECT * FROM S2;"),
              "");
    // Each part of the name is a trap for code that pastes it: the single quote ends an SQL
    // literal, the double quote an identifier, and %41 would turn into "A" if the name were read
    // as a URI.
    const std::string quotedName = dir.file("it's \"a\" kit %41.db");
    ASSERT_TRUE(makeSounds(quotedName, 1, 4, 2, 2, 3));
    const std::string before = dump();
    // The missing file belongs here because SQLite by default creates an empty database for an
    // unknown name.
    for (const std::string& file : {text, view, dir.file("missing.db")})
    {
        LogCapture log;
        EXPECT_FALSE(connection->mergeLibraryDatabase(file, false)) << file;
        EXPECT_NE(log.errors().find("Sounds database " + file + " is not merged"), std::string::npos) << log.errors();
        EXPECT_EQ(dump(), before);
    }
    EXPECT_TRUE(connection->mergeLibraryDatabase(quotedName, false));
    EXPECT_EQ(soundsOracle("merge " + shellArg(target) + " " + shellArg(quotedName)), "ok\n");
}

TEST_F(SoundsDatabase, ExportedLibraryMergesBackToTheSameSoundsAndReplacesTheTarget)
{
    const std::string a = dir.file("a.db");
    // Two libraries, of which only the second is exported, so sounds of the first would show up in
    // the count.
    ASSERT_TRUE(makeSounds(a, 2, 1, 4, 3, 31));
    ASSERT_TRUE(connection->mergeLibraryDatabase(a, false));
    const std::string exported = dir.file("it's \"out\".db");
    // An existing sounds database at the target is replaced whole.
    ASSERT_TRUE(makeSounds(exported, 1, 7, 2, 2, 1));
    const SoundExportResult result = connection->exportLibrary(exported, "LIB-2");
    ASSERT_TRUE(result.ok) << result.problem;
    // 4 positions x 3 drums x 8 tool and snare combinations, 96 sounds.
    EXPECT_EQ(result.sounds, 4 * 3 * 8);
    EXPECT_EQ(sqliteValue(exported, "SELECT group_concat(LibID) FROM LIBRARY"), "LIB-2");
    // A file in WAL mode may come with companion files. With a rollback journal, the export is one
    // file that can be passed on by itself.
    EXPECT_EQ(sqliteValue(exported, "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(sqliteValue(exported, "PRAGMA user_version"), "1");
    // These columns do not travel with a library: favorites and priorities go back to 0 and the
    // other three to NULL. That is also why libraryProjection does not read them.
    EXPECT_EQ(sqliteValue(exported, "SELECT count(*) FROM SOUNDENTITY WHERE Favorite<>0 OR Prio<>0 OR Intensity IS NOT"
                                    " NULL OR Length IS NOT NULL OR ExtraInfo IS NOT NULL"),
              "0");
    EXPECT_EQ(sqliteCli(exported, "PRAGMA foreign_key_check"), "");

    const std::string fresh = dir.file("fresh.db");
    {
        SQLSoundsConnection empty(fresh);
        ASSERT_EQ(empty.open(0, 0, true), 0);
        // The exported file is itself a valid merge source, and the way back goes through an empty
        // database with no sounds to hide a loss.
        ASSERT_TRUE(empty.mergeLibraryDatabase(exported, false));
        empty.close();
    }
    const std::string projection = libraryProjection(target, "LIB-2");
    // Without this check two empty texts would compare equal and prove nothing.
    ASSERT_NE(projection, "");
    EXPECT_EQ(libraryProjection(fresh, "LIB-2"), projection);

    // A key with quotes, and one that names no library (the target stays).
    connection->addLibrary("o'brien \"kit\"", "O'Brien \"1\"", "");
    addSound("O'Brien \"1\"", 3);
    // The key holds both kinds of quotes. It replaces the LIB-2 export in the same file, so the
    // count of 1 also shows that none of the 96 older sounds stayed behind.
    const SoundExportResult quotes = connection->exportLibrary(exported, "O'Brien \"1\"");
    EXPECT_TRUE(quotes.ok) << quotes.problem;
    EXPECT_EQ(sqliteValue(exported, "SELECT LibID || ' ' || (SELECT count(*) FROM SOUNDENTITY) FROM LIBRARY"),
              "O'Brien \"1\" 1");
    // An unknown key must be noticed before the target is touched; the dump shows that the earlier
    // export is still there.
    const std::string kept = sqliteCli(exported, ".dump");
    LogCapture log;
    EXPECT_FALSE(connection->exportLibrary(exported, "NO-SUCH").ok);
    EXPECT_EQ(sqliteCli(exported, ".dump"), kept);
    EXPECT_NE(log.errors().find("no library has that key"), std::string::npos);
}

TEST(SoundsExportCrash, KilledExportLeavesThePreviousFileIntact)
{
    testsupport::TempDir dir;
    const std::string source = dir.file("big.db");
    const std::string database = dir.file("sounds.db");
    const std::string exported = dir.file("export.db");
    ASSERT_TRUE(makeSounds(source, 1, 1, 60, 60, 4));   // 28,800 sounds
    {
        SQLSoundsConnection connection(database);
        // This connection is closed before the first fork, because an SQLite connection must not
        // be carried into a child process.
        ASSERT_EQ(connection.open(0, 0, true), 0);
        ASSERT_TRUE(connection.mergeLibraryDatabase(source, false));
        ASSERT_TRUE(connection.exportLibrary(exported, "LIB-1").ok);
        connection.close();
    }
    // Count and id sum together reveal missing or exchanged rows, and the integrity check reveals
    // a half-written file.
    const std::string before = sqliteCli(exported, "SELECT count(*), sum(ID) FROM SOUNDENTITY; PRAGMA integrity_check;");
    // An export keeps the sound ids. The database holds this one library only, so both sums run
    // over the same sounds.
    ASSERT_EQ(before, "28800|" + sqliteValue(database, "SELECT sum(ID) FROM SOUNDENTITY") + "\nok\n");
    for (int round = 0; round < 4; ++round)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            SQLSoundsConnection connection(database);
            const bool ok = connection.open(0, 0, true) == 0 && connection.exportLibrary(exported, "LIB-1").ok;
            // _exit skips the destructors and exit handlers copied from the parent, among them the
            // temporary directory's.
            _exit(ok ? 0 : 1);
        }
        // The waits are 40, 100, 160 and 220 ms, so the kill lands at different stages of opening
        // and exporting.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 60 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The text must be the same whether the child was stopped midway or finished first,
        // because a completed export writes the same sounds again. The timing therefore cannot
        // make the test fail by chance.
        EXPECT_EQ(sqliteCli(exported, "SELECT count(*), sum(ID) FROM SOUNDENTITY; PRAGMA integrity_check;"), before);
    }
}

TEST(SoundsSearchText, MatchExpressions)
{
    // The connection is never opened, since building the expression is pure text work and needs no
    // file.
    SQLSoundsConnection connection("unused.db");
    struct Case
    {
        SoundQuery query;
        // The number of the filter group to leave out. 2 drops the library ids, which turns the
        // library query into plain "all"; 9 drops none of the groups used here.
        int skip;
        const char* expected;
    };
    // Tags are strung together, so a sound needs both t5 and t9. The libraries form one OR group,
    // so either will do. An exclusion comes last and is written as "all NOT g2".
    SoundQuery tagsAndLibraries;
    tagsAndLibraries.tagIds = {"5", "9"};
    tagsAndLibraries.libraryIds = {"3", "4"};
    tagsAndLibraries.excludedGenreIds = {"2"};
    SoundQuery excludedTag;
    excludedTag.excludedTagIds = {"7"};
    // When a group has included ids, its excluded ones are ignored, so l4 does not appear in the
    // result.
    SoundQuery library;
    library.libraryIds = {"3"};
    library.excludedLibraryIds = {"4"};
    // Each exclusion brings its own "all", because NOT needs a term on its left.
    SoundQuery twoExclusions;
    twoExclusions.excludedTagIds = {"1"};
    twoExclusions.excludedGenreIds = {"6"};
    // Ids that are not plain numbers would become operators or brackets in the expression. They
    // are left out and logged, while the valid 4 and 2 beside them still count.
    SoundQuery hostile;
    hostile.tagIds = {"3 OR all", "4"};
    hostile.kitPieceIds = {"1)", "2"};
    const Case cases[] = {
        {tagsAndLibraries, 9, " t5 t9 (l3 OR l4) all NOT g2"},
        {excludedTag, 9, " all NOT t7"},
        {SoundQuery {}, 9, "all"},
        {library, 9, " (l3)"},
        {library, 2, "all"},
        {twoExclusions, 9, " all NOT t1 all NOT g6"},
        {hostile, 9, " t4 (k2)"},
    };
    LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(connection.buildMatchExpression(c.query, c.skip), c.expected);
    EXPECT_NE(log.errors().find("3 OR all"), std::string::npos);
}

TEST(SoundsSearchText, OrderByClauses)
{
    SQLSoundsConnection connection("unused.db");
    struct Case
    {
        // The position in the select list, such as 0 for the sound name and 14 for the genre name.
        // -1 stands for no column and leaves just the priority order. For 2, 22 and 99 the whole
        // clause is empty, even with priority asked for.
        int column;
        int descending;
        bool withPriority;
        const char* expected;
    };
    const Case cases[] = {
        {0, 1, true, " order by SOUNDENTITY.Name DESC,PRIO DESC"},
        {-1, 1, true, " order by PRIO DESC"},
        {-1, 1, false, ""},
        {14, 0, false, " order by GENRE.Name ASC"},
        {2, 1, true, ""},
        {22, 1, true, ""},
        {99, 0, true, ""},
    };
    for (const Case& c : cases)
    {
        connection.setSortOrder(c.column, c.descending);
        EXPECT_EQ(connection.orderByClause(c.withPriority), c.expected) << c.column;
    }
    const std::string list = SQLSoundsConnection::selectList();
    // rfind with position 0 tests for a prefix. The order of the list matters beyond this test:
    // sort columns are counted along it, and the searches below read the sound id from values[0].
    EXPECT_EQ(list.rfind("select \tSOUNDENTITY.ID as EntityID, \tSOUNDENTITY.Name as EntityName, ", 0), 0u);
    EXPECT_TRUE(list.ends_with(", \tMANUFACTURER.ID as ManufacturerID, \tMANUFACTURER.Name as ManufacturerName "));
}

TEST_F(SoundsDatabase, SearchAndFilterListsEqualASetLogicOracleOver20000Sounds)
{
    const std::string source = dir.file("source.db");
    ASSERT_TRUE(makeSounds(source, 5, 1, 25, 20, 77));   // 5 x 25 x 20 x 8 = 20,000
    ASSERT_TRUE(connection->mergeLibraryDatabase(source, false));
    ASSERT_EQ(connection->rebuildFullTextIndex(), 0);
    ASSERT_EQ(sqliteValue(target, "SELECT count(*) FROM SOUNDENTITY"), "20000");
    auto id = [&](const char* sql) { return sqliteValue(target, sql); };
    // Ids are looked up by name, because the merge may number the rows differently from the
    // source.
    const std::string rock = id("SELECT ID FROM GENRE WHERE Name='Rock'");
    const std::string fat = id("SELECT ID FROM TAGS WHERE Name='Fat'");
    const std::string dark = id("SELECT ID FROM TAGS WHERE Name='Dark'");
    const std::string kick = id("SELECT ID FROM KITPIECES WHERE Name='Kick'");
    // Taken from an existing sound, so a filter on it is bound to match something.
    const std::string tama = id("SELECT ManufacturerID FROM SOUNDENTITY LIMIT 1");

    // The first query stays empty and must return all 20,000 sounds.
    std::vector<SoundQuery> queries(8);
    queries[1].libraryIds = {"2", "4"};
    queries[2].tagIds = {fat};
    queries[2].excludedGenreIds = {rock};
    queries[3].excludedTagIds = {fat, dark};
    // The same library is both wanted and excluded, which exercises the rule that included ids
    // win.
    queries[3].libraryIds = {"3"};
    queries[3].excludedLibraryIds = {"3"};
    queries[4].kitPieceIds = {kick};
    queries[4].manufacturerIds = {tama};
    queries[5].excludedLibraryIds = {"1"};
    queries[5].excludedKitPieceIds = {kick};
    queries[6].tagIds = {fat, dark};
    queries[6].genreIds = {rock};
    queries[7].excludedManufacturerIds = {tama};
    queries[7].excludedGenreIds = {rock};

    std::string cases = "[";
    for (size_t n = 0; n < queries.size(); ++n)
    {
        connection->setSortOrder(static_cast<int>(n % 2 == 0 ? 0 : 14), 0);   // inner and outer paging
        // Larger than the whole table, so a single page holds the complete result. It has to be
        // set for each query, because it is back at 0 once the search and the lists are done.
        connection->pageSize = 100000;
        connection->pageOffset = 0;
        connection->search(queries[n], false);
        std::vector<std::string> ids;
        for (const ResultRow& row : connection->resultRows)
            ids.push_back(row.values[0]);
        const SoundFilterLists lists = connection->getFilterLists(queries[n]);
        EXPECT_EQ(connection->pageSize, 0);
        // Each case carries the filter, the ids found and the five lists, so the oracle can work
        // out its own answer from the database file and compare.
        cases += std::string(n > 0 ? "," : "") + "{\"filter\":" + filterJson(queries[n]) + ",\"ids\":"
                 + dbtest::idsJson(ids) + ",\"lists\":{\"tagIds\":" + jsonList(lists.tagIds) + ",\"libraryIds\":"
                 + jsonList(lists.libraryIds) + ",\"genreIds\":" + jsonList(lists.genreIds)
                 + ",\"manufacturerIds\":" + jsonList(lists.manufacturerIds) + ",\"kitPieceIds\":"
                 + jsonList(lists.kitPieceIds) + "}}";
        if (n == 0) {
            EXPECT_EQ(ids.size(), 20000u);
        }
    }
    const std::string casesFile = dir.file("cases.json");
    testsupport::writeFile(casesFile, cases + "]");
    EXPECT_EQ(soundsOracle("search " + shellArg(target) + " " + shellArg(casesFile)), "ok\n");

    // Pages of a sort concatenate to the unpaged result, in both forms.
    for (int column : {16, 18})
    {
        // Many sounds share the same sort value. The pages fit together only because the order
        // ends with the unique sound id; without it, rows with equal values could appear on two
        // pages or on none.
        connection->setSortOrder(column, 1);
        connection->pageSize = 100000;
        connection->pageOffset = 0;
        connection->search(queries[2], false);
        std::vector<std::string> whole;
        for (const ResultRow& row : connection->resultRows)
            whole.push_back(row.values[0]);
        std::vector<std::string> paged;
        // The offsets run 0, 997, 1994 and so on until a page comes back short. If the total is an
        // exact multiple of 997, an empty page ends the loop.
        for (int offset = 0;; offset += 997)
        {
            connection->pageSize = 997;
            connection->pageOffset = offset;
            connection->search(queries[2], false);
            for (const ResultRow& row : connection->resultRows)
                paged.push_back(row.values[0]);
            if (connection->resultRows.size() < 997)
                break;
        }
        EXPECT_EQ(paged, whole) << column;
    }
    // A page size of 0 means no rows, not an unlimited result.
    connection->pageSize = 0;
    connection->search(SoundQuery {}, false);
    EXPECT_TRUE(connection->resultRows.empty());

    // An unchanged sort reuses the statement; a new one replaces its text.
    SQLQuery* statement = connection->searchQuery.get();
    const std::string text = statement->sqlText();
    connection->search(SoundQuery {}, false);
    EXPECT_EQ(connection->searchQuery->sqlText(), text);
    connection->setSortOrder(10, 0);
    connection->search(SoundQuery {}, false);
    // The query object stays the same and just gets new text, so the pointer taken earlier is
    // still valid below.
    EXPECT_EQ(connection->searchQuery.get(), statement);
    EXPECT_NE(connection->searchQuery->sqlText(), text);
    EXPECT_NE(statement->sqlText().find(") as FTS join SOUNDENTITY"), std::string::npos);
    // The priority stays descending although the column is sorted ascending, and the sound id
    // settles ties. Limit and offset are bound parameters, so turning a page does not change the
    // text.
    EXPECT_NE(statement->sqlText().find("order by SOUNDENTITY.ExtraInfo ASC,PRIO DESC,SOUNDENTITY.ID limit ? offset ?"),
              std::string::npos);
}

TEST_F(SoundsDatabase, EntityRowsTagTreeAndTagEdits)
{
    connection->addLibrary("kit", "KIT-1", "2.0");
    const std::string sound = addSound("KIT-1", 5);
    // Two different values, so mixed-up height and width would show in the comparison.
    connection->setSoundSize(sound, "33", "14");
    const SoundEntityInfo info = connection->getEntity(sound);
    // No WHERE is needed, as the file holds a single sound. The sqlite3 program separates the
    // columns with "|", and the string below is put together the same way.
    const std::string expected = sqliteValue(
        target, "SELECT S.ID, S.Name, S.Favorite, S.Height, S.Width, S.PosIx, L.LibID, L.FormattedName, L.Version,"
                " L.ID, K.Name, G.Name, T.Name, M.Name FROM SOUNDENTITY S JOIN LIBRARY L ON L.ID=S.LibraryID JOIN"
                " KITPIECES K ON K.ID=S.KitpieceID JOIN GENRE G ON G.ID=S.GenreID JOIN TOOLS T ON T.ID=S.ToolID"
                " JOIN MANUFACTURER M ON M.ID=S.ManufacturerID");
    // LibName holds the library's key, KIT-1, and LibID its row id, matching L.LibID and L.ID in
    // the SELECT in that order.
    EXPECT_EQ(info.EntityID + "|" + info.EntityName + "|" + info.Favorite + "|" + info.Height + "|" + info.Width + "|"
                  + info.PosIx + "|" + info.LibName + "|" + info.LibFormattedName + "|" + info.LibVersion + "|"
                  + info.LibID + "|" + info.KitpieceName + "|" + info.GenreName + "|" + info.ToolName + "|"
                  + info.ManufacturerName,
              expected);
    // A value that was never set reads as an empty string.
    EXPECT_EQ(info.Intensity, "");
    const SoundEntityInfo unknown = connection->getEntity("999");
    // An unknown id yields a record with blank fields, so callers can tell by the empty EntityID.
    EXPECT_EQ(unknown.EntityID + unknown.EntityName + unknown.LibName + unknown.ManufacturerName, "");

    const std::vector<TagGroupRecord> tree = connection->getTagTree();
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].name, "Type");
    EXPECT_EQ(tree[0].tags.size(), 7u);
    EXPECT_EQ(tree[1].name, "Instrument Specific");
    EXPECT_EQ(tree[1].tags.size(), 2u);
    for (const TagGroupRecord& group : tree)
    {
        EXPECT_TRUE(group.isFactory);
        for (const TagRecord& tag : group.tags)
            EXPECT_TRUE(tag.isFactory) << tag.name;
    }
    const std::string tags = sqliteCli(target, "SELECT * FROM TAGS");
    // The group already has a "Fat", so the call changes nothing, not even the factory flag.
    connection->addTag("Fat", "1", false);
    EXPECT_EQ(sqliteCli(target, "SELECT * FROM TAGS"), tags);
    connection->addTag("Boomy", "1", false);
    // The two columns are joined without a separator: group 1 and factory flag 0 give "10".
    EXPECT_EQ(sqliteValue(target, "SELECT GroupID || IsFactory FROM TAGS WHERE Name='Boomy'"), "10");

    {
        LogCapture log;
        // An empty id, a condition and an attached statement. Each is turned away before it is
        // queued, so none can reach the SQL that executeNow runs.
        connection->queueAddEntityTag(sound, "", "1");
        connection->queueAddEntityTag("1 OR 1", "2", "1");
        connection->queueRemoveEntityTag(sound, "2; DROP TABLE TAGS");
        EXPECT_EQ(connection->pendingStatementCount(), 0u);
        EXPECT_NE(log.errors().find("Trying to insert to REL_ENT_TAGS with EntID: " + sound + " and TagID:  \n"),
                  std::string::npos);
    }
    connection->queueAddEntityTag(sound, "2", "1");
    connection->queueAddEntityTag(sound, "3", "0");
    // The queue runs in order: tag 2 is added and then removed, which leaves tag 3. Had the
    // removal run first, both tags would remain.
    connection->queueRemoveEntityTag(sound, "2");
    ASSERT_EQ(connection->executeNow(), 0);
    EXPECT_EQ(connection->getSoundTagIds(sound), std::vector<std::string> {"3"});
    EXPECT_EQ(connection->getUsedTags().size(), 1u);
    // With true, only groups that have a tag in use are listed, here the one of tag 3; with false,
    // both are.
    EXPECT_EQ(connection->getTagGroups(true).size(), 1u);
    EXPECT_EQ(connection->getTagGroups(false).size(), 2u);
}

TEST_F(SoundsDatabase, LookupEditsKeepSoundsAndReportWhatTheyDid)
{
    connection->addLibrary("kit", "KIT-1", "");
    connection->refreshLibraries();
    ASSERT_EQ(connection->libraries.size(), 1u);
    // The empty version string is kept as a flag of its own.
    EXPECT_TRUE(connection->libraries[0].noVersion);
    EXPECT_FALSE(connection->libraries[0].hasGrooves);
    const std::string sound = addSound("KIT-1", 0);
    // The list is a snapshot: hasGrooves turns true only when it is read again after the sound was
    // added.
    connection->refreshLibraries();
    EXPECT_TRUE(connection->libraries[0].hasGrooves);
    // No library has this key, so no sound may be stored without one.
    connection->addSound("nowhere", 0, 0, "NO-KIT", 0, 0, 1);
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM SOUNDENTITY"), "1");

    connection->addGenre("Metal");
    const std::string metal = sqliteValue(target, "SELECT ID FROM GENRE WHERE Name='Metal'");
    connection->setSoundGenreId(sound, metal);
    // The pairs hold the name first and the id second.
    EXPECT_EQ(connection->getUsedGenres(), (NameIdList {{"Metal", metal}}));
    EXPECT_EQ(connection->getTools().front(), (std::pair<std::string, std::string> {"Drumstick", "1"}));
    LogCapture log;
    EXPECT_FALSE(connection->renameGenre(metal, "Any"));   // the name is taken
    EXPECT_TRUE(connection->renameGenre(metal, "Heavy"));
    // Genre 1 is where sounds of a deleted genre go, so it cannot be deleted itself.
    EXPECT_FALSE(connection->deleteGenre("1"));            // "Any"
    EXPECT_TRUE(connection->deleteGenre(metal));
    // The sound falls back to "Any" instead of vanishing with its genre.
    EXPECT_EQ(connection->getSoundGenreId(sound), "1");
    connection->addManufacturer("Acme");
    const std::string acme = sqliteValue(target, "SELECT ID FROM MANUFACTURER WHERE Name='Acme'");
    connection->setSoundManufacturerId(sound, acme);
    EXPECT_TRUE(connection->deleteManufacturer(acme));
    EXPECT_EQ(connection->getSoundManufacturerId(sound), "1");
    EXPECT_TRUE(connection->deleteKitPiece(connection->getSoundKitPieceId(sound)));
    // Kit pieces fall back to the row named "Other", not to id 1 as genres and manufacturers do.
    EXPECT_EQ(connection->getSoundKitPieceId(sound), sqliteValue(target, "SELECT ID FROM KITPIECES WHERE Name='Other'"));
    EXPECT_TRUE(connection->deleteTool(connection->getSoundToolId(sound)));
    // "Other" took over the sound of the deleted tool and, being the fallback, has to stay.
    EXPECT_FALSE(connection->deleteTool(sqliteValue(target, "SELECT ID FROM TOOLS WHERE Name='Other'")));
    // The sound has survived the deletion of its genre, manufacturer, kit piece and tool.
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM SOUNDENTITY"), "1");
    // Unknown ids and keys give an empty string, so callers must test for it before using the
    // result as an id.
    EXPECT_EQ(connection->getSoundHeight("12345"), "");
    EXPECT_EQ(connection->findSoundId("KIT-1", 9, 9, 9, 9), "");
}
