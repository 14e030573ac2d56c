// Path bars above a navigating tree, favourite groups in their text form,
// and the remembered groove browser selection.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "gui/widgets/fileselector/BrowserSelection.h"
#include "foundation/ConfigFile.h"
#include "gui/widgets/tree/FavoriteGroup.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "sampledata/GFSNode.h"
#include "tests/Common/gui/widgets/fileselector/GrooveLibrary.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "kit/PieceParser.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "gui/widgets/tree/TreePathBar.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace widgettest;

namespace {

// Ignores each event and grants any resize, so a selector can be built here without an owner that
// reacts to it.
class NoOwner : public FSListener
{
public:
    void selectionChanged(int32_t) override {}
    void fileClicked(int32_t, FileSelectorBase*, int32_t) override {}
    void dragStarted() override {}
    bool resizeRequest(int32_t, int32_t) override { return true; }
    void pieceFilterChanged(FileSelectorBase*) override {}
};

class PathBars : public WidgetFrame
{
protected:
    // The folders must exist on disk before the provider lists them. Rock/Fast gives the user
    // folder one child and one grandchild, enough for a path two levels deep. The provider has no
    // listener, so these tests check the tree and its bar alone.
    PathBars()
    {
        root = dir.file("User MIDI");
        groovelib::makeFolder(root + "/Rock/Fast");
        provider = std::make_unique<UserFileSystemProvider>(root, nullptr, TreeCtrlTextScheme::editorScheme(), 0);
    }
    testsupport::TempDir dir;
    std::string root;
    // Declared after the folder, so it is destroyed first; the tree holds it by plain pointer and
    // has to be out of the frame by then.
    std::unique_ptr<UserFileSystemProvider> provider;
};

TEST_F(PathBars, AnItemTwoLevelsDownShowsRootItsAncestorAndItself)
{
    // The fourth argument picks the kind of bar: 1 gives a path starting at Root, while the search
    // test below passes 2 and gets a caption in front.
    auto* tree = new TreeCtrl(CRect(0, 0, 300, 200), frame, provider.get(), 1, {}, 8);
    frame->addView(tree);
    std::vector<TreeDataItem*> top = provider->getRootItems(0);
    std::vector<TreeDataItem*> below = provider->getChildren(top[0]);
    // Makes Rock the top of what the tree shows: the rows become its children, here just Fast, and
    // the bar spells out the way to it. Three items need two separators, one between neighbours.
    tree->navigateInto(below[0]);   // User MIDI / Rock
    TreeCtrlPathBar* bar = tree->getPathBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getItems().size(), 3u);
    EXPECT_EQ(bar->getItems()[0]->getText(), "Root");
    EXPECT_EQ(bar->getItems()[1]->getText(), "User MIDI");
    EXPECT_EQ(bar->getItems()[2]->getText(), "Rock");
    EXPECT_EQ(bar->getSeparators().size(), 2u);
    EXPECT_EQ(tree->getRows().size(), 1u);   // Fast
    EXPECT_EQ(bar->getItems()[0]->getTag(), TreeCtrlPathBarItem::kTag);

    // A press on Root that leaves the item before the release navigates nowhere; a click does.
    window->render();   // lays the bar out
    // Taken after the render, because the item has no final place before the bar is laid out.
    const CRect rootItem = bar->getItems()[0]->getViewSize();
    const CPoint onRoot(rootItem.left + 3, rootItem.top + 5);
    // 150 to the right of the item at the same height, so the release misses it sideways.
    CPoint away(rootItem.right + 150, rootItem.top + 5);
    // The handlers take the point by reference, so they get a copy and onRoot stays usable for the
    // second press.
    CPoint press = onRoot;
    bar->getItems()[0]->onMouseDown(press, kLButton);
    bar->getItems()[0]->onMouseMoved(away, kLButton);
    bar->getItems()[0]->onMouseUp(away, kLButton);
    // The navigation root is the very item passed in, so pointers can be compared. This check has
    // to come before the items are released below.
    EXPECT_EQ(tree->getNavigationRoot(), below[0]);
    press = onRoot;
    bar->getItems()[0]->onMouseDown(press, kLButton);
    bar->getItems()[0]->onMouseUp(press, kLButton);
    EXPECT_EQ(tree->getNavigationRoot(), nullptr);   // back at the top
    // getRootItems and getChildren hand over one reference per item, which the caller gives back.
    for (TreeDataItem* i : below)
        i->forget();
    for (TreeDataItem* i : top)
        i->forget();
    frame->removeView(tree);
}

TEST_F(PathBars, ASearchBarWithoutPathShowsItsCaptionAndRoot)
{
    auto* tree = new TreeCtrl(CRect(0, 0, 300, 200), frame, provider.get(), 2, {}, 8);
    frame->addView(tree);
    TreeCtrlPathBar* bar = tree->getPathBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getItems().size(), 2u);
    EXPECT_EQ(bar->getItems()[0]->getText(), "Searched ");
    EXPECT_EQ(bar->getItems()[1]->getText(), "Root");
    EXPECT_TRUE(bar->getSeparators().empty());

    // With no path and the last argument false, the bar holds no items at all, in contrast to the
    // search bar above, which shows its caption and Root.
    TreeCtrlPathBar plain(tree, CRect(0, 0, 100, 0), nullptr, false);
    plain.setPath(nullptr);
    EXPECT_TRUE(plain.getItems().empty());
    frame->removeView(tree);
}

