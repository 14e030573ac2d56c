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
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"
#include "foundation/Log.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/Common/provider/GrooveScripts.h"
#include "tests/Common/provider/ProviderFakes.h"

using namespace providertest;

namespace {

// A process forked now that waits for go() before it runs its body; the
// body's answer is its exit code.
class Instance
{
public:
    explicit Instance(const std::function<int()>& body)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0)
        {
            close(fds[1]);
            char go = 0;
            const bool told = read(fds[0], &go, 1) == 1;
            _exit(told ? body() : 90);
        }
        close(fds[0]);
        go_ = fds[1];
    }
    ~Instance()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (go_ >= 0)
            close(go_);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void go()
    {
        if (go_ >= 0 && write(go_, "g", 1) != 1)
            ADD_FAILURE() << "the instance did not hear go";
    }
    // The exit code; -1 when the process did not end in time (it is
    // killed) or was killed.
    int wait(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
};

// Another program in a transaction: the file's write lock from after
// startMs for holdMs.
int holdWriteLock(const std::string& file, int startMs, int holdMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(startMs));
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        return 20;
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 21;
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    const int committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return committed == SQLITE_OK ? 0 : 22;
}

class SharedDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearProviderSettings();
        file = dir.file("MidiDB");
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
    Instance first([&] { return instance([&](SearchingProvider& p) { tagGrooves(p, tagA, 1, kTagged); }); });
    Instance second([&] {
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
    // Longer than a click waits, shorter than the edits take.
    Instance other([&] { return holdWriteLock(file, 150, 1200); });
    const auto start = std::chrono::steady_clock::now();
    first.go();
    second.go();
    other.go();
    EXPECT_EQ(other.wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(first.wait(std::chrono::seconds(120)), 0) << testsupport::readFile(logFolder() + "/errlog.doc");
    EXPECT_EQ(second.wait(std::chrono::seconds(120)), 0) << testsupport::readFile(logFolder() + "/errlog.doc");
    std::cout << "both instances done in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms\n";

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
}
