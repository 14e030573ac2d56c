// The tag model: column choice, selection kept over reloads, tag lists, SQL
// of renames and deletes (checked with the sqlite3 program) and the job.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "database/SQLMidiConnection.h"
#include "provider/TagInfoProvider.h"
#include "tests/support/TestSupport.h"

using testsupport::runCommand;
using testsupport::shellQuote;

namespace {

// Records what the model asks of a view of labels.
class RecordingView : public TagButtonsView
{
public:
    // One label as the view would show it. It starts visible, so showGroupTags() has no effect on
    // it until hideAllLabels() has run.
    struct LabelRecord
    {
        TagGroupInfo group;
        bool visible = true;
        std::vector<std::string> shownTags;
        std::vector<std::string> selected;
    };

    // Matches the column count that TestTagProvider passes to its base class.
    int getColumnCount() const override { return 3; }
    void clearColumn(int column) override { columns[column].clear(); }
    void addGroupLabel(int column, const TagGroupInfo& group) override { columns[column].push_back({group}); }
    void relayoutColumn(int column) override { relayouts.insert(column); }
    // Success depends only on the group having a label; the tag id is recorded without checking
    // that the group holds it. This lets a test see a request for a tag that no longer exists.
    bool selectTagInGroup(const std::string& groupId, const std::string& tagId) override
    {
        LabelRecord* label = find(groupId);
        if (label)
            label->selected.push_back(tagId);
        return label != nullptr;
    }
    // Keeps the request as "group/tag=name", for example "1/10=after". The tags stored in the
    // label are left as they were.
    void renameTagInGroup(const std::string& groupId, const std::string& tagId, const std::string& name) override
    {
        renamed.push_back(groupId + "/" + tagId + "=" + name);
    }
    void hideAllLabels() override
    {
        for (auto& [column, labels] : columns)
            for (auto& label : labels)
                label.visible = false;
    }
    // Only a hidden label is filled. When the same group arrives twice, the second call finds it
    // visible and returns, so its tags are not appended again.
    void showGroupTags(const std::string& groupId, const std::vector<TagInfo>& tags) override
    {
        LabelRecord* label = find(groupId);
        if (!label || label->visible)
            return;
        label->visible = true;
        for (const auto& tag : tags)
            label->shownTags.push_back(tag.id);
    }
    void setTagListener(TagListener* l) override { listener = l; }

    // Returns null when no column has the group. The pointer leads into a vector, so it must not
    // be kept across a reload that clears or refills the column.
    LabelRecord* find(const std::string& groupId)
    {
        for (auto& [column, labels] : columns)
            for (auto& label : labels)
                if (label.group.id == groupId)
                    return &label;
        return nullptr;
    }

