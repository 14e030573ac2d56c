// The editor's notices, displays and captioned buttons in the product's skin,
// probed on the rendered window at their places: the audio engine's notice
// leaves the volume slider in sight and in reach, the preset display names
// the preset in force, the buttons that share a bare face each say what they
// do, the search page's filter columns end on whole rows with a scroll bar
// only where rows overflow (and so do the browser page's library columns),
// the query grid shows its bars only with content out of view, the library
// browser's sideways bar and the search page's result list lie in sight, and
// the tag page's fields are the skin's fields.
// MAROVIA_KEEP_PNG keeps the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/PathUtil.h"
#include "plugin/ProductFolders.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/browser/TagEditContainer.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorTagEditing.h"
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/widgets/browser/ColumnBrowser.h"
#include "gui/widgets/TextButtons.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CParamDisplay.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/Common/gui/editor/skin/EditorInProductSkin.h"
#include "tests/support/TestSupport.h"

// A namespace of its own: the test program is built in unity batches.
namespace barslook {

using namespace VSTGUI;
using skintest::ConveniencesInProductSkin;
using skintest::differingPixels;
using skintest::EditorInProductSkin;

// The first control with the tag in the container, searched depth first.
CControl* controlTagged(CViewContainer* container, int32_t tag)
{
    for (int32_t i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() == tag)
            return control;
        if (auto* inner = dynamic_cast<CViewContainer*>(view))
            if (CControl* found = controlTagged(inner, tag))
                return found;
    }
    return nullptr;
}

// The pixels a scroll bar puts on the window over its place.
int barPixels(const Headless::HeadlessFrame& window, const Mrv2MainEditor& editor, CScrollbar* bar)
{
    return skintest::drawnPixels(window, *bar, editor.frameRectOf(bar));
}

// No audio block for more than the editor's check period: the notice shows
// in the caption's row over the master volume slider, and the slider's own
// rows look as without it; a drag on the slider's handle still moves it.
TEST_F(EditorInProductSkin, TheEngineOffNoticeLeavesTheVolumeSliderInSightAndInReach)
{
    const CRect slider(705, 621, 810, 638);   // its rectangle, and the handle's two rows below it
    const CRect notice(666, 605, 823, 646);
    const auto running = window()->render();
    for (int i = 0; i < 3 && !editor()->isAudioInactiveShown(); ++i) {
        backend.advance(2500);
        idle(5);
    }
    ASSERT_TRUE(editor()->isAudioInactiveShown()) << "no block was processed";
    const auto off = window()->render();
    Headless::keepIfAsked(*off, "skin_engine_off");
    EXPECT_GT(differingPixels(*running, *off, CRect(notice.left, notice.top, notice.right, slider.top)), 300)
        << "the notice shows above the slider";
    EXPECT_EQ(differingPixels(*running, *off, slider), 0) << "the notice lies over the slider";
    EXPECT_EQ(differingPixels(*running, *off, CRect(808, notice.top, notice.right, notice.bottom)), 0)
        << "the notice reaches under the standalone program's Start button";

    auto* volume = dynamic_cast<CControl*>(controlTagged(frame(), Mrv2MainEditor::kTagMasterVolume));
    ASSERT_NE(volume, nullptr);
    // The handle: the lightest column along the track's middle row.
    int handle = int(slider.left), lightest = -1;
    for (int x = int(slider.left); x < int(slider.right); ++x) {
        const CColor c = off->getPixel(x, 628);
        if (c.red + c.green + c.blue > lightest)
            lightest = c.red + c.green + c.blue, handle = x;
    }
    const float before = volume->getValue();
    window()->mouseDown(CPoint(handle, 628), kLButton);
    window()->mouseMove(CPoint(handle - 30, 628), kLButton);
    window()->mouseUp(CPoint(handle - 30, 628), kLButton);
    idle(3);
    EXPECT_LT(volume->getValue(), before - 0.1f) << "the drag from x " << handle << " did not reach the slider";
}

