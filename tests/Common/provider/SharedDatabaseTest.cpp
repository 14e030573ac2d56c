// Two instances of the instrument on one user groove database, as a DAW and
// the standalone program (or two DAWs) share it: each a process of its own
// with its own provider, tagging grooves and marking favourites at once,
// while a third program holds the file's write lock for longer than a click
// may wait. No edit of either is lost, and the file stays whole; the sqlite3
// program counts.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"
#include "foundation/Log.h"
#include "provider/ProviderEditRetry.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/Common/provider/GrooveScripts.h"
#include "tests/Common/database/OtherProcess.h"
#include "tests/Common/provider/ProviderFakes.h"

using dbtest::OtherProcess;
using namespace providertest;

namespace {

class SharedDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearProviderSettings();
        prepare("MidiDB");
    }
    // A user database of 1000 grooves without favourites, and two tags no
    // groove has.
    void prepare(const std::string& name)
    {
        file = dir.file(name);
        makeSearchableGrooveDatabase(file, "--grooves 1000 --libraries 2 --folders 4 --seed 3");
        sqliteValue(file, "UPDATE MIDIENTITY SET Favorite = 0;"
                          "INSERT INTO TAGS(Name, GroupID, IsFactory) SELECT 'Shared A', ID, 0 FROM TAGGROUP"
                          " WHERE Name = 'Type';"
                          "INSERT INTO TAGS(Name, GroupID, IsFactory) SELECT 'Shared B', ID, 0 FROM TAGGROUP"
                          " WHERE Name = 'Type';");
        tagA = value("SELECT ID FROM TAGS WHERE Name = 'Shared A'");
        tagB = value("SELECT ID FROM TAGS WHERE Name = 'Shared B'");
        ASSERT_FALSE(tagA.empty());
        ASSERT_FALSE(tagB.empty());
    }
    void TearDown() override { clearProviderSettings(); }
    std::string value(const std::string& sql) const { return sqliteValue(file, sql); }

    // An editor's provider on the file; body does the user's clicks, with
    // the editor's idle calls between them. Then the editor stays open
    // until nothing waits, and closes.
    int instance(const std::function<void(SearchingProvider&)>& body)
    {
        SearchingProvider provider(&bridge, nullptr);
        if (!provider.useUserDatabase(file))
            return 10;
        body(provider);
        const bool written = waitFor(
            [&] {
                provider.idle(0, 0);
                return !provider.hasUnwrittenEdits();
            },
            std::chrono::seconds(60));
        provider.stopThreads();
        return written ? 0 : 11;
    }
    // The tag on each groove of [first, last], one click each.
    static void tagGrooves(SearchingProvider& provider, const std::string& tag, int first, int last)
    {
        for (int id = first; id <= last; ++id)
        {
            provider.getPendingAddTagIds() = {tag};
            provider.applyTagEditsToGroove(std::to_string(id), false, true);
            provider.idle(0, 0);
        }
        provider.refreshIndexAfterTagEdits();
    }

    testsupport::TempDir dir;
    std::string file;
    std::string tagA, tagB;
    FakeBridge bridge;
};

}  // namespace