    std::map<int, std::vector<LabelRecord>> columns;
    std::set<int> relayouts;
    std::vector<std::string> renamed;
    TagListener* listener = nullptr;
};

// A provider whose job can be held at a known point, so that the test decides when it ends.
class TestTagProvider : public TagInfoProvider
{
public:
    TestTagProvider() : TagInfoProvider(3) {}
    // Stops background work before the members below are destroyed, since runJob() reads and
    // writes them on the job's thread.
    ~TestTagProvider() override { stopBackgroundOperation(); }
    int onRow(int, const char* const*, const char* const*) override { return 0; }
    void onSelectedTagsChanged() override { ++changes; }
    // The argument is stored and the statement queued before jobQueued is raised, so a thread that
    // sees the flag can rely on both. The job then waits for holdJob to fall; it does not look at
    // cancellation itself.
    void runJob(uint64_t argument) override
    {
        seenArgument = argument;
        jobConnection()->appendPendingStatement("INSERT INTO TAGGROUP(ID, Name, IsFactory) values(?, 'Job', 0);",
                                                {"500"}, 1);
        jobQueued = true;
        while (holdJob.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int changes = 0;
    uint64_t seenArgument = 0;
    std::atomic<bool> holdJob {false};
    // Not lowered again after the first job, so it can signal the queued statement only once per
    // provider.
    std::atomic<bool> jobQueued {false};
};

class TagInfoProviderTest : public ::testing::Test
{
protected:
    // Groups 1 (4 tags), 2 (1), 3 (none), 4 (2), 5 (6), with ids 10 + n.
    void SetUp() override
    {
        file = dir.file("tags.db");
        // Opening writes the schema and its default tags; the fixture's
        // groups replace them.
        ASSERT_EQ(provider.openDatabase(file, false), 0);
        std::string sql = "PRAGMA foreign_keys=ON; DELETE FROM TAGGROUP;";
        const int sizes[] = {4, 1, 0, 2, 6};
        // Ids run on across groups: group 1 gets 10 to 13, group 2 gets 14, group 4 gets 15 and
        // 16, and group 5 gets 17 to 22. Group 3 uses none.
        int tagId = 10;
        for (int g = 0; g < 5; ++g)
        {
            sql += "INSERT INTO TAGGROUP(ID,Name,IsFactory) VALUES(" + std::to_string(g + 1) + ",'G"
                   + std::to_string(g + 1) + "'," + (g == 0 ? "1" : "0") + ");";
            for (int t = 0; t < sizes[g]; ++t, ++tagId)
                sql += "INSERT INTO TAGS(ID,Name,IsFactory,GroupID) VALUES(" + std::to_string(tagId) + ",'T"
                       + std::to_string(tagId) + "',1," + std::to_string(g + 1) + ");";
        }
        ASSERT_EQ(sqlite(sql).exitCode, 0);
        // 4 + 1 + 0 + 2 + 6 gives 13. The check also shows that no default tag is left over.
        ASSERT_EQ(sqlite("SELECT count(*) FROM TAGS;").output, "13\n");
        // One view plays both parts, so the labels and the selection requests end up in the same
        // records.
        provider.setSelectionView(&view);
        provider.setGroupView(&view);
    }

    testsupport::CommandResult sqlite(const std::string& sql)
    {
        return runCommand("sqlite3 " + shellQuote(file) + " " + shellQuote(sql));
    }

    testsupport::TempDir dir;
    std::string file;
    RecordingView view;
    // Declared after the view and the folder, so it is destroyed before them and its background
    // work ends while both still exist.
    TestTagProvider provider;
};

// Ids and names stay empty, as the column choice under test is given only different numbers of
// tags.
std::vector<TagGroupInfo> groupsOfSizes(const std::vector<int>& sizes)
{
    std::vector<TagGroupInfo> groups;
    for (int size : sizes)
        groups.push_back({std::vector<TagInfo>(static_cast<size_t>(size)), "", "", false});
    return groups;
}

}  // namespace

TEST(TagColumnChoiceTest, ThePreviousColumnWinsWhileItHoldsTheSmallestCount)
{
    struct Case
    {
        std::vector<int> sizes;
        std::vector<int> columns;
        std::vector<int> counts;
    };
    // A group costs its tag count plus one. In the first case, 4, 1 and 2 tags bring the columns
    // to 5, 2 and 3, so the 6 tags go to column 1, making 9. In the second, columns 0 and 2 tie at
    // 3 before the last group; column 2 was used last and wins, ending at 5. Without groups the
    // counts are still filled, with three zeros.
    const Case cases[] = {
        {{4, 1, 2, 6}, {0, 1, 2, 1}, {5, 9, 3}},
        {{2, 4, 2, 1}, {0, 1, 2, 2}, {3, 5, 5}},
        {{0, 0, 0}, {0, 1, 2}, {1, 1, 1}},
        {{}, {}, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        std::vector<int> counts;
        EXPECT_EQ(TagInfoProvider::chooseColumns(groupsOfSizes(c.sizes), 3, &counts), c.columns);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(TagInfoProviderTest, AReloadDealsTheGroupsOutAndLeavesEmptyGroupsAway)
{
    // Reloading with true also clears the selection, which is reported through
    // onSelectedTagsChanged() once.
    provider.reloadTags(true);
    // Groups 1, 2, 4, 5 hold 4, 1, 2, 6 tags; group 3 has none.
    ASSERT_EQ(view.columns[0].size(), 1u);
    ASSERT_EQ(view.columns[1].size(), 2u);
    ASSERT_EQ(view.columns[2].size(), 1u);
    EXPECT_EQ(view.columns[0][0].group.id, "1");
    EXPECT_TRUE(view.columns[0][0].group.isFactory);
    EXPECT_EQ(view.columns[1][0].group.id, "2");
    EXPECT_EQ(view.columns[2][0].group.id, "4");
    // After the first three groups the columns stand at 5, 2 and 3, so group 5 joins group 2 in
    // the middle column.
    EXPECT_EQ(view.columns[1][1].group.id, "5");
    EXPECT_EQ(view.columns[1][1].group.tags.size(), 6u);
    EXPECT_EQ(view.columns[1][1].group.tags.front().name, "T17");
    EXPECT_EQ(view.listener, &provider);
    EXPECT_EQ(provider.changes, 1);
}

TEST_F(TagInfoProviderTest, AReloadWithoutClearingSelectsTheKeptTagsAgain)
{
    // Selected before the first reload, when the view has no labels yet. The reload has to build
    // the labels first and only then ask for the tags to be selected.
    provider.addSelectedTag("4", {"15", "T15", true});
    provider.addSelectedTag("2", {"99", "gone", true});   // no longer exists
    provider.addSelectedTagName("T15");
    provider.setTagsToAssign({"10"});
    provider.setTagsToUnassign({"11"});

    provider.reloadTags(false);
    EXPECT_EQ(view.find("4")->selected, std::vector<std::string>{"15"});
    EXPECT_EQ(view.find("2")->selected, std::vector<std::string>{"99"});   // the view finds no button
    // A tag that has gone from the database stays in the kept list; a reload without clearing does
    // not weed it out.
    EXPECT_EQ(provider.getSelectedTagList().size(), 2u);
    EXPECT_EQ(provider.getSelectedTagNames().size(), 1u);
    // The two assignment lists are emptied even though the selection is kept.
    EXPECT_TRUE(provider.getTagsToAssign().empty());
    EXPECT_TRUE(provider.getTagsToUnassign().empty());

    provider.reloadTags(true);
    EXPECT_TRUE(provider.getSelectedTagList().empty());
    EXPECT_TRUE(provider.getSelectedTagNames().empty());
    EXPECT_TRUE(view.find("4")->selected.empty());
}

TEST_F(TagInfoProviderTest, SelectionAndAssignListsRemoveAsTheLabelsAndEditorExpect)
{
    const TagInfo tag {"12", "T12", true};
    provider.addSelectedTag("1", tag);
    provider.addSelectedTag("1", tag);
    provider.addSelectedTag("2", tag);   // same tag id under another group stays
    // Takes out both copies in one call. Group and tag id must both match, which is why the entry
    // under group 2 remains.
    provider.removeSelectedTag("1", tag);
    ASSERT_EQ(provider.getSelectedTagList().size(), 1u);
    EXPECT_EQ(provider.getSelectedTagList()[0].groupId, "2");

    provider.addSelectedTagName("A");
    provider.addSelectedTagName("A");
    provider.removeSelectedTagName("A");
    EXPECT_TRUE(provider.getSelectedTagNames().empty());

    provider.setTagsToAssign({"5", "6", "5"});
    // Both copies of "5" go, the unknown "7" is ignored, and the remaining ids keep their order.
    provider.removeTagsToAssign({"5", "7"});
    EXPECT_EQ(provider.getTagsToAssign(), (std::vector<std::string> {"6", "5"}));
}

TEST_F(TagInfoProviderTest, ShowOnlyTagsHidesEveryLabelThenShowsTheGivenOnes)
{
    provider.reloadTags(true);
    // An empty list is a valid request: it hides all labels, and each of the three columns is laid
    // out again.
    provider.showOnlyTags({});
    for (const char* id : {"1", "2", "4", "5"})
        EXPECT_FALSE(view.find(id)->visible) << id;
    EXPECT_EQ(view.relayouts, (std::set<int> {0, 1, 2}));

    TagGroupInfo group {{{"16", "T16", true}}, "4", "G4", false};
    provider.showOnlyTags({group, group});
    EXPECT_TRUE(view.find("4")->visible);
    EXPECT_EQ(view.find("4")->shownTags, std::vector<std::string>{"16"});   // applied once
    EXPECT_FALSE(view.find("1")->visible);
}

TEST_F(TagInfoProviderTest, RenamesStoreTheTextUnchangedAndLeaveTheSchemaIntact)
{
    // The first name has quotes inside it, and the second would end a quoted SQL string and start
    // another statement. Both must come back from the database character for character.
    for (const std::string name : {"Rock 'n' Roll", "x'); DROP TABLE TAGS;--"})
    {
        provider.renameTag("1", "10", name);
        EXPECT_EQ(sqlite("SELECT Name FROM TAGS WHERE ID=10;").output, name + "\n");
        EXPECT_EQ(view.renamed.back(), "1/10=" + name);
    }
    EXPECT_EQ(sqlite("SELECT count(*) FROM TAGS;").output, "13\n");
    EXPECT_NE(sqlite(".tables").output.find("TAGGROUP"), std::string::npos);
    EXPECT_EQ(sqlite("PRAGMA integrity_check;").output, "ok\n");
}

TEST_F(TagInfoProviderTest, DeletingCascadesAndRefusesIdsThatAreNotNumbers)
{
    // With foreign keys off, the link rows go in whether or not grooves 1 and 2 exist. Tag 10 has
    // two links and tag 11 one, so the links left after the delete show which were removed.
    ASSERT_EQ(sqlite("PRAGMA foreign_keys=OFF; INSERT INTO REL_ENT_TAGS(EntID,TagID,IsFactory) VALUES(1,10,1),(2,10,1),"
                     "(1,11,1);")
                  .exitCode,
              0);
    provider.addSelectedTag("1", {"10", "T10", true});

    // Each text is tried as a tag id and as a group id. The selection added above serves as a
    // marker, since a reload with clearing would empty it.
    for (const std::string bad : {"10 OR 1=1", "", "1;", "abc"})
    {
        provider.deleteTag(bad);
        provider.deleteTagGroup(bad);
    }
    EXPECT_EQ(sqlite("SELECT count(*) FROM TAGS;").output, "13\n");
    EXPECT_EQ(provider.getSelectedTagList().size(), 1u);   // nothing reloaded

    provider.deleteTag("10");
    EXPECT_EQ(sqlite("SELECT count(*) FROM TAGS WHERE ID=10;").output, "0\n");
    EXPECT_EQ(sqlite("SELECT TagID FROM REL_ENT_TAGS;").output, "11\n");
    EXPECT_TRUE(provider.getSelectedTagList().empty());   // reloaded with clearing
    // Group 1 started with four tags, and the label was rebuilt after the delete.
    EXPECT_EQ(view.find("1")->group.tags.size(), 3u);

    // Group 5 takes its six tags with it, and the reload that follows leaves no label for it.
    provider.deleteTagGroup("5");
    EXPECT_EQ(sqlite("SELECT count(*) FROM TAGS WHERE GroupID=5;").output, "0\n");
    EXPECT_EQ(view.find("5"), nullptr);
}

TEST(TagInfoProviderOpenTest, AnUnopenedProviderReadsNoTagsAndWritesNothing)
{
    testsupport::TempDir dir;
    RecordingView view;
    TestTagProvider provider;
    // The parent folder does not exist, so the file cannot be opened. The connection object stays
    // anyway, and the calls below have to cope with one that is not open.
    EXPECT_NE(provider.openDatabase(dir.file("missing/folder/tags.db"), true), 0);
    ASSERT_NE(provider.getConnection(), nullptr);   // kept, as opened
    provider.setSelectionView(&view);
    provider.setGroupView(&view);
    provider.reloadTags(true);
    provider.renameTag("1", "1", "x");
    provider.deleteTag("1");
    EXPECT_TRUE(view.columns[0].empty());
    EXPECT_NE(provider.executePending(false), 0);
    provider.closeDatabase();
    EXPECT_EQ(provider.getConnection(), nullptr);
}

TEST_F(TagInfoProviderTest, AJobRunsAloneAndItsStatementsRunAtTheEndUnlessCancelled)
{
    // Raised before the start, or the job could be over before the second startJob() is tried.
    provider.holdJob = true;
    Thread* job = provider.startJob(42);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(provider.startJob(7), nullptr);   // one job at a time
    EXPECT_TRUE(provider.isJobRunning());
    // The job writes through a connection of its own: while it holds its
    // queued statement, the GUI thread's statement runs at once on the user
    // connection, and neither runs the other's.
    for (int i = 0; i < 2000 && !provider.jobQueued; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above gives up after 2000 waits of a millisecond, so the flag decides whether the
    // statement was queued in time.
    ASSERT_TRUE(provider.jobQueued);
    provider.getConnection()->appendPendingStatement(
        "INSERT INTO TAGGROUP(ID, Name, IsFactory) values(?, 'Gui', 0);", {"501"}, 1);
    EXPECT_EQ(provider.executePending(false), 0);
    // Only the row with id 501 is there: row 500 still waits on the job's connection, and
    // executing the user connection's queue did not touch it.
    EXPECT_EQ(sqlite("SELECT group_concat(Name) FROM TAGGROUP WHERE ID >= 500;").output, "Gui\n");
    provider.holdJob = false;
    // The job's end alone is not enough, because its statements are executed after runJob() has
    // returned. The wait therefore also covers the execution.
    for (int i = 0; i < 2000 && (provider.isJobRunning() || !provider.isExecutionStopped()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    provider.stopBackgroundExecute();
    EXPECT_EQ(provider.seenArgument, 42u);
    EXPECT_EQ(sqlite("SELECT Name FROM TAGGROUP WHERE ID=500;").output, "Job\n");
    EXPECT_EQ(sqlite("SELECT count(*) FROM TAGGROUP WHERE ID=501;").output, "1\n");

    // A cancelled job's statements are dropped, and the connection is ready.
    ASSERT_EQ(sqlite("DELETE FROM TAGGROUP WHERE ID=500;").exitCode, 0);
    // The job is held again so that the cancel surely arrives before it returns. Whether its
    // statement is queued before or after that moment, it must not be written.
    provider.holdJob = true;
    ASSERT_NE(provider.startJob(1), nullptr);
    provider.setJobEnabled(false);
    EXPECT_TRUE(provider.isJobCancelled());
    provider.holdJob = false;
    for (int i = 0; i < 2000 && provider.isJobRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(sqlite("SELECT count(*) FROM TAGGROUP WHERE ID=500;").output, "0\n");
    // A rename on the user connection shows that the cancelled job has not left it blocked.
    provider.renameTag("1", "10", "after");
    EXPECT_EQ(sqlite("SELECT Name FROM TAGS WHERE ID=10;").output, "after\n");
}

TEST_F(TagInfoProviderTest, ConnectionFlagAndStoredTextAreKept)
{
    provider.setConnectionFlag(true);
    EXPECT_TRUE(provider.getConnectionFlag());
    provider.setStoredText("kept");
    EXPECT_EQ(provider.getStoredText(), "kept");
    provider.releaseJob();   // nothing running: nothing to release
    EXPECT_FALSE(provider.isJobRunning());
}
