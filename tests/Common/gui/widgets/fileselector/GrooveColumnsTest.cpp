// The groove browser's columns over the fake library: the root folder table,
// links, filler columns, history, seeking, the width rule, paths, and the
// kit-piece column with its kept choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/CPosView.h"
#include "foundation/ConfigFile.h"
#include "sampledata/GFileSystem.h"
#include "tests/Common/gui/widgets/fileselector/GrooveLibrary.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "kit/PieceParser.h"
#include "gui/widgets/fileselector/PieceSelector.h"
#include "kit/PieceVendor.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace widgettest;

namespace {

// Runs the groove browser over the fake library and checks its root table, column count, history,
// seeking, widths and paths, then the column of kit pieces. Most tests build the first column
// through the fixture, select a path, which opens the child columns, and walk down them with
// mrvChild(). The piece tests also pass in a vendor read from text, which maps notes to piece
// names. The owner logs reports as text and keeps the seek value of each pressed row. A column
// that was attached to the frame is detached before it is destroyed.
class GrooveOwner : public FSListener
{
public:
    void selectionChanged(int32_t id) override { calls.push_back("selection " + std::to_string(id)); }
    void fileClicked(int32_t count, FileSelectorBase*, int32_t) override
    {
        calls.push_back("clicked " + std::to_string(count));
    }
    void dragStarted() override { calls.push_back("drag"); }
    bool resizeRequest(int32_t, int32_t) override { return true; }
    void pieceFilterChanged(FileSelectorBase*) override { calls.push_back("pieces"); }
    void rowMousePressed(const CPoint&, CButtonState, int32_t, FSEntry* entry) override
    {
        // The seek value is copied during the call, because the entry is back at 0 once the press
        // is over. A press without an entry is logged as -2, which differs from the -1 of a press
        // that does not seek. The cast needs a column whose rows are MRV2lsEntry objects.
        seeks.push_back(entry ? static_cast<MRV2lsEntry*>(entry)->seekValue : -2.f);
    }
    std::vector<std::string> calls;
    std::vector<float> seeks;
};

struct Vendor
{
    PieceVendor* vendor = new PieceVendor;
    Vendor()
    {
        ConfigFile file(groovelib::kVendorText, "vendor");
        vendor->readText(file);
    }
    // The vendor is reference counted, so this gives up the reference taken by new instead of
    // deleting the object.
    ~Vendor() { vendor->release(); }
};

constexpr int kColumn = 150;   // pixels

class GrooveColumns : public WidgetFrame
{
protected:
    FileSelectorStyle style()
    {
        FileSelectorStyle s;
        s.list.rowHeight = 20;
        s.extensions = std::vector<std::string>{"mid"};
        s.naturalOrder = true;
        return s;
    }
    MRV2FileSelector::Images images()
    {
        MRV2FileSelector::Images i;
        i.folder = image("browser_folder_back.png");
        i.linkedFolder = image("browser_linked_folder_back.png");
        i.play = image("browser_play2.png");
        i.file = image("midi_file_back.png");
        i.arrow = image("browser_drop_down_arrow.png");
        i.flash = image("browser_flash.png");
        return i;
    }
    // The room is in pixels and includes the first column. The column is given a pointer to the
    // library's links, so the library must be declared before it and outlive it.
    std::unique_ptr<MRV2FileSelector> firstColumn(groovelib::Library& lib, int room, PieceVendor* vendor = nullptr)
    {
        return std::make_unique<MRV2FileSelector>(&owner, 1, lib.root.c_str(), CRect(0, 0, kColumn, 280), kColumn,
                                                  style(), &lib.links, nullptr, images(), std::vector<std::string>(),
                                                  nullptr, vendor, nullptr, nullptr, room);
    }
    static std::vector<std::string> texts(const FileSelectorBase& list)
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < list.entryCount(); ++i)
            out.push_back(list.fsEntryAt(i)->getText());
        return out;
    }
    // Finds the first row by its shown text, such as "Verse 1" for Verse_1.mid, and gives null if
    // there is none. Some tests rely on that null to prove that a row is missing.
    static FSEntry* row(const FileSelectorBase& list, const std::string& text)
    {
        for (size_t i = 0; i < list.entryCount(); ++i)
            if (list.fsEntryAt(i)->getText() == text)
                return list.fsEntryAt(i);
        return nullptr;
    }

    GrooveOwner owner;
};

