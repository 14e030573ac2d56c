// When opening rebuilds the user groove database, and what survives it.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/Common/provider/ProviderFakes.h"
#include "foundation/Registry.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/support/TestSupport.h"

using namespace providertest;

namespace {

// The seeded generator of the groove database tests: one library, a few
// favourites among its grooves.
void makeGeneratedDatabase(const std::string& path, int schemaVersion)
{
    // Seed and sizes are fixed, so each run works on the same 200 grooves.
    const std::string script = testsupport::sourceDir() + "/tests/Common/database/data/make_groove_db.py";
    const auto result = testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                                testsupport::shellQuote(script) + " " +
                                                testsupport::shellQuote(path) +
                                                " --grooves 200 --libraries 1 --folders 4 --seed 7");
    ASSERT_EQ(result.exitCode, 0);
    // The version is stamped after generating, so a file can claim schema 3 or 5 whatever tables
    // the script made.
    sqliteValue(path, "PRAGMA user_version=" + std::to_string(schemaVersion) + ";");
}

class ProviderRebuild : public ProviderFixture
{
protected:

    // The provider is local and gone on return, so the queries that follow look at what the
    // opening left in the files and not at a provider still at work.
    int openUser()
    {
        SQLMidiDataProvider provider(&bridge, nullptr);
        return provider.openDatabases(bridge.userDatabasePath(), true);
    }
    std::string user(const std::string& sql) { return sqliteValue(bridge.userDatabasePath(), sql); }
    std::string favorites(const std::string& sql) { return sqliteValue(bridge.userDatabasePath() + "_fav", sql); }

};

TEST_F(ProviderRebuild, OldSchemaWithoutConveniencesIsRebuiltKeepingFavourites)
{
    makeGeneratedDatabase(bridge.userDatabasePath(), 3);
    // Counted before the opening, because the rebuild empties MIDIENTITY. Without a favourite in
    // the generated data the later comparison would prove nothing, hence the check on the next
    // line.
    const std::string favouriteCount = user("SELECT count(*) FROM MIDIENTITY WHERE Favorite=1;");
    ASSERT_NE(favouriteCount, "0");
    // The favourites file holds (folder, file, library) triples of the same grooves.
    const std::string expected = user("SELECT group_concat(p||f||l, '|') FROM (SELECT PATHS.Path p, "
                                      "FILENAMES.Name f, LIBRARY.Path l FROM MIDIENTITY JOIN PATHS ON "
                                      "PATHS.ID=PathID JOIN FILENAMES ON FILENAMES.ID=FilenameID JOIN LIBRARY ON "
                                      "LIBRARY.ID=LibraryID WHERE Favorite=1 ORDER BY 1,2,3);");

    ASSERT_EQ(openUser(), 0);
    EXPECT_EQ(user("PRAGMA user_version;"), "4");
    EXPECT_EQ(user("SELECT count(*) FROM MIDIENTITY;"), "0");
    EXPECT_EQ(favorites("SELECT count(*) FROM FAVORITES;"), favouriteCount);
    // Same columns, separator and sort order as the query on the old database, so the two strings
    // can be compared directly although the favourites come from another file and table.
    EXPECT_EQ(favorites("SELECT group_concat(p||f||l, '|') FROM (SELECT Path p, Filename f, LibraryPath l "
                        "FROM FAVORITES ORDER BY 1,2,3);"),
              expected);
}

// The counterpart of the test above: with conveniences on, schema 3 becomes 4 in place and the
// groove rows stay.
TEST_F(ProviderRebuild, OldSchemaWithConveniencesIsStampedCurrent)
{
    makeGeneratedDatabase(bridge.userDatabasePath(), 3);
    const std::string grooves = user("SELECT count(*) FROM MIDIENTITY;");
    bridge.conveniences = true;
    ASSERT_EQ(openUser(), 0);
    EXPECT_EQ(user("PRAGMA user_version;"), "4");
    EXPECT_EQ(user("SELECT count(*) FROM MIDIENTITY;"), grooves);
    EXPECT_TRUE(bridge.called("getMidiLibraryPath"));
}

TEST_F(ProviderRebuild, LibraryRowWithoutPathOrVersionForcesRebuild)
{
    for (const char* column : {"Path", "Version"})
    {
        SCOPED_TRACE(column);
        // Both files go before each round. A favourites file left by the "Path" round would
        // otherwise be there when the "Version" round opens its database.
        std::filesystem::remove(bridge.userDatabasePath());
        std::filesystem::remove(bridge.userDatabasePath() + "_fav");
        makeGeneratedDatabase(bridge.userDatabasePath(), 4);
        // One blanked library row is enough to force the rebuild although the schema version is
        // current.
        user(std::string("UPDATE LIBRARY SET ") + column + "='' WHERE ID=(SELECT min(ID) FROM LIBRARY WHERE Path LIKE '_MRV2MIDI_%');");
        ASSERT_EQ(openUser(), 0);
        EXPECT_EQ(user("SELECT count(*) FROM MIDIENTITY;"), "0");
    }
}

