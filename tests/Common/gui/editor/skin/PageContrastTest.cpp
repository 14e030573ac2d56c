// Every page and dialog of the main editor, drawn in the product's skin: the
// texts that its views write keep a contrast of at least 4.5:1 (WCAG 2, AA)
// against the picture under their glyphs. The window is the instrument's own
// (the test host's headless frame) with a kit of four pieces; each page is
// opened as a user opens it, and MAROVIA_KEEP_PNG keeps the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/editor/dialogs/CheckForUpdatesDialog.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/EditorPages.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tools/testkit/KitGraphics.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/settings/MRV2SettingsView.h"
#include "plugin/Mrv2Editor.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "gui/browser/AttributeTagsManagerView.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CParamDisplay.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "gui/editor/presets/PresetPages.h"
#include "gui/widgets/SelectionButtons.h"
#include "provider/SQLMidiDataProvider.h"
#include "tools/testhost/TestHost.h"
#include "tools/defaultkit/DefaultKit.h"
#include "gui/editor/mixer/CMixer.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "tests/Common/gui/editor/skin/EditorInProductSkin.h"
#include "tests/Common/gui/editor/skin/MainEditorEntry.h"
#include "tests/Common/gui/editor/skin/TextContrast.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/settings/DatabaseDialog.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/editor/main/SongArea.h"
#include "gui/song/MidiDrumRect.h"
#include "gui/editor/kit/PiecePropertyView.h"
#include "platform/vstgui/view/CScrollView.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"

