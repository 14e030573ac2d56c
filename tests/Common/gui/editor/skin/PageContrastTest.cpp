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

}  // namespace
