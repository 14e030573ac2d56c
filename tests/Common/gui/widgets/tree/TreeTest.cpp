// The user folder tree over a scratch "User MIDI" folder: listing, renames
// kept inside their folder, new folders, deletes that stay inside the root,
// and the tree control's rows, selection, paths, hover and rename field.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "foundation/FileSystem.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "tests/Common/gui/widgets/fileselector/GrooveLibrary.h"
#include "gui/widgets/LabelSelector.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace widgettest;

namespace {

// Records what the provider reports, as text that tests compare whole. An event is "code/buttons":
// "1/2" is a selection with the left button, "1/8" a right click and "2/2" a double click, since
// VSTGUI's left button has the value 2 and its right one 8.
class TreeEventListener : public UserFileSystemListener
{
public:
    bool onItemEvent(int32_t, int32_t code, void*, int32_t buttons) override
    {
        events.push_back(std::to_string(code) + "/" + std::to_string(buttons));
        return true;
    }
    void onRenamed(const std::string& from, const std::string& to) override { renames.push_back(from + " > " + to); }
    std::vector<std::string> events;
    std::vector<std::string> renames;
};

std::vector<std::string> labels(const std::vector<TreeDataItem*>& items)
{
    std::vector<std::string> out;
    for (TreeDataItem* item : items)
        out.push_back(item->label);
    return out;
}

// Gives back the caller's one reference per item and empties the list, so no released pointer
// stays behind in it.
void releaseAll(std::vector<TreeDataItem*>& items)
{
    for (TreeDataItem* item : items)
        item->forget();
    items.clear();
}

class UserTree : public WidgetFrame
{
protected:
    UserTree()
    {
        root = dir.file("User MIDI");
        groovelib::makeFolder(root);
    }
    // A provider over root with the editor's look (folders only).
    std::unique_ptr<UserFileSystemProvider> provider()
    {
        // Each call makes a new provider that reports to the fixture's listener. A tree built on
        // it must leave the frame before the returned pointer goes out of scope.
        return std::make_unique<UserFileSystemProvider>(root, &listener, TreeCtrlTextScheme::editorScheme(), 0);
    }
    // The item of a path below root, made as the tree makes it.
    TreeDataItem* item(const std::string& relative, bool folder = true)
    {
        auto* i = new TreeDataItem;
        // Takes what follows the last slash: "A/x/y" gives "y". Without a slash find_last_of
        // returns npos, npos + 1 wraps to 0 and the whole text becomes the label.
        i->label = relative.substr(relative.find_last_of('/') + 1);
        i->ownsData = true;
        i->setData(new StringData(root + "/" + relative));
        i->leaf = !folder;
        // Fixed at 1 whatever the depth of the path; tests that use this helper don't depend on
        // the level.
        i->level = 1;
        return i;
    }