namespace {

using namespace VSTGUI;

using skintest::ConveniencesInProductSkin;
using skintest::differingPixels;
using skintest::EditorInProductSkin;
using skintest::kLeastContrast;

class TapPanelInProductSkin : public EditorInProductSkin
{
protected:
    TapPanelInProductSkin() { withKitPicture = true; }
};

TEST_F(EditorInProductSkin, ThePagesTextsStandOutFromTheirPictures)
{
    std::string poor;
    const struct
    {
        const char* name;
        int tabX;
    } pages[] = {{"drums", 205}, {"browser", 300}, {"search", 395}, {"mixer", 490}};
    for (const auto& page : pages) {
        click(page.tabX + 46, 9 + 18);
        if (editor()->getModalPage())
            editor()->closeModalPage();
        poor += poorTexts(page.name, frame());
    }
    EXPECT_GT(measured, 20u) << "the pages show their texts";
    EXPECT_EQ(poor, "");
}

TEST_F(EditorInProductSkin, TheSettingsWindowsTextsStandOutOnEveryTab)
{
    std::string poor;
    editor()->requestSettings(0);
    idle(10);
    MRV2SettingsView* settings = editor()->getSettingsWindow();
    ASSERT_NE(settings, nullptr);
    for (int32_t tab = 0; tab < 5; ++tab) {
        // The tab buttons: 85 px wide, 3 px apart from x = 247, in the row at y 192.
        click(247 + 88 * tab + 42, 204);
        poor += poorTexts("settings_" + std::to_string(tab), settings);
    }
    EXPECT_EQ(poor, "");
}

// The dialogs' texts stand out, and every dialog dims the whole window round
// it alike: the top bar and the song area's foot too, where its picture is
// smaller than the window, and round the cards that carry no veil of their
// own (the sound library prompt, the export's bit depth and its progress,
// the preset menu's message box).
TEST_F(EditorInProductSkin, TheDialogsTextsStandOutAndTheWholeWindowDimsRoundThem)
{
    std::string poor;
    const auto plain = window()->render();
    const int height = int(plain->getHeight());
    const auto dimsTheWindow = [&](const std::string& name) {
        const auto shown = window()->render();
        const auto light = [](const CBitmap& b, const CPoint& at) {
            const CColor c = b.getPixel(int(at.x), int(at.y));
            return c.red + c.green + c.blue;
        };
        // The preset display and the version label's plate, both light.
        for (const CPoint at : {CPoint(700, 20), CPoint(835, height - 6)})
            EXPECT_LT(light(*shown, at), light(*plain, at) * 3 / 4) << name << ": not dimmed at (" << at.x << ", " << at.y << ")";
    };
    auto check = [&](const std::string& name, ModalPage* page) {
        editor()->openModalPage(page);
        idle(3);
        auto* view = dynamic_cast<CViewContainer*>(editor()->getModalView());
        ASSERT_NE(view, nullptr) << name;
        poor += poorTexts(name, view);
        dimsTheWindow(name);
        editor()->closeModalPage();
        idle(2);
    };
    check("alert", new AlertDialog("The kit could not be loaded: its folder is missing."));
    check("question", new OkCancelDialog(113, 114, "Are you sure you want to remove selected folders from database?",
                                         "Remove folders", nullptr, nullptr, nullptr));
    check("restore_database", new RebuildDatabaseDialog());
    check("memory", new MemLimitPage(140, nullptr));
    check("sound_library", new SoundPromptPage(editor(), nullptr));
    check("export_bit_depth", new ExportWaveDialog(nullptr));
    check("export_progress", new ProgressDialog(editor()));
    // The update check's outcomes: a failure, and the list of updates.
    for (const bool failed : {true, false}) {
        auto* updates = new CheckForUpdatesDialog(editor(), nullptr, "2.2.1");
        editor()->openModalPage(updates);
        idle(3);
        online::UpdateOutcome outcome;
        if (failed)
            outcome.message = "Couldn't initialize internet connection.";
        else
            outcome.lines = {"Marovia 2.2.2 is available", "Gm Rock Kit 1.1 is available"};
        updates->showOutcome(outcome);
        idle(2);
        auto* view = dynamic_cast<CViewContainer*>(editor()->getModalView());
        ASSERT_NE(view, nullptr);
        poor += poorTexts(failed ? "updates_failed" : "updates_listed", view);
        // Its tint dims the whole window round it, not only its picture's 64 px.
        const auto shown = window()->render();
        for (const CPoint at : {CPoint(120, 20), CPoint(450, 30), CPoint(880, 640), CPoint(10, 620)}) {
            const auto light = [&](const CBitmap& b) {
                const CColor c = b.getPixel(int(at.x), int(at.y));
                return c.red + c.green + c.blue;
            };
            EXPECT_LT(light(*shown), light(*plain)) << "not dimmed at (" << at.x << ", " << at.y << ")";
        }
        editor()->closeModalPage();
        idle(2);
    }
    // The preset menu's message: a box filled with a colour, no picture.
    editor()->openModalPage(new MessagePresetPopUpBase("Preset not saved\n,bThe folder is read-only"));
    idle(3);
    ASSERT_NE(editor()->getModalView(), nullptr);
    Headless::keepIfAsked(*window()->render(), "skin_preset_message");
    dimsTheWindow("preset_message");
    editor()->closeModalPage();
    idle(2);
    editor()->openAboutPage();
    idle(3);
    auto* about = dynamic_cast<CViewContainer*>(editor()->getModalView());
    ASSERT_NE(about, nullptr);
    poor += poorTexts("about", about);
    dimsTheWindow("about");
    editor()->closeModalPage();
    EXPECT_EQ(poor, "");
}

TEST_F(TapPanelInProductSkin, TheOpenPanelLeavesTheKitAndTheTopBarsControlsInSight)
{
    constexpr int kDrumsPageTop = 25;   // px: the drums page's place in the window
    click(205 + 46, 9 + 18);            // the drums tab
    const auto drums = window()->render();
    click(395 + 46, 9 + 18);            // the search tab, where a tapped search starts
    if (editor()->getModalPage())
        editor()->closeModalPage();
    idle(3);
    const auto search = window()->render();
    Knockseek* recorder = editor()->getDatabase()->provider()->getKnockseek();
    ASSERT_NE(recorder, nullptr);
    recorder->startTapping();
    ASSERT_TRUE(editor()->isKnockseekTapPanelOpen());
    backend.advance(1000);   // the browser slides out of the window
    idle(3);
    const auto tapping = window()->render();
    Headless::keepIfAsked(*drums, "tap_panel_drums_before");
    Headless::keepIfAsked(*tapping, "tap_panel_open");

    // The user taps on the drums: every pad shows as on the drums page.
    for (int p = 0; p < 4; ++p) {
        const int x = testkit::padLeft(p) + testkit::kPadSide / 2;
        const int y = kDrumsPageTop + testkit::padTop(p) + testkit::kPadSide / 2;
        EXPECT_TRUE(Headless::near(tapping->getPixel(x, y), drums->getPixel(x, y), 4))
            << "pad " << p << " at (" << x << ", " << y << "): " << Headless::describe(tapping->getPixel(x, y))
            << " under the panel, " << Headless::describe(drums->getPixel(x, y)) << " on the drums page";
    }
    // The panel's title and its close box keep off the preset display and
    // the main menu's button.
    EXPECT_EQ(differingPixels(*search, *tapping, CRect(612, 8, 798, 41)), 0) << "preset display";
    EXPECT_EQ(differingPixels(*search, *tapping, CRect(839, 15, 894, 34)), 0) << "main menu button";
    // The tempo knob (169, 488, 230, 549) has its caption below it, the tap
    // grid's menu (146, 563, 255, 595) its caption at its right.
    const auto inked = [&](const CRect& box) {
        int light = 0;
        for (int y = int(box.top); y < int(box.bottom); ++y)
            for (int x = int(box.left); x < int(box.right); ++x) {
                const CColor c = tapping->getPixel(x, y);
                light += c.red + c.green + c.blue > 3 * 150;
            }
        return light;
    };
    EXPECT_GT(inked(CRect(169, 541, 230, 556)), 20) << "the tempo knob's caption";
    EXPECT_GT(inked(CRect(258, 572, 296, 590)), 20) << "the grid menu's caption";
    recorder->stopTapping();
    EXPECT_FALSE(editor()->isKnockseekTapPanelOpen());
}

TEST_F(EditorInProductSkin, TheSavePresetNameFieldLiesInItsWell)
{
    auto* page = new PresetNamePage(editor(), nullptr);
    editor()->openModalPage(page);
    idle(3);
    CTextEdit* field = page->getNameField();
    ASSERT_NE(field, nullptr);
    const auto empty = window()->render();
    CRect area = field->getViewSize();
    CPoint topLeft = area.getTopLeft(), bottomRight = area.getBottomRight();
    field->localToFrame(topLeft);
    field->localToFrame(bottomRight);
    area = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    // From within the field, the well's dark recess reaches past each of its edges.
    const int cx = int(area.left) + 12, cy = int(area.getCenter().y);   // clear of the centred cursor
    const CColor recess = empty->getPixel(cx, cy);
    EXPECT_LT(recess.red + recess.green + recess.blue, 3 * 0x28)
        << "the field's middle lies on the well: " << Headless::describe(recess) << " at " << cx << ", " << cy;
    // (The right edge is looked for from the field's right end, past the cursor.)
    auto reach = [&](int x, int dx, int dy) {
        int y = cy;
        while (Headless::near(empty->getPixel(x + dx, y + dy), recess, 6))
            x += dx, y += dy;
        return dx != 0 ? x : y;
    };
    EXPECT_LE(reach(cx, -1, 0), int(area.left));
    EXPECT_GE(reach(int(area.right) - 12, 1, 0), int(area.right) - 1);
    EXPECT_LE(reach(cx, 0, -1), int(area.top));
    EXPECT_GE(reach(cx, 0, 1), int(area.bottom) - 1);
    field->setText("My Rock");
    field->invalid();
    Headless::keepIfAsked(*window()->render(), "skin_save_preset");
    EXPECT_EQ(poorTexts("save_preset", dynamic_cast<CViewContainer*>(editor()->getModalView())), "");
    editor()->closeModalPage();
}

// The snare's properties panel, opened as a right click opens it: its body
// holds the knobs' column, hides the mapping panel that waits under its right
// part, and its drum list marks only the chosen row, writes its rows' texts
// clear of their edges and shows no scroll bar while every row is in view.
TEST_F(EditorInProductSkin, ThePiecePropertiesPanelHoldsItsKnobsAndMarksOnlyTheChosenRow)
{
    // The panel's layout (view coordinates): knobs of 61 px at x 218, the drum
    // list from (6, 54) to (220, 167) with 17-px rows and an 8-px bar.
    constexpr int kKnobLeft = 218, kKnobSide = 61, kKnobTops[] = {33, 97};
    const CRect list(6, 54, 220, 167);
    constexpr int kRow = 17, kBar = 8;
    KitPieces& pieces = editor()->kitPieces();
    pieces.onKitPieceClicked(1, 0, KitPieces::kRightButton, pieces.pieceViews().getPieceView(1), false, -1);
    idle(3);
    PiecePropertyView* panel = pieces.pieceViews().propertiesView;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    panel->moveTo(450, 200, false);
    idle(2);
    const CPoint at = editor()->frameRectOf(panel).getTopLeft();
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "skin_piece_properties");
    auto px = [&](const CBitmap& b, int x, int y) { return b.getPixel(int(at.x) + x, int(at.y) + y); };