// The default library, loaded with no program asked for: its first preset is
// the one in force, which the host reads as the current program and the
// preset display's second line names (inked on the display, right of the
// changed-preset mark's place).
TEST_F(EditorInProductSkin, ThePresetDisplayNamesThePresetInForce)
{
    EXPECT_EQ(host.dispatch(effGetProgram), 1);
    char first[kVstMaxProgNameLen + 1] = {};
    host.dispatch(effGetProgramNameIndexed, 1, 0, first);
    const std::string name(first);
    ASSERT_NE(name.find('/'), std::string::npos) << name;
    CIdMenu* presets = editor()->getLibraryPresetMenu();
    ASSERT_NE(presets, nullptr);
    ASSERT_NE(presets->getDisplayText(), nullptr) << "the display is given no text";
    EXPECT_EQ(presets->getDisplayText(), name.substr(name.rfind('/') + 1));

    const CRect secondLine(621, 27, 770, 40);
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "skin_preset_display");
    const CColor display = shown->getPixel(int(secondLine.right) - 4, int(secondLine.top) + 2);
    const CRect ink = Headless::inkBounds(*shown, secondLine, display, 40);
    EXPECT_GT(ink.getWidth(), 30) << "the second line shows no name";
}

// The tag tools' export button and the query page's run button share one
// bare face and write their own captions on it.
TEST_F(ConveniencesInProductSkin, TheButtonsThatShareTheExportFaceSayWhatTheyDo)
{
    click(585 + 11, 9 + 16);   // the query tab
    dismissInsertPage();
    ASSERT_TRUE(editor()->getQueryGrid()->getParentView()->isVisible());
    const struct
    {
        int32_t tag;
        const char* caption;
    } buttons[] = {{Mrv2MainEditor::kTagExportTags, "Export"}, {Mrv2MainEditor::kTagRunQuery, "Run"}};
    for (const auto& expected : buttons) {
        auto* button = dynamic_cast<CKickButtonWithText*>(controlTagged(frame(), expected.tag));
        ASSERT_NE(button, nullptr) << expected.caption;
        EXPECT_STREQ(button->getText(), expected.caption);
        const CRect place = inWindow(button);
        const auto with = window()->render();
        button->setText("");
        button->invalid();
        const auto bare = window()->render();
        button->setText(expected.caption);
        button->invalid();
        Headless::keepIfAsked(*with, std::string("skin_face_") + expected.caption);
        EXPECT_GT(differingPixels(*with, *bare, place), 20) << expected.caption << ": the caption shows";
        // The bare face carries no word of its own: its middle band is even.
        const CRect band(place.left + 8, place.top + 14, place.right - 8, place.top + 30);
        const CColor face = bare->getPixel(int(band.left), int(band.top) + 8);
        EXPECT_TRUE(Headless::inkBounds(*bare, band, face, 12).isEmpty()) << expected.caption << ": a word on the face";
    }
}

// The query page's grid shows a scroll bar only while its content reaches
// out of view: none on the empty grid, the sideways one (only) for a result
// wider than the view.
TEST_F(ConveniencesInProductSkin, TheQueryGridShowsAScrollBarOnlyWhileItsContentReachesOutOfView)
{
    click(585 + 11, 9 + 16);   // the query tab
    dismissInsertPage();
    CScrollView* grid = editor()->getQueryGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->getParentView()->isVisible());
    ASSERT_NE(grid->getVerticalScrollbar(), nullptr);
    ASSERT_NE(grid->getHorizontalScrollbar(), nullptr);
    Headless::keepIfAsked(*window()->render(), "skin_query_empty");
    EXPECT_EQ(barPixels(*window(), *editor(), grid->getVerticalScrollbar()), 0) << "the empty grid's upright bar";
    EXPECT_EQ(barPixels(*window(), *editor(), grid->getHorizontalScrollbar()), 0) << "the empty grid's sideways bar";

    // Twenty columns of 70 px: wider than the page; one row: not taller.
    std::string columns;
    for (int i = 0; i < 20; ++i)
        columns += (i ? ", " : "") + std::to_string(i) + " AS c" + std::to_string(i);
    testsupport::writeFile(appendPathComponent(ProductFolders::writeableDocPath(), "customQuery.txt"),
                           "-s\nSELECT " + columns + ";\n");
    const CustomQueryResult result = editor()->runCustomQuery();
    ASSERT_EQ(result.header.size(), 20u) << result.status;
    idle(3);
    Headless::keepIfAsked(*window()->render(), "skin_query_wide");
    EXPECT_GT(barPixels(*window(), *editor(), grid->getHorizontalScrollbar()), 20) << "no sideways bar";
    EXPECT_EQ(barPixels(*window(), *editor(), grid->getVerticalScrollbar()), 0) << "an upright bar for one row";
}