    testsupport::TempDir dir;
    std::string root;
    TreeEventListener listener;
};

TEST_F(UserTree, ChildrenAreFoldersInNaturalOrderWithoutHiddenOnesOrExpandersOnEmptyFolders)
{
    // The names cover one rule each: a2 and a10 the number order, B the case, "Only Hidden" a
    // folder whose only subfolder starts with a dot, and Deep one with a visible subfolder.
    for (const char* name : {"a10", "a2", "B", "Only Hidden", "Only Hidden/.hidden", "Deep", "Deep/Inner"})
        groovelib::makeFolder(root + "/" + name);
    groovelib::writeGroove(root + "/Only Hidden/Groove.mid", {36});
    groovelib::writeGroove(root + "/Top.mid", {36});
    auto p = provider();
    std::vector<TreeDataItem*> roots = p->getRootItems(0);
    ASSERT_EQ(labels(roots), (std::vector<std::string>{"User MIDI"}));
    std::vector<TreeDataItem*> children = p->getChildren(roots[0]);
    // Numbers compare by value, so a2 precedes a10, and case is ignored, or B would sort ahead of
    // both. Top.mid is absent because this provider lists folders only.
    EXPECT_EQ(labels(children), (std::vector<std::string>{"a2", "a10", "B", "Deep", "Only Hidden"}));
    EXPECT_TRUE(children[4]->leaf);    // only a dot folder and a file: nothing to show
    EXPECT_FALSE(children[3]->leaf);   // holds a folder
    EXPECT_EQ(children[0]->path(), root + "/a2");
    EXPECT_EQ(children[0]->level, 1);
    releaseAll(children);
    releaseAll(roots);

    TreeCtrl* tree = new TreeCtrl(CRect(0, 0, 200, 200), frame, p.get(), 0, {2, 0, 2, 0}, 8);
    frame->addView(tree);
    tree->expand(tree->getRows()[0]);
    // The user folder plus its five children. Row indexes are therefore one higher than those of
    // the children list: row 5 is children[4].
    ASSERT_EQ(tree->getRows().size(), 6u);
    EXPECT_EQ(tree->getRows()[5]->getExpander(), nullptr);   // "Only Hidden"
    EXPECT_NE(tree->getRows()[4]->getExpander(), nullptr);   // "Deep"
    frame->removeView(tree);
}

// A typed name is cleaned first and then tried; what is left must be non-empty and free.
// Characters such as < > ? * are dropped along with slashes, backslashes and colons, so "a/b\c:d"
// becomes "abcd" and can't lead into another folder. A leading dot goes too, as the tree would
// hide the renamed folder.
TEST_F(UserTree, RenamesAreCleanedAndNeverReplaceAnything)
{
    groovelib::makeFolder(root + "/Old");
    testsupport::writeFile(root + "/Taken", "keep me");
    auto p = provider();
    struct Case
    {
        const char* typed;
        const char* result;   // null: refused
    } cases[] = {
        {" <New> ", "New"}, {"...", nullptr}, {"?*", nullptr}, {".hidden", "hidden"}, {"Taken", nullptr},
        {"a/b\\c:d", "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A successful case has moved Old away, so it is made again; after a refusal it is still
        // there and the call changes nothing.
        groovelib::makeFolder(root + "/Old");
        TreeDataItem* old = item("Old");
        const bool renamed = p->renameItem(old, c.typed);
        EXPECT_EQ(renamed, c.result != nullptr);
        if (c.result) {
            EXPECT_EQ(old->label, c.result);
            EXPECT_TRUE(isDirectory(root + "/" + c.result));
            EXPECT_FALSE(isDirectory(root + "/Old"));
            // Clears the result away so that it can't block the name for a later case.
            deleteTree(root + "/" + c.result);
        } else {
            EXPECT_EQ(old->label, "Old");
            EXPECT_TRUE(isDirectory(root + "/Old"));
        }
        old->forget();
    }
    // The target "Taken" is a plain file, which blocks a folder's new name just as a folder would,
    // and its content survives.
    EXPECT_EQ(testsupport::readFile(root + "/Taken"), "keep me");
    // New, hidden and abcd succeeded; the three refusals reported nothing to the listener.
    ASSERT_EQ(listener.renames.size(), 3u);
    EXPECT_EQ(listener.renames[0], root + "/Old > " + root + "/New");
}

// renameNoReplace returns 0 on success and something else when the target exists. A plain POSIX
// rename would silently overwrite b, which is why the provider's rule of replacing nothing needs a
// call of its own.
TEST_F(UserTree, NoReplaceRenameRefusesAnExistingTarget)
{
    testsupport::writeFile(dir.file("a"), "A");
    testsupport::writeFile(dir.file("b"), "B");
    EXPECT_NE(renameNoReplace(dir.file("a"), dir.file("b")), 0);
    EXPECT_EQ(testsupport::readFile(dir.file("b")), "B");
    EXPECT_EQ(renameNoReplace(dir.file("a"), dir.file("c")), 0);
    EXPECT_EQ(testsupport::readFile(dir.file("c")), "A");
    EXPECT_FALSE(fileExists(dir.file("a")));
}

TEST_F(UserTree, NewFoldersGetTheNextFreeNumberAndDescendantsFollowARename)
{
    groovelib::makeFolder(root + "/New Folder");
    groovelib::makeFolder(root + "/New Folder(1)");
    auto p = provider();
    TreeDataItem* top = item("");
    // item("") builds a path that ends in a slash, so the data is replaced by the bare root path.
    top->setData(new StringData(root));
    // The plain name and (1) are taken, so the count goes on to (2). The chosen name is returned,
    // for the caller to find the new folder by.
    EXPECT_EQ(p->createUniqueFolder(top, "New Folder"), "New Folder(2)");
    EXPECT_TRUE(isDirectory(root + "/New Folder(2)"));
    top->forget();

    groovelib::makeFolder(root + "/A/x/y");
    TreeDataItem* a = item("A");
    TreeDataItem* y = item("A/x/y");
    ASSERT_TRUE(p->renameItem(a, "B"));
    // Renaming changes the path of item a alone; y still says A/x/y until it is rebased. Called
    // after the rename, this exchanges the front part and keeps the rest: A/x/y becomes B/x/y.
    p->rebaseItemPath(a, y);
    EXPECT_EQ(y->path(), root + "/B/x/y");
    a->forget();
    y->forget();
}

// A path is judged by where it really leads, not by how it is spelled: Link/Keep starts with the
// root path yet lies outside it. The link itself is an entry of the user folder and may go.
TEST_F(UserTree, DeletesStayInsideTheUserFolder)
{
    const std::string outside = dir.file("Outside");
    groovelib::makeFolder(outside + "/Keep");
    groovelib::makeFolder(root + "/Mine");
    ASSERT_EQ(::symlink(outside.c_str(), (root + "/Link").c_str()), 0);
    auto p = provider();
    EXPECT_TRUE(p->deletePath(root + "/Link"));          // the link goes, not what it points at
    EXPECT_TRUE(isDirectory(outside + "/Keep"));
    // The first delete removed the link, so it is made again for the path that runs through it.
    ASSERT_EQ(::symlink(outside.c_str(), (root + "/Link").c_str()), 0);
    EXPECT_FALSE(p->deletePath(root + "/Link/Keep"));    // through a link: outside
    EXPECT_FALSE(p->deletePath(root + "/../Outside"));
    EXPECT_FALSE(p->deletePath(outside));
    EXPECT_FALSE(p->deletePath(root));                   // the root itself stays
    EXPECT_TRUE(isDirectory(outside + "/Keep"));
    EXPECT_TRUE(p->deletePath(root + "/Mine"));
    EXPECT_FALSE(isDirectory(root + "/Mine"));
    EXPECT_FALSE(p->deleteCurrentFolder());              // nothing selected
}

class TreeRows : public UserTree
{
protected:
    // root: A (with a1, a2, a3), B, C (with c1 / c1x).
    void SetUp() override
    {
        // makeFolder also creates the folders on the way, so "C/c1/c1x" yields three.
        for (const char* name : {"A/a1", "A/a2", "A/a3", "B", "C/c1/c1x"})
            groovelib::makeFolder(root + "/" + name);
        p = provider();
        // The tree starts at 10, 10 in the frame; tests that pass points in frame coordinates add
        // this offset, while row positions are counted from the tree's own content.
        tree = new TreeCtrl(CRect(10, 10, 210, 290), frame, p.get(), 0, {2, 0, 2, 0}, 8);
        frame->addView(tree);
        // Leaves four rows on show: the user folder at index 0, then A, B and C.
        tree->expand(tree->getRows()[0]);   // the user folder: A, B, C
    }
    // Runs before the members are destroyed, so the tree is out of the frame while its provider
    // still exists.
    void TearDown() override { frame->removeView(tree); }
    // Finds the first row with this label among those on show. A folder inside a collapsed row has
    // no row and gives null, which tests use to check that it is gone.
    TreeItem* rowOf(const std::string& label) const
    {
        for (TreeItem* row : tree->getRows())
            if (row->getItem()->label == label)
                return row;
        return nullptr;
    }
    // Needs a row that is on show, as the result of rowOf is used unchecked.
    double topOf(const std::string& label) const { return rowOf(label)->getViewSize().top; }

    std::unique_ptr<UserFileSystemProvider> p;
    TreeCtrl* tree = nullptr;
};

// The tree's upright bar draws only while some rows are out of sight: none
// for the three folders, a bar once twenty more reach below the view.
TEST_F(TreeRows, TheScrollBarShowsOnlyWithRowsOutOfSight)
{
    CScrollbar* bar = tree->getScrollView()->getVerticalScrollbar();
    ASSERT_NE(bar, nullptr);
    // Counts the pixels the bar contributes by rendering once with it and once without, then
    // comparing the bar's rectangle. This tells whether the bar is really painted, which its
    // visible flag alone would not. Differences of up to 3 are ignored.
    const auto barPixels = [&] {
        const auto with = window->render();
        bar->setVisible(false);
        // Marks the tree for redrawing, so the next render shows the changed flag and not the
        // earlier picture.
        tree->invalid();
        const auto without = window->render();
        bar->setVisible(true);
        tree->invalid();
        CRect place = bar->getViewSize();
        CPoint origin = place.getTopLeft();
        // The bar's rectangle is relative to its parent, whereas the rendered pixels are counted
        // from the frame's corner.
        bar->getParentView()->localToFrame(origin);
        int differ = 0;
        for (int y = origin.y; y < origin.y + place.getHeight(); ++y)
            for (int x = origin.x; x < origin.x + place.getWidth(); ++x)
                differ += Headless::near(with->getPixel(x, y), without->getPixel(x, y), 3) ? 0 : 1;
        return differ;
    };
    // Four rows of 18 take 72 of the view's height of 280.
    EXPECT_EQ(barPixels(), 0) << "a bar with every row in sight";
    for (int i = 0; i < 20; ++i)
        groovelib::makeFolder(root + "/B/b" + std::to_string(i));
    // The folders were made behind the tree's back; rebuilding lists the disk again, after which
    // the user folder and B are opened.
    tree->rebuild();
    tree->expand(tree->getRows()[0]);
    tree->expand(rowOf("B"));
    // The 4 old rows and 20 new ones make 24, at a pitch of 18 a height of 432 in a view of 280.
    ASSERT_GT(tree->getRows().size(), 20u);
    EXPECT_GT(barPixels(), 20) << "no bar with rows out of sight";
}

// Row n lies at n * 18, with the user folder at 0. Opening A puts three rows in between, so B
// moves from 36 to 90 and C from 54 to 108; collapsing has to take exactly that back.
TEST_F(TreeRows, ExpandingMovesLaterRowsDownByTheirPitchAndCollapsingBack)
{
    EXPECT_EQ(topOf("A"), 18);
    EXPECT_EQ(topOf("B"), 36);
    EXPECT_EQ(topOf("C"), 54);
    tree->expand(rowOf("A"));
    EXPECT_EQ(topOf("a1"), 36);
    EXPECT_EQ(topOf("a3"), 72);
    EXPECT_EQ(topOf("B"), 36 + 3 * 18);
    EXPECT_EQ(topOf("C"), 54 + 3 * 18);
    // Rows share one left edge at any depth; the depth is kept as the level, 2 for a1.
    EXPECT_EQ(rowOf("a1")->getViewSize().left - rowOf("A")->getViewSize().left, 0);
    EXPECT_EQ(rowOf("a1")->getLevel(), 2);
    tree->collapse(rowOf("A"));
    EXPECT_EQ(rowOf("a1"), nullptr);
    EXPECT_EQ(topOf("B"), 36);
    EXPECT_EQ(topOf("C"), 54);
}

// The selected row c1x is two levels below C and disappears with the collapse. The selection moves
// up to C and is reported like a left click, so the listener doesn't go on showing a folder that
// has no row.
TEST_F(TreeRows, CollapsingOverASelectedDescendantSelectsAndReportsTheRow)
{
    tree->expand(rowOf("C"));
    tree->expand(rowOf("c1"));
    tree->select(rowOf("c1x"), kLButton, false);
    // Drops the report of the selection just made, leaving the collapse as the sole source of
    // events.
    listener.events.clear();
    tree->collapse(rowOf("C"));
    EXPECT_EQ(tree->getSelectedRow(), rowOf("C"));
    EXPECT_EQ(p->getCurrentName(), "C");
    EXPECT_EQ(listener.events, (std::vector<std::string>{"1/2"}));
}

TEST_F(TreeRows, OpenPathExpandsBothLevelsAndSelects)
{
    // Starts from a closed user folder, so openPath has to open both it and C before c1 has a row.
    tree->collapse(tree->getRows()[0]);
    StringList names;
    for (const char* n : {"User MIDI", "C", "c1"})
        names.insertBack(n);
    EXPECT_TRUE(tree->openPath(names, false, false, true));
    ASSERT_NE(tree->getSelectedRow(), nullptr);
    EXPECT_EQ(tree->getSelectedPath().join('/'), "User MIDI/C/c1");
    StringList missing;
    for (const char* n : {"User MIDI", "Nope"})
        missing.insertBack(n);
    // The first name matches and the second does not. A path that fails part way also clears the
    // earlier selection, so callers should not expect the old row to stay selected.
    EXPECT_FALSE(tree->openPath(missing, false, false, true));
    EXPECT_EQ(tree->getSelectedRow(), nullptr);
    EXPECT_TRUE(tree->openPathString("User MIDI/A/a2", false, false, true));
    EXPECT_EQ(tree->getSelectedRow()->getItem()->label, "a2");
}

TEST_F(TreeRows, HoveringBelowTheLastRowHighlightsIt)
{
    // The four rows end at 10 + 72 = 82 in the frame; this point at 142 is in the empty space
    // below, still inside the tree.
    CPoint below(50, 10 + 4 * 18 + 60);
    tree->highlightAt(below);
    EXPECT_EQ(tree->getHighlightedRow(), tree->getRows().back());
    EXPECT_TRUE(tree->getRows().back()->isHovered());
    // At y = 51, within B, which reaches from 46 to 64 in the frame. Moving there must also take
    // the hover flag off the former row.
    CPoint onB(50, 10 + 36 + 5);
    tree->highlightAt(onB);
    EXPECT_EQ(tree->getHighlightedRow(), rowOf("B"));
    EXPECT_FALSE(tree->getRows().back()->isHovered());
    tree->clearHighlight();
    EXPECT_EQ(tree->getHighlightedRow(), nullptr);
}

TEST_F(TreeRows, RenamingReusesOneFieldAndRenamesTheFolder)
{
    tree->select(rowOf("B"), kLButton, false);
    // The field is made at the first rename and kept, so twenty rounds add one view in total, not
    // twenty.
    const int32_t before = tree->getNbViews();
    for (int i = 0; i < 20; ++i) {
        tree->beginRename();
        tree->endRename();
    }
    EXPECT_EQ(tree->getNbViews(), before + 1);
    tree->beginRename();
    ASSERT_NE(tree->getRenameEditor(), nullptr);
    tree->getRenameEditor()->setText("Beats");
    // Leaving the field commits its text: the folder on disk is renamed and its row stays selected
    // under the new label.
    tree->getRenameEditor()->looseFocus();
    EXPECT_EQ(rowOf("Beats"), tree->getSelectedRow());
    EXPECT_TRUE(isDirectory(root + "/Beats"));
    // Cleaning leaves an empty name, which is refused, and the label stays as it was.
    EXPECT_FALSE(tree->renameSelected("  "));   // nothing left of the name
    EXPECT_EQ(tree->getSelectedRow()->getItem()->label, "Beats");
}

// Notes which item a menu was asked for and answers with accept, so a test can play both outcomes.
// It calls FileSystemProvider's version by name, whose return value it drops; the listener still
// gets the event that way.
class ContextProvider : public UserFileSystemProvider
{
public:
    using UserFileSystemProvider::UserFileSystemProvider;
    bool contextRequested(TreeDataItem* item, const CPoint& where) override
    {
        asked.push_back(item->label);
        FileSystemProvider::contextRequested(item, where);
        return accept;
    }
    std::vector<std::string> asked;
    bool accept = true;
};

TEST_F(UserTree, RightClicksAskForAMenuAndDoubleClicksOnTheTopRowAreNotReported)
{
    groovelib::makeFolder(root + "/A");
    groovelib::makeFolder(root + "/B");
    ContextProvider p(root, &listener, TreeCtrlTextScheme::editorScheme(), 0);
    auto* tree = new TreeCtrl(CRect(0, 0, 200, 200), frame, &p, 0, {}, 8);
    frame->addView(tree);
    tree->setLabelTooltips(true);
    tree->expand(tree->getRows()[0]);
    TreeItem* a = tree->getRows()[1];
    EXPECT_EQ(a->getLabel()->getTooltipText(), "A");
    // B is selected first, so a right click on A shows whether the selection moves.
    tree->select(tree->getRows()[2], kLButton, false);
    listener.events.clear();

    p.accept = false;
    tree->onItemMouseDown(a, CPoint(30, 25), kRButton, true);
    EXPECT_EQ(tree->getSelectedRow(), tree->getRows()[2]);   // refused: unchanged
    p.accept = true;
    tree->onItemMouseDown(a, CPoint(30, 25), kRButton, true);
    EXPECT_EQ(tree->getSelectedRow(), a);                    // taken: selected without a report
    EXPECT_EQ(p.asked, (std::vector<std::string>{"A", "A"}));
    // Both right clicks are reported, refused or not. The selection made by the accepted one adds
    // no "1/2", so a listener must not wait for a selection event after a menu request.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"1/8", "1/8"}));

    listener.events.clear();
    // Within the top row, which covers 0 to 18; the later point at 26 falls on A.
    CPoint top(40, 8);
    tree->getRows()[0]->onMouseDown(top, kLButton | kDoubleClick);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(tree->getRows()[0]->isExpanded());   // neither collapsed nor reported
    CPoint onA(40, 18 + 8);
    a->onMouseDown(onA, kLButton | kDoubleClick);
    // A double click arrives as code 2 with the plain button value: the double-click flag is
    // stripped from the buttons.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"2/2"}));
    frame->removeView(tree);
}

}  // namespace

namespace {

// Notes the target label, the dropped text and the name path, with "-" for a drop on no item, and
// passes the call on so that the listener hears of it as well.
class DropProvider : public UserFileSystemProvider
{
public:
    using UserFileSystemProvider::UserFileSystemProvider;
    void itemDropped(TreeDataItem* item, const std::string& text, const StringList& names, int32_t first,
                     int32_t second, int32_t extra) override
    {
        drops.push_back((item ? item->label : std::string("-")) + " " + text + " " + names.join('/'));
        FileSystemProvider::itemDropped(item, text, names, first, second, extra);
    }
    std::vector<std::string> drops;
};

// Notes drops as "target < dropped", where the target is the folder's full path; it shows what
// reaches a listener at the end of the chain from tree through provider.
class DropListener : public UserFileSystemListener
{
public:
    bool onItemEvent(int32_t, int32_t, void*, int32_t) override { return true; }
    void onDrop(int32_t, const std::string& target, const std::string& dropped) override
    {
        drops.push_back(target + " < " + dropped);
    }
    void onRenamed(const std::string&, const std::string&) override {}
    std::vector<std::string> drops;
};

TEST_F(UserTree, DropsGoToTheHighlightedRowAndAnAttachedViewTakesTheSelectedRowsPlace)
{
    for (const char* name : {"A/a1", "B"})
        groovelib::makeFolder(root + "/" + name);
    DropListener dropListener;
    DropProvider p(root, &dropListener, TreeCtrlTextScheme::editorScheme(), 0);
    auto* tree = new TreeCtrl(CRect(0, 0, 200, 200), frame, &p, 0, {}, 8);
    frame->addView(tree);
    // Goes by index at each level: the first root, then its first child.
    ASSERT_TRUE(tree->openIndexPath({0, 0}, false, false, true));   // User MIDI / A
    EXPECT_EQ(tree->getSelectedPath().join('/'), "User MIDI/A");

    tree->highlightAt(CPoint(40, 2 * 18 + 5));   // B, empty: a leaf, so its path ends above it
    // The highlighted row wins over the point: the default point 0, 0 would lie on the top row,
    // yet the drop goes to B.
    tree->handleDrop("/grooves/x.mid", CPoint(), 0, 0, 0, nullptr);
    // Without a highlight the row is found from the point, which the next drop relies on.
    tree->clearHighlight();
    tree->handleDrop("/grooves/y.mid", CPoint(40, 18 + 5), 0, 0, 0, nullptr);   // A, by its place
    // The name path of the leaf B stops at its parent, while A holds a1 and is named in full. The
    // listener gets the complete target folder in both cases, so use that, not the names, to
    // locate the drop.
    EXPECT_EQ(p.drops, (std::vector<std::string>{"B /grooves/x.mid User MIDI", "A /grooves/y.mid User MIDI/A"}));
    EXPECT_EQ(dropListener.drops, (std::vector<std::string>{root + "/B < /grooves/x.mid", root + "/A < /grooves/y.mid"}));

    auto* panel = new CView(CRect(0, 0, 150, 50));
    tree->setAttachedView(panel);
    EXPECT_FALSE(tree->getSelectedRow()->isVisible());
    // The panel of height 50 replaces A's row of 18, so B moves from 36 to 36 + 50 - 18 = 68.
    EXPECT_EQ(tree->getRows()[2]->getViewSize().top, 2 * 18 + 50 - 18);   // B moved down by 50 - one pitch
    tree->setAttachedView(nullptr);
    EXPECT_TRUE(tree->getSelectedRow()->isVisible());
    EXPECT_EQ(tree->getRows()[2]->getViewSize().top, 2 * 18);
    // Detaching leaves the test its own reference to the panel, which it gives back here.
    panel->forget();
    frame->removeView(tree);
}

}  // namespace