TEST_F(SharedDatabase, TwoInstancesTaggingAndMarkingFavouritesAtOnceLoseNoEdit)
{
    constexpr int kTagged = 200;
    constexpr int kFavourites = 1000;
    // holdMs > 0: the instances start while another program writes, for
    // longer than a click waits: their first clicks are kept back.
    struct Case
    {
        const char* name;
        int holdMs;
    };
    const Case cases[] = {{"the two alone", 0}, {"while another program writes", 800}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        prepare(std::string("MidiDB-") + std::to_string(c.holdMs));
        OtherProcess first(
            [&](const auto&) { return instance([&](SearchingProvider& p) { tagGrooves(p, tagA, 1, kTagged); }); });
        OtherProcess second([&](const auto&) {
            return instance([&](SearchingProvider& p) {
                // The favourite star, as the browser sets it: by the groove's
                // folder and file; a tag between every few.
                std::vector<ResultRow> rows;
                SQLQuery grooves("SELECT DISTINCT PATHS.Path, FILENAMES.Name FROM MIDIENTITY JOIN PATHS ON(PATHS.ID ="
                                 " MIDIENTITY.PathID) JOIN FILENAMES ON(FILENAMES.ID = MIDIENTITY.FilenameID)"
                                 " WHERE MIDIENTITY.ID <= ? ORDER BY MIDIENTITY.ID",
                                 {std::to_string(kFavourites)});
                grooves.execute(p.getUserConnection(), &rows, nullptr);
                int tagged = kTagged;
                for (size_t i = 0; i < rows.size(); ++i)
                {
                    p.getUserConnection()->setFavoriteByFile(rows[i].values[0], rows[i].values[1], "1");
                    if (i % 4 == 0 && tagged < 2 * kTagged)
                    {
                        ++tagged;
                        p.getPendingAddTagIds() = {tagB};
                        p.applyTagEditsToGroove(std::to_string(tagged), false, true);
                    }
                    p.idle(0, 0);
                }
                p.refreshIndexAfterTagEdits();
            });
        });
        OtherProcess other([&](const auto& ready) { return dbtest::holdWriteLock(file, c.holdMs, ready); });
        if (c.holdMs > 0)
        {
            other.go();
            ASSERT_TRUE(other.waitReady(std::chrono::seconds(10)));
        }
        first.go();
        second.go();
        if (c.holdMs > 0) {
            EXPECT_EQ(other.wait(std::chrono::seconds(60)), 0);
        }
        EXPECT_EQ(first.wait(std::chrono::seconds(120)), 0) << testsupport::readFile(logFolder() + "/errlog.doc");
        EXPECT_EQ(second.wait(std::chrono::seconds(120)), 0) << testsupport::readFile(logFolder() + "/errlog.doc");

        EXPECT_EQ(value("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(value("SELECT count(*) FROM REL_ENT_TAGS WHERE TagID = " + tagA), std::to_string(kTagged));
        EXPECT_EQ(value("SELECT count(*) FROM REL_ENT_TAGS WHERE TagID = " + tagB), std::to_string(kTagged));
        // A folder and file name two libraries share is one star.
        EXPECT_EQ(value("SELECT count(*) FROM MIDIENTITY WHERE Favorite = 1"),
                  value("SELECT count(DISTINCT PathID || '/' || FilenameID) FROM MIDIENTITY WHERE ID <= "
                        + std::to_string(kFavourites)));
        // The search finds every tagged groove: the documents followed the edits.
        EXPECT_EQ(value("SELECT count(*) FROM ent_fts WHERE content MATCH 't" + tagA + "'"), std::to_string(kTagged));
        EXPECT_EQ(value("SELECT count(*) FROM ent_fts WHERE content MATCH 't" + tagB + "'"), std::to_string(kTagged));
        // The user database keeps its write-ahead log.
        EXPECT_EQ(value("PRAGMA journal_mode"), "wal");
    }
}

TEST_F(SharedDatabase, EditsALockKeptBackAreWrittenLaterInTheUsersOrder)
{
    SearchingProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.useUserDatabase(file));
    SQLMidiConnection* user = provider.getUserConnection();
    provider.getPendingAddTagIds() = {tagB};
    provider.applyTagEditsToGroove("9", false, true);
    provider.refreshIndexAfterTagEdits();
    ASSERT_EQ(value("SELECT group_concat(docid) FROM ent_fts WHERE content MATCH 't" + tagB + "'"), "9");
    {
        OtherProcess other([&](const auto& ready) { return dbtest::holdWriteLock(file, 800, ready); });
        other.go();
        ASSERT_TRUE(other.waitReady(std::chrono::seconds(10)));
        // Clicks while another program writes: a star on, a tag on, a
        // tag deleted.
        user->setFavorite("5", "1");
        provider.getPendingAddTagIds() = {tagA};
        provider.applyTagEditsToGroove("7", false, true);
        provider.refreshIndexAfterTagEdits();
        provider.deleteTag(tagB);
        EXPECT_EQ(value("SELECT Favorite FROM MIDIENTITY WHERE ID = 5"), "0");
        EXPECT_TRUE(provider.hasUnwrittenEdits());
        ASSERT_EQ(other.wait(std::chrono::seconds(20)), 0);
    }
    // Later clicks: the star off again, the tag off and on once more.
    user->setFavorite("5", "0");
    provider.getPendingAddTagIds().clear();
    provider.getPendingRemoveTagIds() = {tagA};
    provider.applyTagEditsToGroove("7", false, true);
    provider.getPendingRemoveTagIds().clear();
    provider.getPendingAddTagIds() = {tagA};
    provider.applyTagEditsToGroove("7", false, true);
    ASSERT_TRUE(waitFor(
        [&] {
            provider.idle(0, 0);
            return !provider.hasUnwrittenEdits();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(value("SELECT Favorite FROM MIDIENTITY WHERE ID = 5"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM REL_ENT_TAGS WHERE EntID = 7 AND TagID = " + tagA), "1");
    EXPECT_EQ(value("SELECT group_concat(docid) FROM ent_fts WHERE content MATCH 't" + tagA + "'"), "7");
    EXPECT_EQ(value("SELECT count(*) FROM TAGS WHERE ID = " + tagB), "0");
    EXPECT_EQ(value("SELECT count(*) FROM ent_fts WHERE content MATCH 't" + tagB + "'"), "0");
    // With nothing waiting, a click is written at once again.
    EXPECT_EQ(user->setFavorite("6", "1"), 0);
    EXPECT_EQ(value("SELECT Favorite FROM MIDIENTITY WHERE ID = 6"), "1");
    provider.stopThreads();
}

TEST_F(SharedDatabase, AnEditStillKeptBackWhenTheEditorClosesIsLoggedAsNotWritten)
{
    const std::string log = logFolder() + "/errlog.doc";
    const std::string before = testsupport::readFile(log);
    SearchingProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.useUserDatabase(file));
    {
        // Killed at the end of the block, the other program's transaction
        // goes with it.
        OtherProcess other([&](const auto& ready) { return dbtest::holdWriteLock(file, 20000, ready); });
        other.go();
        ASSERT_TRUE(other.waitReady(std::chrono::seconds(10)));
        provider.getPendingAddTagIds() = {tagA};
        provider.applyTagEditsToGroove("3", false, true);
        provider.idle(0, 0);   // the retry starts, and waits for the lock
        // The close does not wait the other program out.
        const auto start = std::chrono::steady_clock::now();
        provider.stopThreads();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_FALSE(provider.hasUnwrittenEdits());
    }
    const std::string added = testsupport::readFile(log).substr(before.size());
    EXPECT_NE(added.find("the editor closed while another program kept it locked; not written: INSERT into "
                         "REL_ENT_TAGS(EntID,TagID,IsFactory) values(?,?,?); (3, " + tagA + ", 0)"),
              std::string::npos)
        << added;
    EXPECT_EQ(value("SELECT count(*) FROM REL_ENT_TAGS WHERE TagID = " + tagA), "0");
}

TEST_F(SharedDatabase, AnEditThatCannotBeWrittenIsGivenUpWithALogLineAfterItsLastAttempt)
{
    const std::string log = logFolder() + "/errlog.doc";
    const std::string before = testsupport::readFile(log);
    // A file that is no database refuses every pass at once.
    const std::string broken = dir.file("broken.db");
    testsupport::writeFile(broken, std::string(4096, 'x'));
    SearchingProvider provider(&bridge, nullptr);
    ProviderEditRetry retry;
    EditRetryItem item;
    item.databasePath = broken;
    item.statements.push_back(boundStatement("UPDATE MIDIENTITY set Favorite=? where ID=?;", {"1", "8"}));
    item.attempts = ProviderEditRetry::kMostAttempts - 1;
    retry.add(item);
    // Its last pass fails too.
    std::vector<EditRetryItem> settled;
    ASSERT_TRUE(waitFor(
        [&] {
            settled = retry.step(provider, &bridge);
            return !settled.empty();
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(retry.idle());
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].attempts, ProviderEditRetry::kMostAttempts);
    const std::string added = testsupport::readFile(log).substr(before.size());
    EXPECT_NE(added.find("not written after " + std::to_string(ProviderEditRetry::kMostAttempts) + " attempts"),
              std::string::npos)
        << added;
    EXPECT_NE(added.find("UPDATE MIDIENTITY set Favorite=? where ID=?; (1, 8)"), std::string::npos) << added;
}