// The developer's setting on and a groove library of sixteen genres.
// The "Show/hide User MIDI" toggle tells where the user MIDI panel is from
// the first draw on: lit while the panel lies out of sight (the expanded
// browser opens so), so that its first press brings the panel in and puts
// the light out; the next takes the panel away and lights it again.
TEST_F(EditorInProductSkin, TheUserMidiTogglesLightFollowsWhetherThePanelShows)
{
    click(300 + 46, 9 + 18);   // the browser page
    if (editor()->getModalPage())
        editor()->closeModalPage();
    idle(3);
    ASSERT_FALSE(editor()->isSongwrightOpen()) << "the browser opens expanded";
    CView* toggle = editor()->getUserMidiToggle();
    CViewContainer* panel = editor()->getUserMidiPanel();
    CViewContainer* page = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    ASSERT_TRUE(toggle && panel && page);
    // The toggle rides on the panel's left edge: pressed and read where it is.
    CRect button = editor()->frameRectOf(toggle);
    const CRect pageArea = editor()->frameRectOf(page);
    const CColor accent = MakeCColor(0xf0, 0xa5, 0x3c);   // the skin's one accent: what is on is lit in it
    const auto litPixels = [&] {
        const auto shown = window()->render();
        int lit = 0;
        for (int y = int(button.top); y < int(button.bottom); ++y)
            for (int x = int(button.left); x < int(button.right); ++x)
                lit += Headless::near(shown->getPixel(x, y), accent, 40) ? 1 : 0;
        return lit;
    };
    const int area = int(button.getWidth() * button.getHeight());
    for (const char* after : {"opening", "the first press", "the second press"}) {
        if (std::string(after) != "opening") {
            click(int(button.left + button.right) / 2, int(button.top + button.bottom) / 2);
            window()->mouseMove(CPoint(20, 300));   // the pointer away: no hover look
            backend.advance(400);                   // the slide's 350 ms
            idle(5);
            button = editor()->frameRectOf(toggle);
        }
        const bool shows = std::string(after) == "the first press";
        Headless::keepIfAsked(*window()->render(), std::string("skin_user_midi_toggle_") + (shows ? "shown" : "hidden"));
        EXPECT_EQ(skintest::drawnPixels(*window(), *panel, pageArea) > 0, shows) << "the panel after " << after;
        if (shows)
            EXPECT_EQ(litPixels(), 0) << "the toggle is lit with the panel in sight, after " << after;
        else
            EXPECT_GT(litPixels(), area / 10) << "the toggle is dark with the panel out of sight, after " << after;
    }
}

class GrooveLibraryInProductSkin : public ConveniencesInProductSkin
{
protected:
    GrooveLibraryInProductSkin() { withGrooveLibrary = true; }
};

