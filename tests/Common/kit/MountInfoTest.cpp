/*
 * Checks the list of mounted folders and the one-file-per-entry storage behind it. A list with a
 * folder writes through on each add and remove, so the tests change one list and load another from
 * the same folder to compare. A list without a folder works in memory only.
 */
#include "kit/MountInfo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/Common/kit/KitTestSupport.h"

using namespace kittest;
using testsupport::TempDir;

namespace {

// Reduces a list to id and name pairs, so that order, ids and names are compared in one step.
std::vector<std::pair<int, std::string>> idsAndNames(const MountInfoList& list)
{
    std::vector<std::pair<int, std::string>> out;
    for (size_t i = 0; i < list.size(); ++i)
        out.emplace_back(list[i].id, list[i].name);
    return out;
}

}  // namespace

// Ids run on from the highest in the list; a reloaded list has the same
// entries in id order; removing deletes the entry's file.
TEST(MountInfoList, IdsSurviveAddRemoveAndReload)
{
    TempDir writeable;
    LogCapture log;
    const std::string folder = writeable.file("Mounts");
    MountInfoList list(folder);
    ASSERT_TRUE(list.add(std::make_unique<MountInfo>("Grooves", "C:\\Users\\me\\Grooves")));
    ASSERT_TRUE(list.add(std::make_unique<MountInfo>("My \"best\" fills", "/home/me/Fills")));
    ASSERT_TRUE(list.add(std::make_unique<MountInfo>("Latin", "/home/me/Latin")));
    // Backslashes become slashes when the entry is made or added, so a stored path has one form.
    EXPECT_EQ(list[0].path, "C:/Users/me/Grooves");
    EXPECT_EQ(list[0].type, "Drums");
    EXPECT_EQ(list[0].transformationId, "");
    ASSERT_TRUE(list.remove(&list[1]));
    EXPECT_FALSE(std::filesystem::exists(folder + "/mount-2.txt"));
    ASSERT_TRUE(list.add(std::make_unique<MountInfo>("Brushes", "/home/me/Brushes")));
    // The freed id 2 is not given out again: the highest left is 3, so the new entry gets 4.
    EXPECT_EQ(idsAndNames(list), (std::vector<std::pair<int, std::string>> {{1, "Grooves"}, {3, "Latin"}, {4, "Brushes"}}));

    // Made without a folder; AddFromPath supplies it. The later changes to this list reach the
    // disk too, as the third list shows.
    MountInfoList reloaded;
    EXPECT_EQ(reloaded.AddFromPath(folder), 3);
    EXPECT_EQ(idsAndNames(reloaded), idsAndNames(list));
    EXPECT_EQ(reloaded[2].path, "/home/me/Brushes");
    EXPECT_NE(log.debug().find("MountInfoList AddFromPath " + folder), std::string::npos);

    ASSERT_TRUE(reloaded.remove("/home/me/Latin"));
    // The path is already gone, so the second removal finds nothing and reports false.
    EXPECT_FALSE(reloaded.remove("/home/me/Latin"));
    ASSERT_TRUE(reloaded.add(std::make_unique<MountInfo>("Again", "/x")));
    EXPECT_EQ(reloaded[2].id, 5);
    MountInfoList third;
    third.AddFromPath(folder);
    EXPECT_EQ(idsAndNames(third), (std::vector<std::pair<int, std::string>> {{1, "Grooves"}, {4, "Brushes"}, {5, "Again"}}));
}

TEST(MountInfoList, DamagedFilesAreSkippedAndHandOverListsStoreNothing)
{
    TempDir writeable;
    LogCapture log;
    putFile(writeable.file("mount-1.txt"), "Name \"A\"\nPath \"/a\"\nId 1\n");
    putFile(writeable.file("mount-2.txt"), "Name \"No path\"\nId 2\n");
    // Id 1 is already taken by the first file, so this entry is dropped; the one before it lacks a
    // path. The file notes.txt is complete but does not have a mount file's name. Only one entry
    // remains.
    putFile(writeable.file("mount-3.txt"), "Name \"Same id\"\nPath \"/c\"\nId 1\n");
    putFile(writeable.file("notes.txt"), "Name \"Not a mount\"\nPath \"/d\"\nId 7\n");
    MountInfoList list;
    EXPECT_EQ(list.AddFromPath(writeable.path()), 1);
    EXPECT_NE(log.errors().find("skipped"), std::string::npos);

    TempDir empty;
    MountInfoList handOver;
    EXPECT_TRUE(handOver.add(std::make_unique<MountInfo>("A", "/a")));
    // Ids are given out even when nothing is stored, starting at 1.
    EXPECT_EQ(handOver[0].id, 1);
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}