    // Right of each knob's box lies the panel's body, as between the list and
    // the knob (its light falls from above: alike along a row), not the page.
    for (const int top : kKnobTops) {
        int uncovered = 0;
        for (int y = top; y < top + kKnobSide; ++y) {
            const CColor right = px(*shown, kKnobLeft + kKnobSide + 2, y);
            uncovered += !Headless::near(right, px(*shown, kKnobLeft + 6, y), 2);
        }
        EXPECT_EQ(uncovered, 0) << "the page shows right of the knob at y " << top;
    }
    // The hidden mapping panel leaves no trace on the body.
    panel->getMappingPanel()->setVisible(false);
    panel->invalid();
    const auto withoutMapping = window()->render();
    panel->getMappingPanel()->setVisible(true);
    const CRect box = editor()->frameRectOf(panel);
    const CRect body(box.left, box.top + 2, box.left + panel->getVisibleBox().getWidth(),
                     box.top + 2 + panel->getVisibleBox().getHeight());
    EXPECT_EQ(differingPixels(*shown, *withoutMapping, body), 0) << "the mapping panel shows through the body";

    // The list: the well's colour below the last row, where no row lies.
    const std::vector<DrumRow>& rows = panel->drumRows();
    ASSERT_GE(rows.size(), 2u);
    ASSERT_LT(int(rows.size()) * kRow, list.getHeight() - kRow) << "a row of well below the rows";
    const int wellY = int(list.top) + int(rows.size()) * kRow + kRow / 2;
    const CColor well = px(*shown, int(list.left) + 120, wellY);
    for (int x = int(list.right) - kBar; x < int(list.right); ++x)
        EXPECT_TRUE(Headless::near(px(*shown, x, wellY), well, 6))
            << "a scroll bar with nothing to scroll at x " << x << ": " << Headless::describe(px(*shown, x, wellY));
    LSEntry* current = panel->getDrumList()->getCurrent();
    ASSERT_NE(current, nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].header)
            continue;
        const int y = int(list.top) + int(i) * kRow + kRow / 2;
        // Far right of its text, a row lies on the well unless it is the chosen one.
        const bool onWell = Headless::near(px(*shown, int(list.left) + 170, y), well, 6);
        EXPECT_EQ(onWell, int(i) != current->getIndex()) << "row " << i << " \"" << rows[i].text << "\"";
        // Its text starts a few pixels in from the row's edge (looked for
        // past the chosen row's rim).
        const CColor ground = px(*shown, int(list.left) + 170, y);
        int ink = int(list.left) + 3;
        while (ink < int(list.left) + 40) {
            bool lit = false;
            for (int dy = -5; dy <= 5 && !lit; ++dy)
                lit = !Headless::near(px(*shown, ink, y + dy), ground, 40);
            if (lit)
                break;
            ++ink;
        }
        EXPECT_GE(ink - int(list.left), 4) << "row " << i << " \"" << rows[i].text << "\" starts at its edge";
        EXPECT_LT(ink - int(list.left), 40) << "row " << i << " shows no text";
    }
    pieces.closePieceProperties();
}