// The search page's filter columns, at the default and at a taller filter
// area: a column whose rows overflow ends on a whole row (no half row under
// it) and shows its scroll bar; a column whose rows all fit shows none.
TEST_F(GrooveLibraryInProductSkin, AFilterColumnEndsOnAWholeRowAndShowsItsBarOnlyWhenItsRowsOverflow)
{
    click(395 + 46, 9 + 18);   // the search page
    dismissInsertPage();
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    ASSERT_NE(panel, nullptr);
    ColumnBrowser* filters = panel->getFilterBrowser();
    ASSERT_NE(filters, nullptr);
    IColumnBrowser* source = filters->getSource();
    const int rowHeight = source->getRowHeight(filters);
    std::string faults;
    for (const int height : {166, 300}) {
        editor()->getDatabase()->provider()->setBrowserHeight(height);
        idle(5);
        const CRect area = editor()->frameRectOf(filters);
        bool overflowSeen = false, fitSeen = false;
        for (size_t i = 0; i < filters->columnCount(); ++i) {
            ColumnBrowserViewContainer* column = filters->column(i);
            const CRect place = editor()->frameRectOf(column);
            const int rows = source->getRowCount(int32_t(i), filters);
            const bool overflows = rows * rowHeight > int(area.bottom - place.top);
            (overflows ? overflowSeen : fitSeen) = true;
            const std::string where = "height " + std::to_string(height) + ", column " + std::to_string(i) + " (" +
                                      std::to_string(rows) + " rows)";
            CScrollbar* bar = column->getVerticalScrollbar();
            if (!bar)
                continue;
            const auto with = window()->render();
            Headless::keepIfAsked(*with, "skin_filter_columns_" + std::to_string(height));
            bar->setVisible(false);
            column->invalid();
            const auto without = window()->render();
            bar->setVisible(true);
            column->invalid();
            const int barPixels = differingPixels(*with, *without, editor()->frameRectOf(bar));
            if (overflows != (barPixels > 20))
                faults += where + ": " + std::to_string(barPixels) + " pixels of scroll bar\n";
            if (!overflows)
                continue;
            // Under the column's last whole row down to the filter area's end: its ground, no cut row.
            const CRect below(place.left + 2, place.bottom, place.right - 12, area.bottom);
            const CRect rowsShown(place.left + 2, place.top, place.right - 12, place.bottom);
            if (int(rowsShown.getHeight()) % rowHeight != 0)
                faults += where + ": " + std::to_string(int(rowsShown.getHeight())) + " px of rows\n";
            if (below.getHeight() > 0) {
                const CColor ground = with->getPixel(int(below.left), int(below.bottom) - 1);
                if (!Headless::inkBounds(*with, below, ground, 10).isEmpty())
                    faults += where + ": a cut row under y " + std::to_string(int(place.bottom)) + "\n";
            }
        }
        EXPECT_TRUE(overflowSeen && fitSeen) << "height " << height << ": a column of each kind";
    }
    EXPECT_EQ(faults, "");
}

// The browser page's library columns, which end above the preset builder
// with the developer's setting: a column of sixteen folders ends on a whole
// row (no cut row under it) and shows its scroll bar; the library's own
// column of one row shows none.
TEST_F(GrooveLibraryInProductSkin, ALibraryColumnEndsOnAWholeRowAndShowsItsBarOnlyWhenItsRowsOverflow)
{
    const std::string core =
        appendPathComponent(instrument()->getMidiLibraryPath(), SQLMidiDataProvider::kCoreLibraryFolder);
    for (int i = 0; i < 16; ++i) {
        const std::string folder = core + "/Genre " + std::to_string(10 + i);
        std::filesystem::create_directories(folder);
        testsupport::writeFile(folder + "/Groove.mid", "MThd");
    }
    click(300 + 46, 9 + 18);   // the browser page
    dismissInsertPage();
    MRV2FileSelector* library = editor()->getLibraryBrowser();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(library->getScrollView(), nullptr);
    const CRect root = editor()->frameRectOf(library->getScrollView());
    click(int(root.left) + 40, int(root.top) + GrooveBrowserActions::kLibraryRowHeight / 2);   // opens its folders
    FileSelector* folders = library->child();
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(folders->getScrollView(), nullptr);
    const CRect column = editor()->frameRectOf(folders->getScrollView());
    const CRect area = editor()->frameRectOf(editor()->getLibraryListArea());
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "skin_library_columns");
    EXPECT_EQ(int(column.getHeight()) % GrooveBrowserActions::kLibraryRowHeight, 0) << column.getHeight() << " px of rows";
    CRect below(column.left + 2, column.bottom, column.right - 12, area.bottom);
    // With the developer's setting the search's result list lies on the page
    // below the columns: the check ends at its top.
    if (SQLiteMidiBrowserView* panel = editor()->getGroovePanel())
        if (CViewContainer* holder = panel->getResultHolder();
            holder && holder->getParentView() == editor()->getPageView(Mrv2MainEditor::kBrowserPage))
            below.bottom = std::min(below.bottom, editor()->frameRectOf(holder).top);
    if (below.getHeight() > 0) {
        const CColor ground = shown->getPixel(int(below.left), int(below.bottom) - 1);
        EXPECT_TRUE(Headless::inkBounds(*shown, below, ground, 10).isEmpty()) << "a cut row under y " << column.bottom;
    }
    for (FileSelector* list : {static_cast<FileSelector*>(library), folders}) {
        CScrollbar* bar = list->getScrollView()->getVerticalScrollbar();
        ASSERT_NE(bar, nullptr);
        bar->setVisible(false);
        list->getScrollView()->invalid();
        const auto without = window()->render();
        bar->setVisible(true);
        list->getScrollView()->invalid();
        const int barPixels = differingPixels(*shown, *without, editor()->frameRectOf(bar));
        if (list == folders)
            EXPECT_GT(barPixels, 20) << "no scroll bar with rows out of sight";
        else
            EXPECT_EQ(barPixels, 0) << "a scroll bar with nothing to scroll";
    }
}