// Reads a favourites text into a group on construction; the object keeps nothing, since the result
// lies in the group passed in.
struct Text
{
    explicit Text(const std::string& text, IBrowserFavoriteGroup& group)
    {
        ConfigFile file(text, "favourites");
        group.readText(file);
    }
};

TEST(FavouriteGroups, TextReadsAndWritesSubgroupsFirstKeepingMissingEntries)
{
    testsupport::TempDir dir;
    const std::string present = dir.file("Funk_Groove.mid");
    testsupport::writeFile(present, "x");
    const std::string gone = "/media/unplugged/Gone_Beat.mid";
    // A doubled quote inside a quoted string stands for one quote, so the group is called Fav
    // "One". The nested group, the entry whose file is absent and the unknown last line each test
    // a different branch of the reader.
    const std::string text = "Path \"" + present + "\" \"\"\n"
                             "Group \"Fav \"\"One\"\"\" {\n"
                             "Path \"" + present + "\" \"Named\"\n"
                             "Group \"Inner\" {\n}\n"
                             "}\n"
                             "Path \"" + gone + "\" \"Gone\"\n"
                             "Other \"ignored\"\n";
    IBrowserFavoriteGroup top("");
    Text read(text, top);
    ASSERT_EQ(top.entries.size(), 2u);
    // The shown name is made from the file name: Funk_Groove.mid loses its extension and the
    // underscore becomes a space.
    EXPECT_EQ(top.entries[0]->name, "Funk Groove");
    // A file that can't be found stays in entries with a flag, and shownEntries leaves it out: two
    // entries, one shown.
    EXPECT_TRUE(top.entries[1]->missing);
    EXPECT_EQ(top.shownEntries().size(), 1u);
    ASSERT_EQ(top.subgroups.size(), 1u);
    EXPECT_EQ(top.subgroups[0]->name, "Fav \"One\"");
    EXPECT_EQ(top.subgroups[0]->entries[0]->getNamePath().join('/'), "/Fav \"One\"/Named");
    // Lookup by path also finds an entry marked missing.
    EXPECT_EQ(top.findEntry(gone), top.entries[1].get());

    std::ostringstream out;
    top.write(out);
    // Subgroups come before entries on each level, whatever the order read: the first Path line
    // now follows the group. The name made from the file name is written out, the quotes are
    // doubled again and the missing entry is kept, so a drive that is not plugged in costs no
    // favourites.
    EXPECT_EQ(out.str(), "Group \"Fav \"\"One\"\"\" {\n"
                         "Group \"Inner\" {\n"
                         "}\n"
                         "Path \"" + present + "\" \"Named\"\n"
                         "}\n"
                         "Path \"" + present + "\" \"Funk Groove\"\n"
                         "Path \"" + gone + "\" \"Gone\"\n");
    IBrowserFavoriteGroup again("");
    Text reread(out.str(), again);
    EXPECT_EQ(again.subgroups[0]->name, "Fav \"One\"");
    EXPECT_EQ(again.entries.size(), 2u);
}

TEST_F(WidgetFrame, ASelectionAssignedTwiceHoldsOneReferenceOnTheFolder)
{
    groovelib::Library lib;
    NoOwner owner;
    FileSelectorStyle style;
    style.extensions = std::vector<std::string>{"mid"};
    MRV2FileSelector column(&owner, 1, lib.root.c_str(), CRect(0, 0, 150, 200), 150, style, &lib.links, nullptr, {},
                            {}, nullptr, nullptr, nullptr, nullptr, 600);
    // With nothing chosen in the column, assigning works and leaves both strings empty.
    BrowserSelection empty;
    empty.assignFrom(column);
    EXPECT_EQ(empty.entryName, "");
    EXPECT_EQ(empty.entryData, "");

    ASSERT_TRUE(column.selectPath("10@FUNK_KIT/Verse_1.mid"));
    GFSNode* folder = column.mrvChild()->folderNode();
    ASSERT_NE(folder, nullptr);
    // Counted after the column has selected the folder, so the column's own references are part of
    // the baseline.
    const int before = folder->refCount();
    BrowserSelection selection;
    selection.assignFrom(column);
    selection.assignFrom(column);
    // The second assignment has to give up the reference taken by the first, or the count would be
    // before + 2 and the folder would outlive its users.
    EXPECT_EQ(folder->refCount(), before + 1);
    // entryName is the text for display and entryData the real file name: "Verse 1" against
    // "Verse_1.mid". Use entryData to find the file again.
    EXPECT_EQ(selection.entryName, "Verse 1");
    EXPECT_EQ(selection.entryData, "Verse_1.mid");
    EXPECT_EQ(selection.itemText, "Verse 1");
    EXPECT_TRUE(selection.pieceFilter->isEmpty());
}

}  // namespace