TEST_F(ProviderRebuild, NewerSchemaIsRebuiltOnlyWithCurrentCore)
{
    // Schema 5 is above the current 4. With the fixture's core database in place, the user
    // database is rebuilt as 4 and ends up empty.
    makeGeneratedDatabase(bridge.userDatabasePath(), 5);
    ASSERT_EQ(openUser(), 0);
    EXPECT_EQ(user("PRAGMA user_version;"), "4");
    EXPECT_EQ(user("SELECT count(*) FROM MIDIENTITY;"), "0");

    // Now the core database is itself old, at schema 3. The opening reports 1, the provider notes
    // a newer database, and the grooves are left alone. The suffix "2" gives this half a file of
    // its own.
    makeGrooveDatabase(bridge.coreDatabasePath(), 3);
    makeGeneratedDatabase(bridge.userDatabasePath() + "2", 5);
    SQLMidiDataProvider provider(&bridge, nullptr);
    EXPECT_EQ(provider.openDatabases(bridge.userDatabasePath() + "2", true), 1);
    EXPECT_TRUE(provider.isDatabaseNewer());
    EXPECT_EQ(provider.getStatus(), 4);
    EXPECT_EQ(sqliteValue(bridge.userDatabasePath() + "2", "SELECT count(*) > 0 FROM MIDIENTITY;"), "1");
}

// A failed check leaves the registry value at "1", so the check is asked for again at the next
// start; a passed one sets it to "0". The inner blocks end each provider before the registry is
// read and the file replaced.
TEST_F(ProviderRebuild, IntegrityCheckValueFollowsTheCheck)
{
    makeCorruptDatabase(bridge.userDatabasePath());
    registryWrite(1, "IntegrityCheck", "1");
    {
        SQLMidiDataProvider provider(&bridge, nullptr);
        provider.openAndScan(true);
        EXPECT_EQ(provider.getStatus(), 1);
    }
    EXPECT_EQ(registryRead(1, "IntegrityCheck").value_or(""), "1");

    std::filesystem::remove(bridge.userDatabasePath());
    makeGrooveDatabase(bridge.userDatabasePath(), 4);
    {
        SQLMidiDataProvider provider(&bridge, nullptr);
        provider.openAndScan(true);
        EXPECT_EQ(provider.getStatus(), 0);
    }
    EXPECT_EQ(registryRead(1, "IntegrityCheck").value_or(""), "0");
}

TEST_F(ProviderRebuild, FailedOpenDeletesTheConnectionSoARetryReallyOpens)
{
    // A regular file stands where the path needs a folder, so no database can be opened or created
    // below it.
    testsupport::writeFile(bridge.root.file("blocker"), "x");
    SQLMidiDataProvider provider(&bridge, nullptr);
    const std::string blocked = bridge.root.file("blocker") + "/MidiDB";
    EXPECT_NE(provider.openDatabases(blocked, true), 0);
    EXPECT_EQ(provider.getUserConnection(), nullptr);
    // The second call opens again and fails again rather than claiming success.
    EXPECT_NE(provider.openDatabases(blocked, true), 0);
    // The same provider object then opens a usable path, so the two failures have left nothing
    // behind that blocks it.
    EXPECT_EQ(provider.openDatabases(bridge.userDatabasePath(), true), 0);
    ASSERT_NE(provider.getUserConnection(), nullptr);
    EXPECT_NE(provider.getUserConnection()->handle(), nullptr);
}

} // namespace

namespace {

TEST_F(ProviderRebuild, DeleteLibraryByIdWaitsForThePendingRun)
{
    makeGeneratedDatabase(bridge.userDatabasePath(), 4);
    const std::string id = user("SELECT min(ID) FROM LIBRARY WHERE Path LIKE '_MRV2MIDI_%';");
    const int before = std::stoi(user("SELECT count(*) FROM LIBRARY;"));
    SQLMidiConnection connection(bridge.userDatabasePath(), nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    connection.deleteLibraryById(id);
    connection.deleteLibraryById("1 OR 1=1");   // no row id: logged, nothing queued
    // The row is still there: deleteLibraryById queues the statement, and runPendingSql executes
    // it.
    EXPECT_EQ(user("SELECT count(*) FROM LIBRARY WHERE ID=" + id + ";"), "1");
    EXPECT_EQ(connection.runPendingSql(false), 0);
    EXPECT_EQ(user("SELECT count(*) FROM LIBRARY WHERE ID=" + id + ";"), "0");
    // Exactly one row less. Had the text "1 OR 1=1" reached the SQL as it is, its condition would
    // have matched all libraries.
    EXPECT_EQ(user("SELECT count(*) FROM LIBRARY;"), std::to_string(before - 1));
    connection.close();
}

} // namespace
