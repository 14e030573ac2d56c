// Every page and dialog of the main editor, drawn in the product's skin: the
// texts that its views write keep a contrast of at least 4.5:1 (WCAG 2, AA)
// against the picture under their glyphs. The window is the instrument's own
// (the test host's headless frame) with a kit of four pieces; each page is
// opened as a user opens it, and MAROVIA_KEEP_PNG keeps the pictures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "gui/editor/kit/CDrumPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/editor/dialogs/CheckForUpdatesDialog.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/EditorPages.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tools/testkit/KitGraphics.h"
#include "gui/song/DrumSongTrack.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/song/MidiDrumRect.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/settings/MRV2SettingsView.h"
#include "plugin/Mrv2Editor.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/kit/PiecePropertyView.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "gui/editor/presets/PresetPages.h"
#include "provider/SQLMidiDataProvider.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "tests/Common/gui/editor/skin/TextContrast.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

constexpr double kLeastContrast = 4.5;   // WCAG 2, level AA, for normal text

Mrv2Editor* makeMainEditor(Zod2Idiz* instrument)
{
    return new Mrv2MainEditor(instrument);
}

// The instrument with the main editor (the factory is in force only while
// the instrument is made).
AEffect* mainEditorEntry(audioMasterCallback host)
{
    setEditorFactory(&makeMainEditor);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

class EditorInProductSkin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testkit::KitSpec spec;
        spec.pads = {"Kick", "Snare", "Hihat", "Ride"};
        spec.graphics = withKitPicture;
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        ASSERT_TRUE(host.loadEntry(mainEditorEntry)) << host.error();
        instrument()->setSetting("Conveniences", "0");
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        idle(20);
        // The scratch home's missing groove library may bring up a notice.
        if (editor()->getModalPage())
            editor()->closeModalPage();
    }
    void TearDown() override
    {
        if (editor() && editor()->isEditorOpen())
            host.dispatch(effEditClose);
        host.unload();
    }

    Zod2Idiz* instrument() const
    {
        return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    CFrame* frame() const { return editor()->getFrame(); }
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(frame()); }
    void idle(int times)
    {
        for (int i = 0; i < times; ++i) {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void click(int x, int y)
    {
        window()->mouseDown(CPoint(x, y), kLButton);
        window()->mouseUp(CPoint(x, y), kLButton);
        idle(5);
    }

    // The texts of root that read worse than the least contrast, one line each.
    std::string poorTexts(const std::string& page, CViewContainer* root)
    {
        const std::vector<skintest::TextOnPicture> texts = skintest::measureTexts(frame(), root);
        Headless::keepIfAsked(*window()->render(), "skin_" + page);
        std::ostringstream out;
        for (const skintest::TextOnPicture& t : texts) {
            if (t.ratio >= kLeastContrast)
                continue;
            out << page << ": \"" << t.text << "\" " << t.where << " ink (" << int(t.ink.red) << ", " << int(t.ink.green)
                << ", " << int(t.ink.blue) << ") on (" << int(t.background.red) << ", " << int(t.background.green) << ", "
                << int(t.background.blue) << "): " << t.ratio << ":1\n";
        }
        measured += texts.size();
        return out.str();
    }

    testsupport::TempDir root;
    Headless::Backend backend;
    testhost::TestHost host;
    size_t measured = 0;
    bool withKitPicture = false;   // the test kit's pad pictures (KitGraphics.h)
};

// The pixels of two pictures of the window that differ in a rectangle.
int differingPixels(const CBitmap& a, const CBitmap& b, const CRect& area)
{
    int differ = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x)
            differ += Headless::near(a.getPixel(x, y), b.getPixel(x, y), 3) ? 0 : 1;
    return differ;
}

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

TEST_F(EditorInProductSkin, TheDialogsTextsStandOut)
{
    std::string poor;
    auto check = [&](const std::string& name, ModalPage* page) {
        editor()->openModalPage(page);
        idle(3);
        auto* view = dynamic_cast<CViewContainer*>(editor()->getModalView());
        ASSERT_NE(view, nullptr) << name;
        poor += poorTexts(name, view);
        editor()->closeModalPage();
        idle(2);
    };
    check("alert", new AlertDialog("The kit could not be loaded: its folder is missing."));
    check("question", new OkCancelDialog(113, 114, "Are you sure you want to remove selected folders from database?",
                                         "Remove folders", nullptr, nullptr, nullptr));
    check("restore_database", new RebuildDatabaseDialog());
    check("memory", new MemLimitPage(140, nullptr));
    check("sound_library", new SoundPromptPage(editor(), nullptr));
    // The update check's outcomes: a failure, and the list of updates.
    const auto plain = window()->render();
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
    editor()->openAboutPage();
    idle(3);
    auto* about = dynamic_cast<CViewContainer*>(editor()->getModalView());
    ASSERT_NE(about, nullptr);
    poor += poorTexts("about", about);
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
    pieces.onKitPieceClicked(1, 0, KitPieces::kRightButton, pieces.getPieceView(1), false, -1);
    idle(3);
    PiecePropertyView* panel = pieces.getPropertiesView();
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

}  // namespace