// A user's groove library (the developer's setting off: the browser page's
// lists take the page's whole height).
class UserGrooveLibraryInProductSkin : public EditorInProductSkin
{
protected:
    UserGrooveLibraryInProductSkin() { withGrooveLibrary = true; }
};

// A path deeper than the browser page's columns scrolls them sideways; the
// bar that scrolls them lies in sight within the page, above the song area
// that covers the page's foot.
TEST_F(UserGrooveLibraryInProductSkin, TheLibraryBrowsersSidewaysBarShowsWholeAboveTheSongArea)
{
    const std::string core =
        appendPathComponent(instrument()->getMidiLibraryPath(), SQLMidiDataProvider::kCoreLibraryFolder);
    std::filesystem::create_directories(core + "/Deep/Style/Section/Fills");
    testsupport::writeFile(core + "/Deep/Style/Section/Fills/Groove.mid", "MThd");
    click(300 + 46, 9 + 18);   // the browser page
    if (editor()->getModalPage())
        editor()->closeModalPage();
    MRV2FileSelector* library = editor()->getLibraryBrowser();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(library->selectPath(std::string(SQLMidiDataProvider::kCoreLibraryFolder) + "/Deep/Style/Section/Fills"));
    idle(5);
    auto* lists = dynamic_cast<CScrollView*>(editor()->getLibraryListArea());
    ASSERT_NE(lists, nullptr);
    ASSERT_GT(lists->getContainerSize().getWidth(), lists->getViewSize().getWidth()) << "the columns scroll sideways";
    CScrollbar* bar = lists->getHorizontalScrollbar();
    ASSERT_NE(bar, nullptr);
    Headless::keepIfAsked(*window()->render(), "skin_library_sideways");
    const CRect place = editor()->frameRectOf(bar);
    EXPECT_GT(barPixels(*window(), *editor(), bar), place.getWidth() * place.getHeight() / 2)
        << "the bar at " << place.left << ", " << place.top << " to " << place.right << ", " << place.bottom
        << " is out of sight";
}

// The search page's result list ends in sight: above the song area that
// lies over the page's foot, and above the Songwright panel when that opens,
// so that its last rows and the end of its bar can be seen.
TEST_F(UserGrooveLibraryInProductSkin, TheSearchPagesResultListEndsAboveTheSongAreaAndTheSongwright)
{
    click(395 + 46, 9 + 18);   // the search page
    if (editor()->getModalPage())
        editor()->closeModalPage();
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    ASSERT_NE(panel, nullptr);
    for (const bool songwright : {false, true}) {
        if (songwright) {
            editor()->setBrowserCollapsed(true, false);
            idle(3);
            ASSERT_TRUE(editor()->isSongwrightOpen());
        }
        CViewContainer* list = panel->getResultHolder();
        ASSERT_NE(list, nullptr);
        const CRect place = editor()->frameRectOf(list);
        Headless::keepIfAsked(*window()->render(), songwright ? "skin_search_results_songwright" : "skin_search_results");
        // The list's last pixel rows, as drawn.
        const CRect end(place.left, place.bottom - 3, place.right, place.bottom);
        EXPECT_GT(skintest::drawnPixels(*window(), *list, end), place.getWidth())
            << (songwright ? "with the Songwright: " : "") << "the list's end at y " << place.bottom << " is out of sight";
    }
}