// The snare's articulation mapping panel: its rows' scroll bar shows only
// while there is something to scroll.
TEST_F(EditorInProductSkin, TheMappingPanelsScrollBarShowsOnlyWithSomethingToScroll)
{
    KitPieces& pieces = editor()->kitPieces();
    pieces.onKitPieceClicked(1, 0, KitPieces::kRightButton, pieces.pieceViews().getPieceView(1), false, -1);
    idle(3);
    PiecePropertyView* panel = pieces.pieceViews().propertiesView;
    ASSERT_NE(panel, nullptr);
    panel->moveTo(300, 200, false);
    panel->showMapping(true, false);
    idle(3);
    CScrollView* rows = panel->getMappingScroll();
    ASSERT_NE(rows, nullptr);
    CScrollbar* bar = rows->getVerticalScrollbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_LE(rows->getContainerSize().getHeight(), rows->getViewSize().getHeight()) << "every row in view";
    const CRect place = editor()->frameRectOf(bar);
    auto barPixels = [&] { return skintest::drawnPixels(*window(), *bar, place); };
    Headless::keepIfAsked(*window()->render(), "skin_mapping_panel");
    EXPECT_EQ(barPixels(), 0) << "a scroll bar with nothing to scroll at " << place.left << ", " << place.top;
    // The "MIDI in:" line along the panel's bottom lies inside the view, which clips what lies past it.
    const CRect view = editor()->frameRectOf(panel);
    const CRect caption = editor()->frameRectOf(panel->getMidiInCaption());
    EXPECT_LE(caption.bottom, view.bottom)
        << "\"MIDI in:\" ends at y " << caption.bottom << ", the view at " << view.bottom;
    EXPECT_GE(view.bottom, editor()->frameRectOf(panel->getMappingPanel()).bottom) << "the panel's bottom is cut";
    // Rows past the panel's bottom: the bar shows.
    CRect content = rows->getContainerSize();
    content.bottom = content.top + 3 * rows->getViewSize().getHeight();
    rows->setContainerSize(content);
    EXPECT_GT(barPixels(), 20) << "no scroll bar with rows out of sight";
    pieces.closePieceProperties();
}

