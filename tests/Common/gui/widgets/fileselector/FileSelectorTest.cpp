// File columns over scratch folders: order, hidden rows, extension lists,
// keys, reselection in a new child column, refused room and the path tree.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gui/widgets/fileselector/FileSelector.h"
#include "sampledata/GFileSystem.h"
#include "tests/Common/gui/widgets/fileselector/GrooveLibrary.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace widgettest;

namespace {

// Builds file columns over temporary folders and checks their rows, short keys, selection and
// paths, then tests the path tree alone. Each column test writes its files first, because the list
// is read back straight after the selector is built. The owner turns each callback into a line of
// text, so a test can compare the exact sequence of reports, and its answer to a room request
// decides whether a child column may open.
class RecordingOwner : public FSListener
{
public:
    void selectionChanged(int32_t flag) override { calls.push_back("selection " + std::to_string(flag)); }
    void fileClicked(int32_t count, FileSelectorBase*, int32_t) override
    {
        calls.push_back("clicked " + std::to_string(count));
    }
    void dragStarted() override { calls.push_back("drag"); }
    bool resizeRequest(int32_t extra, int32_t) override
    {
        calls.push_back("room " + std::to_string(extra));
        return giveRoom;
    }
    void pieceFilterChanged(FileSelectorBase*) override { calls.push_back("pieces"); }

    std::vector<std::string> calls;
    // Set to false, it makes the owner refuse extra width, though the request is still logged.
    bool giveRoom = true;
};

// Gives the shown texts in row order, hidden rows included, so a test can check order and
// filtering in one comparison.
std::vector<std::string> texts(const FileSelectorBase& list)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < list.entryCount(); ++i)
        out.push_back(list.fsEntryAt(i)->getText());
    return out;
}

FileSelectorStyle midiOnly()
{
    FileSelectorStyle style;
    style.extensions = std::vector<std::string>{"mid"};
    return style;
}

// The folder and the owner belong to the fixture, so they outlive the selectors that the test
// bodies create as locals.
class FileColumns : public WidgetFrame
{
protected:
    testsupport::TempDir dir;
    RecordingOwner owner;
};

TEST_F(FileColumns, FoldersComeFirstAndUnderscoreFilesAreHiddenAndSkipped)
{
    for (const char* name : {"b.mid", "A.mid", "a.mid", "_x.mid", "readme.txt", "noext", ".dot.mid"})
        testsupport::writeFile(dir.file(name), "x");
    groovelib::makeFolder(dir.file("Z"));
    FileSelector list(&owner, 0, dir.path().c_str(), CRect(0, 0, 120, 200), 1, midiOnly(), nullptr, nullptr, nullptr,
                      {}, 400);
    // The two names without the mid extension are dropped, and so is .dot.mid although its
    // extension fits. _x.mid stays in the list as a hidden row that shows "x".
    EXPECT_EQ(texts(list), (std::vector<std::string>{"Z", "A", "a", "b", "x"}));
    ASSERT_EQ(list.entryCount(), 5u);
    EXPECT_TRUE(list.fsEntryAt(4)->hidden);
    EXPECT_FALSE(list.isSelectable(list.fsEntryAt(4)));
    EXPECT_TRUE(list.fsEntryAt(0)->folder);
    // A folder's file name carries a trailing backslash, while its shown text does not.
    EXPECT_EQ(list.fsEntryAt(0)->fileName, "Z\\");

    list.attachTo(frame);
    list.selectFileByName("b.mid");
    list.selectNext();   // past the hidden x and the folder Z, round to A
    EXPECT_EQ(list.currentFileName(), "A.mid");
    // Goes the same way back: from A past the folder Z and round the end past the hidden x to b.
    list.selectPrevious();
    EXPECT_EQ(list.currentFileName(), "b.mid");
    list.detachView();
}