// The tag page's priority field and genre menu keep the ground colours their
// view fixes (white, black) inside the skin's field rim: rounded corners on
// the page's ground, the menu's name padded at its left and its drop-down
// arrow at its right end; their captions are set in the fields' font and read.
TEST_F(GrooveLibraryInProductSkin, TheTagPagesPriorityAndGenreFieldsAreDesignedFields)
{
    click(300 + 46, 9 + 18);   // the browser page, whose place the tag page takes
    dismissInsertPage();
    editor()->tagEditor().openPage();
    idle(5);
    dismissInsertPage();
    TagEditContainer* page = editor()->tagEditor().page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(editor()->tagEditor().isPageShown());
    CTextEdit* priority = nullptr;
    CIdMenu* genre = nullptr;
    std::vector<CTextLabel*> captions;
    for (int32_t i = 0; i < page->getNbViews(); ++i) {
        CView* view = page->getView(i);
        if (auto* edit = dynamic_cast<CTextEdit*>(view); edit && edit->getTag() == TagEditContainer::kPriorityTag)
            priority = edit;
        else if (auto* menu = dynamic_cast<CIdMenu*>(view); menu && menu->getTag() == TagEditContainer::kGenreMenuTag)
            genre = menu;
        else if (auto* label = dynamic_cast<CTextLabel*>(view); label && label->getText()
                 && (std::string(label->getText()) == "Priority:" || std::string(label->getText()) == "Genre:"))
            captions.push_back(label);
    }
    ASSERT_NE(priority, nullptr);
    ASSERT_NE(genre, nullptr);
    ASSERT_EQ(captions.size(), 2u);
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "skin_tag_page_fields");
    for (CParamDisplay* field : {static_cast<CParamDisplay*>(priority), static_cast<CParamDisplay*>(genre)}) {
        const CRect place = editor()->frameRectOf(field);
        const bool white = field == priority;
        SCOPED_TRACE(white ? "priority" : "genre");
        // Its ground, right of its text (left of the genre menu's arrow).
        const CColor inside = shown->getPixel(int(place.right) - (white ? 4 : 24), int(place.top) + 6);
        EXPECT_TRUE(Headless::near(inside, white ? CColor{255, 255, 255, 255} : CColor{0, 0, 0, 255}, 16))
            << Headless::describe(inside);
        // The corners are round: the page's ground shows there, as left of the field.
        const CColor page = shown->getPixel(int(place.left) - 3, int(place.top) + 1);
        for (const CPoint corner : {place.getTopLeft(), CPoint(place.right - 1, place.top)})
            EXPECT_TRUE(Headless::near(shown->getPixel(int(corner.x), int(corner.y)), page, 24))
                << "a square corner at " << corner.x << ", " << corner.y << ": "
                << Headless::describe(shown->getPixel(int(corner.x), int(corner.y)));
        EXPECT_EQ(field->getFont(), captions[0]->getFont()) << "the caption's font";
    }
    // The menu: its name from 4 px in, clear of the light arrow at its right end.
    const CRect box = editor()->frameRectOf(genre);
    int arrow = 0;
    for (int y = int(box.top) + 4; y < int(box.bottom) - 4; ++y)
        for (int x = int(box.right) - 16; x < int(box.right) - 4; ++x) {
            const CColor c = shown->getPixel(x, y);
            arrow += c.red + c.green + c.blue > 3 * 110 ? 1 : 0;
        }
    EXPECT_GE(arrow, 4) << "the drop-down arrow";
    genre->setStyle(genre->getStyle() | kNoTextStyle);
    genre->invalid();
    const auto bare = window()->render();
    genre->setStyle(genre->getStyle() & ~kNoTextStyle);
    genre->invalid();
    const CRect ink = skintest::changedBounds(*shown, *bare, box, 24);
    ASSERT_FALSE(ink.isEmpty()) << "the menu shows its name";
    EXPECT_GE(ink.left, box.left + CParamDisplay::kTextPadding);
    EXPECT_LE(ink.right, box.right - 16) << "clear of the arrow";
    EXPECT_EQ(poorTexts("tag_page_fields", page), "");
}

}  // namespace barslook