// The version label keeps reading well while the pointer is over it.
TEST_F(EditorInProductSkin, TheVersionLabelReadsWellUnderThePointer)
{
    Label* version = nullptr;
    for (int i = 0; i < frame()->getNbViews(); ++i)
        if (auto* control = dynamic_cast<CControl*>(frame()->getView(i));
            control && control->getTag() == Mrv2MainEditor::kTagVersion)
            version = dynamic_cast<Label*>(control);
    ASSERT_NE(version, nullptr);
    const CColor resting = version->getFontColor();
    const CPoint middle = version->getViewSize().getCenter();
    window()->mouseMove(CPoint(middle.x, middle.y - 40));
    window()->mouseMove(middle);
    idle(3);
    ASSERT_NE(version->getFontColor(), resting) << "the label shows its hover look";
    const auto picture = window()->render();
    Headless::keepIfAsked(*picture, "skin_version_hover");
    std::string poor;
    bool measuredIt = false;
    for (const skintest::TextOnPicture& t : skintest::measureTexts(frame(), frame())) {
        if (t.text.find("Version") == std::string::npos)
            continue;
        measuredIt = true;
        if (t.ratio < kLeastContrast)
            poor += "\"" + t.text + "\": " + std::to_string(t.ratio) + ":1\n";
    }
    EXPECT_TRUE(measuredIt);
    EXPECT_EQ(poor, "");
}

// Taps show on the "YOUR RHYTHM" strip while the user taps. The strip places
// its dots by the kit's pieces, which the song track learns once the kit has
// been checked, after the panel was built.
TEST_F(TapPanelInProductSkin, TapsShowOnTheStripWhileTheUserTaps)
{
    click(395 + 46, 9 + 18);   // the search tab
    if (editor()->getModalPage())
        editor()->closeModalPage();
    auto* track = dynamic_cast<DrumSongTrack*>(instrument()->songTrack.get());
    ASSERT_NE(track, nullptr);
    auto* kit = new PieceVendor();
    for (const auto& [name, note] : {std::pair {"Kick", 36}, {"Snare", 38}}) {
        auto piece = std::make_unique<PieceParser>(name);
        piece->addNote(note);
        kit->insertPiece(std::move(piece), false);
    }
    track->setPieceVendor(kit);
    Knockseek* recorder = editor()->getDatabase()->provider()->getKnockseek();
    ASSERT_NE(recorder, nullptr);
    recorder->startTapping();
    ASSERT_TRUE(editor()->isKnockseekTapPanelOpen());
    backend.advance(1000);
    idle(5);
    const CRect strip = editor()->frameRectOf(editor()->getKnockseekPanel()->getTapDisplay());
    const auto before = window()->render();
    for (int i = 0; i < 4; ++i) {
        recorder->recordScreenTap(100, i % 2 ? 38 : 36, false, 0.25 * i);
        idle(3);
    }
    idle(5);
    const auto after = window()->render();
    Headless::keepIfAsked(*after, "tap_strip_live");
    // The panel is still open: the dots come with the taps, not at the take's end.
    ASSERT_TRUE(editor()->isKnockseekTapPanelOpen());
    EXPECT_GT(differingPixels(*before, *after, strip), 20) << "no dot on the strip";
    recorder->stopTapping();
    idle(2);
    track->setPieceVendor(nullptr);
    kit->release();
}

// The search page's database cover (the scan's steps, or here the failed
// library's notice) lies over the whole page, and over nothing of the song
// area below it.
TEST_F(EditorInProductSkin, TheSearchPagesCoverHidesThePageAndLeavesTheSongArea)
{
    constexpr int kSongAreaTop = 469;   // px: where the song area starts
    click(205 + 46, 9 + 18);            // the drums page: no cover
    const auto drums = window()->render();
    click(395 + 46, 9 + 18);
    idle(3);
    DatabaseDialog* cover = editor()->getSearchCover();
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->isVisible()) << "the scratch home's missing library: the cover shows its notice";
    const auto covered = window()->render();
    Headless::keepIfAsked(*covered, "skin_search_cover");
    // Across the page's width the cover's body (its light falls from above:
    // alike along a row), from under the tabs down to the song area.
    for (const int y : {70, 200, 330, kSongAreaTop - 6})
        for (const int x : {700, 800, 880})
            EXPECT_TRUE(Headless::near(covered->getPixel(x, y), covered->getPixel(600, y), 3))
                << "the page shows at (" << x << ", " << y << "): " << Headless::describe(covered->getPixel(x, y))
                << ", the cover " << Headless::describe(covered->getPixel(600, y));
    EXPECT_EQ(differingPixels(*drums, *covered, CRect(12, kSongAreaTop + 1, 888, 520)), 0) << "the song area";
}

// The wordmark on the top bar ends before x 97, where the developer's Update
// and Export buttons ("Conveniences") stand: nothing of it lies under them.
TEST_F(EditorInProductSkin, TheWordmarkEndsLeftOfTheDevelopersButtons)
{
    const auto bar = window()->render();
    Headless::keepIfAsked(*bar, "skin_top_bar");
    const CColor ground = bar->getPixel(150, 6);
    const CRect ink = Headless::inkBounds(*bar, CRect(12, 4, 200, 42), ground, 24);
    ASSERT_FALSE(ink.isEmpty()) << "the wordmark";
    EXPECT_LE(ink.right, 94) << "the wordmark inks from x " << ink.left << " to " << ink.right;
}

