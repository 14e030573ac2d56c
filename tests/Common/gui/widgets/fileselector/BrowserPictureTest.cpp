// What a person sees: three groove columns over the fake library and a
// folder tree with one folder expanded, drawn headless and probed on the
// colour-coded skin (each skin frame has its own flat test colour).
#include <gtest/gtest.h>

#include "gui/widgets/tree/FileSystemProvider.h"
#include "tests/Common/gui/widgets/fileselector/GrooveLibrary.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "gui/widgets/tree/TreeCtrl.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace VSTGUI::Headless;
using namespace widgettest;

namespace {

// Draws two browser widgets into an off-screen window and compares chosen pixels with the flat
// colours of the test skin. The first test selects a file by path, takes one picture while it
// plays and another after the flash, then checks a list of points on each. The second expands a
// folder tree, selects a row and searches picture lines for the text, selection and icon colours.
// The owner class ignores the column's reports and grants each request for room.
class QuietOwner : public FSListener
{
public:
    void selectionChanged(int32_t) override {}
    void fileClicked(int32_t, FileSelectorBase*, int32_t) override {}
    void dragStarted() override {}
    bool resizeRequest(int32_t, int32_t) override { return true; }
    void pieceFilterChanged(FileSelectorBase*) override {}
};

constexpr int kPictureColumn = 120;   // pixels
constexpr int kRow = 20;       // pixels

TEST_F(WidgetFrame, ThreeGrooveColumnsShowFolderAndFileRowsAndThePlayingRow)
{
    // The library and the owner come before the column, which is given pointers to both, because
    // locals are destroyed in reverse order.
    groovelib::Library lib;
    QuietOwner owner;
    FileSelectorStyle style;
    style.list.rowHeight = kRow;
    style.extensions = std::vector<std::string>{"mid"};
    style.naturalOrder = true;
    style.hiddenLook.fontColor = MakeCColor(90, 90, 90);   // section headers on the paper
    style.fileLeftInset = 18;                              // the text starts after the play button
    MRV2FileSelector::Images images;
    images.folder = image("browser_folder_back.png");
    images.linkedFolder = image("browser_linked_folder_back.png");
    images.play = image("browser_play2.png");
    images.file = image("midi_file_back.png");
    images.arrow = image("browser_drop_down_arrow.png");
    images.flash = image("browser_flash.png");
    // The last argument is the room in pixels: 3 * 120 = 360 holds the first column, the kit's
    // files and one empty column.
    MRV2FileSelector column(&owner, 1, lib.root.c_str(), CRect(0, 0, kPictureColumn, 280), kPictureColumn, style,
                            &lib.links, nullptr, images, {}, nullptr, nullptr, nullptr, nullptr, 3 * kPictureColumn);
    column.attachTo(frame);
    ASSERT_TRUE(column.selectPath("10@FUNK_KIT/Chorus.mid"));
    ASSERT_EQ(column.columnCount(), 3);
    MRV2FileSelector* files = column.mrvChild();
    files->setPlayState(true);
    // Taken before the flash starts, so the play button can be probed without the flash over its
    // row.
    auto playing = window->render();
    files->flashSelection();
    auto picture = window->render();
    keepIfAsked(*picture, "groove-columns");

    const CColor folderLook = skinColour("browser_folder_back.png", 1);
    const CColor fileLook = skinColour("midi_file_back.png", 1);
    const CColor linkedLook = skinColour("browser_linked_folder_back.png", 1);
    const CColor playOn = skinColour("browser_play2.png", 3);
    const CColor flash = skinColour("browser_flash.png", 0);
    // Gives 14 pixels below a row's top, so Funk Kit in row 2 is probed at y = 2 * 20 + 14 = 54.
    const int mid = kRow / 2 + 4;   // below the frame digits, away from the text
    const int nearRight = kPictureColumn - 30;
    // Column 1: Marovia Libraries (a header: no picture), Archive Pack, Funk Kit, Gone Pack, Jazz Set, Linked Pack.
    // Column 2: Toms (a header), Fills, Chorus, Verse 1, Verse 2.
    std::vector<PixelExpect> probes = {
        {nearRight, 2 * kRow + mid, folderLook, 1, "Funk Kit, a folder row"},
        {nearRight, 5 * kRow + mid, linkedLook, 1, "Linked Pack, a linked folder"},
        {kPictureColumn - 2, 2 * kRow + mid, folderLook, 1, "the first column's right edge"},
        {kPictureColumn + 2, 1 * kRow + mid, folderLook, 1, "Fills, the second column's left edge"},
        {kPictureColumn + nearRight, 3 * kRow + mid, fileLook, 1, "Verse 1, a file row"},
    };
    // The playing row (Chorus): its play button in the "on" look and the flash over the row.
    const FSEntry* chorus = files->currentEntry();
    ASSERT_NE(chorus, nullptr);
    const CRect row = chorus->getLabel()->getViewSize();
    // The label's top serves directly as a picture y, which works because the columns start at y
    // 0.
    const int rowTop = static_cast<int>(row.top);
    const ProbeReport play = checkPixels(*playing, {{kPictureColumn + 8, rowTop + 8, playOn, 1, "the play button, on"}},
                                         "groove-columns-playing");
    EXPECT_TRUE(play.passed) << play.failures << play.keptPicture;
    probes.push_back(
        {kPictureColumn + kPictureColumn / 2, rowTop + mid - 4, flash, 1, "the flash over the playing row"});
    // Nothing is drawn in the empty third column.
    probes.push_back({2 * kPictureColumn + 40, kRow + mid, kPaper, 1, "the empty third column"});
    const ProbeReport report = checkPixels(*picture, probes, "groove-columns");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    // The column is a local object, so it has to leave the frame before the test ends and destroys
    // it.
    column.detachView();
}

TEST_F(WidgetFrame, AFolderTreeRowsEvery18PixelsWithInkSelectionAndIndent)
{
    testsupport::TempDir dir;
    const std::string root = dir.file("User MIDI");
    for (const char* name : {"Ballads/Slow", "Ballads/Slower", "Rock"})
        groovelib::makeFolder(root + "/" + name);
    TreeCtrlTextScheme scheme = TreeCtrlTextScheme::editorScheme();
    scheme.setImages(nullptr, nullptr, nullptr, nullptr);   // the selection colour shows
    UserFileSystemProvider provider(root, nullptr, scheme, 0);
    auto* tree = new TreeCtrl(CRect(20, 20, 260, 260), frame, &provider, 0, {2, 0, 2, 0}, 8);
    frame->addView(tree);
    tree->expand(tree->getRows()[0]);
    // Ballads is row 1 only once the root in row 0 is open, so these calls cannot be swapped. Slow
    // and Slower become rows 2 and 3, which moves Rock to row 4.
    tree->expand(tree->getRows()[1]);   // Ballads: Slow, Slower
    tree->select(tree->getRows()[4], kLButton, false);   // Rock
    auto picture = window->render();
    keepIfAsked(*picture, "folder-tree");

    ASSERT_EQ(tree->getRows().size(), 5u);
    for (size_t i = 0; i < tree->getRows().size(); ++i)
        EXPECT_EQ(tree->getRows()[i]->getViewSize().top, 18.0 * i) << i;

    const CColor ink = MakeCColor(195, 195, 195);
    const CColor selection = MakeCColor(227, 123, 47);
    const CColor icon = skinColour("icon_folder_black.png", 0);
    // One matching pixel is enough. Row tops count from the tree's own top, so 20 is added for its
    // place in the frame, and 17 of the 18 lines are read to stay out of the next row.
    auto rowHasColour = [&](int rowTop, const CColor& colour, int tolerance) {
        for (int y = 20 + rowTop; y < 20 + rowTop + 17; ++y)
            for (int x = 22; x < 250; ++x)
                if (near(picture->getPixel(x, y), colour, tolerance))
                    return true;
        return false;
    };
    // Walks right along one line, 8 pixels into the row, and gives the first x with the colour, or
    // -1 if there is none.
    auto firstX = [&](int rowTop, const CColor& colour) {
        const int y = 20 + rowTop + 8;
        for (int x = 20; x < 250; ++x)
            if (near(picture->getPixel(x, y), colour, 2))
                return x;
        return -1;
    };
    EXPECT_TRUE(rowHasColour(18, ink, 12)) << "Ballads' text";
    // Rock's top is 4 * 18 = 72, so the probe is at y = 20 + 72 + 8 = 100.
    EXPECT_TRUE(near(picture->getPixel(200, 20 + 4 * 18 + 8), selection, 1))
        << describe(picture->getPixel(200, 20 + 4 * 18 + 8));
    const int level1 = firstX(18, icon);
    const int level2 = firstX(36, icon);
    // A missing icon would give -1 and make the difference below meaningless. A missing second
    // icon fails that comparison by itself.
    ASSERT_GT(level1, 0);
    EXPECT_EQ(level2 - level1, 13);
    // The tree goes before the provider on the stack, whose address it was given, is destroyed.
    frame->removeView(tree);
}

}  // namespace