TEST_F(FileColumns, KeysStayUniqueAndShort)
{
    for (const char* name : {"Take01.mid", "Take02.mid", "Groove 12 Loud.mid", "Groove 12 Low.mid"})
        testsupport::writeFile(dir.file(name), "x");
    // Many names that share their first letters force long keys.
    for (int i = 0; i < 150; ++i)
        testsupport::writeFile(dir.file("Same Same Same " + std::string(i % 2 ? "x" : "y") + std::to_string(i) +
                                        ".mid"),
                               "x");
    FileSelector list(&owner, 0, dir.path().c_str(), CRect(0, 0, 120, 200), 1, midiOnly(), nullptr, nullptr, nullptr,
                      {}, 400);
    std::set<std::string> keys;
    for (size_t i = 0; i < list.entryCount(); ++i) {
        const std::string& key = list.fsEntryAt(i)->key;
        EXPECT_LE(key.size(), FSEntry::kMaxKeyLength) << list.fsEntryAt(i)->getText();
        // The set's insert reports false for a key it already holds, which is how a duplicate
        // shows up.
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key " << key;
    }
    EXPECT_EQ(makeEntryKey("Groove 12 Loud"), "G12");
    // An empty name still gets a key that is not empty.
    EXPECT_EQ(makeEntryKey(""), "_");
    ASSERT_TRUE(list.selectFileByName("Take02.mid"));
    const std::string key = list.keyPath();
    // Moves the selection away first, so that the saved key path has to bring Take02 back.
    list.selectFileByName("Take01.mid");
    EXPECT_TRUE(list.selectByKeyPath(key));
    EXPECT_EQ(list.currentFileName(), "Take02.mid");
}

TEST_F(FileColumns, AnotherFolderReselectsTheSameFileInItsNewColumn)
{
    groovelib::makeFolder(dir.file("One"));
    groovelib::makeFolder(dir.file("Two"));
    testsupport::writeFile(dir.file("One/groove.mid"), "x");
    testsupport::writeFile(dir.file("One/other.mid"), "x");
    testsupport::writeFile(dir.file("Two/groove.mid"), "x");
    FileSelector list(&owner, 0, dir.path().c_str(), CRect(0, 0, 120, 200), 1, midiOnly(), nullptr, nullptr, nullptr,
                      {}, 400);
    list.attachTo(frame);
    list.choose(list.fsEntryAt(0));
    ASSERT_NE(list.child(), nullptr);
    EXPECT_EQ(list.child()->getRect().left, 120);
    list.child()->choose(list.child()->fsEntryAt(0));
    EXPECT_EQ(list.path(), "One/groove.mid");
    // Drops the reports from opening One, so the comparison below sees just what choosing Two
    // causes.
    owner.calls.clear();

    list.choose(list.fsEntryAt(1));
    ASSERT_NE(list.child(), nullptr);
    EXPECT_EQ(list.child()->currentFileName(), "groove.mid");
    EXPECT_EQ(list.currentFilePath(), "Two\\groove.mid");
    // Swapping the child and reselecting groove.mid in it reach the owner as one report, with no
    // new request for room.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"selection 0"}));
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.lastColumnRight(), 240);
    EXPECT_TRUE(list.selectPath("One/other.mid"));
    EXPECT_EQ(list.child()->currentFileName(), "other.mid");
    list.detachView();
}

TEST_F(FileColumns, ARefusedWidthOpensNoChildAndReportsNothing)
{
    groovelib::makeFolder(dir.file("One"));
    owner.giveRoom = false;
    FileSelector list(&owner, 0, dir.path().c_str(), CRect(0, 0, 120, 200), 1, midiOnly(), nullptr, nullptr, nullptr,
                      {}, 150);
    list.choose(list.fsEntryAt(0));
    EXPECT_EQ(list.child(), nullptr);
    // The child would end at 120 + 120 = 240, which is 90 more than the 150 pixels of room. No
    // selection is reported after the refusal.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"room 90"}));
}

TEST(PathTreeTest, InsertResolveAndRemove)
{
    PathTree tree;
    int payload = 3;
    tree.insert("Packs/Rock", "/data/rock", &payload, 0, "x");
    tree.insert("Packs/Jazz", nullptr, nullptr, 0, nullptr);
    ASSERT_NE(tree.child("Packs"), nullptr);
    // Both inserts share one "Packs" node, and the later Jazz stands before Rock.
    EXPECT_EQ(tree.child("Packs")->children.front()->name, "Jazz");   // new children first
    std::string out = "/base";
    void* got = nullptr;
    // The string is both input and output. Rock's own target replaces "/base", the rest of the
    // path is appended, and Rock's payload is handed back.
    tree.resolve("Packs/Rock/Beat.mid", out, &got);
    EXPECT_EQ(out, "/data/rock/Beat.mid");
    EXPECT_EQ(got, &payload);
    out = "/base";
    // No node matches, so the path is simply added to the base. The payload pointer may be null.
    tree.resolve("Other/x", out, nullptr);
    EXPECT_EQ(out, "/base/Other/x");

    PathTree single;
    single.insert("a/b/c", "/t", nullptr, 0, nullptr);
    // Removing the leaf also removes a and b, which have no other children, so the tree ends up
    // empty.
    single.remove("a/b/c");
    EXPECT_TRUE(single.empty());
}

}  // namespace