// The mixer page's row of the kit's ten controls, in the default kit's three
// named panels (levels, tuning, master): the panels lie whole above the song
// area, and their header bands are alike, dark behind their light titles.
class MixerRowInProductSkin : public EditorInProductSkin
{
protected:
    MixerRowInProductSkin() { knobConf = defaultkit::knobConfText(); }
};

TEST_F(MixerRowInProductSkin, TheControlPanelsLieAboveTheSongAreaOnOneDarkHeaderBand)
{
    click(490 + 46, 9 + 18);   // the mixer tab
    if (editor()->getModalPage())
        editor()->closeModalPage();
    idle(3);
    CMixer* mixer = editor()->getMixerView();
    ASSERT_NE(mixer, nullptr);
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "skin_mixer_row");
    const int songTop = int(editor()->frameRectOf(editor()->getSongArea().arrangerBackground).top);
    std::vector<CRect> panels;
    for (CViewContainer* group : mixer->effectGroups())
        if (group)
            panels.push_back(editor()->frameRectOf(group));
    ASSERT_EQ(panels.size(), 3u) << "levels, tuning and master";
    std::string faults;
    for (const CRect& panel : panels) {
        const std::string where = "panel at x " + std::to_string(int(panel.left));
        if (panel.bottom > songTop)
            faults += where + " ends at y " + std::to_string(int(panel.bottom)) + ", under the song area at " +
                      std::to_string(songTop) + "\n";
        // The header band: left of the centred title, 4 px below the panel's top rim.
        const CColor band = shown->getPixel(int(panel.left) + 12, int(panel.top) + 6);
        if (band.red + band.green + band.blue > 3 * 0x50)
            faults += where + ": a light header band " + Headless::describe(band) + "\n";
    }
    EXPECT_EQ(faults, "");
    EXPECT_EQ(poorTexts("mixer_row", mixer->effectRow()), "");
    // Every strip in view: the strip row's scroll bar draws nothing.
    CScrollbar* bar = mixer->stripRow() ? mixer->stripRow()->getHorizontalScrollbar() : nullptr;
    ASSERT_NE(bar, nullptr);
    const CRect barPlace = editor()->frameRectOf(bar);
    bar->setVisible(false);
    mixer->invalid();
    const auto withoutBar = window()->render();
    bar->setVisible(true);
    mixer->invalid();
    EXPECT_EQ(differingPixels(*window()->render(), *withoutBar, barPlace), 0) << "a thumb with nothing to scroll";
}

// The scratch home has no groove library: the database reader ends without
// scanning, and the scan page that its start brought up goes by itself.
TEST_F(ConveniencesInProductSkin, TheScanPageGoesOnceTheReaderEndsWithoutALibrary)
{
    for (int i = 0; i < 2500 && !editor()->getDatabase()->hasDatabaseFailed(); ++i)
        idle(1);
    ASSERT_TRUE(editor()->getDatabase()->hasDatabaseFailed()) << "the reader has not ended";
    for (int i = 0; i < 30; ++i) {
        idle(1);
        ASSERT_EQ(editor()->getModalPage(), nullptr) << "a page is open at update " << i;
    }
}