TEST_F(GrooveColumns, TheRootTableListsLibrariesLinksAndTheUserFolderWhenItHoldsSomething)
{
    {
        groovelib::Library empty;
        // A folder that holds just a dot file counts as empty, so its row must not appear.
        testsupport::writeFile(empty.root + "/MY MIDIFILES/.DS_Store", "x");   // only a dot name
        auto column = firstColumn(empty, 3 * kColumn);
        EXPECT_EQ(row(*column, "My MIDI Files"), nullptr);
    }
    groovelib::Library lib(true);
    auto column = firstColumn(lib, 3 * kColumn);
    // The header comes first and the user's folder last. Between them the three links are sorted
    // in among the library folders by their shown names.
    EXPECT_EQ(texts(*column), (std::vector<std::string>{"Marovia Libraries", "Archive Pack", "Funk Kit", "Gone Pack",
                                                        "Jazz Set", "Linked Pack", "My MIDI Files"}));
    FSEntry* header = row(*column, "Marovia Libraries");
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->hidden);
    EXPECT_FALSE(column->isSelectable(header));
    EXPECT_EQ(row(*column, "User Libraries"), nullptr);

    auto* gone = static_cast<MVPLSEntry*>(row(*column, "Gone Pack"));
    auto* linked = static_cast<MVPLSEntry*>(row(*column, "Linked Pack"));
    // The link's target folder was not created. The row is still listed, but marked as unavailable
    // and drawn with another picture.
    EXPECT_FALSE(gone->available);
    EXPECT_TRUE(linked->available);
    EXPECT_EQ(linked->getRowImage(), image("browser_linked_folder_back.png"));
    ASSERT_NE(gone->getRowImage(), nullptr);
    EXPECT_NE(gone->getRowImage(), linked->getRowImage());   // the missing-link picture

    column->attachTo(frame);
    auto* mine = static_cast<MRV2lsEntry*>(row(*column, "My MIDI Files"));
    ASSERT_NE(mine->rowLabel(), nullptr);
    EXPECT_NE(mine->rowLabel()->dropDownButton, nullptr);
    auto* funk = static_cast<MRV2lsEntry*>(row(*column, "Funk Kit"));
    EXPECT_EQ(funk->rowLabel()->dropDownButton, nullptr);
    column->detachView();
}

TEST_F(GrooveColumns, AFileLeavesOneEmptyColumnLessThanTheWidthsOfRoomLeft)
{
    groovelib::Library lib;
    struct Case
    {
        // The counts include the root column and the kit's file column. With 4 widths to the
        // right, the file column takes one and 3 empty columns follow, which makes 5 in all. With
        // 1 width there is no room for an empty column, which leaves 2.
        int widthsRight;   // column widths of room right of the first column
        int columns;       // after choosing Funk Kit, then Verse 1
    } cases[] = {{4, 5}, {3, 4}, {2, 3}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widthsRight);
        auto column = firstColumn(lib, (c.widthsRight + 1) * kColumn);
        column->attachTo(frame);
        ASSERT_TRUE(column->selectPath("10@FUNK_KIT/Verse_1.mid"));
        EXPECT_EQ(column->columnCount(), c.columns);
        // The deepest file is found in the file column even though empty columns may stand to its
        // right.
        EXPECT_EQ(column->deepestFileName(), "Verse_1.mid");
        EXPECT_FALSE(column->hasNoFileSelected());
        column->detachView();
    }
}

TEST_F(GrooveColumns, HistoryKeepsTheLastHundredPaths)
{
    groovelib::Library lib;
    auto column = firstColumn(lib, 2 * kColumn);
    // Adds 101 paths, one more than the history holds, so "path 0" drops out at the front.
    for (int i = 0; i <= 100; ++i)
        column->addToHistory("path " + std::to_string(i));
    ASSERT_EQ(column->backHistory().size(), 100u);
    EXPECT_EQ(column->backHistory().front(), "path 1");
    EXPECT_EQ(column->backHistory().back(), "path 100");
}

TEST_F(GrooveColumns, APressJustAboveAPlayingRowsBottomSeeks)
{
    groovelib::Library lib;
    auto column = firstColumn(lib, 2 * kColumn);
    column->attachTo(frame);
    ASSERT_TRUE(column->selectPath("10@FUNK_KIT/Chorus.mid"));
    auto* files = column->mrvChild();
    ASSERT_NE(files, nullptr);
    auto* chorus = static_cast<MRV2lsEntry*>(files->currentEntry());
    ASSERT_NE(chorus, nullptr);
    files->setPlayState(true);
    // The play state was set on the child, and the first column reports it too.
    EXPECT_TRUE(column->isPlaying());
    EXPECT_TRUE(chorus->rowLabel()->positionView->isVisible());
    const CRect r = chorus->rowLabel()->getViewSize();
    const double play = image("browser_play2.png")->getWidth();
    const double arrow = image("browser_drop_down_arrow.png")->getWidth();
    // The seek range lies between the play button and the arrow. A point a quarter of the way
    // along it should give 0.25.
    const double x = r.left + play + (r.getWidth() - play - arrow) / 4;
    files->mousePressed(CPoint(x, r.bottom - 5), kLButton);
    // At 12 pixels above the bottom the press misses the seek strip, while the one at 5 pixels
    // hits it. The owner is told about both.
    files->mousePressed(CPoint(x, r.bottom - 12), kLButton);
    ASSERT_EQ(owner.seeks.size(), 2u);
    // The x position may be rounded, so the result may be off by about one pixel's share of the
    // row's width.
    EXPECT_NEAR(owner.seeks[0], 0.25, 1.0 / r.getWidth());
    EXPECT_EQ(owner.seeks[1], -1.f);
    EXPECT_EQ(chorus->seekValue, 0.f);
    files->setPlayState(false);
    EXPECT_FALSE(column->isPlaying());
    column->detachView();
}