// The panel's select buttons write the colours they are given (blue off,
// yellow on for the kit's pieces; the channels' own pairs): each caption
// reads at 4.5:1 on the ground its button draws, whole inside its button.
TEST_F(ConveniencesInProductSkin, ThePresetBuildersCaptionsReadOnTheirGroundsWholeInsideTheirButtons)
{
    click(205 + 46, 9 + 18);   // the drums page
    dismissInsertPage();
    const auto page = window()->render();
    toggleBuilder();
    Headless::keepIfAsked(*window()->render(), "skin_dev_after_click");
    CPresetBuilder* panel = editor()->getPresetBuilder();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    std::vector<CChooserButton*> buttons;
    for (int32_t i = 0; panel->instrumentButton(i); ++i)
        buttons.push_back(panel->instrumentButton(i));
    for (int32_t i = 0; i < panel->channelButtonCount(); ++i)
        buttons.push_back(panel->channelButtonAt(i));
    ASSERT_GT(buttons.size(), 36u) << "the pieces, the microphones, 16 buses and 16 outputs";
    // One of each kind on: a piece, a microphone, a bus.
    for (CChooserButton* b : {buttons[1], buttons[5], buttons[buttons.size() - 32]}) {
        b->setValue(1.0f);
        b->invalid();
    }
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "skin_dev_preset_builder");

    std::ostringstream poor;
    for (CChooserButton* b : buttons) {
        const std::string caption = b->getText();
        b->setText("");
        b->invalid();
        const auto bare = window()->render();
        b->setText(caption.c_str());
        b->invalid();
        const CRect r = inWindow(b);
        // Where the caption inks, from its button to 60 px past it.
        CRect look = r;
        look.right += 60;
        look.bound(CRect(0, 0, shown->getWidth(), shown->getHeight()));
        CRect ink;
        std::vector<CColor> ground;
        CColor strongest;
        int strongestDiff = 0;
        for (int y = int(look.top); y < int(look.bottom); ++y)
            for (int x = int(look.left); x < int(look.right); ++x) {
                const CColor a = shown->getPixel(x, y), c = bare->getPixel(x, y);
                const int diff = std::abs(a.red - c.red) + std::abs(a.green - c.green) + std::abs(a.blue - c.blue);
                if (diff <= 24)
                    continue;
                ink = ink.isEmpty() ? CRect(x, y, x + 1, y + 1) : CRect(std::min<double>(ink.left, x), std::min<double>(ink.top, y),
                                                                      std::max<double>(ink.right, x + 1),
                                                                      std::max<double>(ink.bottom, y + 1));
                ground.push_back(c);
                if (diff > strongestDiff)
                    strongestDiff = diff, strongest = a;
            }
        if (ground.size() < 6) {
            poor << "\"" << caption << "\" shows no caption\n";
            continue;
        }
        std::sort(ground.begin(), ground.end(),
                  [](const CColor& p, const CColor& q) { return p.red + p.green + p.blue < q.red + q.green + q.blue; });
        const CColor under = ground[ground.size() / 2];
        // Composited over black, as the window shows a picture that is not opaque.
        const auto opaque = [](const CColor& c) {
            return CColor{uint8_t(c.red * c.alpha / 255), uint8_t(c.green * c.alpha / 255),
                          uint8_t(c.blue * c.alpha / 255), 255};
        };
        const double ratio = skintest::contrastRatio(opaque(strongest), opaque(under));
        if (ratio < kLeastContrast)
            poor << "\"" << caption << "\" " << Headless::describe(strongest) << " on " << Headless::describe(under)
                 << ": " << ratio << ":1\n";
        // Whole: clear of its button's right edge and of the window's.
        if (ink.right > r.right - 1 || r.right > shown->getWidth())
            poor << "\"" << caption << "\" inks to x " << ink.right << ", its button ends at " << r.right << "\n";
    }
    EXPECT_EQ(poor.str(), "");

    // The panel's fields and menus show their texts whole (clear of their right edge), the look menu its longest name.
    panel->lookMenu()->setCurrentById(10);   // "Drum Specific2"
    panel->lookMenu()->invalid();
    std::ostringstream cut;
    const auto withTexts = window()->render();
    for (int32_t i = 0; i < panel->getNbViews(); ++i) {
        auto* display = dynamic_cast<CParamDisplay*>(panel->getView(i));
        if (!display || !display->isVisible())
            continue;
        const CColor ink = display->getFontColor();
        display->setFontColor(CColor{ink.red, ink.green, ink.blue, 0});
        const auto without = window()->render();
        display->setFontColor(ink);
        const CRect r = inWindow(display);
        const CRect changed = skintest::changedBounds(*withTexts, *without, r, 8);
        if (!changed.isEmpty() && changed.right >= r.right - 1)
            cut << display->getClassName() << " (" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom
                << "): its text inks from x " << changed.left << " to " << changed.right << "\n";
    }
    EXPECT_EQ(cut.str(), "");

    // No control of the panel lies over another.
    std::ostringstream overlaps;
    std::vector<CView*> controls;
    for (int32_t i = 0; i < panel->getNbViews(); ++i)
        if (CView* v = panel->getView(i); v->isVisible() && v->getViewSize().getWidth() > 0 && v->getViewSize().getHeight() > 0)
            controls.push_back(v);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            CRect a = controls[i]->getViewSize();
            if (!a.rectOverlap(controls[j]->getViewSize()))
                continue;
            const CRect b = controls[j]->getViewSize();
            overlaps << controls[i]->getClassName() << " (" << a.left << ", " << a.top << ")-(" << a.right << ", "
                     << a.bottom << ") and " << controls[j]->getClassName() << " (" << b.left << ", " << b.top << ")-("
                     << b.right << ", " << b.bottom << ")\n";
        }
    EXPECT_EQ(overlaps.str(), "");

    // The page beneath shows through veiled: its pads darker where no control lies over them.
    for (int p = 1; p < 3; ++p) {
        const int x = testkit::padLeft(p) + testkit::kPadSide / 2;
        const int y = 25 + testkit::padTop(p) + testkit::kPadSide / 2;
        const CColor before = page->getPixel(x, y), after = shown->getPixel(x, y);
        EXPECT_LT(after.red + after.green + after.blue, (before.red + before.green + before.blue) / 2)
            << "pad " << p << " at (" << x << ", " << y << "): " << Headless::describe(before) << " on the page, "
            << Headless::describe(after) << " under the panel";
    }
}

// The developer's kit preset menu stands where it hides nothing: the page tabs
// look the same with it as without it, and under it lies bare ground.
TEST_F(ConveniencesInProductSkin, TheKitPresetMenuHidesNeitherTheTabsNorAnythingElse)
{
    click(300 + 46, 9 + 18);   // the browser page, whose tab it lay over
    dismissInsertPage();
    CIdMenu* kits = editor()->getKitPresetMenu();
    ASSERT_NE(kits, nullptr);
    ASSERT_TRUE(kits->isVisible());
    const auto shown = window()->render();
    kits->setVisible(false);
    const auto hidden = window()->render();
    kits->setVisible(true);
    Headless::keepIfAsked(*shown, "skin_dev_kit_menu");
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ(differingPixels(*shown, *hidden, CRect(205 + 95 * tab, 9, 295 + 95 * tab, 43)), 0) << "tab " << tab;
    const CRect place = inWindow(kits);
    EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= shown->getWidth() && place.bottom <= shown->getHeight());
    EXPECT_GT(differingPixels(*shown, *hidden, place), 100) << "the menu shows";
    const CColor ground = hidden->getPixel(int(place.left), int(place.top));
    EXPECT_TRUE(Headless::inkBounds(*hidden, place, ground, 12).isEmpty())
        << "something lies under the menu: " << Headless::describe(ground) << " at its corner";
}

// The top of the paper on the card of "dialog_list_bg.png" in a window's picture:
// the first light row from y = from down, in the column x.
int paperTop(const CBitmap& picture, int x, int from)
{
    for (int y = from; y < int(picture.getHeight()); ++y) {
        const CColor c = picture.getPixel(x, y);
        if (c.red + c.green + c.blue > 3 * 150)
            return y;
    }
    return -1;
}

// The texts in the header band of a card, from top to the paper's y 240.
std::vector<CTextLabel*> headerTitles(CViewContainer* card, int top)
{
    std::vector<CTextLabel*> titles;
    for (int32_t i = 0; i < card->getNbViews(); ++i)
        if (auto* label = dynamic_cast<CTextLabel*>(card->getView(i)); label && label->getText() && *label->getText()
            && label->getViewSize().top >= top && label->getViewSize().bottom <= 240)
            titles.push_back(label);
    return titles;
}

// The library versions manager (Conveniences' database menu) and the genre
// list of the tag page: each has a title that reads in its header, and its
// list starts on the paper, below the header.
TEST_F(ConveniencesInProductSkin, TheManagersHaveTitlesAndTheirListsStartBelowTheirHeaders)
{
    editor()->databaseMenuChosen(3);
    auto* versions = dynamic_cast<CViewContainer*>(editor()->getModalView());
    ASSERT_NE(versions, nullptr);
    const auto shown = window()->render();
    const int top = int(inWindow(versions).top);   // the picture's place in the window
    EXPECT_LE(paperTop(*shown, 600, top + 210), top + 240) << "the rows start at y 240 of the picture";
    EXPECT_EQ(headerTitles(versions, 204).size(), 1u);
    EXPECT_EQ(poorTexts("dev_library_versions", versions), "");
    editor()->closeModalPage();

    // The genres' list as the tag page holds it: a container that shows it from its y 217.
    auto* page = new CViewContainer(CRect(0, 73, 900, 298));
    page->setTransparency(true);
    frame()->addView(page);
    auto* genres = new AttributeTagsManagerView(CPoint(-60, -217), frame(), nullptr, 0);
    page->addView(genres);
    genres->setValues({{"1", "Any"}, {"2", "Ballad"}, {"3", "Blues"}, {"4", "Caribbean"}, {"5", "Country"}});
    genres->setVisible(true);
    frame()->invalid();
    const auto list = window()->render();
    Headless::keepIfAsked(*list, "skin_dev_genres");
    // The list's top at 244 on the picture: 73 - 217 + 244 in the window.
    EXPECT_LE(paperTop(*list, 540, 73), 73 - 217 + 244) << "the first genre starts at y 100";
    EXPECT_EQ(headerTitles(genres, 217).size(), 1u) << "a title where the page shows the header";
    EXPECT_EQ(poorTexts("dev_genres", genres), "");
    frame()->removeView(page);
}

}  // namespace