TEST_F(GrooveColumns, AColumnSlightlyTooNarrowGetsItsFullWidth)
{
    groovelib::Library lib;
    struct Case
    {
        // Up to 5 missing pixels are made up: a width of 145 grows to 150, but 144 stays as it is.
        int narrower;
        int width;
    } cases[] = {{4, kColumn}, {1, kColumn}, {5, kColumn}, {6, kColumn - 6}, {0, kColumn}};
    for (const Case& c : cases) {
        // The rectangle starts at x = 10, so the check concerns the width and not the right edge.
        MVPFileSelector column(&owner, 1, lib.root.c_str(), CRect(10, 0, 10 + kColumn - c.narrower, 200), kColumn,
                               style(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(column.getRect().getWidth(), c.width) << c.narrower;
    }
}

TEST_F(GrooveColumns, SlashAndBackslashPathsSelectTheSameRows)
{
    groovelib::Library lib;
    for (const char* path : {"10@FUNK_KIT/Fills/Fill_1.mid", "10@FUNK_KIT\\Fills\\Fill_1.mid"}) {
        SCOPED_TRACE(path);
        auto column = firstColumn(lib, 4 * kColumn);
        // The column is not attached to a frame here. Selecting a path and opening the children
        // works without one.
        ASSERT_TRUE(column->selectPath(path));
        // Folder names come back with a trailing backslash whichever separator the path used.
        EXPECT_EQ(column->currentFileName(), "10@FUNK_KIT\\");
        ASSERT_NE(column->mrvChild(), nullptr);
        EXPECT_EQ(column->mrvChild()->currentFileName(), "Fills\\");
        EXPECT_EQ(column->deepestFileName(), "Fill_1.mid");
        EXPECT_EQ(column->deepestDisplayText(), "Fill 1");
    }
}

class PieceColumns : public GrooveColumns
{
protected:
    // The file column of Funk Kit with its piece column, attached.
    MVPFileSelector* files(MRV2FileSelector& first)
    {
        first.attachTo(frame);
        // The path ends at the folder, so the child column is open but the test still has to
        // choose a file in it.
        EXPECT_TRUE(first.selectPath("10@FUNK_KIT"));
        return first.mrvChild();
    }
    // The name is the shown text, not the file name. It has to match a row, since row() gives null
    // otherwise.
    void chooseFile(MVPFileSelector* column, const std::string& name)
    {
        column->choose(row(*column, name));
    }
    // Belongs to the fixture, so it outlives the columns that the test bodies create with its
    // pointer.
    Vendor vendor;
};

TEST_F(PieceColumns, AGroovePlayingEveryChosenPieceKeepsTheChoice)
{
    groovelib::Library lib;
    auto first = firstColumn(lib, 6 * kColumn, vendor.vendor);
    MVPFileSelector* column = files(*first);
    chooseFile(column, "Verse 1");
    PieceSelector* pieces = column->pieceColumn();
    ASSERT_NE(pieces, nullptr);
    // Verse 1 plays notes 36 and 38, so the vendor's Hi-Hat (42) and Ride (51) are left out.
    EXPECT_EQ(texts(*pieces), (std::vector<std::string>{"KIT PIECES", "Kick", "Snare"}));
    EXPECT_FALSE(pieces->isSelectable(pieces->fsEntryAt(0)));
    pieces->toggle(row(*pieces, "Kick"));
    pieces->toggle(row(*pieces, "Snare"));
    EXPECT_EQ(pieces->pieceFilter().notes(), (std::vector<int>{36, 38}));

    chooseFile(column, "Chorus");   // kick, snare and hat
    // The piece column is asked for again, because a pointer taken before another file was chosen
    // should not be relied on.
    ASSERT_NE(column->pieceColumn(), nullptr);
    EXPECT_EQ(column->getPieceChoice(), (std::vector<std::string>{"Kick", "Snare"}));

    chooseFile(column, "Verse 2");   // kick only: what it plays stays chosen
    // Verse 2 plays just note 36, so Snare falls out of the choice and Kick remains.
    EXPECT_EQ(column->getPieceChoice(), (std::vector<std::string>{"Kick"}));
    first->detachView();
}

TEST_F(PieceColumns, RestoringChoosesEveryNamedPieceTheGroovePlays)
{
    groovelib::Library lib;
    auto first = firstColumn(lib, 6 * kColumn, vendor.vendor);
    MVPFileSelector* column = files(*first);
    chooseFile(column, "Chorus");
    PieceSelector* pieces = column->pieceColumn();
    ASSERT_NE(pieces, nullptr);
    struct Case
    {
        std::vector<std::string> names;
        // Chosen pieces and notes follow the order of the names passed in: Hi-Hat (42) comes
        // before Kick (36), although the vendor text lists Kick first.
        std::vector<std::string> chosen;
        std::vector<int> notes;
    } cases[] = {
        {{"Kick", "Snare"}, {"Kick", "Snare"}, {36, 38}},
        // A missing name before the others does not hide them.
        {{"Cowbell", "Hi-Hat", "Kick"}, {"Hi-Hat", "Kick"}, {42, 36}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        // Clears the choice of the case before, so that each result comes from its own names.
        pieces->deselectAll();
        pieces->restorePieceChoice(c.names);
        EXPECT_EQ(pieces->getPieceChoice(), c.chosen);
        EXPECT_EQ(pieces->pieceFilter().notes(), c.notes);
    }
    first->detachView();
}

TEST_F(PieceColumns, AGrooveInsideAContainerListsItsPieces)
{
    groovelib::Library lib;
    auto first = firstColumn(lib, 6 * kColumn, vendor.vendor);
    first->attachTo(frame);
    ASSERT_TRUE(first->selectPath("Archive Pack/Grooves/Groove_B.mid"));
    // The first child shows the top of the container and the second its Grooves folder.
    MVPFileSelector* grooves = first->mrvChild()->mrvChild();
    ASSERT_NE(grooves, nullptr);
    EXPECT_EQ(first->mrvChild()->fileSystem()->kind(), GFileSystem::kContainer);
    EXPECT_EQ(grooves->currentDisplayText(), "Groove B");   // names in containers are decoded
    ASSERT_NE(grooves->pieceColumn(), nullptr);
    // The notes 36 and 38 have to be read from the file stored in the container for these two rows
    // to appear.
    EXPECT_EQ(texts(*grooves->pieceColumn()), (std::vector<std::string>{"KIT PIECES", "Kick", "Snare"}));
    first->detachView();
}

TEST_F(PieceColumns, AGrooveWithoutTheVendorsPiecesShowsOnlyTheTitle)
{
    groovelib::Library lib;
    auto first = firstColumn(lib, 6 * kColumn, vendor.vendor);
    first->attachTo(frame);
    ASSERT_TRUE(first->selectPath("10@FUNK_KIT/Fills/Fill_1.mid"));   // toms only
    MVPFileSelector* fills = first->mrvChild()->mrvChild();
    ASSERT_NE(fills, nullptr);
    ASSERT_NE(fills->pieceColumn(), nullptr);
    // Fill 1 plays 45 and 48, which no vendor piece uses. The piece column still opens, with its
    // title row alone.
    EXPECT_EQ(texts(*fills->pieceColumn()), (std::vector<std::string>{"KIT PIECES"}));
    first->detachView();
}

TEST_F(WidgetFrame, APositionViewIgnoresTheMouseAndEndsAtItsRightEdge)
{
    auto* view = new CPosView(CRect(20, 20, 120, 24), 167);
    RecordingListener recorder;
    view->setListener(&recorder);
    frame->addView(view);
    // The point lies inside the view, so a control that took the mouse would change its value or
    // report to the listener.
    window->click(CPoint(60, 22), kLButton);
    EXPECT_EQ(view->getValue(), 0.f);
    EXPECT_TRUE(recorder.reports.empty());
    view->setValue(1.f);
    auto picture = window->render();
    // The 6-px handle's right edge at the view's right end.
    const CColor handle = skinColour("167", 0);
    // At value 1 the handle covers x 114 to 120, so 117 is its middle. The second probe, at x =
    // 60, shows that the handle's colour does not fill the whole view.
    EXPECT_TRUE(Headless::near(picture->getPixel(117, 21), handle, 8)) << Headless::describe(picture->getPixel(117, 21));
    EXPECT_FALSE(Headless::near(picture->getPixel(60, 21), handle, 8));
}

}  // namespace
